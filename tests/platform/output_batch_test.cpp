// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/OutputBatch.h"
#include "platform/files/OutputFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "tests/support/TestFiles.h"

namespace tracinor {
namespace {

namespace fs = std::filesystem;

using test_support::ReadFile;
using test_support::WriteFile;

class OutputBatchTest : public ::testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

    // The folder's files and their bytes: a temporary file left behind shows as a name more.
    std::map<std::string, std::string> Contents() const {
        std::map<std::string, std::string> files;
        for (const std::string& name : folder_.Files())
            files[name] = ReadFile(folder_ / name);
        return files;
    }

    // One save of the batch writing `files` (name and bytes); `fail` ends it without success
    // after its files are complete, as a save whose document failed at its end.
    void Save(OutputBatch& batch, const std::map<std::string, std::string>& files,
              bool fail = false) {
        const BatchSave save = batch.BeginSave();
        for (const auto& [name, bytes] : files) {
            OutputFile file(PathOf(name), save);
            file.Write(bytes);
            file.Commit();
            EXPECT_TRUE(file.Committed());
        }
        batch.EndSave(save, !fail);
    }

    // A picture several saves show: written unless the batch shares it.
    bool SavePicture(OutputBatch& batch, const std::string& bytes, bool fail = false) {
        const BatchSave save = batch.BeginSave();
        const bool shared = save.Shares(PathOf("logo.jpg"), bytes);
        if (!shared) {
            OutputFile file(PathOf("logo.jpg"), save);
            file.Write(bytes);
            file.Commit();
        }
        batch.EndSave(save, !fail);
        return shared;
    }

