// SPDX-License-Identifier: GPL-3.0-or-later
// Saves of the text-item formats through the command, as a user runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/Programs.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

using tracinor::test_support::ReadFile;

int RunExport(const std::string& args) {
    return tracinor::test_support::RunProgram(std::string(TRACINOR_EXPORT_EXE) + " " + args +
                                              " >/dev/null 2>&1")
        .status;
}

class TextFormats : public ::testing::Test {
protected:
    tracinor::test_support::TempFolder folder_;
};

TEST_F(TextFormats, EveryTextFormatOfEveryTableIsSaved) {
    struct Case {
        const char* table;
        const char* format;
        std::string begins;
    };
    for (const Case& c : {
             Case{"2", "csv", "\"\",\"\",\"\",\"Les intervalles\",\"\",\"\"\r\n"},
             Case{"intervalles", "txt", std::string(42, ' ') + "Les intervalles\r\n"},
             Case{"1", "rtf", "{\\rtf1\\ansi\\deff0\\deftab720\\paperh16838"},
             Case{"dictionnaire", "doc", "{\\rtf1\\ansi\\deff0\\deftab720\\paperh16838"},
             Case{"dictionnaire", "txt", std::string(42, ' ') + "Le dictionnaire\r\n"},
             Case{"3", "xls", std::string("\x09\x08\x06\x00\x00\x00\x10\x00\x00\x00", 10)},
         }) {
        SCOPED_TRACE(std::string(c.table) + " " + c.format);
        const fs::path file = folder_ / "table"; // the command adds the format's extension
        ASSERT_EQ(RunExport(std::string(c.table) + " " + c.format + " " + file.string()), 0);
        const fs::path saved = file.string() + "." + c.format;
        EXPECT_EQ(ReadFile(saved).substr(0, c.begins.size()), c.begins);
        fs::remove(saved);
    }
    // Nothing but the saved files: no temporary file left beside them.
    EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(TextFormats, FailedSaveLeavesTheOldFileAndNoTemporaryFile) {
    // The target is a folder: a usage error, nothing written.
    const fs::path target = folder_ / "kept.rtf";
    fs::create_directories(target / "inside");
    EXPECT_EQ(RunExport("2 rtf " + target.string()), 2);
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
    // A missing folder: nothing is created.
    EXPECT_EQ(RunExport("2 xls " + (folder_ / "missing" / "t.xls").string()), 1);
    EXPECT_FALSE(fs::exists(folder_ / "missing"));
    // A successful save replaces an old file.
    std::ofstream(folder_ / "old.txt") << "old";
    EXPECT_EQ(RunExport("2 txt " + (folder_ / "old.txt").string()), 0);
    EXPECT_NE(ReadFile(folder_ / "old.txt"), "old");
}

} // namespace
