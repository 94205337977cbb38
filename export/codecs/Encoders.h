// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Stream encoders of the document filters.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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

// The same code stream again, for input that comes piece by piece (a file read as a stream):
// Encode each piece in its order, then Finish once; whatever the pieces, the codes are those of
// LzwEncode over their concatenation, handed to the sink in blocks of at most 8188 bytes.
class LzwEncoder {
public:
    explicit LzwEncoder(ByteSink sink);
    ~LzwEncoder();
    LzwEncoder(const LzwEncoder&) = delete;
    LzwEncoder& operator=(const LzwEncoder&) = delete;

    void Encode(const uint8_t* bytes, size_t size);
    // Writes the last codes and the end code; nothing may be encoded afterwards.
    void Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// ASCII base-85 text as ASCII85Decode reads it, lines broken after 200 columns, ending in "~>".
// `output` is emptied first.
void Ascii85Encode(const ByteStream& input, ByteStream& output);

} // namespace tracinor
