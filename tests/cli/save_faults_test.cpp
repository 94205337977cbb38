// SPDX-License-Identifier: GPL-3.0-or-later
// Saves with one system call made to fail, at every point of a save of every format: a write,
// a file's sync, the rename into place, the folder's sync. The files of the user's stay whole:
// the old file or the new, never a mix; no temporary file is left; the command fails with the
// system's reason.
#include <gtest/gtest.h>

#include <linux/magic.h>
#include <stdlib.h>
#include <sys/statfs.h>

#include <filesystem>
#include <map>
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
using tracinor::test_support::WriteFile;

ProgramResult Save(const std::string& format, const fs::path& file, const std::string& fault) {
    return ExportWithFault("1 " + format + " '" + file.string() + "'", fault);
}

struct Fault {
    const char* call;
    int error;
    const char* reason;
};

const Fault kFaults[] = {
    {"write", 28, "No space left on device"},
    {"fsync", 5, "Input/output error"},
    {"rename", 30, "Read-only file system"},
    {"dirsync", 5, "Input/output error"},
};

class SaveFaults : public ::testing::TestWithParam<std::string> {};

TEST_P(SaveFaults, EveryFailedCallKeepsTheFilesWhole) {
    const std::string format = GetParam();
    const tracinor::test_support::TempFolder folder;
    fs::create_directory(folder / "run");
    // The new files, saved where the runs save (the HTML title holds the document's path).
    const std::string name = "table." + format;
    ASSERT_EQ(Save(format, folder / "run" / name, "").status, 0);
    const std::map<std::string, std::string> saved = Contents(folder / "run");

    // The files the save would replace: the document, and its picture for HTML.
    std::map<std::string, std::string> old;
    for (const auto& [file, bytes] : saved)
        old[file] = "old " + file;
    for (const Fault& fault : kFaults) {
        int failed = 0;
        for (int n = 1; n <= 50; ++n) {
            const std::string injected = std::string(fault.call) + " " + std::to_string(n) + " " +
                                         std::to_string(fault.error);
            SCOPED_TRACE(injected);
            for (const auto& [file, bytes] : old)
                WriteFile(folder / "run" / file, bytes);
            const ProgramResult r = Save(format, folder / "run" / name, injected);
            const std::map<std::string, std::string> now = Contents(folder / "run");
            if (r.status == 0) { // no n-th such call: the save went through whole
                EXPECT_TRUE(now == saved) << "the save that went through is not the new one";
                break;
            }
            ++failed;
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.errors.rfind("tracinor-export: Cannot write file \"" +
                                         (folder / "run").string() + "/",
                                     0),
                      0u)
                << r.errors;
            const std::string ending = std::string("\". ") + fault.reason + "\n";
            EXPECT_TRUE(r.errors.size() > ending.size() &&
                        r.errors.compare(r.errors.size() - ending.size(), ending.size(), ending) ==
                            0)
                << r.errors;
            EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
            // No temporary file: the same names as before. Until the first rename every file
            // is the old one; a failed rename keeps every file (an HTML page's picture renamed
            // before gets its old file back); once the folder's sync fails, a file renamed into
            // place is the new one, whole.
            ASSERT_EQ(now.size(), old.size());
            const std::string call = fault.call;
            for (const auto& [file, bytes] : now) {
                ASSERT_TRUE(old.count(file)) << file;
                if (call == "write" || call == "fsync" || call == "rename")
                    EXPECT_TRUE(bytes == old.at(file)) << file << " was replaced";
                else
                    EXPECT_TRUE(bytes == old.at(file) || bytes == saved.at(file))
                        << file << " is neither the old file nor the new";
            }
        }
        EXPECT_GT(failed, 0) << "no " << fault.call << " call to fail";
    }
}

// A save ended by a signal in the middle of its writing leaves the old file and no temporary
// file, and the command ends by that signal: a request to end, or a fault, raised in the program
// or in a library.
TEST(SaveSignals, AnInterruptedSaveRemovesItsTemporaryFile) {
    const tracinor::test_support::TempFolder folder;
    const fs::path target = folder / "table.pdf";
    // SIGINT, SIGTERM, SIGHUP; SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL
    for (const int signal : {2, 15, 1, 11, 7, 6, 8, 4}) {
        SCOPED_TRACE(signal);
        WriteFile(target, "old");
        const ProgramResult r = Save("pdf", target, "write 1 -" + std::to_string(signal));
        EXPECT_EQ(r.status, 128 + signal) << "the shell's status of a command ended by it";
        EXPECT_EQ(ReadFile(target), "old");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()),
                  1);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SaveFaults,
                         ::testing::Values("csv", "doc", "htm", "pdf", "rtf", "txt", "xls", "xml",
                                           "xlsx"),
                         [](const auto& info) {
                             return tracinor::test_support::CaseName(info.param);
                         });

// A workbook's save whose folder of memory for the library's temporary files is full (a memory
// file system of 4 KiB, mounted for the save alone, which the library's parts do not fit into)
// writes them in the folder of temporary files: the same workbook as ever, saved, with no
// message of ours or of the library's. Mounting takes the administrator's rights, which the tests
// have in CI; without them the test is skipped.
TEST(WorkbookTemporaryFiles, AFullFolderOfMemoryIsPassedOverForTheDefaultOne) {
    const tracinor::test_support::TempFolder folder;
    const fs::path memory = folder / "memory";
    fs::create_directory(memory);
    auto save = [&](const std::string& file, bool full) {
        const std::string run = "env -u TMPDIR XDG_RUNTIME_DIR='" + memory.string() + "' " +
                                TRACINOR_EXPORT_EXE + " 1 xlsx '" + (folder / file).string() + "'";
        return tracinor::test_support::RunProgram(
            full ? "unshare -m sh -c \"mount -t tmpfs -o size=4k tracinor-test '" +
                       memory.string() + "' && exec " + run + "\""
                 : run,
            tracinor::test_support::Errors::Apart);
    };
    const ProgramResult mounting = tracinor::test_support::RunProgram(
        "unshare -m sh -c \"mount -t tmpfs -o size=4k tracinor-test '" + memory.string() + "'\"",
        tracinor::test_support::Errors::Apart);
    if (mounting.status != 0)
        GTEST_SKIP() << "no memory file system can be mounted here: " << mounting.errors;
    const ProgramResult reference = save("reference.xlsx", false);
    ASSERT_EQ(reference.status, 0) << reference.errors;
    const ProgramResult full = save("full.xlsx", true);
    EXPECT_EQ(full.status, 0) << full.errors;
    EXPECT_EQ(full.errors, "") << "neither a line of ours nor of the library's";
    EXPECT_TRUE(tracinor::test_support::Masked(ReadFile(folder / "full.xlsx")) ==
                tracinor::test_support::Masked(ReadFile(folder / "reference.xlsx")));
}

} // namespace
