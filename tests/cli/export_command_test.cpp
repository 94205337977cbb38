// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/Programs.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

using tracinor::test_support::ProgramResult;
using tracinor::test_support::WriteFile;

// Runs the installed command as a user would, with its output and error streams apart.
ProgramResult RunCommand(const std::string& args) {
    return tracinor::test_support::RunProgram(std::string(TRACINOR_EXPORT_EXE) + " " + args,
                                              tracinor::test_support::Errors::Apart);
}

int Lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(ExportCommand, ListNamesEveryTableAndItsFormats) {
    ProgramResult r = RunCommand("--list");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Lines(r.output), 4);
    EXPECT_NE(r.output.find("1 deflexions \"Les d\xC3\xA9"
                            "flexions\""),
              std::string::npos);
    EXPECT_NE(r.output.find("\": csv doc htm pdf rtf txt xls xml xlsx\n"), std::string::npos);
    EXPECT_NE(r.output.find("4 dictionnaire \"Le dictionnaire\""), std::string::npos);
    EXPECT_EQ(r.output.find("xls", r.output.find("4 dictionnaire")), std::string::npos);
}

TEST(ExportCommand, TraceOfTheDictionaryUsesItsTwoColumns) {
    ProgramResult r = RunCommand("--trace dictionnaire");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(
        r.output.find("TextOut 195.2500 573.2917 taLeftJustify Arial 9 - 000000 \" Onde P\"\n"),
        std::string::npos);
    EXPECT_NE(r.output.find("TextOut 798.5000 441.0417 taLeftJustify Arial 14 - 000000 "
                            "\"Interpr\xC3\xA9tation\"\n"),
              std::string::npos);
    EXPECT_EQ(r.output.rfind("Finish\n"), r.output.size() - 7);
    EXPECT_TRUE(r.errors.empty()) << r.errors;
}

TEST(ExportCommand, UsageErrorsSayOneLineAndWriteNothing) {
    const tracinor::test_support::TempFolder folder;
    const std::string file = (folder / "out").string();
    struct Case {
        std::string args;
        std::string message;
    };
    for (const Case& c : {
             Case{"9 csv " + file, "unknown table \"9\""},
             Case{"deflexion csv " + file, "unknown table \"deflexion\""},
             Case{"1 odt " + file, "unknown format \"odt\""},
             Case{"dictionnaire xls " + file, "table dictionnaire cannot be saved as xls"},
             Case{"4 csv " + file, "table dictionnaire cannot be saved as csv"},
             Case{"4 xlsx " + file, "table dictionnaire cannot be saved as xlsx"},
             Case{"--trace 0", "unknown table \"0\""},
             Case{"", "no command given"},
             Case{"--list extra", "--list takes no argument"},
             Case{"--help me", "--help takes no argument"},
             Case{"--version 1", "--version takes no argument"},
             Case{"--bogus", "unknown option \"--bogus\""},
             Case{"1 csv", "a save takes three arguments, TABLE FORMAT FILE"},
             Case{"--all", "--all takes one argument, FOLDER"},
             // Names that name no file to write: nothing is created for them.
             Case{"1 csv ''", "no file name given"},
             Case{"1 csv " + folder.Path().string() + "/", "is a folder"},
             Case{"1 csv " + folder.Path().string(), "is a folder"},
             Case{"1 csv /", "\"/\" is a folder"},
             Case{"1 csv " + folder.Path().string() + "/..", "is a folder"},
             Case{"1 pdf /dev/null", "\"/dev/null\" is not a regular file"},
         }) {
        SCOPED_TRACE(c.args);
        ProgramResult r = RunCommand(c.args);
        EXPECT_EQ(r.status, 2);
        // One line naming the fault, then the pointer to the help.
        const size_t end = r.errors.find('\n');
        ASSERT_NE(end, std::string::npos) << r.errors;
        EXPECT_EQ(r.errors.rfind("tracinor-export: ", 0), 0u) << r.errors;
        EXPECT_NE(r.errors.substr(0, end).find(c.message), std::string::npos) << r.errors;
        EXPECT_EQ(r.errors.substr(end + 1), "Try 'tracinor-export --help'.\n");
        EXPECT_TRUE(r.output.empty());
    }
    WriteFile(file, "a file");
    ProgramResult r = RunCommand("--all " + file);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.errors,
              "tracinor-export: \"" + file + "\" is not a folder\nTry 'tracinor-export --help'.\n");
    EXPECT_EQ(fs::directory_iterator(folder)->path().filename(), "out");
    EXPECT_FALSE(fs::exists("/.csv"));
    EXPECT_FALSE(fs::exists("/dev/null.pdf"));
}

TEST(ExportCommand, HelpIsTheFullUsageOnTheStandardOutput) {
    ProgramResult r = RunCommand("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.errors.empty()) << r.errors;
    EXPECT_EQ(r.output.rfind("usage: tracinor-export --list\n", 0), 0u) << r.output;
    for (const char* line :
         {"       tracinor-export TABLE FORMAT FILE\n", "       tracinor-export --all FOLDER\n",
          "       tracinor-export --trace TABLE\n", "       tracinor-export --version\n"})
        EXPECT_NE(r.output.find(line), std::string::npos) << line;
}

TEST(ExportCommand, VersionIsTheNameAndVersionOnTheStandardOutput) {
    ProgramResult r = RunCommand("--version");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.errors.empty()) << r.errors;
    EXPECT_EQ(r.output, "tracinor-export (Tracinor) 1.0\n");
}

// A standard output that cannot be written fails the run, with the system's reason.
TEST(ExportCommand, AnUnwritableStandardOutputFailsTheRun) {
    struct Case {
        std::string args;
        std::string reason;
    };
    for (const Case& c : {Case{"--trace 1 >/dev/full", "No space left on device"},
                          Case{"--list >/dev/full", "No space left on device"},
                          Case{"--help >/dev/full", "No space left on device"},
                          Case{"--list >&-", "Bad file descriptor"},
                          Case{"--trace 4 >&-", "Bad file descriptor"}}) {
        SCOPED_TRACE(c.args);
        ProgramResult r = RunCommand(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors,
                  "tracinor-export: Cannot write the standard output. " + c.reason + "\n");
    }
}

} // namespace