    test_support::TempFolder folder_;
};

// A save's files reach their targets once the save ended and its files are synced, at the
// latest when Publish returns.
TEST_F(OutputBatchTest, FilesReachTheirTargetsOnceTheirSaveIsPublished) {
    WriteFile(folder_ / "a.txt", "old a");
    {
        OutputBatch batch;
        const BatchSave save = batch.BeginSave();
        {
            OutputFile file(PathOf("a.txt"), save);
            file.Write("new a");
            file.Commit();
        }
        EXPECT_EQ(ReadFile(folder_ / "a.txt"), "old a") << "the save has not ended";
        batch.EndSave(save, true);
        Save(batch, {{"b.txt", "new b"}, {"c.txt", "new c"}});
        EXPECT_EQ(batch.Publish(), (std::vector<std::string>{"", ""}));
    }
    EXPECT_EQ(Contents(), (std::map<std::string, std::string>{
                              {"a.txt", "new a"}, {"b.txt", "new b"}, {"c.txt", "new c"}}));
}

// A save that failed leaves its targets as they were, a save a batch closed before it ended
// as well, and neither leaves a temporary file.
TEST_F(OutputBatchTest, FailedSavesAndAbandonedBatchesLeaveTheOldFiles) {
    WriteFile(folder_ / "a.txt", "old a");
    {
        OutputBatch batch;
        Save(batch, {{"a.txt", "new a"}, {"b.txt", "new b"}}, true);
        Save(batch, {{"c.txt", "new c"}});
        const std::vector<std::string> results = batch.Publish();
        ASSERT_EQ(results.size(), 2u);
        EXPECT_EQ(results[1], "");
    }
    EXPECT_EQ(Contents(),
              (std::map<std::string, std::string>{{"a.txt", "old a"}, {"c.txt", "new c"}}));
    {
        OutputBatch batch;
        const BatchSave save = batch.BeginSave();
        for (const char* name : {"a.txt", "d.txt"}) {
            OutputFile file(PathOf(name), save);
            file.Write("newer");
            file.Commit();
        }
    }
    EXPECT_EQ(Contents(),
              (std::map<std::string, std::string>{{"a.txt", "old a"}, {"c.txt", "new c"}}));
}

// The mode of a replaced file and a link to the target hold as in a single save.
TEST_F(OutputBatchTest, ModesAndLinksHold) {
    WriteFile(folder_ / "kept.txt", "old");
    ASSERT_EQ(chmod(PathOf("kept.txt").c_str(), 0640), 0);
    fs::create_directory(folder_ / "real");
    WriteFile(folder_ / "real" / "pointee.txt", "old");
    fs::create_symlink("real/pointee.txt", folder_ / "link.txt");
    {
        OutputBatch batch;
        Save(batch, {{"kept.txt", "new kept"}, {"link.txt", "new pointee"}});
        EXPECT_EQ(batch.Publish(), std::vector<std::string>{""});
    }
    struct stat info;
    ASSERT_EQ(stat(PathOf("kept.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_TRUE(fs::is_symlink(folder_ / "link.txt"));
    EXPECT_EQ(ReadFile(folder_ / "real" / "pointee.txt"), "new pointee");
    EXPECT_EQ(folder_.Files(), (std::vector<std::string>{"kept.txt", "link.txt", "real"}));
}

// A save's files are renamed as one: when its last cannot be renamed, the one renamed before
// gets its old file back, or goes when there was none; the next save is published all the same.
TEST_F(OutputBatchTest, ASaveWhoseLastFileCannotBeRenamedPutsTheOthersBack) {
    for (const bool oldPicture : {true, false}) {
        SCOPED_TRACE(oldPicture ? "an old picture" : "no old picture");
        if (oldPicture) WriteFile(folder_ / "logo.jpg", "old picture");
        {
            OutputBatch batch;
            const BatchSave save = batch.BeginSave();
            for (const char* name : {"logo.jpg", "page.htm"}) {
                OutputFile file(PathOf(name), save);
                file.Write(std::string("new ") + name);
                file.Commit();
            }
            fs::create_directory(folder_ / "page.htm"); // what the rename cannot replace
            batch.EndSave(save, true);
            Save(batch, {{"other.txt", "new other"}});
            EXPECT_EQ(batch.Publish(),
                      (std::vector<std::string>{
                          "Cannot write file \"" + PathOf("page.htm") + "\". Is a directory", ""}));
        }
        EXPECT_TRUE(fs::is_directory(folder_ / "page.htm"));
        fs::remove(folder_ / "page.htm");
        std::map<std::string, std::string> expected{{"other.txt", "new other"}};
        if (oldPicture) expected["logo.jpg"] = "old picture";
        EXPECT_EQ(Contents(), expected);
        fs::remove(folder_ / "logo.jpg");
        fs::remove(folder_ / "other.txt");
    }
}

// A picture with the same bytes, in the same place, is written by the first save that shows
// it and shared by the later ones; other bytes, or a first save that failed, write it again.
TEST_F(OutputBatchTest, ThePictureOfSeveralSavesIsWrittenOnce) {
    EXPECT_FALSE(BatchSave().Shares(PathOf("logo.jpg"), "logo")) << "no batch, no sharing";
    {
        OutputBatch batch;
        EXPECT_FALSE(BatchSave().Shares(PathOf("logo.jpg"), "logo"))
            << "a lone save beside an open batch shares nothing of it";
        EXPECT_FALSE(SavePicture(batch, "logo"));
        EXPECT_TRUE(SavePicture(batch, "logo"));
        EXPECT_TRUE(SavePicture(batch, "logo"));
        EXPECT_EQ(batch.Publish(), (std::vector<std::string>{"", "", ""}));
    }
    EXPECT_EQ(Contents(), (std::map<std::string, std::string>{{"logo.jpg", "logo"}}));
    {
        OutputBatch batch;
        EXPECT_FALSE(SavePicture(batch, "logo", true));
        EXPECT_FALSE(SavePicture(batch, "logo")) << "the first save failed";
        EXPECT_FALSE(SavePicture(batch, "other logo"));
        EXPECT_TRUE(SavePicture(batch, "other logo"));
        EXPECT_FALSE(SavePicture(batch, "logo")) << "the later picture is another";
        batch.Publish();
    }
    EXPECT_EQ(Contents(), (std::map<std::string, std::string>{{"logo.jpg", "logo"}}));
}

// Saves numbered and run on several threads at once are published in the order of their
// numbers; the picture they all show is written by one of them and shared by the others, also
// when the save that wrote it fails later.
TEST_F(OutputBatchTest, SavesOnSeveralThreadsArePublishedInTheirOrder) {
    constexpr size_t kSaves = 24;
    constexpr size_t kFailing = 5;
    std::atomic<int> written{0};
    std::vector<std::string> results;
    {
        OutputBatch batch;
        std::atomic<size_t> next{0};
        auto work = [&] {
            for (size_t i; (i = next.fetch_add(1)) < kSaves;) {
                const BatchSave save = batch.BeginSave(i);
                if (!save.Shares(PathOf("logo.jpg"), "logo")) {
                    ++written;
                    OutputFile picture(PathOf("logo.jpg"), save);
                    picture.Write("logo");
                    picture.Commit();
                }
                OutputFile file(PathOf("save" + std::to_string(i) + ".txt"), save);
                file.Write("save " + std::to_string(i));
                file.Commit();
                batch.EndSave(save, i != kFailing);
            }
        };
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back(work);
        for (std::thread& thread : threads)
            thread.join();
        results = batch.Publish();
    }
    EXPECT_EQ(results, std::vector<std::string>(kSaves));
    EXPECT_EQ(written.load(), 1);
    std::map<std::string, std::string> expected{{"logo.jpg", "logo"}};
    for (size_t i = 0; i < kSaves; ++i)
        if (i != kFailing)
            expected["save" + std::to_string(i) + ".txt"] = "save " + std::to_string(i);
    EXPECT_EQ(Contents(), expected);
}

// A save that asks for a picture another save is about to write waits for that file and shares
// it; when the other save ends without it, the waiting save writes the picture itself.
TEST_F(OutputBatchTest, ASaveWaitsForThePictureAnotherIsWriting) {
    for (const bool writerFails : {false, true}) {
        SCOPED_TRACE(writerFails ? "the writer fails first" : "the writer writes it");
        fs::remove(folder_ / "logo.jpg");
        bool shared = false;
        {
            OutputBatch batch;
            const BatchSave writer = batch.BeginSave(0);
            ASSERT_FALSE(writer.Shares(PathOf("logo.jpg"), "logo"));
            std::thread other([&] {
                const BatchSave save = batch.BeginSave(1);
                shared = save.Shares(PathOf("logo.jpg"), "logo");
                if (!shared) {
                    OutputFile picture(PathOf("logo.jpg"), save);
                    picture.Write("logo");
                    picture.Commit();
                }
                batch.EndSave(save, true);
            });
            if (!writerFails) {
                OutputFile picture(PathOf("logo.jpg"), writer);
                picture.Write("logo");
                picture.Commit();
            }
            batch.EndSave(writer, !writerFails);
            other.join();
            const std::vector<std::string> results = batch.Publish();
            ASSERT_EQ(results.size(), 2u);
            EXPECT_EQ(results[1], "");
        }
        EXPECT_EQ(shared, !writerFails);
        EXPECT_EQ(Contents(), (std::map<std::string, std::string>{{"logo.jpg", "logo"}}));
    }
}

// Two batches open at once, their saves run on one thread, stay apart: each publishes its own
// files, shares none of the other's, and a lone file beside them replaces its target at once.
TEST_F(OutputBatchTest, TwoBatchesStayApart) {
    WriteFile(folder_ / "first.txt", "old first");
    WriteFile(folder_ / "second.txt", "old second");
    std::vector<std::string> second;
    {
        OutputBatch one;
        OutputBatch two;
        const BatchSave ofOne = one.BeginSave();
        const BatchSave ofTwo = two.BeginSave();
        EXPECT_FALSE(ofOne.Shares(PathOf("logo.jpg"), "logo"));
        {
            OutputFile picture(PathOf("logo.jpg"), ofOne);
            picture.Write("logo");
            picture.Commit();
        }
        EXPECT_FALSE(ofTwo.Shares(PathOf("logo.jpg"), "logo")) << "the other batch's picture";
        for (const auto& [name, save] :
             {std::pair{"first.txt", ofOne}, std::pair{"second.txt", ofTwo}}) {
            OutputFile file(PathOf(name), save);
            file.Write(std::string("new ") + name);
            file.Commit();
        }
        {
            OutputFile lone(PathOf("lone.txt"));
            lone.Write("lone");
            lone.Commit();
        }
        EXPECT_EQ(ReadFile(folder_ / "lone.txt"), "lone") << "no batch holds a lone file";
        EXPECT_THROW(one.EndSave(ofTwo, true), std::logic_error);
        EXPECT_THROW(one.EndSave(BatchSave(), true), std::logic_error);
        one.EndSave(ofOne, true);
        EXPECT_EQ(one.Publish(), std::vector<std::string>{""});
        EXPECT_EQ(ReadFile(folder_ / "first.txt"), "new first.txt");
        EXPECT_EQ(ReadFile(folder_ / "second.txt"), "old second") << "the other batch's";
        two.EndSave(ofTwo, true);
        second = two.Publish();
    }
    EXPECT_EQ(second, std::vector<std::string>{""});
    EXPECT_EQ(Contents(), (std::map<std::string, std::string>{{"first.txt", "new first.txt"},
                                                              {"logo.jpg", "logo"},
                                                              {"lone.txt", "lone"},
                                                              {"second.txt", "new second.txt"}}));
}

// A file of a batch save is renamed by its batch alone: Replace on it is a programming error,
// and so is a file completed after its save ended; neither leaves a file behind.
TEST_F(OutputBatchTest, ABatchFileIsNotReplacedByItself) {
    WriteFile(folder_ / "a.txt", "old a");
    {
        OutputBatch batch;
        const BatchSave save = batch.BeginSave();
        OutputFile file(PathOf("a.txt"), save);
        EXPECT_TRUE(file.InBatch());
        file.Write("new a");
        EXPECT_THROW(file.Replace(), std::logic_error);
        EXPECT_FALSE(file.Committed());
        file.Complete();
        EXPECT_THROW(file.Replace(), std::logic_error) << "handed to the batch";
        EXPECT_EQ(ReadFile(folder_ / "a.txt"), "old a");
        OutputFile late(PathOf("late.txt"), save);
        late.Write("late");
        batch.EndSave(save, false);
        EXPECT_THROW(late.Complete(), std::logic_error) << "its save has ended";
        EXPECT_EQ(batch.Publish(), std::vector<std::string>{""});
    }
    EXPECT_EQ(Contents(), (std::map<std::string, std::string>{{"a.txt", "old a"}}));
}

// A save not ended when the batch is published is given up.
TEST_F(OutputBatchTest, ASaveNotEndedIsGivenUpByPublish) {
    OutputBatch batch;
    const BatchSave save = batch.BeginSave();
    {
        OutputFile file(PathOf("a.txt"), save);
        file.Write("a");
        file.Commit();
    }
    EXPECT_EQ(batch.Publish(), std::vector<std::string>{""});
    EXPECT_FALSE(save.Shares(PathOf("a.txt"), "a")) << "the save has ended";
    EXPECT_EQ(folder_.Files(), std::vector<std::string>{});
}

} // namespace
} // namespace tracinor
