#pragma once
// Stream encoders of the document filters.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace tracinor {

using ByteStream = std::vector<uint8_t>;

// LZW code stream as the PDF LZWDecode filter reads it (9 to 12-bit codes, most significant bit
// first, clear-table code first, early change). Appends to `output`.
void LzwEncode(const ByteStream& input, ByteStream& output);
// Receives an encoder's output block by block.
using ByteSink = std::function<void(const uint8_t* bytes, size_t size)>;
// The same code stream for `size` bytes at `bytes`, handed to `sink` in blocks of at most 8188
// bytes.
void LzwEncode(const uint8_t* bytes, size_t size, const ByteSink& sink);

// ASCII base-85 text as ASCII85Decode reads it, lines broken after 200 columns, ending in "~>".
// `output` is emptied first.
void Ascii85Encode(const ByteStream& input, ByteStream& output);

} // namespace tracinor
