// SPDX-License-Identifier: GPL-3.0-or-later
// The font list kept between runs: its file read back as it was written, and taken only when it
// is whole, of the same identity, the user's own and made from files that have not changed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/FontListCache.h"
#include "tests/support/TestFiles.h"

namespace tracinor {
namespace {

namespace fs = std::filesystem;
using fonts::FontList;
using test_support::WriteFile;

// Texts with the bytes a line-based file could trip over: blanks, line ends, digits.
FontList OddList() {
    FontList list;
    list.identity = "Tracinor 1.0\nHOME=/home/a b\n";
    list.rejectBitmaps = true;
    fonts::FileStamp present{
        "/usr/share/fonts/a b\n12 c", true, 65024, 42, 040755, 4096, -1'000'000'001,
        1'797'832'182'062'502'041};
    fonts::FileStamp absent;
    absent.path = "/root/.fonts";
    list.stamps = {present, absent};
    list.families = {{"Arial", 2}, {"Caf\xE9 7 \n", 0}, {"Mono Space", 3}};
    list.faces = {{"Arial", 0, "/f/Liberation Sans.ttf", 0}, {"x y", 3, "/f/c.ttc", 2}};
    return list;
}

void ExpectSame(const FontList& a, const FontList& b) {
    EXPECT_EQ(a.identity, b.identity);
    EXPECT_EQ(a.rejectBitmaps, b.rejectBitmaps);
    EXPECT_EQ(a.stamps, b.stamps);
    EXPECT_EQ(a.families, b.families);
    EXPECT_EQ(a.faces, b.faces);
}

TEST(FontListFile, ReadsBackWhatItWrote) {
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "no stamps, families nor faces" : "odd texts");
        FontList list = OddList();
        if (empty) {
            list.stamps.clear();
            list.families.clear();
            list.faces.clear();
        }
        const std::optional<FontList> read = fonts::Decoded(fonts::Encoded(list));
        ASSERT_TRUE(read.has_value());
        ExpectSame(*read, list);
    }
}

// A file cut short anywhere, or with any byte changed, is no list: a torn write or a foreign
// file is made again, never half taken.
TEST(FontListFile, ATornOrAlteredFileIsNoList) {
    const std::string bytes = fonts::Encoded(OddList());
    for (size_t length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(fonts::Decoded(bytes.substr(0, length))) << "cut at " << length;
    for (size_t at = 0; at < bytes.size(); ++at) {
        std::string changed = bytes;
        changed[at] ^= 0x20;
        EXPECT_FALSE(fonts::Decoded(changed)) << "byte " << at;
    }
    EXPECT_FALSE(fonts::Decoded(bytes + "\n"));
}

class KeptFontList : public ::testing::Test {
public:
    void SetUp() override {
        fs::permissions(folder_.Path(), fs::perms(0700));
        fs::create_directories(Path("fonts"));
        WriteFile(Path("fonts/a.ttf"), "face");
        list_ = OddList();
        list_.stamps = {fonts::StampOf(Path("fonts")), fonts::StampOf(Path("fonts/a.ttf")),
                        fonts::StampOf(Path("absent"))};
        ASSERT_TRUE(fonts::WriteFontList(list_path_, list_));
    }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    std::optional<FontList> Read() const { return fonts::ReadFontList(list_path_, identity_); }

    test_support::TempFolder folder_;
    const std::string list_path_ = Path("cache/tracinor/font-list");
    FontList list_;
    const std::string identity_ = OddList().identity;
};

// Written into folders it makes, private to the user, in one step: no temporary file is left,
// and a list written again replaces the one before.
TEST_F(KeptFontList, IsWrittenInOneStepIntoPrivateFolders) {
    for (const char* folder : {"cache", "cache/tracinor"}) {
        struct stat info;
        ASSERT_EQ(::stat(Path(folder).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
    const std::optional<FontList> read = Read();
    ASSERT_TRUE(read.has_value());
    ExpectSame(*read, list_);
    list_.families.push_back({"Added", 1});
    ASSERT_TRUE(fonts::WriteFontList(list_path_, list_));
    ASSERT_TRUE(Read().has_value());
    EXPECT_EQ(Read()->families, list_.families);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(Path("cache/tracinor")))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"font-list"});
}

// A superuser's run with another user's HOME makes no folder in that user's home.
TEST_F(KeptFontList, NoFolderIsMadeInAnotherUsersFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can make a folder another's";
    fs::create_directory(Path("other"));
    ASSERT_EQ(::chown(Path("other").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(fonts::WriteFontList(Path("other/.cache/tracinor/font-list"), list_));
    EXPECT_TRUE(fs::is_empty(Path("other")));
}

// Not taken when what it came from changed, when it was made by another program or environment,
// or when another user could have written it.
TEST_F(KeptFontList, IsTakenOnlyAsItWasAndOnlyTheUsersOwn) {
    struct Case {
        const char* what;
        void (*change)(const KeptFontList&);
    };
    const Case cases[] = {
        {"a stamped file written",
         [](const KeptFontList& t) { WriteFile(t.Path("fonts/a.ttf"), "other"); }},
        {"a file added to a stamped folder",
         [](const KeptFontList& t) { WriteFile(t.Path("fonts/b.ttf"), "face"); }},
        {"an absent file made", [](const KeptFontList& t) { WriteFile(t.Path("absent"), ""); }},
        {"the list writable by the group",
         [](const KeptFontList& t) { ::chmod(t.list_path_.c_str(), 0620); }},
        {"its folder writable by others",
         [](const KeptFontList& t) { ::chmod(t.Path("cache/tracinor").c_str(), 0703); }},
        {"the list a link to the list",
         [](const KeptFontList& t) {
             fs::rename(t.list_path_, t.Path("cache/tracinor/real"));
             fs::create_symlink("real", t.list_path_);
         }},
    };
    ASSERT_TRUE(Read().has_value());
    EXPECT_FALSE(fonts::ReadFontList(list_path_, identity_ + "2"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ASSERT_TRUE(Read().has_value());
        c.change(*this);
        EXPECT_FALSE(Read().has_value());
        fs::remove_all(Path("cache"));
        fs::remove(Path("absent"));
        fs::remove(Path("fonts/b.ttf"));
    }
}

} // namespace
} // namespace tracinor
