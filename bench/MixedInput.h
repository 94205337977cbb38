// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 16 MiB of mixed input the LZW yardsticks run on: segments of 4 to 260 KiB taken in turn
// from text-like lines, picture-like rows (gradients, flat areas, repeated scan lines) and random
// bytes; the same bytes on every run.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tracinor::bench {

using ByteStream = std::vector<uint8_t>;

constexpr size_t kInputSize = size_t{16} << 20;

inline ByteStream MixedBytes() {
    std::mt19937 rng(20240611);
    ByteStream v;
    v.reserve(kInputSize);
    static const char* const words[] = {"Intervalle PR ", "QRS ",          "ms ",
                                        "120 ",           "0,08\r\n",      "Onde P ",
                                        "\xE2ge ",        "fr\xE9quence ", "norme "};
    unsigned kind = 0;
    while (v.size() < kInputSize) {
        const size_t length = 4096 + rng() % (256 * 1024);
        const size_t end = std::min(kInputSize, v.size() + length);
        switch (kind++ % 3) {
        case 0:
            while (v.size() < end) {
                const std::string w = words[rng() % std::size(words)];
                v.insert(v.end(), w.begin(), w.end());
            }
            break;
        case 1: {
            const unsigned width = 200 + rng() % 600;
            ByteStream row;
            for (unsigned y = 0; v.size() < end; ++y) {
                if (y % 4 == 0) { // a new scan line every fourth row
                    row.clear();
                    const uint8_t flat = static_cast<uint8_t>(rng());
                    for (unsigned x = 0; x < width; ++x) {
                        const bool gradient = x < width / 2;
                        row.push_back(gradient ? static_cast<uint8_t>(x * 255 / width) : flat);
                        row.push_back(gradient ? static_cast<uint8_t>(y) : flat);
                        row.push_back(static_cast<uint8_t>(gradient ? 128 + rng() % 4 : flat));
                    }
                }
                v.insert(v.end(), row.begin(), row.end());
            }
            break;
        }
        default:
            while (v.size() < end)
                v.push_back(static_cast<uint8_t>(rng()));
            break;
        }
        v.resize(end);
    }
    return v;
}

} // namespace tracinor::bench
