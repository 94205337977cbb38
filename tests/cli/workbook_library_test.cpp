// SPDX-License-Identifier: GPL-3.0-or-later
// The workbook library is opened when a workbook is written, not when the program starts: where
// the loader finds a file under its name that it cannot use, the program still starts and every
// other save is made; each workbook's save fails with the loader's reason in one line and
// leaves nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/FaultRuns.h"
#include "tests/support/CaseNames.h"

namespace {

namespace fs = std::filesystem;

using tracinor::test_support::Contents;
using tracinor::test_support::ExportWithFault;
using tracinor::test_support::ProgramResult;
using tracinor::test_support::ReadFile;
using tracinor::test_support::RunProgram;
using tracinor::test_support::TempFolder;
using tracinor::test_support::WriteFile;

const std::string kLibrary = TRACINOR_WORKBOOK_LIBRARY;

// The command with the loader looking first in `libraries`.
ProgramResult ExportWith(const fs::path& libraries, const std::string& arguments) {
    return RunProgram("LD_LIBRARY_PATH='" + libraries.string() + "' " + TRACINOR_EXPORT_EXE + " " +
                          arguments,
                      tracinor::test_support::Errors::Apart);
}

struct UnusableLibrary {
    const char* name;
    // The file the test puts under the library's name; none: the build's library that lacks
    // the functions.
    const char* contents;
    const char* reason; // what the loader says of it, after the file's path
};

const UnusableLibrary kLibraries[] = {
    {"not a library",
     "This file has the name of the workbook library, and nothing of a library the loader "
     "could use.\n",
     ": invalid ELF header"},
    {"a library without its functions", nullptr, ": undefined symbol: workbook_new_opt"},
};

class UnusableWorkbookLibrary : public ::testing::TestWithParam<UnusableLibrary> {
protected:
    // The folder of the library.
    fs::path Libraries() const {
        if (!GetParam().contents) return TRACINOR_WORKBOOK_STUB_DIR;
        WriteFile(libraries_ / kLibrary, GetParam().contents);
        return libraries_.Path();
    }

    const TempFolder libraries_{"-libraries"};
};

// The workbook's save fails as a save does, naming the library and the loader's reason; the file
// it would have replaced is kept, and no temporary file is left.
TEST_P(UnusableWorkbookLibrary, FailsTheWorkbooksSaveAlone) {
    const fs::path libraries = Libraries();
    const TempFolder folder;
    const fs::path target = folder / "table.xlsx";
    WriteFile(target, "the previous save");
    const ProgramResult r = ExportWith(libraries, "1 xlsx '" + target.string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "tracinor-export: Cannot write file \"" + target.string() +
                            "\". Cannot start the workbook. The workbook library " + kLibrary +
                            " cannot be loaded: " + (libraries / kLibrary).string() +
                            GetParam().reason + "\n");
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"table.xlsx"});
    EXPECT_EQ(ReadFile(target), "the previous save");

    // A save of another format does not need the library.
    const ProgramResult csv =
        ExportWith(libraries, "1 csv '" + (folder / "table.csv").string() + "'");
    EXPECT_EQ(csv.status, 0) << csv.errors;
    EXPECT_EQ(csv.errors, "");
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"table.csv", "table.xlsx"}));
}

// Every table in every format: the workbooks fail, each with the same line, and the other files
// are those of a run that has the library.
TEST_P(UnusableWorkbookLibrary, LeavesEveryOtherSaveOfEveryTableAsItIs) {
    const fs::path libraries = Libraries();
    const TempFolder folder;
    const fs::path all = folder / "all";
    const ProgramResult reference = ExportWithFault("--all '" + all.string() + "'", "");
    ASSERT_EQ(reference.status, 0) << reference.errors;
    std::map<std::string, std::string> expected = Contents(all);
    fs::remove_all(all);

    const ProgramResult r = ExportWith(libraries, "--all '" + all.string() + "'");
    EXPECT_EQ(r.status, 1);
    std::multiset<std::string> errors;
    for (const auto& [file, bytes] : std::map<std::string, std::string>(expected)) {
        if (fs::path(file).extension() != ".xlsx") continue;
        const std::string path = (all / file).string();
        errors.insert("tracinor-export: " + path + ": Cannot write file \"" + path +
                      "\". Cannot start the workbook. The workbook library " + kLibrary +
                      " cannot be loaded: " + (libraries / kLibrary).string() + GetParam().reason);
        expected.erase(file);
    }
    EXPECT_EQ(errors.size(), 3u) << "tables 1 to 3 have a workbook";
    std::multiset<std::string> said;
    std::istringstream lines(r.errors);
    for (std::string line; std::getline(lines, line);)
        said.insert(line);
    EXPECT_EQ(said, errors) << r.errors;
    EXPECT_TRUE(Contents(all) == expected) << "not the other files of a run with the library";
}

INSTANTIATE_TEST_SUITE_P(Libraries, UnusableWorkbookLibrary, ::testing::ValuesIn(kLibraries),
                         [](const auto& info) {
                             return tracinor::test_support::CaseName(info.param.name);
                         });

} // namespace
