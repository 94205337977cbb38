// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A written workbook package read back: every member inflated and checked whole.
#include <string>
#include <string_view>
#include <vector>

namespace tracinor {

struct TXlsxMember {
    std::string Name;    // "xl/worksheets/sheet1.xml"
    std::string Content; // inflated
};

// The members of a zip package in the order of its central directory, read from the package's
// end; `fault` says why the package is not whole (empty when it is): a member that does not
// inflate to the size and checksum the directory gives, or an XML part that does not close the
// element it opens first. The library writes the parts into temporary files before it packs
// them: a part cut short there is packed as it stands, under its own checksum.
std::vector<TXlsxMember> ReadXlsxPackage(std::string_view package, std::string& fault);

} // namespace tracinor
