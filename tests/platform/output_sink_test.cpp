// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Errors.h"
#include "platform/files/OutputSink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/TestFiles.h"

namespace tracinor {
namespace {

namespace fs = std::filesystem;

using test_support::ReadFile;
using test_support::WriteFile;

// The text of the FileError a call raises; empty when it raises none.
std::string FileErrorOf(const std::function<void()>& call) {
    // An exception of another type is not caught, so it fails the calling test instead of passing
    // for a message.
    try {
        call();
    } catch (const FileError& error) {
        return error.what();
    }
    return "";
}

TEST(OutputSink, AFileReplacesItsTargetAtCommit) {
    const test_support::TempFolder folder;
    const std::string path = (folder / "table.txt").string();
    WriteFile(path, "the previous save");
    OutputSink sink;
    // A path that is not empty makes the sink write to a file; an empty one, as in the next test,
    // keeps the output in memory.
    sink.Open(path);
    EXPECT_TRUE(sink.IsOpen());
    sink.Write("Les intervalles");
    sink.WriteLine("");
    sink.WriteLine("P\xE9riode");
    // 15 bytes of text plus CR LF from the empty line make 17, then 7 bytes and another CR LF make
    // 26. \xE9 counts as one byte.
    EXPECT_EQ(sink.Size(), 26u);
    EXPECT_EQ(ReadFile(path), "the previous save") << "the target stays as it was until Commit";
    sink.Commit();
    EXPECT_FALSE(sink.IsOpen());
    EXPECT_EQ(ReadFile(path), "Les intervalles\r\nP\xE9riode\r\n");
    // Memory holds nothing for a sink that wrote to a file, even after the commit.
    EXPECT_EQ(sink.Memory(), "");
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"table.txt"});
}

TEST(OutputSink, MemoryKeepsItsBytesAfterCommit) {
    OutputSink sink;
    sink.Open("");
    sink.WriteLine("<html>");
    sink.Write(std::string("a\0b", 3));
    // WriteLine adds CR LF to 6 bytes, which makes 8, and the 3 raw bytes with the zero inside
    // make 11.
    EXPECT_EQ(sink.Size(), 11u);
    sink.Commit();
    EXPECT_FALSE(sink.IsOpen());
    EXPECT_EQ(sink.Memory(), std::string("<html>\r\na\0b", 11));
}

// Whatever the sink was, a write once it is closed raises the same error, and writes nothing.
TEST(OutputSink, AClosedSinkRefusesEveryWrite) {
    const test_support::TempFolder folder;
    const std::string path = (folder / "closed.csv").string();
    // `close` brings a fresh sink into one of the closed states; the first case does nothing,
    // since a sink that was never opened counts as closed too.
    struct Case {
        const char* name;
        std::function<void(OutputSink&)> close;
    };
    const std::vector<Case> cases = {
        {"never opened", [](OutputSink&) {}},
        {"file committed",
         [&](OutputSink& sink) {
             sink.Open(path);
             sink.Commit();
         }},
        {"file abandoned",
         [&](OutputSink& sink) {
             sink.Open(path);
             sink.Abandon();
         }},
        {"memory committed",
         [](OutputSink& sink) {
             sink.Open("");
             sink.Commit();
         }},
        {"memory abandoned",
         [](OutputSink& sink) {
             sink.Open("");
             sink.Abandon();
         }},
    };
    for (const Case& c : cases) {
        OutputSink sink;
        c.close(sink);
        // The size is taken after closing and compared after the refused writes, so the test does
        // not depend on what a closed sink reports, only on its not changing.
        const uint64_t size = sink.Size();
        EXPECT_EQ(FileErrorOf([&] { sink.Write("x"); }), "File not open") << c.name;
        EXPECT_EQ(FileErrorOf([&] { sink.WriteLine("x"); }), "File not open") << c.name;
        EXPECT_EQ(sink.Size(), size) << c.name;
        EXPECT_EQ(sink.Memory(), "") << c.name;
        EXPECT_NO_THROW(sink.Commit()) << c.name << ": completing a closed sink does nothing";
        // The committed case leaves an empty file at this path. Where there is none, remove just
        // returns false.
        fs::remove(path);
    }
}

