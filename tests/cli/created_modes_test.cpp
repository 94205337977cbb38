// SPDX-License-Identifier: GPL-3.0-or-later
// The permissions of the files a save of every table creates: what the umask gives, in every run.
// The saves run on several threads at once, so a run that disturbed the process's umask for a
// moment would give one of its files the bits of another mask; many runs side by side show it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/Programs.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

using tracinor::test_support::RunProgram;

struct ModeCase {
    const char* umask;
    fs::perms file;
    fs::perms folder;
};

class CreatedModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(CreatedModes, EveryFileOfManyRunsHasTheUmasksBits) {
    const ModeCase& c = GetParam();
    const tracinor::test_support::TempFolder folder;
    constexpr int kRuns = 200;
    const tracinor::test_support::ProgramResult r =
        RunProgram("cd '" + folder.Path().string() + "' && umask " + c.umask + " && seq " +
                       std::to_string(kRuns) + " | xargs -P 8 -I@ " + TRACINOR_EXPORT_EXE +
                       " --all run@ >/dev/null",
                   tracinor::test_support::Errors::Apart);
    ASSERT_EQ(r.status, 0) << r.errors;
    int files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder.Path())) {
        const fs::perms perms = entry.symlink_status().permissions();
        if (entry.is_directory()) {
            EXPECT_EQ(perms, c.folder) << entry.path();
        } else {
            ++files;
            EXPECT_EQ(perms, c.file) << entry.path();
        }
    }
    EXPECT_EQ(files, kRuns * 33);
}

INSTANTIATE_TEST_SUITE_P(Umasks, CreatedModes,
                         ::testing::Values(ModeCase{"022", fs::perms(0644), fs::perms(0755)},
                                           ModeCase{"077", fs::perms(0600), fs::perms(0700)}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                             return std::string("Umask") + info.param.umask;
                         });

} // namespace
