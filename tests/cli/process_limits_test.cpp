// SPDX-License-Identifier: GPL-3.0-or-later
// The command at the limits of its process, through a shell as a user meets them: a file-size
// limit, memory that runs out, too few descriptors, closed standard streams. A save that cannot
// be made fails with one line that names the reason and status 1, and leaves no temporary file;
// where the limit leaves room, the save is the same as ever.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/FaultRuns.h"

namespace {

namespace fs = std::filesystem;

using tracinor::test_support::Contents;
using tracinor::test_support::ExportWithFault;
using tracinor::test_support::Masked;
using tracinor::test_support::ProgramResult;
using tracinor::test_support::ReadFile;
using tracinor::test_support::RunProgram;
using tracinor::test_support::TempFolder;

const std::string kExport = TRACINOR_EXPORT_EXE;

// The command run by a shell that first sets `limit` (a ulimit option and value) for it; what
// it writes on standard output and error, together.
ProgramResult ExportLimited(const std::string& limit, const std::string& arguments) {
    return RunProgram("ulimit " + limit + " && exec " + kExport + " " + arguments,
                      tracinor::test_support::Errors::Joined);
}

// The temporary files left anywhere in a folder.
std::vector<std::string> LeftOver(const fs::path& folder) {
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename().string().rfind(".tracinor-", 0) == 0)
            left.push_back(entry.path().string());
    return left;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A file-size limit (1 KiB) fails the writes past it with EFBIG rather than ending the process
// by SIGXFSZ: each save that reaches it says so, the smaller ones are made. (The messages come
// through a pipe: a file would be under the limit too.)
TEST(ProcessLimits, AFileSizeLimitFailsTheSavesPastItWithFileTooLarge) {
    const TempFolder folder;
    for (const std::string& arguments : {"1 pdf '" + (folder / "one.pdf").string() + "'",
                                         "--all '" + (folder / "all").string() + "'"}) {
        SCOPED_TRACE(arguments);
        const ProgramResult r = ExportLimited("-f 1", arguments);
        EXPECT_EQ(r.status, 1) << r.output;
        int tooLarge = 0;
        for (const std::string& line : Lines(r.output)) {
            if (line.rfind("[ERROR]", 0) == 0) continue; // the workbook library's own report
            if (line.rfind("tracinor-export: ", 0) != 0) {
                EXPECT_TRUE(fs::file_size(line) <= 1024) << line; // a save under the limit
                continue;
            }
            ++tooLarge;
            EXPECT_TRUE(EndsWith(line, ". File too large")) << line;
        }
        EXPECT_GT(tooLarge, 0);
        EXPECT_EQ(LeftOver(folder), std::vector<std::string>{});
    }
    EXPECT_FALSE(fs::exists(folder / "one.pdf"));
}

// Memory that runs out, from the n-th mapping on (what the address-space limit of `ulimit -v`
// does; the sanitizers' allocator cannot run under that limit itself), or a fontconfig pattern
// that cannot be made: the run is the whole save, or "Out of memory" in one line; never a
// crash, another reason (a font said to be missing) or a temporary file.
TEST(ProcessLimits, OutOfMemoryIsReportedInOneLineAndLeavesNoFile) {
    const TempFolder folder;
    const fs::path reference = folder / "reference";
    fs::create_directory(reference);
    for (const char* format : {"pdf", "rtf"})
        ASSERT_EQ(ExportWithFault(std::string("1 ") + format + " '" + (reference / "t.").string() +
                                      format + "'",
                                  "")
                      .status,
                  0);
    const std::map<std::string, std::string> saved = Contents(reference);
    int outOfMemory = 0;
    for (const char* format : {"pdf", "rtf"}) {
        for (const char* fault : {"FcPatternCreate 1 0", "mmap 1 12", "mmap 2 12", "mmap 3 12",
                                  "mmap 5 12", "mmap 8 12", "mmap 13 12"}) {
            SCOPED_TRACE(std::string(format) + ": " + fault);
            const fs::path run = folder / "run";
            fs::create_directory(run);
            const std::string file = std::string("t.") + format;
            const ProgramResult r = ExportWithFault(
                std::string("1 ") + format + " '" + (run / file).string() + "'", fault);
            if (r.status == 0) {
                EXPECT_TRUE(Contents(run) ==
                            (std::map<std::string, std::string>{{file, saved.at(file)}}));
            } else {
                ++outOfMemory;
                EXPECT_EQ(r.status, 1);
                EXPECT_EQ(r.errors, "tracinor-export: Out of memory\n");
                EXPECT_TRUE(fs::is_empty(run));
            }
            fs::remove_all(run);
        }
    }
    EXPECT_GT(outOfMemory, 0);
    // The saves of --all, on their threads.
    for (const char* fault : {"mmap 1 12", "mmap 6 12", "FcPatternCreate 1 0"}) {
        SCOPED_TRACE(fault);
        const ProgramResult r = ExportWithFault("--all '" + (folder / "all").string() + "'", fault);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors, "tracinor-export: Out of memory\n");
        EXPECT_EQ(LeftOver(folder), std::vector<std::string>{});
    }
    // Memory that runs out later, while the saves' threads resolve their faces and the RTF and
    // Word saves list the installed families: the run is whole or "Out of memory".
    const fs::path all = folder / "whole";
    ASSERT_EQ(ExportWithFault("--all '" + all.string() + "'", "").status, 0);
    const std::map<std::string, std::string> whole = Contents(all);
    fs::remove_all(all);
    for (const char* fault :
         {"mmap 2 12", "mmap 9 12", "mmap 14 12", "mmap 15 12", "mmap 16 12", "mmap 17 12"}) {
        SCOPED_TRACE(fault);
        const ProgramResult r = ExportWithFault("--all '" + all.string() + "'", fault);
        if (r.status == 0) {
            EXPECT_TRUE(Contents(all) == whole);
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.errors, "tracinor-export: Out of memory\n");
            EXPECT_EQ(LeftOver(folder), std::vector<std::string>{});
        }
        fs::remove_all(all);
    }
}

