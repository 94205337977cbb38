// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts between the core, whose strings are Windows-1252 bytes, and Qt, whose strings are
// Unicode.
#include <QString>
#include <string>

#include "platform/CodePages.h"

namespace tracinor {

// A Windows-1252 string as Qt text.
inline QString FromCp1252(const std::string& bytes) {
    return QString::fromStdString(Utf8FromCp1252(bytes));
}

} // namespace tracinor
