// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cmath>

namespace tracinor {

// Nearest integer, halves to even: the one rounding rule of positions and sizes.
inline long Round(double v) {
    double f = std::floor(v);
    double diff = v - f;
    long r = static_cast<long>(f);
    if (diff > 0.5) return r + 1;
    if (diff < 0.5) return r;
    return (r % 2 == 0) ? r : r + 1;
}

} // namespace tracinor
