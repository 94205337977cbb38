// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Numbers written with a full stop whatever the user's regional settings: never through the
// process locale.
#include <charconv>
#include <string>
#include <system_error>

namespace tracinor {

// `value` with exactly `decimals` digits after a full stop, correctly rounded ("%.Nf").
inline std::string FormatFixed(double value, int decimals) {
    char buffer[400];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return "0";
    return std::string(buffer, result.ptr);
}

} // namespace tracinor
