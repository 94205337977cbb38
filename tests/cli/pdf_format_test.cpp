// SPDX-License-Identifier: GPL-3.0-or-later
// Saving PDF from the command line, as the save command does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "catalog/TableCatalog.h"
#include "tests/support/Programs.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

using tracinor::test_support::Errors;
using tracinor::test_support::HaveProgram;
using tracinor::test_support::ProgramResult;
using tracinor::test_support::RunProgram;
using tracinor::test_support::RunReader;

// Runs the export program as a separate process and judges each PDF save by its exit status, its
// printed text and what is on disk afterwards. gtest builds a new fixture for each test, so no
// test sees another's folder.
class PdfFormat : public ::testing::Test {
protected:
    tracinor::test_support::TempFolder folder;
};

TEST_F(PdfFormat, EveryTableOffersPdf) {
    for (int page = 1; page <= 4; ++page) {
        const tracinor::SaveFileType* type = tracinor::TableOfPage(page).FindFileType("pdf");
        // Stops the test on null, because the next line dereferences the pointer.
        ASSERT_NE(type, nullptr) << page;
        EXPECT_TRUE(type->Create) << page;
    }
}

TEST_F(PdfFormat, SavesEveryTableAsACheckedPdf) {
    ASSERT_TRUE(HaveProgram("qpdf")) << "install the Debian package qpdf";
    // Two tables are given by number and two by name, so both forms of the argument are exercised.
    for (const char* table : {"1", "intervalles", "3", "dictionnaire"}) {
        const fs::path file = folder / (std::string("table-") + table); // extension added
        const ProgramResult run = RunProgram(std::string(TRACINOR_EXPORT_EXE) + " " + table +
                                                 " pdf '" + file.string() + "'",
                                             Errors::Joined);
        ASSERT_EQ(run.status, 0) << run.output;
        const fs::path saved = file.string() + ".pdf";
        // Standard error is joined to the output, so a stray warning also breaks this exact match.
        // For table 1 the one line expected ends in "table-1.pdf".
        EXPECT_EQ(run.output, saved.string() + "\n");
        const ProgramResult check =
            RunReader("qpdf --check '" + saved.string() + "'", Errors::Joined);
        EXPECT_EQ(check.status, 0) << check.output;
    }
}

// A file that cannot be created: one line of error, exit status 1, nothing written.
TEST_F(PdfFormat, UncreatableFileFailsWithOneLine) {
    const fs::path file = folder / "missing" / "x.pdf";
    const ProgramResult run = RunProgram(
        std::string(TRACINOR_EXPORT_EXE) + " 2 pdf '" + file.string() + "'", Errors::Joined);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(run.output.rfind("tracinor-export: ", 0), 0u) << run.output;
    // The save must not create the absent parent folder either.
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

} // namespace
