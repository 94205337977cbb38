// SPDX-License-Identifier: GPL-3.0-or-later
// The command where memory runs out, and where it is ended by a signal at any moment: every run
// is whole, or says "Out of memory" (status 1), or ends by the signal; none leaves a temporary
// file of ours or of the workbook library.
//
// The long sweeps and the storm run a count CI can afford; TRACINOR_SWEEP_STRIDE=1,
// TRACINOR_LIMIT_STRIDE_KB=100 and TRACINOR_STORM_RUNS (thousands) run the full ones.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "export/sheet/XlsxPackage.h"
#include "tests/support/Programs.h"
#include "tests/support/TestFiles.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using tracinor::test_support::ProgramResult;
using tracinor::test_support::ReadFile;
using tracinor::test_support::RunProgram;
using tracinor::test_support::TempFolder;

const std::string kExport = TRACINOR_EXPORT_EXE;

long FromEnvironment(const char* name, long otherwise) {
    const char* value = std::getenv(name);
    return value && *value ? std::strtol(value, nullptr, 10) : otherwise;
}

// The names in a folder and the folders in it, found anywhere below it.
std::vector<std::string> Everything(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).string());
    return names;
}

// The temporary files of ours (".tracinor-XXXXXX") in a folder of saves.
std::vector<std::string> OursLeft(const fs::path& folder) {
    std::vector<std::string> left;
    for (const std::string& name : Everything(folder))
        if (name.find(".tracinor-") != std::string::npos) left.push_back(name);
    return left;
}

// A run of the command whose workbook library cannot allocate from its `from`-th allocation
// on; its temporary files (the library's private folders) in `temporary`.
ProgramResult WithLibraryAllocationsFailing(const std::string& arguments, long from,
                                            const fs::path& temporary) {
    return RunProgram("TMPDIR='" + temporary.string() + "' TRACINOR_LIBRARY_ALLOCATION=" +
                          std::to_string(from) + " LD_PRELOAD=" + TRACINOR_LIBRARY_ALLOC_SHIM +
                          " ASAN_OPTIONS=verify_asan_link_order=0 " + kExport + " " + arguments,
                      tracinor::test_support::Errors::Apart);
}

bool WholeWorkbook(const fs::path& file) {
    std::string fault;
    tracinor::ReadXlsxPackage(ReadFile(file), fault);
    return fault.empty();
}

// The library does not check every allocation it makes; from whichever one on memory runs out,
// a workbook's save, alone or among the saves of --all, ends whole or with "Out of memory", and
// leaves nothing, neither a file of ours nor a folder or file of the library's.
struct AllocationCase {
    const char* name;
    const char* arguments; // FOLDER stands for the run's folder
    bool batch = false;    // --all, whose saves are published as they come
};

// One run of a case: whole, with nothing said, or "Out of memory" (exit 1). The saves of --all
// published before memory ran out stay, whole; a lone save leaves nothing; no file of ours is
// left in the run's folder and nothing in the temporary folder. True when the run was whole.
bool ExpectWholeOrOutOfMemory(const ProgramResult& r, const AllocationCase& c, const fs::path& run,
                              const fs::path& temporary) {
    if (r.status == 0) {
        EXPECT_EQ(r.errors, "");
    } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors, "tracinor-export: Out of memory\n");
        if (!c.batch) {
            EXPECT_EQ(Everything(run), std::vector<std::string>{});
        }
    }
    for (const std::string& name : Everything(run)) {
        if (name.ends_with(".xlsx")) {
            EXPECT_TRUE(WholeWorkbook(run / name)) << name;
        }
    }
    EXPECT_EQ(OursLeft(run), std::vector<std::string>{});
    EXPECT_EQ(Everything(temporary), std::vector<std::string>{});
    return r.status == 0;
}

class WorkbookMemory : public ::testing::TestWithParam<AllocationCase> {};

