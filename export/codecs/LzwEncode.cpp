// LZW code stream of the LZWDecode filter: greedy longest match over a table of at most 4096
// strings, 9 to 12-bit codes written most significant bit first, clear-table code first, the
// code width growing one code early (after entries 511, 1023 and 2047 are created), and a
// table reset with the clear-table code once entry 4095 exists.
//
// Every table string is an earlier string followed by one byte, so the table is closed under
// prefixes and the longest match can be found by walking a trie one input byte at a time: the
// child of (code, byte) is the entry whose string is the code's string followed by the byte.
#include "export/codecs/Encoders.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

namespace tracinor {
namespace {

constexpr unsigned kClearTable = 256;
constexpr unsigned kEndOfData = 257;
constexpr unsigned kFirstFree = 258;
constexpr unsigned kTableSize = 4096;
constexpr unsigned kMinWidth = 9;

// Packs codes most significant bit first into an 8192-byte buffer that goes to the output in
// blocks of at most 8188 bytes. The pending bits sit at the top of a 64-bit word, which is
// stored whole after each code so that no loop runs per byte; the buffer has room for the
// word's unused tail.
class CodeWriter {
public:
    explicit CodeWriter(ByteStream& output) : output_(output) {}

    void Put(unsigned code, unsigned width) {
        pending_ |= uint64_t{code} << (64 - count_ - width);
        count_ += width;
        uint64_t word = pending_;
        if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
        std::memcpy(buffer_.data() + fill_, &word, sizeof word);
        const unsigned whole = count_ / 8;
        fill_ += whole;
        pending_ <<= whole * 8;
        count_ %= 8;
        if (fill_ > 8186) Flush();
    }

    // Writes the last 1 to 7 pending bits, left-aligned over zero bits, and empties the buffer.
    void Finish() {
        if (count_ > 0) buffer_[fill_++] = static_cast<uint8_t>(pending_ >> 56);
        count_ = 0;
        Flush();
    }

private:
    void Flush() {
        output_.insert(output_.end(), buffer_.begin(), buffer_.begin() + fill_);
        fill_ = 0;
    }

    ByteStream& output_;
    std::array<uint8_t, 8192 + 8> buffer_{};
    size_t fill_ = 0;
    uint64_t pending_ = 0; // the top count_ bits are still to be written, the rest are zero
    unsigned count_ = 0;
};

} // namespace

void LzwEncode(const ByteStream& input, ByteStream& output) {
    CodeWriter writer(output);
    writer.Put(kClearTable, kMinWidth);
    if (input.empty()) {
        writer.Put(kEndOfData, kMinWidth);
        writer.Finish();
        return;
    }

    // child[byte * 4096 + code]: the entry for (code's string + byte), 0 when there is none (no
    // entry below 258 is ever a child). Byte-major order keeps the slots of frequent bytes
    // together, which matters for text and picture rows. slot[entry] remembers where the entry was
    // linked so a reset unlinks exactly the entries created since the previous one.
    std::vector<uint16_t> child(size_t{kTableSize} * 256, 0);
    std::array<uint32_t, kTableSize> slot{};
    unsigned width = kMinWidth;
    unsigned next = kFirstFree;

    // Creates entry `next`; the width grows once entry 511, 1023 or 2047 exists.
    auto created = [&] {
        if (next == 511 || next == 1023 || next == 2047) ++width;
        ++next;
    };

    const uint8_t* bytes = input.data();
    const size_t size = input.size();
    unsigned match = bytes[0];
    for (size_t i = 1; i < size; ++i) {
        const uint8_t b = bytes[i];
        const uint32_t link = (uint32_t{b} << 12) | match;
        const unsigned longer = child[link];
        if (longer != 0) {
            match = longer;
            continue;
        }
        writer.Put(match, width);
        child[link] = static_cast<uint16_t>(next);
        slot[next] = link;
        created();
        if (next == kTableSize) {
            writer.Put(kClearTable, width);
            for (unsigned entry = kFirstFree; entry < kTableSize; ++entry)
                child[slot[entry]] = 0;
            width = kMinWidth;
            next = kFirstFree;
        }
        match = b;
    }
    // The last match still creates its entry (never completed), which may widen the end code.
    writer.Put(match, width);
    created();
    writer.Put(kEndOfData, width);
    writer.Finish();
}

} // namespace tracinor
