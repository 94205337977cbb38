// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Saved files without the moment they were saved. An .xlsx workbook's document properties carry
// the save's date and time inside a deflated member, which no search of the file's bytes finds;
// PDF and XML documents carry theirs in the open.
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "export/sheet/XlsxPackage.h"
#include "tests/support/TestFiles.h"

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

// The bytes of a saved file with its creation dates and times masked (searched for, not matched
// with a pattern: the files are large for a pattern in a sanitizer build); a workbook's package
// unpacked first.
inline std::string Masked(std::string bytes) {
    bytes = WithoutWorkbookDates(bytes);
    for (const auto& [open, close] : {std::pair<std::string, std::string>{"/CreationDate (D:", ")"},
                                      {"<Date>", "</Date>"},
                                      {"<Time>", "</Time>"}}) {
        for (size_t at = 0; (at = bytes.find(open, at)) != std::string::npos;) {
            const size_t end = bytes.find(close, at + open.size());
            if (end == std::string::npos) break;
            bytes.replace(at, end - at, "DATE");
            at += 4;
        }
    }
    return bytes;
}

// The files of a folder by name, their dates masked.
inline std::map<std::string, std::string> Contents(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = Masked(ReadFile(entry.path()));
    return files;
}

} // namespace tracinor::test_support
