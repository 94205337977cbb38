#include "platform/OutputFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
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
        batch.BeginSave();
        for (const auto& [name, bytes] : files) {
            OutputFile file(PathOf(name));
            file.Write(bytes);
            file.Commit();
            EXPECT_TRUE(file.Committed());
        }
        batch.EndSave(!fail);
    }

    // A picture several saves show: written unless the batch shares it.
    bool SavePicture(OutputBatch& batch, const std::string& bytes, bool fail = false) {
        batch.BeginSave();
        const bool shared = OutputBatch::Shares(PathOf("logo.jpg"), bytes);
        if (!shared) {
            OutputFile file(PathOf("logo.jpg"));
            file.Write(bytes);
            file.Commit();
        }
        batch.EndSave(!fail);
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
        batch.BeginSave();
        {
            OutputFile file(PathOf("a.txt"));
            file.Write("new a");
            file.Commit();
        }
        EXPECT_EQ(ReadFile(folder_ / "a.txt"), "old a") << "the save has not ended";
        batch.EndSave(true);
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
        batch.BeginSave();
        for (const char* name : {"a.txt", "d.txt"}) {
            OutputFile file(PathOf(name));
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

// A picture with the same bytes, in the same place, is written by the first save that shows
// it and shared by the later ones; other bytes, or a first save that failed, write it again.
TEST_F(OutputBatchTest, ThePictureOfSeveralSavesIsWrittenOnce) {
    EXPECT_FALSE(OutputBatch::Shares(PathOf("logo.jpg"), "logo")) << "no batch, no sharing";
    {
        OutputBatch batch;
        EXPECT_FALSE(OutputBatch::Shares(PathOf("logo.jpg"), "logo")) << "no save open";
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
                batch.BeginSave(i);
                if (!OutputBatch::Shares(PathOf("logo.jpg"), "logo")) {
                    ++written;
                    OutputFile picture(PathOf("logo.jpg"));
                    picture.Write("logo");
                    picture.Commit();
                }
                OutputFile file(PathOf("save" + std::to_string(i) + ".txt"));
                file.Write("save " + std::to_string(i));
                file.Commit();
                batch.EndSave(i != kFailing);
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
            batch.BeginSave(0);
            ASSERT_FALSE(OutputBatch::Shares(PathOf("logo.jpg"), "logo"));
            std::thread other([&] {
                batch.BeginSave(1);
                shared = OutputBatch::Shares(PathOf("logo.jpg"), "logo");
                if (!shared) {
                    OutputFile picture(PathOf("logo.jpg"));
                    picture.Write("logo");
                    picture.Commit();
                }
                batch.EndSave(true);
            });
            if (!writerFails) {
                OutputFile picture(PathOf("logo.jpg"));
                picture.Write("logo");
                picture.Commit();
            }
            batch.EndSave(!writerFails);
            other.join();
            const std::vector<std::string> results = batch.Publish();
            ASSERT_EQ(results.size(), 2u);
            EXPECT_EQ(results[1], "");
        }
        EXPECT_EQ(shared, !writerFails);
        EXPECT_EQ(Contents(), (std::map<std::string, std::string>{{"logo.jpg", "logo"}}));
    }
}

TEST_F(OutputBatchTest, OneBatchAtATime) {
    OutputBatch batch;
    EXPECT_THROW(OutputBatch(), std::logic_error);
}

} // namespace
} // namespace tracinor
