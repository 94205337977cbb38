// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The glyph-name list of the PDF font encodings: Unicode value and glyph name, ordered by name.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tracinor {

struct UniGlyph {
    uint16_t Unicode;
    const char* Name;
};

constexpr size_t kGlyphListSize = 1051;
extern const UniGlyph kGlyphList[kGlyphListSize];

// The name the list gives a Unicode value; empty when it has none.
std::string_view GlyphNameOf(char32_t unicode);

} // namespace tracinor
