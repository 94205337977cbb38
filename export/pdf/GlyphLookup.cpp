// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <vector>

#include "export/pdf/GlyphList.h"

namespace tracinor {

// Finds a glyph name by binary search in a copy of the name-ordered list, which the first call
// sorts by Unicode value.
std::string_view GlyphNameOf(char32_t unicode) {
    // The list ordered by Unicode value, built once.
    static const std::vector<UniGlyph> byValue = [] {
        std::vector<UniGlyph> sorted(kGlyphList, kGlyphList + kGlyphListSize);
        std::sort(sorted.begin(), sorted.end(),
                  [](const UniGlyph& a, const UniGlyph& b) { return a.Unicode < b.Unicode; });
        return sorted;
    }();
    if (unicode > 0xFFFF) return {};
    auto it = std::lower_bound(byValue.begin(), byValue.end(), unicode,
                               [](const UniGlyph& g, char32_t value) { return g.Unicode < value; });
    // A value between two entries stops at the larger neighbour, so the match has to be tested.
    if (it == byValue.end() || it->Unicode != unicode) return {};
    return it->Name;
}

} // namespace tracinor
