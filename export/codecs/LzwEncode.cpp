// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

#include <pthread.h>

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
    explicit CodeWriter(const ByteSink& sink) : sink_(sink) {}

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
        if (fill_ > 0) sink_(buffer_.data(), fill_);
        fill_ = 0;
    }

    const ByteSink& sink_;
    std::array<uint8_t, 8192 + 8> buffer_{};
    size_t fill_ = 0;
    uint64_t pending_ = 0; // the top count_ bits are still to be written, the rest are zero
    unsigned count_ = 0;
};

// child[byte * 4096 + code]: the entry for (code's string + byte), 0 when there is none (no
// entry below 258 is ever a child). Byte-major order keeps the slots of frequent bytes together,
// which matters for text and picture rows. slot[entry] remembers where the entry was linked, so
// a reset unlinks exactly the entries created since the previous one.
//
// The table takes 2 MiB: each thread keeps one, made at its first use, and every encoding leaves
// it empty again, whatever ends it.
constexpr size_t kTableEntries = size_t{kTableSize} * 256;

class ChildTable {
public:
    ChildTable() {
        thread_local bool busy = false;
        if (busy) { // an encoding started from within another one's sink gets a table of its own
            own_ = Allocate();
            child_ = own_.get();
        } else {
            child_ = Shared();
            busy_ = &busy;
            busy = true;
        }
    }
    ~ChildTable() {
        UnlinkAll();
        if (busy_) *busy_ = false;
    }
    ChildTable(const ChildTable&) = delete;
    ChildTable& operator=(const ChildTable&) = delete;

    uint16_t Find(uint32_t link) const { return child_[link]; }
    void Link(uint32_t link, unsigned entry) {
        child_[link] = static_cast<uint16_t>(entry);
        slot_[entry] = link;
        last_ = entry;
    }
    // Unlinks every entry created since the last reset.
    void UnlinkAll() {
        for (unsigned entry = kFirstFree; entry <= last_; ++entry)
            child_[slot_[entry]] = 0;
        last_ = kFirstFree - 1;
    }

private:
    using Table = std::unique_ptr<uint16_t[]>;
    static Table Allocate() { return std::make_unique<uint16_t[]>(kTableEntries); }
    // The thread's table, kept as its specific data and freed when the thread ends, rather than
    // as a thread's object with a destructor: the C library registers such an object at its
    // first use, and ends the process where memory has run out then.
    static uint16_t* Shared() {
        static pthread_key_t key;
        static const int made =
            pthread_key_create(&key, [](void* table) { delete[] static_cast<uint16_t*>(table); });
        if (made != 0) throw std::bad_alloc();
        if (void* table = pthread_getspecific(key)) return static_cast<uint16_t*>(table);
        Table table = Allocate();
        if (pthread_setspecific(key, table.get()) != 0) throw std::bad_alloc();
        return table.release();
    }

    Table own_;
    uint16_t* child_ = nullptr;
    bool* busy_ = nullptr;
    std::array<uint32_t, kTableSize> slot_{};
    unsigned last_ = kFirstFree - 1; // the last entry linked since the reset
};

} // namespace

void LzwEncode(const ByteStream& input, ByteStream& output) {
    LzwEncode(input.data(), input.size(), [&output](const uint8_t* bytes, size_t size) {
        output.insert(output.end(), bytes, bytes + size);
    });
}

void LzwEncode(const uint8_t* bytes, size_t size, const ByteSink& sink) {
    LzwEncoder encoder([&sink](const uint8_t* block, size_t n) { sink(block, n); });
    encoder.Encode(bytes, size);
    encoder.Finish();
}

// The encoder between two pieces: the match so far (the string of the codes not yet written)
// and the table, taken at the first byte.
struct LzwEncoder::State {
    explicit State(ByteSink out) : sink(std::move(out)), writer(sink) {
        writer.Put(kClearTable, kMinWidth);
    }

    ByteSink sink;
    CodeWriter writer;
    std::optional<ChildTable> table;
    unsigned width = kMinWidth;
    unsigned next = kFirstFree;
    unsigned match = 0;
    bool finished = false;
};

LzwEncoder::LzwEncoder(ByteSink sink) : state_(std::make_unique<State>(std::move(sink))) {}

LzwEncoder::~LzwEncoder() = default;

void LzwEncoder::Encode(const uint8_t* bytes, size_t size) {
    State& state = *state_;
    if (state.finished) throw std::logic_error("LZW input after the end of the stream");
    if (size == 0) return;
    size_t i = 0;
    if (!state.table) {
        state.table.emplace();
        state.match = bytes[i++];
    }
    ChildTable& table = *state.table;
    CodeWriter& writer = state.writer;
    unsigned width = state.width;
    unsigned next = state.next;
    unsigned match = state.match;
    for (; i < size; ++i) {
        const uint8_t b = bytes[i];
        const uint32_t link = (uint32_t{b} << 12) | match;
        const unsigned longer = table.Find(link);
        if (longer != 0) {
            match = longer;
            continue;
        }
        writer.Put(match, width);
        table.Link(link, next);
        // Entry `next` is created; the width grows once entry 511, 1023 or 2047 exists.
        if (next == 511 || next == 1023 || next == 2047) ++width;
        ++next;
        if (next == kTableSize) {
            writer.Put(kClearTable, width);
            table.UnlinkAll();
            width = kMinWidth;
            next = kFirstFree;
        }
        match = b;
    }
    state.width = width;
    state.next = next;
    state.match = match;
}

void LzwEncoder::Finish() {
    State& state = *state_;
    if (state.finished) return;
    state.finished = true;
    if (state.table) {
        // The last match still creates its entry (never completed), which may widen the end
        // code.
        state.writer.Put(state.match, state.width);
        if (state.next == 511 || state.next == 1023 || state.next == 2047) ++state.width;
        ++state.next;
        state.table.reset();
    }
    state.writer.Put(kEndOfData, state.width);
    state.writer.Finish();
}

} // namespace tracinor
