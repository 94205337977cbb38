// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared helpers of the text-item and workbook filter tests: recorded runs, the tables' cells, CSV
// lines, and LibreOffice, one of the real readers the outputs are proved with.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "catalog/ReferenceTables.h"
#include "catalog/TableReports.h"
#include "export/text/TextFilters.h"
#include "platform/Errors.h"
#include "tests/support/Programs.h"
#include "tests/support/RecordingFilter.h"
#include "tests/support/TestFiles.h"

namespace tracinor::testing_text {

namespace fs = std::filesystem;
using test_support::CrLfLines;
using test_support::FilterCall;
using test_support::FilterCallKind;
using test_support::HaveProgram;
using test_support::ReadFile;
using test_support::RecordingFilter;
using test_support::RunProgram;
using test_support::RunReader;
using test_support::TempFolder;

// The text lines of a run of a table, each as the filter received it, page by page.
inline std::vector<FilterCall> RecordTable(int page) {
    TTableReports reports;
    RecordingFilter<> recorder;
    reports.Export(page, recorder);
    return recorder.Calls(FilterCallKind::TextOut);
}

// Saves a table through a filter of the given class into `path`; returns the file's bytes.
template <class Filter> std::string SaveTable(int page, const fs::path& path) {
    TTableReports reports;
    Filter filter(path.string());
    reports.Export(page, filter);
    return ReadFile(path);
}

// Every cell text of a table's rows (header row included) in row order, Windows-1252.
inline std::vector<std::vector<std::string>> TableRows(int number) {
    const ReferenceTable& table = Table(number);
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < table.RowCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < table.ColCount(); ++c)
            row.push_back(table.Cell(c, r));
        rows.push_back(row);
    }
    return rows;
}

// The lines of a text, without their line ends and a leading byte-order mark.
inline std::vector<std::string> Lines(std::string text) {
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3); // byte-order mark
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// One line of LibreOffice's CSV: comma-separated, fields optionally quoted, quotes doubled.
inline std::vector<std::string> CsvFields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// Converts `inputs` with LibreOffice headless into `outdir`, with a profile of the test's own
// and a time limit, through the import filter `infilter` when one is named ("CSV:44,34,1,1"),
// once more when it dies by a signal.
// Fails the test when LibreOffice is not installed.
inline void ConvertWithLibreOffice(const std::vector<fs::path>& inputs, const std::string& format,
                                   const fs::path& outdir, const std::string& infilter = "") {
    ASSERT_TRUE(HaveProgram("soffice"))
        << "LibreOffice (soffice) is not installed: run scripts/setup.sh";
    const fs::path profile = outdir / "lo-profile";
    std::string command = "timeout 240 soffice -env:UserInstallation=file://" + profile.string() +
                          " --headless --norestore" +
                          (infilter.empty() ? "" : " --infilter='" + infilter + "'") +
                          " --convert-to '" + format + "' --outdir '" + outdir.string() + "'";
    for (const fs::path& input : inputs)
        command += " '" + input.string() + "'";
    command += " >'" + (outdir / "lo.log").string() + "' 2>&1";
    ASSERT_EQ(RunReader(command).status, 0) << command << "\n" << ReadFile(outdir / "lo.log");
}

} // namespace tracinor::testing_text
