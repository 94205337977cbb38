// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Font files made for the tests from installed ones.
#include <string>
#include <utility>

namespace tracinor::test_support {

// Replaces a family name in a TrueType file's bytes by another of the same length, in its
// single-byte and its UTF-16 name records; the number of names replaced.
inline size_t RenameFamily(std::string& bytes, const std::string& from, const std::string& to) {
    auto wide = [](const std::string& text) {
        std::string utf16;
        for (char c : text)
            utf16 += std::string(1, '\0') + c;
        return utf16;
    };
    size_t renamed = 0;
    for (const auto& [f, t] : {std::pair{from, to}, std::pair{wide(from), wide(to)}})
        for (size_t at = bytes.find(f); at != std::string::npos; at = bytes.find(f, at + 1)) {
            bytes.replace(at, f.size(), t);
            ++renamed;
        }
    return renamed;
}

} // namespace tracinor::test_support
