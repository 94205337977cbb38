// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Errors.h"
#include "platform/files/OutputFile.h"
#include "platform/files/TemporaryFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/TestFiles.h"

namespace tracinor {
namespace {

namespace fs = std::filesystem;

using test_support::ReadFile;
using test_support::WriteFile;

// Exercises replacing a file through a temporary one that takes the target's name only at commit.
// The tests get a folder from this fixture, write through an OutputFile, then read the target back
// and list the folder, so that a leftover temporary file shows up as an unexpected name. Failures
// are checked by the text of the FileError. Cases that need fewer rights or that end the process
// run in InChild, whose wait status tells the parent how they went. Process-wide settings such as
// the locale, the umask and the file size limit are put back by the test that changes them.
class OutputFileTest : public ::testing::Test {
protected:
    // A test that made the folder read-only gives it back for its removal.
    void TearDown() override {
        // TearDown runs before the fixture's members are destroyed, so the folder still exists
        // here. The bits are added, not set, which leaves the other permissions as the test made
        // them.
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
    }

    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

    test_support::TempFolder folder_;
};

// Runs `body` in a child process, as the unprivileged user when the tests run as the superuser
// (whom permissions do not stop); the child's exit status.
int InChild(const std::function<int()>& body, bool unprivileged = false) {
    // The child gets a copy of the parent's memory, so `body` can use the test's captured
    // variables, but what it changes in them is lost. Only files and the wait status reach the
    // parent.
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first: once the user is no longer the superuser, the process may not
        // change its group. Exit code 99 keeps a failed switch apart from the codes the bodies
        // return.
        if (unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
        // _exit skips the exit handlers and the flushing of stdio buffers copied from the parent,
        // and the child does not go on to run the rest of the tests.
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The raw wait status, not the exit code: the signal tests need WIFSIGNALED and WTERMSIG, the
    // others WIFEXITED and WEXITSTATUS.
    return status;
}

TEST_F(OutputFileTest, CommitReplacesTheTarget) {
    const std::string path = PathOf("table.csv");
    WriteFile(path, "old contents");
    {
        OutputFile out(path);
        EXPECT_EQ(ReadFile(path), "old contents") << "the target stays as it was until Commit";
        out.Write("\"Param\xE8tres\"\r\n");
        // The explicit length keeps the zero byte and the b after it; built from the literal
        // alone, the string would end at "a".
        out.Write(std::string("a\0b", 3));
        // The first write is 14 bytes (two quotes, ten letters of which \xE8 is one byte, CR and
        // LF) and the second 3, so 17. Size counts what was written before the commit.
        EXPECT_EQ(out.Size(), 17u);
        EXPECT_EQ(folder_.Files().size(), 2u); // the target and the temporary file beside it
        out.Commit();
        EXPECT_TRUE(out.Committed());
    }
    EXPECT_EQ(ReadFile(path), std::string("\"Param\xE8tres\"\r\na\0b", 17));
    EXPECT_EQ(folder_.Files(), std::vector<std::string>{"table.csv"});

    // A created file gets the permissions any newly created file gets.
    const mode_t mask = umask(0);
    // umask can only be read by setting it, so the value just read is put back at once.
    umask(mask);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // With a mask of 022 this expects 0644. A private mode such as 0600, usual for temporary
    // files, must not be carried over to the target.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

// Three ways of not committing: an explicit Abandon, destruction with a target already there, and
// destruction where no target existed. The last must not leave an empty file under the new name.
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
        // Neither Commit nor Abandon is called, so the destructor alone has to remove the
        // temporary file, as it would when an exception unwinds the caller.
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

// The error has to come from the constructor, before anything is written, and name the path as the
// caller gave it, trailing slash included.
TEST_F(OutputFileTest, UncreatableFileRaisesTheCreationError) {
    WriteFile(PathOf("plain"), "a file, not a folder");
    struct Case {
        std::string path;
        std::string reason;
    };
    // In order: the parent is missing, the parent is a plain file, the target itself is a folder,
    // and the same folder with a trailing slash, which leaves an empty last name.
    const std::vector<Case> cases = {
        {PathOf("missing/out.txt"), "No such file or directory"},
        {PathOf("plain/out.txt"), "Not a directory"},
        {folder_.Path().string(), "Is a directory"},
        {folder_.Path().string() + "/", "Is a directory"},
    };
    // The reason in English, as the text it ends, whatever the process's locale (the window's
    // toolkit sets it from the user's).
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    // Under the French locale the C library's own error texts may be translated, so the second
    // pass fails if the reason is taken from them unchanged.
    for (const char* process : {"C", "fr_FR.UTF-8"}) {
        ASSERT_NE(std::setlocale(LC_ALL, process), nullptr)
            << "generate the locale: localedef -i fr_FR -f UTF-8 fr_FR.UTF-8";
        for (const Case& c : cases) {
            try {
                OutputFile out(c.path);
                ADD_FAILURE() << "created " << c.path;
            } catch (const FileError& error) {
                EXPECT_EQ(error.what(), "Cannot create file \"" + c.path + "\". " + c.reason)
                    << process;
            }
        }
    }
    // The name was copied into a string beforehand because later setlocale calls may overwrite the
    // buffer the first one returned.
    std::setlocale(LC_ALL, locale.c_str());
    EXPECT_EQ(folder_.Files(), std::vector<std::string>{"plain"});
}

TEST_F(OutputFileTest, ReadOnlyFolderRaisesTheCreationError) {
    fs::permissions(folder_, fs::perms(0555));
    const std::string path = PathOf("out.txt");
    // The body's codes: 0 for the expected error, 1 when the file was created, 2 for an error with
    // another text. The child gives up the superuser's rights, since these would let it write
    // despite mode 0555.
    const int status = InChild(
        [&] {
            try {
                OutputFile out(path);
                return 1; // created a file in a read-only folder
            } catch (const FileError& error) {
                return error.what() == "Cannot create file \"" + path + "\". Permission denied" ? 0
                                                                                                : 2;
            }
        },
        true);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(folder_.Files().empty());
}

TEST_F(OutputFileTest, FailedRenameKeepsWhatIsInTheWay) {
    const std::string path = PathOf("report.htm");
    OutputFile out(path);
    out.Write("<html>");
    // The folder appears only after the OutputFile is made, because the constructor already
    // refuses a path that is a folder. This way the failure happens at the rename.
    fs::create_directory(path);
    WriteFile(path + "/inside.txt", "mine");
    EXPECT_THROW(out.Commit(), FileError);
    EXPECT_FALSE(out.Committed());
    EXPECT_EQ(ReadFile(path + "/inside.txt"), "mine");
    // `out` is still alive here, so the failed Commit itself has removed the temporary file, not
    // the destructor.
    EXPECT_EQ(folder_.Files(), std::vector<std::string>{"report.htm"});
}

// Files committed together (a page and its picture): when one cannot be renamed, the picture
// renamed before it gets its old file back, or goes when there was none; a folder in the
// picture's place stays, as a rename would keep it.
TEST_F(OutputFileTest, FilesCommittedTogetherAreRenamedAsOne) {
    struct Case {
        const char* what;
        const char* folderAt; // the name a folder takes once the files are made
        bool oldPicture;
    };
    for (const Case& c : {Case{"a page in the way, an old picture", "page.htm", true},
                          Case{"a page in the way, no old picture", "page.htm", false},
                          Case{"a picture in the way", "logo.jpg", false}}) {
        SCOPED_TRACE(c.what);
        if (c.oldPicture) WriteFile(PathOf("logo.jpg"), "old picture");
        std::vector<std::string> before = folder_.Files();
        // The expected listing is what was there before plus the folder in the way. It is sorted
        // again since the added name may belong earlier, as in logo.jpg and page.htm.
        before.push_back(c.folderAt);
        std::sort(before.begin(), before.end());
        {
            OutputFile picture(PathOf("logo.jpg"));
            OutputFile page(PathOf("page.htm"));
            picture.Write("new picture");
            page.Write("new page");
            fs::create_directory(PathOf(c.folderAt));
            try {
                // The picture comes first, so with page.htm blocked its rename has already been
                // done when the page fails and must be undone. With logo.jpg blocked the very
                // first rename fails.
                OutputFile::CommitTogether({&picture, &page});
                ADD_FAILURE() << "replaced a folder";
            } catch (const FileError& error) {
                EXPECT_EQ(error.what(),
                          "Cannot write file \"" + PathOf(c.folderAt) + "\". Is a directory");
            }
            // The picture counts as uncommitted even where its own rename worked, because that
            // rename was taken back.
            EXPECT_FALSE(picture.Committed() || page.Committed());
        }
        // Compared after both objects are gone: neither a temporary file nor a saved copy of the
        // old picture may remain.
        EXPECT_EQ(folder_.Files(), before);
        EXPECT_TRUE(fs::is_directory(PathOf(c.folderAt)));
        if (c.oldPicture) {
            EXPECT_EQ(ReadFile(PathOf("logo.jpg")), "old picture");
        }
        // With the empty folder out of the way, the same pair of names must commit. In the first
        // case this also replaces the old picture that was given back.
        fs::remove(PathOf(c.folderAt));

        OutputFile picture(PathOf("logo.jpg"));
        OutputFile page(PathOf("page.htm"));
        picture.Write("new picture");
        page.Write("new page");
        OutputFile::CommitTogether({&picture, &page});
        EXPECT_TRUE(picture.Committed() && page.Committed());
        EXPECT_EQ(ReadFile(PathOf("logo.jpg")), "new picture");
        EXPECT_EQ(ReadFile(PathOf("page.htm")), "new page");
        EXPECT_EQ(folder_.Files(), (std::vector<std::string>{"logo.jpg", "page.htm"}));
        // The next case starts from an empty folder; a picture left here would spoil the cases
        // that expect no old one.
        fs::remove(PathOf("logo.jpg"));
        fs::remove(PathOf("page.htm"));
    }
}

// File names are commonly limited to 255 bytes, so a temporary name built by adding to this
// 254-byte target would be too long to create.
TEST_F(OutputFileTest, TheTemporaryFileHasAShortNameOfItsOwn) {
    const std::string path = PathOf(std::string(250, 'n') + ".csv"); // 254 bytes: still legal
    OutputFile out(path);
    out.Write("a");
    const std::vector<std::string> files = folder_.Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].rfind(".tracinor-", 0), 0u) << files[0];
    // The prefix ".tracinor-" takes 10 characters, which leaves 6 that tell one temporary file
    // from another.
    EXPECT_EQ(files[0].size(), 16u);
    // Complete and Replace are the two halves of a commit: after the first the content is still
    // under the temporary name, and only the second gives it the target's name.
    out.Complete();
    EXPECT_FALSE(fs::exists(path)) << "completing does not yet replace the target";
    EXPECT_EQ(folder_.Files(), files);
    out.Replace();
    EXPECT_EQ(ReadFile(path), "a");
    EXPECT_EQ(folder_.Files(), std::vector<std::string>{std::string(250, 'n') + ".csv"});
}

TEST_F(OutputFileTest, ALinkStaysALinkToTheNewContent) {
    fs::create_directory(folder_ / "real");
    WriteFile(PathOf("real/table.csv"), "old");
    // A relative link is resolved from the folder that holds the link, not from the working
    // directory, so hop leads to real/table.csv inside the test's folder.
    fs::create_symlink("real/table.csv", folder_ / "hop");
    fs::create_symlink("hop", folder_ / "link.csv"); // a link to a link, both relative
    fs::create_symlink("real/new.csv", folder_ / "dangling.csv");
    for (const std::string name : {"link.csv", "dangling.csv"}) {
        OutputFile out(PathOf(name));
        out.Write("new " + name);
        out.Commit();
        EXPECT_TRUE(fs::is_symlink(folder_ / name)) << name;
    }
    // The content arrives at the end of the chain, and for the dangling link a new file is created
    // where it points.
    EXPECT_EQ(ReadFile(PathOf("real/table.csv")), "new link.csv");
    EXPECT_EQ(ReadFile(PathOf("real/new.csv")), "new dangling.csv");
    EXPECT_EQ(folder_.Files(),
              (std::vector<std::string>{"dangling.csv", "hop", "link.csv", "real"}));
    // The linked files live in real, so a temporary file made beside them would be left there and
    // not in the outer folder. Directory order is unspecified, hence the sort.
    std::vector<std::string> real;
    for (const auto& entry : fs::directory_iterator(folder_ / "real"))
        real.push_back(entry.path().filename().string());
    std::sort(real.begin(), real.end());
    EXPECT_EQ(real, (std::vector<std::string>{"new.csv", "table.csv"}));

    // A link to itself can never be resolved; following has to stop with an error and not run on
    // for ever.
    fs::create_symlink("loop", folder_ / "loop");
    try {
        OutputFile out(PathOf("loop"));
        ADD_FAILURE() << "followed a loop of links";
    } catch (const FileError& error) {
        EXPECT_STREQ(error.what(), ("Cannot create file \"" + PathOf("loop") +
                                    "\". Too many levels of symbolic links")
                                       .c_str());
    }
}

TEST_F(OutputFileTest, AReplacedFileKeepsItsModeAndOwner) {
    // With a usual mask of 022 a new file gets 0644, which is none of these modes, so they can
    // only come from the replaced file. 0755 also has execute bits that a plain 0666 creation
    // lacks.
    for (const mode_t mode : {0600, 0640, 0755}) {
        const std::string path = PathOf("private-" + std::to_string(mode));
        WriteFile(path, "old");
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        // Only the superuser can give a file to another user, so the owner is checked only then;
        // the mode is checked in both cases.
        if (geteuid() == 0) {
            ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
        }
        OutputFile out(path);
        out.Write("new");
        out.Commit();
        struct stat info;
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        // The wider 07777 mask also covers the set-user, set-group and sticky bits, so none of
        // them may appear on the new file.
        EXPECT_EQ(info.st_mode & 07777, mode);
        if (geteuid() == 0) {
            EXPECT_EQ(info.st_uid, 65534u);
            EXPECT_EQ(info.st_gid, 65534u);
        }
        EXPECT_EQ(ReadFile(path), "new");
    }
}

// A rename needs write permission on the folder only, so a read-only file in an open folder could
// be replaced. The refusal must come from looking at the target's own permissions.
TEST_F(OutputFileTest, AFileThatMayNotBeWrittenIsRefused) {
    fs::permissions(folder_, fs::perms::all); // the folder itself is open to anyone
    const std::string path = PathOf("read-only.csv");
    WriteFile(path, "old");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    const int status = InChild(
        [&] {
            try {
                OutputFile out(path);
                return 1;
            } catch (const FileError& error) {
                const std::string expected =
                    "Cannot create file \"" + path + "\". Permission denied";
                return error.what() == expected ? 0 : 2;
            }
        },
        true);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(folder_.Files(), std::vector<std::string>{"read-only.csv"});

    // A pipe cannot be replaced without cutting off whoever uses it, and opening one for writing
    // waits until there is a reader. The constructor has to refuse it without blocking.
    ASSERT_EQ(mkfifo(PathOf("pipe").c_str(), 0666), 0);
    try {
        OutputFile out(PathOf("pipe"));
        ADD_FAILURE() << "replaced a pipe";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot create file \"" + PathOf("pipe") + "\". Not a regular file");
    }
}

// A link is followed only where the kernel's link protection would follow it, whether the
// system turns that protection on or not: not in a sticky folder anyone may write when the
// link belongs to neither the process's user nor the folder's owner. Where the kernel
// protects, opening the link agrees.
TEST_F(OutputFileTest, ALinkIsFollowedOnlyWhereTheKernelWould) {
    if (geteuid() != 0) GTEST_SKIP() << "links owned by another user need the superuser";
    const uid_t me = geteuid(), other = 65534;
    // rfind with position 0 can only match at the start, so this asks whether the setting's text
    // begins with 1.
    const bool kernelProtects = ReadFile("/proc/sys/fs/protected_symlinks").rfind('1', 0) == 0;
    struct Case {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool toFolder; // the link names the victim's folder, not the file
        bool followed;
    };
    // Only the first two rows meet the whole condition: sticky, writable by anyone, and a link
    // owner who is neither `me` nor the folder's owner. The rows after them each break one part of
    // it; 01775, for example, lacks the write bit for others.
    const Case cases[] = {
        {"another user's link in a sticky world-writable folder", 01777, me, other, false, false},
        {"another user's link to a folder there", 01777, me, other, true, false},
        {"the folder owner's link", 01777, other, other, false, true},
        {"the process's own link", 01777, other, me, false, true},
        {"a folder that is not sticky", 0777, me, other, false, true},
        {"a sticky folder that not anyone may write", 01775, me, other, false, true},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A numbered root for each case keeps the owners and modes of one from affecting the next.
        const fs::path root = folder_ / std::to_string(++number);
        fs::create_directories(root / "shared");
        fs::create_directories(root / "victim");
        ASSERT_EQ(chown((root / "shared").c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(chmod((root / "shared").c_str(), c.folderMode), 0);
        WriteFile(root / "victim" / "report.csv", "the victim's");
        // When toFolder is set the link stands in the middle of the path, as in
        // shared/reports/report.csv, so the rule must hold for the folders on the way and not just
        // for the last name.
        const fs::path link = root / "shared" / (c.toFolder ? "reports" : "report.csv");
        fs::create_symlink(c.toFolder ? "../victim" : "../victim/report.csv", link);
        // lchown changes the link itself; chown would follow it and change the owner of the
        // victim's file or folder.
        ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        const std::string path =
            (root / "shared" / (c.toFolder ? "reports/report.csv" : "report.csv")).string();
        try {
            OutputFile out(path);
            out.Write("new");
            out.Commit();
            EXPECT_TRUE(c.followed) << "followed the link";
        } catch (const FileError& error) {
            EXPECT_FALSE(c.followed) << error.what();
            EXPECT_EQ(error.what(), "Cannot create file \"" + path + "\". Permission denied");
        }
        EXPECT_EQ(ReadFile(root / "victim" / "report.csv"), c.followed ? "new" : "the victim's");
        EXPECT_TRUE(fs::is_symlink(link));
        // Just the link in shared and just the report in victim: no temporary file is left on
        // either side, whether the link was followed or refused.
        EXPECT_EQ(std::distance(fs::directory_iterator(root / "shared"), {}), 1);
        EXPECT_EQ(std::distance(fs::directory_iterator(root / "victim"), {}), 1);
        if (kernelProtects) {
            // Opened without O_CREAT or O_TRUNC, so asking the kernel for its own decision neither
            // makes a file nor empties one.
            const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
            EXPECT_EQ(fd >= 0, c.followed) << "the kernel disagrees";
            if (fd >= 0) close(fd);
        }
    }
}

// The folders of a path are made as mkdir -p makes them, through the links the rule follows: a
// link names the folder it points to, made when it is missing; a file in the way is no folder.
TEST_F(OutputFileTest, FoldersAreMadeOnTheWayThroughTheLinksFollowed) {
    fs::create_directories(folder_ / "there");
    WriteFile(folder_ / "file", "");
    fs::create_symlink("there", folder_ / "link");
    fs::create_symlink("gone", folder_ / "dangling");
    struct Case {
        std::string path;
        int error;
        std::string made; // the folder there afterwards
    };
    // The error is an errno value, 0 for success. "up/../across/./down/" steps back out of up,
    // ignores the dot and the final slash, and ends at across/down; "dangling/inside" first has to
    // make gone, the folder the link names.
    for (const Case& c :
         {Case{"there", 0, "there"}, Case{"new/deeper/still", 0, "new/deeper/still"},
          Case{"up/../across/./down/", 0, "across/down"}, Case{"link/inside", 0, "there/inside"},
          Case{"dangling/inside", 0, "gone/inside"}, Case{"file", ENOTDIR, ""},
          Case{"file/inside", ENOTDIR, ""}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CreateFolders(PathOf(c.path)), c.error);
        if (!c.made.empty()) {
            EXPECT_TRUE(fs::is_directory(folder_ / c.made));
        }
    }
    EXPECT_TRUE(fs::is_regular_file(folder_ / "file"));
    EXPECT_TRUE(fs::is_symlink(folder_ / "link"));
}

// An interrupted save removes its temporary file and ends by the signal.
TEST_F(OutputFileTest, ASignalRemovesTheTemporaryFiles) {
    const std::string path = PathOf("target.pdf");
    WriteFile(path, "old");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const int status = InChild([&] {
            RemoveTemporaryFilesOnSignals();
            RemoveTemporaryFilesOnSignals(); // twice is once
            OutputFile first(path);
            OutputFile second(PathOf("other.htm"));
            first.Write("half");
            second.Write("half");
            // One file is half written and the other complete but not yet in place; the signal has
            // to remove both.
            second.Complete();
            // The process dies here, so the destructors do not run and the removal is the
            // handler's work. Were the signal swallowed, the body would return 0 and WIFSIGNALED
            // would fail.
            raise(signal);
            return 0;
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(ReadFile(path), "old");
        EXPECT_EQ(folder_.Files(), std::vector<std::string>{"target.pdf"});
    }
}

// The clean-up list has no fixed limit: far more files than one block of it holds, made and let
// go in turn, are all removed by a signal.
TEST_F(OutputFileTest, ASignalRemovesEveryTemporaryFileOfManyOpenAtOnce) {
    const int status = InChild([&] {
        RemoveTemporaryFilesOnSignals();
        std::vector<std::unique_ptr<OutputFile>> files;
        for (int i = 0; i < 600; ++i) {
            files.push_back(std::make_unique<OutputFile>(PathOf(std::to_string(i) + ".txt")));
            // Every third step lets go of an earlier file: step 0 frees file 0, step 3 file 1,
            // step 597 file 199. Freed and used entries are thus mixed, and 400 files are still
            // open at the signal.
            if (i % 3 == 0) files[static_cast<size_t>(i / 3)].reset(); // a free entry again
        }
        raise(SIGTERM);
        return 0;
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(folder_.Files(), std::vector<std::string>{});
}

TEST_F(OutputFileTest, FailedWriteRemovesTheTemporaryFile) {
    const std::string path = PathOf("big.xls");
    WriteFile(path, "previous");
    // A file size limit makes the writes fail with EFBIG instead of filling a disk.
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process; ignored, it lets the write return an error
    // that can become a FileError.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
    // without special rights.
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool failed = false;
    try {
        OutputFile out(path);
        const std::string block(1024, 'x');
        // 64 blocks of 1024 bytes make 65536, far over the limit of 4096. Whether a Write or the
        // Commit notices first depends on buffering, so both are inside the try.
        for (int i = 0; i < 64; ++i)
            out.Write(block);
        out.Commit();
    } catch (const FileError& error) {
        failed = true;
        EXPECT_EQ(std::string(error.what()).rfind("Cannot write file \"" + path + "\". ", 0), 0u)
            << error.what();
    }
    // The limit holds for the whole process, so it is lifted before the checks, after `out` has
    // been destroyed by the unwinding.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(failed);
    EXPECT_EQ(ReadFile(path), "previous");
    EXPECT_EQ(folder_.Files(), std::vector<std::string>{"big.xls"});
}

} // namespace
} // namespace tracinor
