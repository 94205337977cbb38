// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "catalog/TableReports.h"
#include "platform/Errors.h"
#include "platform/files/OutputFile.h"
#include "tests/support/LineFilter.h"
#include "tests/support/TestFiles.h"

namespace tracinor {
namespace {

namespace fs = std::filesystem;

using test_support::ReadFile;

// Exports table report 2 through filters that fail part-way, at a chosen drawing call or on
// creating the file, then looks at the folder and the report. Each test gets a fresh folder and
// fresh reports. The failing filter lives in an inner block, so it is destroyed before the folder
// is checked.
class FailedSave : public ::testing::Test {
protected:
    test_support::TempFolder folder;
    // Built from `folder`, which must therefore stay declared above it.
    std::string target = (folder / "TRACINOR_Les intervalles.txt").string();
    TTableReports reports;
};

TEST_F(FailedSave, AWriteErrorLeavesNoFileAndTheReportUsable) {
    {
        LineFilter failing(target, 10);
        EXPECT_THROW(reports.Export(2, failing), FileError);
    } // the command releases its filter
    EXPECT_TRUE(folder.Files().empty()) << "no partial or temporary file";
    EXPECT_FALSE(reports.ReportFiches.Exporting());
    EXPECT_EQ(reports.ReportFiches.ExportFilter(), nullptr);

    // The same `reports` object is used again, so state left by the failed run would show here.
    LineFilter working(target, -1);
    reports.Export(2, working);
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"TRACINOR_Les intervalles.txt"});
    EXPECT_NE(ReadFile(target).find("Intervalle PP\r\n"), std::string::npos);
}

TEST_F(FailedSave, AFailedSaveKeepsTheFileItWouldHaveReplaced) {
    // The temporary stream closes at the end of this statement, so "kept" is on disk before the
    // export starts.
    std::ofstream(target, std::ios::binary) << "kept";
    {
        LineFilter failing(target, 3);
        EXPECT_THROW(reports.Export(2, failing), FileError);
    }
    EXPECT_EQ(ReadFile(target), "kept");
    // A leftover temporary file would make this 2.
    EXPECT_EQ(folder.Files().size(), 1u);
}

// A write error raised while a frame's side is drawn ends the run with its own reason.
TEST_F(FailedSave, AWriteErrorOfAFrameSideIsTheErrorReported) {
    using test_support::FilterCall;
    std::ofstream(target, std::ios::binary) << "kept";
    {
        LineFilter failing(target);
        failing.FailWhen(
            [](const FilterCall& call) { return call.Shape && call.Shape->Shape == rpsVertLine; },
            FileError("Cannot write file \"x\". No space left on device"));
        try {
            reports.Export(2, failing);
            // Does not return, so the checks on the kept file still run.
            ADD_FAILURE() << "the save succeeded";
        } catch (const FileError& e) {
            EXPECT_STREQ(e.what(), "Cannot write file \"x\". No space left on device");
        }
    }
    EXPECT_EQ(ReadFile(target), "kept");
    EXPECT_EQ(folder.Files().size(), 1u);
}

TEST_F(FailedSave, AFileThatCannotBeCreatedFailsInStart) {
    // Nothing creates the folder "missing", so the file cannot be opened.
    LineFilter filter((folder / "missing" / "x.txt").string(), -1);
    try {
        reports.Export(2, filter);
        FAIL() << "no error";
    } catch (const FileError& e) {
        // With start position 0, rfind matches only at the beginning: 0 means the message has this
        // prefix.
        EXPECT_EQ(std::string(e.what()).rfind("Cannot create file \"", 0), 0u) << e.what();
    }
    EXPECT_FALSE(filter.Active());
    EXPECT_FALSE(reports.ReportFiches.Exporting());
}

} // namespace
} // namespace tracinor
