#include "platform/Errors.h"
#include "platform/OutputFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/TestFiles.h"

namespace tracinor {
namespace {

namespace fs = std::filesystem;

using test_support::ReadFile;
using test_support::WriteFile;

class OutputFileTest : public ::testing::Test {
protected:
    // A test that made the folder read-only gives it back for its removal.
    void TearDown() override {
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
    }

    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

    test_support::TempFolder folder_;
};

TEST_F(OutputFileTest, CommitReplacesTheTarget) {
    const std::string path = PathOf("table.csv");
    WriteFile(path, "old contents");
    {
        OutputFile out(path);
        EXPECT_EQ(ReadFile(path), "old contents") << "the target stays as it was until Commit";
        out.Write("\"Param\xE8tres\"\r\n");
        out.Write(std::string("a\0b", 3));
        EXPECT_EQ(out.Size(), 17u);
        EXPECT_EQ(folder_.Files().size(), 2u); // the target and the temporary file beside it
        out.Commit();
        EXPECT_TRUE(out.Committed());
    }
    EXPECT_EQ(ReadFile(path), std::string("\"Param\xE8tres\"\r\na\0b", 17));
    EXPECT_EQ(folder_.Files(), std::vector<std::string>{"table.csv"});

    // A created file gets the permissions any newly created file gets.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST_F(OutputFileTest, AbandonedFileLeavesNothingAndKeepsTheTarget) {
    const std::string kept = PathOf("kept.pdf");
    WriteFile(kept, "previous document");
    {
        OutputFile out(kept);
        out.Write("half a document");
        out.Abandon();
        EXPECT_FALSE(out.Committed());
    }
    {
        OutputFile destroyed(kept);
        destroyed.Write("half a document");
    }
    {
        OutputFile fresh(PathOf("never.pdf"));
        fresh.Write("x");
    }
    EXPECT_EQ(ReadFile(kept), "previous document");
    EXPECT_EQ(folder_.Files(), std::vector<std::string>{"kept.pdf"});
}

TEST_F(OutputFileTest, UncreatableFileRaisesTheCreationError) {
    WriteFile(PathOf("plain"), "a file, not a folder");
    struct Case {
        std::string path;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {PathOf("missing/out.txt"), "No such file or directory"},
        {PathOf("plain/out.txt"), "Not a directory"},
        {folder_.Path().string(), "Is a directory"},
        {folder_.Path().string() + "/", "Is a directory"},
    };
    for (const Case& c : cases) {
        try {
            OutputFile out(c.path);
            ADD_FAILURE() << "created " << c.path;
        } catch (const FileError& error) {
            EXPECT_EQ(error.what(), "Cannot create file \"" + c.path + "\". " + c.reason);
        }
    }
    EXPECT_EQ(folder_.Files(), std::vector<std::string>{"plain"});
}

TEST_F(OutputFileTest, ReadOnlyFolderRaisesTheCreationError) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
    fs::permissions(folder_, fs::perms(0555));
    const std::string path = PathOf("out.txt");
    try {
        OutputFile out(path);
        ADD_FAILURE() << "created a file in a read-only folder";
    } catch (const FileError& error) {
        EXPECT_EQ(error.what(), "Cannot create file \"" + path + "\". Permission denied");
    }
}

TEST_F(OutputFileTest, FailedRenameKeepsWhatIsInTheWay) {
    const std::string path = PathOf("report.htm");
    OutputFile out(path);
    out.Write("<html>");
    fs::create_directory(path);
    WriteFile(path + "/inside.txt", "mine");
    EXPECT_THROW(out.Commit(), FileError);
    EXPECT_FALSE(out.Committed());
    EXPECT_EQ(ReadFile(path + "/inside.txt"), "mine");
    EXPECT_EQ(folder_.Files(), std::vector<std::string>{"report.htm"});
}

TEST_F(OutputFileTest, FailedWriteRemovesTheTemporaryFile) {
    const std::string path = PathOf("big.xls");
    WriteFile(path, "previous");
    // A file size limit makes the writes fail with EFBIG instead of filling a disk.
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool failed = false;
    try {
        OutputFile out(path);
        const std::string block(1024, 'x');
        for (int i = 0; i < 64; ++i)
            out.Write(block);
        out.Commit();
    } catch (const FileError& error) {
        failed = true;
        EXPECT_EQ(std::string(error.what()).rfind("Cannot write file \"" + path + "\". ", 0), 0u)
            << error.what();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(failed);
    EXPECT_EQ(ReadFile(path), "previous");
    EXPECT_EQ(folder_.Files(), std::vector<std::string>{"big.xls"});
}

} // namespace
} // namespace tracinor