// Descriptors that run out, from the n-th open on (what `ulimit -n` does; the sanitizers
// cannot run under that limit, their checks need descriptors too): fontconfig then cannot open
// its configuration and says nothing the program can read, and the save names the limit, not
// a missing font; or the save is the same as ever.
TEST(ProcessLimits, TooFewDescriptorsForTheFontsAreNotAMissingFont) {
    const TempFolder folder;
    ASSERT_EQ(ExportWithFault("1 pdf '" + (folder / "reference.pdf").string() + "'", "").status, 0);
    const std::string reference = Masked(ReadFile(folder / "reference.pdf"));
    int refused = 0;
    for (int n = 1; n <= 40; ++n) {
        const std::string fault = "open " + std::to_string(n) + " 24";
        SCOPED_TRACE(fault);
        const ProgramResult r =
            ExportWithFault("1 pdf '" + (folder / "t.pdf").string() + "'", fault);
        if (r.status == 0) {
            EXPECT_TRUE(Masked(ReadFile(folder / "t.pdf")) == reference);
            break;
        }
        ++refused;
        EXPECT_EQ(r.status, 1);
        const std::vector<std::string> lines = Lines(r.errors);
        ASSERT_FALSE(lines.empty());
        // fontconfig's own complaint may come first.
        EXPECT_TRUE(lines.back() == "tracinor-export: Cannot read the fonts. Too many open files" ||
                    EndsWith(lines.back(), "\". Too many open files"))
            << r.errors;
        EXPECT_EQ(r.errors.find("not installed"), std::string::npos) << r.errors;
        EXPECT_EQ(folder.Files(), std::vector<std::string>{"reference.pdf"});
    }
    EXPECT_GT(refused, 0);
}

// With a standard stream closed, no file of the save takes its number: what fontconfig warns
// of (an invalid language) does not reach the saved file, which is the same as ever. A closed
// standard output still fails the run, which cannot print the file's name.
TEST(ProcessLimits, ClosedStandardStreamsKeepLibraryWarningsOutOfTheSave) {
    const TempFolder folder;
    const std::string save = "LANG=x " + kExport + " 1 txt '";
    ASSERT_EQ(RunProgram(save + (folder / "reference.txt").string() + "' 2>/dev/null").status, 0);
    const std::string reference = ReadFile(folder / "reference.txt");
    struct Case {
        const char* closing;
        int status;
    };
    for (const Case& c :
         {Case{"<&-", 0}, Case{"2>&-", 0}, Case{">&-", 1}, Case{"<&- >&- 2>&-", 1}}) {
        SCOPED_TRACE(c.closing);
        const ProgramResult r =
            RunProgram(save + (folder / "t.txt").string() + "' 2>/dev/null " + c.closing);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(ReadFile(folder / "t.txt") == reference);
        EXPECT_EQ(LeftOver(folder), std::vector<std::string>{});
    }
}

} // namespace
