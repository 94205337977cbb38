// SPDX-License-Identifier: GPL-3.0-or-later
// The save of every table with one system call made to fail: its files are synced in the
// background and renamed into place at the end, and each of them is still the old file or the
// new, never a mix, with no temporary file left. Each file is written, synced and renamed once,
// the picture the HTML documents share included, and the folder synced once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "tests/cli/FaultRuns.h"

namespace {

namespace fs = std::filesystem;

using tracinor::test_support::Contents;
using tracinor::test_support::ExportWithFault;
using tracinor::test_support::ProgramResult;
using tracinor::test_support::WriteFile;

constexpr const char* kPicture = "RpImage4.jpg";

ProgramResult All(const fs::path& folder, const std::string& fault) {
    return ExportWithFault("--all '" + folder.string() + "'", fault);
}

// One clean run, shared by the tests: the new files, saved where the faulty runs save (the
// HTML titles hold the documents' paths).
class AllRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new tracinor::test_support::TempFolder;
        run_ = *folder_ / "run";
        ASSERT_EQ(All(run_, "").status, 0);
        saved_ = Contents(run_);
        for (const auto& [file, bytes] : saved_)
            old_[file] = "old " + file;
    }
    static void TearDownTestSuite() { delete folder_; }

    void SetUp() override {
        ASSERT_EQ(saved_.size(), 33u);
        ASSERT_TRUE(saved_.count(kPicture));
    }

    static void WriteOldFiles() {
        for (const auto& [file, bytes] : old_)
            WriteFile(run_ / file, bytes);
    }

    // The documents an error line of the run names, in "tracinor-export: <document>: <error>".
    static std::set<std::string> Failed(const std::string& errors, const std::string& reason) {
        std::set<std::string> failed;
        const std::string prefix = "tracinor-export: " + run_.string() + "/";
        for (size_t at = 0; at < errors.size();) {
            const size_t end = errors.find('\n', at);
            const std::string line = errors.substr(at, end - at);
            at = end == std::string::npos ? errors.size() : end + 1;
            EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
            const size_t colon = line.find(": Cannot write file \"" + run_.string() + "/");
            EXPECT_NE(colon, std::string::npos) << line;
            EXPECT_EQ(line.substr(line.size() - reason.size() - 3), "\". " + reason) << line;
            failed.insert(line.substr(prefix.size(), colon - prefix.size()));
        }
        return failed;
    }

    static inline tracinor::test_support::TempFolder* folder_ = nullptr;
    static inline fs::path run_;
    static inline std::map<std::string, std::string> saved_;
    static inline std::map<std::string, std::string> old_;
};

// 33 files: 33 renames and one folder sync; a fault at the next call of either is never met.
TEST_F(AllRun, EachFileIsRenamedOnceAndTheFolderSyncedOnce) {
    for (const char* fault : {"rename 34 30", "dirsync 2 5"}) {
        SCOPED_TRACE(fault);
        WriteOldFiles();
        const ProgramResult r = All(run_, fault);
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(Contents(run_), saved_);
    }
    // The last rename and the folder's sync are made.
    WriteOldFiles();
    ProgramResult r = All(run_, "rename 33 30");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Failed(r.errors, "Read-only file system").size(), 1u) << r.errors;
    r = All(run_, "dirsync 1 5");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Failed(r.errors, "Input/output error").size(), 32u) << r.errors;
    EXPECT_EQ(Contents(run_), saved_) << "renamed before the folder's sync failed";
}

TEST_F(AllRun, AFailedCallLeavesEveryFileWhole) {
    struct Fault {
        const char* call;
        const char* reason;
    };
    for (const Fault& fault :
         {Fault{"write 1 28", "No space left on device"},
          Fault{"write 40 28", "No space left on device"}, Fault{"fsync 1 5", "Input/output error"},
          Fault{"fsync 12 5", "Input/output error"}, Fault{"fsync 30 5", "Input/output error"},
          Fault{"rename 1 30", "Read-only file system"},
          Fault{"rename 4 30", "Read-only file system"},
          Fault{"rename 13 30", "Read-only file system"}}) {
        SCOPED_TRACE(fault.call);
        WriteOldFiles();
        const ProgramResult r = All(run_, fault.call);
        const std::set<std::string> failed = Failed(r.errors, fault.reason);
        EXPECT_EQ(r.status, failed.empty() ? 0 : 1);
        EXPECT_FALSE(failed.empty() && fault.call[0] != 'w') << "no call failed";
        // No temporary file; a document whose save failed is the old one, every other the new.
        const std::map<std::string, std::string> now = Contents(run_);
        ASSERT_EQ(now.size(), old_.size());
        bool htmlPublished = false;
        for (const auto& [file, bytes] : now) {
            ASSERT_TRUE(old_.count(file)) << file;
            if (file == kPicture) continue;
            const bool published = !failed.count(file);
            EXPECT_TRUE(bytes == (published ? saved_.at(file) : old_.at(file))) << file;
            if (published && file.size() > 4 && file.substr(file.size() - 4) == ".htm")
                htmlPublished = true;
        }
        // The picture is new when a document showing it is, else the old one: a save whose
        // document could not be renamed puts it back.
        EXPECT_EQ(now.at(kPicture), htmlPublished ? saved_.at(kPicture) : old_.at(kPicture));
    }
}

// Interrupted while files are being written, synced (on the batch's threads) or renamed: the
// command ends by the signal, every file is the old one or the new, and no temporary file is
// left, not even one the signal finds just created.
TEST_F(AllRun, AnInterruptedRunLeavesEveryFileWhole) {
    for (const char* fault : {"write 20 -15", "fsync 10 -2", "fsync 11 -15", "rename 8 -1"}) {
        SCOPED_TRACE(fault);
        WriteOldFiles();
        const ProgramResult r = All(run_, fault);
        const std::string call = fault;
        EXPECT_EQ(r.status, 128 + std::stoi(call.substr(call.find('-') + 1)));
        const std::map<std::string, std::string> now = Contents(run_);
        ASSERT_EQ(now.size(), old_.size());
        for (const auto& [file, bytes] : now) {
            ASSERT_TRUE(old_.count(file)) << file;
            EXPECT_TRUE(bytes == old_.at(file) || bytes == saved_.at(file)) << file;
        }
    }
}

} // namespace
