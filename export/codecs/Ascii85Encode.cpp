// SPDX-License-Identifier: GPL-3.0-or-later
// ASCII base-85 text of the ASCII85Decode filter: each group of 4 bytes becomes 5 characters
// "!" to "u" ("z" for a whole group of zeros), a short last group gives one character more than
// its bytes, a line break follows once a line passes 200 columns, and "~>" ends the text.
#include "export/codecs/Encoders.h"

#include <cstddef>
#include <cstring>

namespace tracinor {
namespace {

// The 5 characters of a group, most significant digit first. value = high * 85^2 + low splits
// the digits into two short chains.
inline void Digits(uint32_t value, uint8_t* group) {
    const uint32_t high = value / 7225;
    const uint32_t low = value % 7225;
    group[0] = static_cast<uint8_t>(high / 7225 + 33);
    group[1] = static_cast<uint8_t>(high / 85 % 85 + 33);
    group[2] = static_cast<uint8_t>(high % 85 + 33);
    group[3] = static_cast<uint8_t>(low / 85 + 33);
    group[4] = static_cast<uint8_t>(low % 85 + 33);
}

} // namespace

void Ascii85Encode(const ByteStream& input, ByteStream& output) {
    const size_t size = input.size();
    const size_t groups = (size + 3) / 4;
    // Every line but the last holds at least 41 groups.
    output.resize(groups * 5 + (groups / 41 + 1) * 2 + 2);

    const uint8_t* bytes = input.data();
    uint8_t* out = output.data();
    unsigned column = 0;
    auto endGroup = [&](unsigned columns) {
        column += columns;
        if (column > 200) {
            *out++ = '\r';
            *out++ = '\n';
            column = 0;
        }
    };

    size_t pos = 0;
    for (; pos + 4 <= size; pos += 4) {
        const uint32_t value = uint32_t{bytes[pos]} << 24 | uint32_t{bytes[pos + 1]} << 16 |
                               uint32_t{bytes[pos + 2]} << 8 | bytes[pos + 3];
        // A zero group is the single character "z" in place of "!!!!!"; it still counts 5.
        Digits(value, out);
        if (value == 0) *out = 'z';
        out += value == 0 ? 1 : 5;
        endGroup(5);
    }
    if (const size_t n = size - pos; n > 0) {
        uint8_t last[4] = {0, 0, 0, 0};
        std::memcpy(last, bytes + pos, n);
        uint8_t group[5];
        Digits(uint32_t{last[0]} << 24 | uint32_t{last[1]} << 16 | uint32_t{last[2]} << 8 | last[3],
               group);
        std::memcpy(out, group, n + 1);
        out += n + 1;
        endGroup(static_cast<unsigned>(n) + 1);
    }
    *out++ = '~';
    *out++ = '>';
    output.resize(static_cast<size_t>(out - output.data()));
}

} // namespace tracinor