TEST(OutputSink, AbandonLeavesNothingAndKeepsTheTarget) {
    const test_support::TempFolder folder;
    const std::string path = (folder / "kept.pdf").string();
    WriteFile(path, "previous document");
    OutputSink sink;
    sink.Open(path);
    sink.WriteLine("%PDF-1.3");
    sink.Abandon();
    EXPECT_FALSE(sink.IsOpen());
    EXPECT_EQ(sink.Size(), 0u);
    EXPECT_EQ(ReadFile(path), "previous document");
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"kept.pdf"});

    // The same sink is used again after Abandon, now in memory. Here Abandon drops the bytes,
    // whereas Commit would have kept them readable.
    sink.Open("");
    sink.WriteLine("%PDF-1.3");
    sink.Abandon();
    EXPECT_EQ(sink.Memory(), "");
}

// Opening again gives up the earlier output: its target keeps what it held, and the new output
// counts from its own first byte.
TEST(OutputSink, OpeningAgainGivesUpTheEarlierOutput) {
    const test_support::TempFolder folder;
    const std::string first = (folder / "first.rtf").string();
    const std::string second = (folder / "second.rtf").string();
    WriteFile(first, "first, as before");
    OutputSink sink;
    sink.Open(first);
    sink.Write("half of the first");
    // Neither Commit nor Abandon comes before this: Open itself has to drop the first file's
    // temporary copy, and the folder listing below shows whether it did.
    sink.Open(second);
    EXPECT_EQ(sink.Size(), 0u);
    sink.Write("{\\rtf1}");
    sink.Commit();
    EXPECT_EQ(ReadFile(first), "first, as before");
    EXPECT_EQ(ReadFile(second), "{\\rtf1}");
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"first.rtf", "second.rtf"}));

    sink.Open("");
    sink.Write("in memory");
    // Reopening in memory empties what was gathered; otherwise the new output would follow on from
    // the old bytes.
    sink.Open("");
    EXPECT_EQ(sink.Memory(), "");
    EXPECT_EQ(sink.Size(), 0u);
}

TEST(OutputSink, AFileThatCannotBeCreatedLeavesTheSinkClosed) {
    const test_support::TempFolder folder;
    const std::string path = (folder / "missing" / "out.txt").string();
    OutputSink sink;
    // Open passes on the file's creation error unchanged, and the sink must not be left half open:
    // the write below gets the closed-sink error.
    EXPECT_EQ(FileErrorOf([&] { sink.Open(path); }),
              "Cannot create file \"" + path + "\". No such file or directory");
    EXPECT_FALSE(sink.IsOpen());
    EXPECT_EQ(FileErrorOf([&] { sink.Write("x"); }), "File not open");
}

// A file that cannot take its target's place raises the error and closes the sink: nothing of it
// is left, and what stands in the way is untouched.
TEST(OutputSink, AFailedCommitClosesTheSinkAndLeavesNothing) {
    const test_support::TempFolder folder;
    const std::string path = (folder / "report.htm").string();
    OutputSink sink;
    sink.Open(path);
    sink.WriteLine("<html>");
    // Made after Open, because opening a path that is already a folder fails at once and Commit
    // would not be reached.
    fs::create_directory(path);
    WriteFile(path + "/inside.txt", "mine");
    // Only the start of the message is looked for, so the reason that follows it may vary.
    EXPECT_NE(FileErrorOf([&] { sink.Commit(); }).find("Cannot write file \"" + path + "\"."),
              std::string::npos);
    // The sink is closed although Commit threw, so a caller that catches the error need not call
    // Abandon, and later writes are refused.
    EXPECT_FALSE(sink.IsOpen());
    EXPECT_EQ(FileErrorOf([&] { sink.Write("x"); }), "File not open");
    EXPECT_EQ(ReadFile(path + "/inside.txt"), "mine");
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"report.htm"});
}

} // namespace
} // namespace tracinor