TEST_P(WorkbookMemory, EveryFailedLibraryAllocationIsOutOfMemoryAndLeavesNothing) {
    const TempFolder folder;
    const fs::path run = folder / "run";
    const fs::path temporary = folder / "tmp";
    const long stride = FromEnvironment("TRACINOR_SWEEP_STRIDE", 97);
    int outOfMemory = 0;
    bool whole = false;
    for (long from = 1; !whole; from += stride) {
        SCOPED_TRACE("from the library's allocation " + std::to_string(from));
        fs::create_directories(run);
        fs::create_directories(temporary);
        std::string arguments = GetParam().arguments;
        arguments.replace(arguments.find("FOLDER"), 6, "'" + run.string() + "'");
        whole = ExpectWholeOrOutOfMemory(WithLibraryAllocationsFailing(arguments, from, temporary),
                                         GetParam(), run, temporary);
        outOfMemory += !whole;
        fs::remove_all(run);
        if (::testing::Test::HasFailure()) break;
        ASSERT_LT(from, 100000) << "the save never succeeds";
    }
    EXPECT_GT(outOfMemory, 0);
}

INSTANTIATE_TEST_SUITE_P(Saves, WorkbookMemory,
                         ::testing::Values(AllocationCase{"Table1Xlsx", "1 xlsx FOLDER/t.xlsx"},
                                           AllocationCase{"Table3Xlsx", "3 xlsx FOLDER/t.xlsx"},
                                           AllocationCase{"All", "--all FOLDER", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Address-space limits (`ulimit -v`) from the smallest under which the program starts (runs
// --version) up to where the saves succeed: every run ends whole, or with "Out of memory", and
// leaves nothing of ours or of the library's. The sanitizers cannot run under such a limit: the
// optimised build of the tests (the bench preset) runs it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

class AddressSpace : public ::testing::TestWithParam<AllocationCase> {};

TEST_P(AddressSpace, EveryLimitEndsWholeOrOutOfMemoryAndLeavesNothing) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers cannot run under an address-space limit";
    const TempFolder folder;
    const fs::path run = folder / "run";
    const fs::path temporary = folder / "tmp";
    fs::create_directories(temporary);
    auto limited = [&](long kilobytes, const std::string& arguments) {
        return RunProgram("ulimit -v " + std::to_string(kilobytes) + " && TMPDIR='" +
                              temporary.string() + "' exec " + kExport + " " + arguments,
                          tracinor::test_support::Errors::Apart);
    };
    long smallest = 4000;
    while (limited(smallest, "--version").status != 0) {
        smallest += 100;
        ASSERT_LT(smallest, 1000000) << "the program never starts";
    }
    const long stride = FromEnvironment("TRACINOR_LIMIT_STRIDE_KB", 1500);
    int outOfMemory = 0, wholeInARow = 0;
    for (long limit = smallest; wholeInARow < 5; limit += stride) {
        SCOPED_TRACE("ulimit -v " + std::to_string(limit));
        fs::create_directories(run);
        std::string arguments = GetParam().arguments;
        arguments.replace(arguments.find("FOLDER"), 6, "'" + run.string() + "'");
        if (ExpectWholeOrOutOfMemory(limited(limit, arguments), GetParam(), run, temporary)) {
            ++wholeInARow;
        } else {
            wholeInARow = 0;
            ++outOfMemory;
        }
        fs::remove_all(run);
        if (::testing::Test::HasFailure()) break;
        ASSERT_LT(limit, 1000000) << "the save never succeeds";
    }
    EXPECT_GT(outOfMemory, 0);
}

INSTANTIATE_TEST_SUITE_P(Saves, AddressSpace,
                         ::testing::Values(AllocationCase{"Table1Xlsx", "1 xlsx FOLDER/t.xlsx"},
                                           AllocationCase{"Table2Pdf", "2 pdf FOLDER/t.pdf"},
                                           AllocationCase{"Table4Rtf", "4 rtf FOLDER/t.rtf"},
                                           AllocationCase{"All", "--all FOLDER", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Descriptors that run out from the n-th open on (what `ulimit -n` does), in the command and in
// the workbook's helper: the save is whole and says nothing, or fails in one line of ours that
// gives the system's reason; the library's own lines, and its guess of a permissions error,
// never reach standard error, a retry that succeeds included.
TEST(WorkbookDescriptors, TooFewAreSaidInOneLineWithTheSystemsReason) {
    const TempFolder folder;
    const fs::path run = folder / "run";
    int refused = 0;
    for (int from = 1; from <= 40; ++from) {
        SCOPED_TRACE("from the open " + std::to_string(from));
        fs::create_directories(run);
        const ProgramResult r = tracinor::test_support::RunProgram(
            "TRACINOR_FAULT='open " + std::to_string(from) + " 24' LD_PRELOAD=" +
                TRACINOR_FAULT_SHIM + " ASAN_OPTIONS=verify_asan_link_order=0 " + kExport +
                " 1 xlsx '" + (run / "t.xlsx").string() + "'",
            tracinor::test_support::Errors::Apart);
        if (r.status == 0) {
            EXPECT_EQ(r.errors, "");
            EXPECT_TRUE(WholeWorkbook(run / "t.xlsx"));
        } else {
            ++refused;
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
            EXPECT_TRUE(r.errors.starts_with("tracinor-export: ")) << r.errors;
            EXPECT_TRUE(r.errors.ends_with(". Too many open files\n")) << r.errors;
            EXPECT_EQ(Everything(run), std::vector<std::string>{});
        }
        fs::remove_all(run);
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(refused, 0);
}

// The signals that ask the command to end, sent by the thousand at random moments of --all:
// each run ends whole or by its signal, and leaves no temporary file of ours in the folder and
// none of the workbook library's.
TEST(SignalStorm, RequestsToEndAtRandomMomentsOfAllLeaveNoTemporaryFile) {
    const TempFolder folder;
    const fs::path run = folder / "run";
    const fs::path temporary = folder / "tmp";
    fs::create_directories(temporary);
    const std::string tmpdir = "TMPDIR=" + temporary.string();
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable)
        if (std::string(*variable).rfind("TMPDIR=", 0) != 0) environment.push_back(*variable);
    environment.push_back(const_cast<char*>(tmpdir.c_str()));
    environment.push_back(nullptr);
    const std::string target = run.string();
    auto start = [&] {
        char* const arguments[] = {const_cast<char*>(kExport.c_str()), const_cast<char*>("--all"),
                                   const_cast<char*>(target.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        EXPECT_EQ(
            posix_spawn(&pid, kExport.c_str(), &actions, nullptr, arguments, environment.data()),
            0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    };
    // How long a whole run takes: the signals fall anywhere in it.
    const auto began = std::chrono::steady_clock::now();
    int status = 0;
    waitpid(start(), &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const auto length = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - began)
                            .count();
    std::mt19937 random(20270105);
    std::uniform_int_distribution<long> moment(0, length);
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    const long runs = FromEnvironment("TRACINOR_STORM_RUNS", 25);
    int ended = 0;
    for (long i = 0; i < runs; ++i) {
        const int signal = signals[i % 3];
        const long after = moment(random);
        SCOPED_TRACE("signal " + std::to_string(signal) + " after " + std::to_string(after) +
                     " µs");
        const pid_t pid = start();
        std::this_thread::sleep_for(std::chrono::microseconds(after));
        kill(pid, signal);
        waitpid(pid, &status, 0);
        EXPECT_TRUE((WIFEXITED(status) && WEXITSTATUS(status) == 0) ||
                    (WIFSIGNALED(status) && WTERMSIG(status) == signal))
            << status;
        ended += WIFSIGNALED(status);
        if (fs::exists(run)) {
            EXPECT_EQ(OursLeft(run), std::vector<std::string>{});
        }
        EXPECT_EQ(Everything(temporary), std::vector<std::string>{});
        fs::remove_all(run);
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(ended, 0);
}

} // namespace
