// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An .xlsx workbook without the moment it was saved: its document properties carry the save's
// date and time inside a deflated member, which no search of the file's bytes finds.
#include <string>

#include "export/sheet/XlsxPackage.h"

namespace tracinor::test_support {

// For a zip package (an .xlsx file): its members, each as its name, a line feed and its
// inflated content, the created and modified dates of its properties as "DATE". Any other bytes,
// and a package that does not read whole, as they are.
inline std::string WithoutWorkbookDates(const std::string& bytes) {
    if (bytes.rfind("PK\x03\x04", 0) != 0) return bytes;
    std::string fault;
    const std::vector<TXlsxMember> members = ReadXlsxPackage(bytes, fault);
    if (!fault.empty()) return bytes;
    std::string text;
    for (const TXlsxMember& member : members) {
        std::string content = member.Content;
        for (const char* element : {"dcterms:created", "dcterms:modified"}) {
            const size_t open = content.find(std::string("<") + element);
            const size_t start = open == std::string::npos ? open : content.find('>', open);
            const size_t end = start == std::string::npos
                                   ? start
                                   : content.find(std::string("</") + element + ">", start);
            if (end != std::string::npos) content.replace(start + 1, end - start - 1, "DATE");
        }
        text += member.Name + "\n" + content + "\n";
    }
    return text;
}

} // namespace tracinor::test_support
