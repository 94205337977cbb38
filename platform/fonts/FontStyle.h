// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a font request names besides its face: the style bits and the screen resolution every
// measurement is made at.
#include "platform/Rounding.h"

namespace tracinor {

enum FontStyleBits : unsigned {
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8,
};

// Screen resolution of every measurement made here.
constexpr int kScreenPixelsPerInch = 96;

// Character height in pixels of a font of `points` at 96 pixels per inch (10 -> 13, 22 -> 29).
// Any thread.
inline int CharHeightPixels(int points) {
    return static_cast<int>(Round(static_cast<double>(points) * kScreenPixelsPerInch / 72.0));
}

} // namespace tracinor
