// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Code-page conversion through iconv.
#include <string>

namespace tracinor {

// Code page numbers as the system names them: 1252, 1250, 850, 932, ...
// Converts single- or double-byte text of `codePage` to UTF-32. Undefined single bytes of the
// Windows code pages (0x81, 0x8D, 0x8F, 0x90, 0x9D in 1252) map to the C1 control of the same
// value, so no byte is lost. Raises CodePageError when the code page is unknown or
// the text cannot be converted.
std::u32string ToUnicode(int codePage, const std::string& bytes);

// Windows-1252 to UTF-8 and back (the edges: display, clipboard, trace output, file names).
// Characters without a Windows-1252 byte become '?'.
std::string Utf8FromCp1252(const std::string& bytes);
std::string Cp1252FromUtf8(const std::string& utf8);

} // namespace tracinor
