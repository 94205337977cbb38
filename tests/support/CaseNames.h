// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names of parameterised test cases, made from the cases' own data so that every build lists
// the same, readable names.
#include <string>

namespace tracinor::test_support {

// A text as a test name: its ASCII letters and digits, every run of other characters between
// them one underscore, apostrophes dropped ("the taskbar's top" gives "the_taskbars_top").
inline std::string CaseName(const std::string& text) {
    std::string name;
    bool gap = false;
    for (const char c : text) {
        if (c == '\'') continue;
        const bool kept =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!kept) {
            gap = true;
            continue;
        }
        if (gap && !name.empty()) name += '_';
        name += c;
        gap = false;
    }
    return name;
}

} // namespace tracinor::test_support
