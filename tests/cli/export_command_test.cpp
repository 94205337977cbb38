#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/Programs.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

using tracinor::test_support::ProgramResult;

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
             Case{"--trace 0", "unknown table \"0\""},
             Case{"--all " + file, "is not a folder"},
         }) {
        SCOPED_TRACE(c.args);
        ProgramResult r = RunCommand(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(Lines(r.errors), 1) << r.errors;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
        EXPECT_TRUE(r.output.empty());
    }
    for (const std::string& args : {std::string(""), std::string("--list extra"),
                                    std::string("--bogus"), std::string("1 csv")}) {
        ProgramResult r = RunCommand(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.errors.find("usage: tracinor-export"), std::string::npos);
    }
    EXPECT_TRUE(fs::is_empty(folder));
}

} // namespace
