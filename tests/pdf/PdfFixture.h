// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small fixtures for proving encoded streams with real PDF readers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "export/codecs/Encoders.h"
#include "tests/support/Programs.h"
#include "tests/support/TestFiles.h"

namespace tracinor::testing_pdf {

using test_support::ReadBytes;
using test_support::TempFolder;

// A PDF 1.3 file of the given objects (numbered from 1, the first the catalog), with its
// cross-reference table and trailer.
inline std::string AssemblePdf(const std::vector<std::string>& objects) {
    std::string pdf = "%PDF-1.3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t offset : offsets) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace tracinor::testing_pdf

// --- documents of the PDF filter ---

#include <fontconfig/fontconfig.h>
#include <sys/wait.h>

#include <algorithm>
#include <optional>

#include "catalog/TableReports.h"
#include "export/pdf/PdfFilter.h"

namespace tracinor::testing_pdf {

using CommandResult = test_support::ProgramResult;

// Runs a reader's shell command, its standard error joined to its output; a reader that dies by a
// signal is started once more.
inline CommandResult RunCommand(const std::string& command) {
    return test_support::RunReader(command, test_support::Errors::Joined);
}

// A reader the setup script installs; its absence fails the test with the package to install.
inline ::testing::AssertionResult HasReader(const std::string& program,
                                            const std::string& package) {
    if (test_support::HaveProgram(program)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << program << " is missing: install the Debian package "
                                         << package << " (scripts/setup.sh does)";
}

// Ghostscript's reading of a file. It runs without -q, which would also silence its reports of
// the errors it repaired or ignored.
inline CommandResult GhostscriptRead(const std::filesystem::path& file) {
    return RunCommand("timeout 60 gs -dNOPAUSE -dBATCH -dSAFER -sDEVICE=nullpage '" +
                      file.string() + "'");
}

// The lines of Ghostscript's output that report an error or a warning; empty for a clean read.
inline std::string GhostscriptComplaints(const std::string& output) {
    std::string complaints;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(start, end - start);
        for (const char* mark : {"****", "rror", "arning"}) {
            if (line.find(mark) != std::string::npos) {
                complaints += line + "\n";
                break;
            }
        }
        start = end + 1;
    }
    return complaints;
}

inline TPDFDate FixedDate() {
    TPDFDate date;
    date.Local.tm_year = 2026 - 1900;
    date.Local.tm_mon = 11;
    date.Local.tm_mday = 20;
    date.Local.tm_hour = 23;
    date.Local.tm_min = 5;
    date.Local.tm_sec = 9;
    date.UtcOffsetSeconds = 3600;
    return date;
}

// A table's save into a document kept in memory, with the fixed creation date.
inline std::string SaveTable(int page) {
    TTableReports reports;
    TRpPDFDocumentFilter filter("");
    filter.SetCreationDate(FixedDate());
    reports.Export(page, filter);
    return filter.Document();
}

// The file's lines, split at carriage return and line feed.
inline std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = bytes.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(bytes.substr(start, at - start));
    if (start < bytes.size()) lines.push_back(bytes.substr(start));
    return lines;
}

// The lines of object `number`, from "N 0 obj" to "endobj"; empty when it is not found.
inline std::vector<std::string> ObjectLines(const std::string& pdf, int number) {
    const std::string head = "\r\n" + std::to_string(number) + " 0 obj\r\n";
    size_t at = pdf.find(head);
    if (at == std::string::npos) return {};
    size_t end = pdf.find("\r\nendobj\r\n", at);
    if (end == std::string::npos) return {};
    return Lines(pdf.substr(at + 2, end + 8 - (at + 2)));
}

// The data of the content stream in object `number`, as declared by its /Length.
inline std::string StreamData(const std::string& pdf, int number) {
    const std::string head = "\r\n" + std::to_string(number) + " 0 obj\r\n<< /Length ";
    size_t at = pdf.find(head);
    if (at == std::string::npos) return {};
    at += head.size();
    long length = std::stol(pdf.substr(at));
    size_t data = pdf.find(" >>\r\nstream\r\n", at);
    if (data == std::string::npos) return {};
    data += 13;
    return pdf.substr(data, static_cast<size_t>(length));
}

// The content lines of page `index` (from 0) of a document.
inline std::vector<std::string> PageContent(const std::string& pdf, int index) {
    return Lines(StreamData(pdf, 5 + 2 * index));
}

inline bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Structure every document of the filter has: header, objects at their recorded offsets,
// stream lengths exact, cross-reference lines of 20 bytes, trailer.
inline void ExpectSoundStructure(const std::string& pdf) {
    ASSERT_GE(pdf.size(), 17u);
    EXPECT_EQ(pdf.substr(0, 17), std::string("%PDF-1.3\r\n%\xC5\xAD\x6F\x81\r\n"));

    const std::string tail = "\r\n%%EOF\r\n";
    ASSERT_EQ(pdf.substr(pdf.size() - tail.size()), tail);
    size_t startxref = pdf.rfind("\r\nstartxref\r\n");
    ASSERT_NE(startxref, std::string::npos);
    const size_t xref = std::stoul(pdf.substr(startxref + 13));
    ASSERT_LT(xref, pdf.size());
    ASSERT_EQ(pdf.compare(xref, 6, "xref\r\n"), 0) << "startxref does not point at xref";

    size_t at = xref + 6;
    const size_t size = std::stoul(pdf.substr(at + 2));
    at = pdf.find("\r\n", at) + 2;
    ASSERT_EQ(pdf.substr(at, 20), "0000000000 65535 f\r\n");
    at += 20;
    for (size_t object = 1; object < size; ++object, at += 20) {
        const std::string entry = pdf.substr(at, 20);
        ASSERT_EQ(entry.substr(10), " 00000 n\r\n") << "entry " << object;
        const size_t offset = std::stoul(entry.substr(0, 10));
        const std::string head = std::to_string(object) + " 0 obj\r\n";
        EXPECT_EQ(pdf.compare(offset, head.size(), head), 0)
            << "object " << object << " is not at " << offset;
    }
    const std::string trailer = "trailer\r\n<<\r\n/Size " + std::to_string(size) +
                                "\r\n/Root 1 0 R\r\n/Info " + std::to_string(size - 2) +
                                " 0 R\r\n>>\r\nstartxref\r\n" + std::to_string(xref) + tail;
    EXPECT_EQ(pdf.substr(at), trailer);

    // Every stream's data is exactly its /Length, the last line break included.
    for (size_t s = pdf.find("<< /Length "); s != std::string::npos;
         s = pdf.find("<< /Length ", s + 1)) {
        const long length = std::stol(pdf.substr(s + 11));
        const size_t data = pdf.find(" >>\r\nstream\r\n", s) + 13;
        EXPECT_EQ(pdf.compare(data + static_cast<size_t>(length), 11, "endstream\r\n"), 0)
            << "stream at " << s;
        EXPECT_EQ(pdf.compare(data + static_cast<size_t>(length) - 2, 2, "\r\n"), 0);
    }
}

// An installed Type 1 font renamed "Tracin Test" and added to the application's fonts once per
// process: a face that can be measured but has no TrueType file. Empty when no Type 1 font is
// installed.
inline std::string Type1Face() {
    struct Installed {
        std::optional<TempFolder> folder;
        std::string face;
        Installed() {
            ByteStream type1;
            for (const char* path : {"/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb",
                                     "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1"}) {
                type1 = ReadBytes(path);
                if (!type1.empty()) break;
            }
            if (type1.empty()) return;
            std::string bytes(type1.begin(), type1.end());
            const std::string from = "Nimbus Sans", to = "Tracin Test"; // same length
            const size_t clearEnd = bytes.find("eexec");
            for (size_t at = bytes.find(from); at < clearEnd; at = bytes.find(from, at + 1))
                bytes.replace(at, from.size(), to);
            folder.emplace("-type1");
            const std::filesystem::path file = *folder / "TracinTest.pfb";
            test_support::WriteFile(file, bytes);
            if (FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.c_str())))
                face = to;
        }
    };
    static const Installed installed;
    return installed.face;
}

} // namespace tracinor::testing_pdf
