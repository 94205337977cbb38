// SPDX-License-Identifier: GPL-3.0-or-later
// Saves at the edges, through the command as a user runs it: the names it is given, the files
// in the way, the fonts installed and what its messages show.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/cli/FaultRuns.h"
#include "tests/support/FontFiles.h"
#include "tests/support/Programs.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

using tracinor::test_support::Contents;
using tracinor::test_support::ProgramResult;
using tracinor::test_support::ReadFile;
using tracinor::test_support::RunProgram;
using tracinor::test_support::WriteFile;

const std::string kExport = TRACINOR_EXPORT_EXE;

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

ProgramResult Export(const std::string& args, const std::string& environment = "") {
    return RunProgram(environment + " " + kExport + " " + args,
                      tracinor::test_support::Errors::Apart);
}

class SaveEdges : public ::testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
    tracinor::test_support::TempFolder folder_;
};

// The extension rule the window follows too: a last part without a dot gets the format's.
TEST_F(SaveEdges, TheExtensionIsAddedToANameWithoutADot) {
    struct Case {
        std::string given;
        std::string written;
    };
    for (const Case& c :
         {Case{"plain", "plain.csv"}, Case{"name.", "name."}, Case{".hidden", ".hidden"},
          Case{"a.b", "a.b"}, Case{"sub.d/plain", "sub.d/plain.csv"}}) {
        SCOPED_TRACE(c.given);
        fs::create_directories(folder_ / "sub.d");
        ProgramResult r = Export("1 csv " + Quoted(PathOf(c.given)));
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.output, PathOf(c.written) + "\n");
        EXPECT_EQ(ReadFile(PathOf(c.written)).rfind("\"\",\"\",", 0), 0u);
        fs::remove(PathOf(c.written));
    }
}

// Names that run to the longest a folder holds are saved: the temporary name does not grow.
TEST_F(SaveEdges, ANameOfTheLongestLegalLengthIsSaved) {
    for (const size_t length : {248, 255}) {
        const std::string name = std::string(length - 4, 'x') + ".pdf";
        ProgramResult r = Export("2 pdf " + PathOf(name));
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(ReadFile(PathOf(name)).rfind("%PDF-", 0), 0u);
        fs::remove(PathOf(name));
    }
    EXPECT_TRUE(fs::is_empty(folder_.Path()));
}

TEST_F(SaveEdges, AllCreatesItsFolderWithItsParents) {
    const fs::path target = folder_ / "new" / "deeper";
    ProgramResult r = Export(Quoted(target.string()).insert(0, "--all "));
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 32);
    EXPECT_TRUE(fs::exists(target / "TRACINOR_Les intervalles.xml"));
}

// Messages show a name as it is written: UTF-8 once, control characters and bytes that are
// not UTF-8 (a Latin-1 name, a cut or overlong sequence) escaped, never as another name.
TEST_F(SaveEdges, MessagesShowNamesAsTheyAre) {
    struct Case {
        std::string name;
        std::string shown;
    };
    for (const Case& c :
         {Case{"\xC3\xA9t\xC3\xA9.csv", "\xC3\xA9t\xC3\xA9.csv"}, Case{"a\nb.csv", "a\\nb.csv"},
          Case{"red\x1B[31m.csv", "red\\x1B[31m.csv"}, Case{"c1\xC2\x9B.csv", "c1\\u009B.csv"},
          Case{"r\xE9sum\xE9.csv", "r\\xE9sum\\xE9.csv"}, Case{"cut\xC3.csv", "cut\\xC3.csv"},
          Case{"long\xC0\xAF.csv", "long\\xC0\\xAF.csv"}}) {
        SCOPED_TRACE(c.shown);
        const std::string missing = PathOf("missing") + "/";
        ProgramResult r = Export("1 csv " + Quoted(missing + c.name));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors, "tracinor-export: Cannot create file \"" + missing + c.shown +
                                "\". No such file or directory\n");
        // The name of a file saved is shown alike.
        r = Export("1 csv " + Quoted(PathOf(c.name)));
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.output, PathOf(c.shown) + "\n");
        EXPECT_TRUE(fs::exists(PathOf(c.name)));
        fs::remove(PathOf(c.name));
    }
    // Every line of a failed --all alike: the default names hold an "é".
    fs::create_directories(folder_ / "all");
    fs::create_directory(folder_ / "all" /
                         "TRACINOR_Les d\xC3\xA9"
                         "flexions.csv");
    ProgramResult r = Export("--all " + Quoted(PathOf("all")));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "tracinor-export: " + PathOf("all") + "/TRACINOR_Les d\xC3\xA9" +
                            "flexions.csv: Cannot create file \"" + PathOf("all") +
                            "/TRACINOR_Les d\xC3\xA9" + "flexions.csv\". Is a directory\n");
}

// The command as the unprivileged user when the tests run as the superuser, whom permissions
// do not stop: a copy of the program that user may run, wherever the build lies. `environment`
// comes before the program, as for Export.
ProgramResult AsUnprivileged(const std::string& args, const std::string& environment = "") {
    if (geteuid() != 0) return Export(args, environment);
    const tracinor::test_support::TempFolder program("-program");
    fs::permissions(program.Path(), fs::perms(0755));
    const fs::path copy = program / "tracinor-export";
    fs::copy_file(kExport, copy);
    return RunProgram("setpriv --reuid=65534 --regid=65534 --clear-groups " + environment + " " +
                          copy.string() + " " + args,
                      tracinor::test_support::Errors::Apart);
}

// A file the user may not write is refused, as a shell's redirection refuses it; a file the
// user may write in a folder the user may not is refused for the folder, which would hold the
// temporary file.
TEST_F(SaveEdges, AFileThatMayNotBeWrittenIsRefused) {
    struct Case {
        std::string what;
        fs::perms folder;
        mode_t file;
        std::string reason;
    };
    for (const Case& c :
         {Case{"a read-only file", fs::perms::all, 0444,
               "Cannot create file \"" + PathOf("open/table.csv") + "\". Permission denied"},
          Case{"a writable file in a read-only folder", fs::perms(0755), 0666,
               "Cannot create a temporary file in the folder \"" + PathOf("open") +
                   "\". Permission denied"}}) {
        SCOPED_TRACE(c.what);
        fs::create_directory(folder_ / "open");
        const std::string path = PathOf("open/table.csv");
        WriteFile(path, "old");
        ASSERT_EQ(chmod(path.c_str(), c.file), 0);
        fs::permissions(folder_ / "open", c.folder);
        const ProgramResult r = AsUnprivileged("1 csv " + path);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors, "tracinor-export: " + c.reason + "\n");
        EXPECT_EQ(ReadFile(path), "old");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "open"), {}), 1);
        fs::remove_all(folder_ / "open");
    }
}

// A link in a sticky folder anyone may write, owned by another user, is not followed, the
// document's nor the HTML page's picture: the save is refused and the file the link points to
// stays as it was.
TEST_F(SaveEdges, AnotherUsersLinkInASharedFolderIsNotFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "a link owned by another user needs the superuser";
    struct Case {
        std::string format;
        std::string link;
    };
    for (const Case& c : {Case{"csv", "table.csv"}, Case{"htm", "RpImage4.jpg"}}) {
        SCOPED_TRACE(c.link);
        fs::create_directory(folder_ / "shared");
        ASSERT_EQ(chmod(PathOf("shared").c_str(), 01777), 0);
        WriteFile(PathOf("victim"), "the victim's");
        const std::string link = PathOf("shared/" + c.link);
        fs::create_symlink(PathOf("victim"), link);
        ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
        const ProgramResult r = Export("1 " + c.format + " " + PathOf("shared/table." + c.format));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors,
                  "tracinor-export: Cannot create file \"" + link + "\". Permission denied\n");
        EXPECT_EQ(ReadFile(PathOf("victim")), "the victim's");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "shared"), {}), 1);
        fs::remove_all(folder_ / "shared");
    }
}

// --all makes its folder by the same rule: through another user's link in a sticky folder anyone
// may write, nothing is made in the tree the link points to, and the run says so in one line; a
// link of the user's own is followed.
TEST_F(SaveEdges, AllMakesNoFolderThroughAnotherUsersLinkInASharedFolder) {
    if (geteuid() != 0) GTEST_SKIP() << "a link owned by another user needs the superuser";
    struct Case {
        std::string folder;
        uid_t linkOwner;
        bool saved;
    };
    for (const Case& c :
         {Case{"shared/link", 65534, false}, Case{"shared/link/new/deeper", 65534, false},
          Case{"shared/link/new/deeper", 0, true}}) {
        SCOPED_TRACE(c.folder + (c.saved ? ", the user's own link" : ""));
        fs::create_directories(folder_ / "victim");
        fs::create_directory(folder_ / "shared");
        ASSERT_EQ(chmod(PathOf("shared").c_str(), 01777), 0);
        const std::string link = PathOf("shared/link");
        fs::create_symlink(PathOf("victim"), link);
        ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        const ProgramResult r = Export("--all " + Quoted(PathOf(c.folder)));
        if (c.saved) {
            EXPECT_EQ(r.status, 0) << r.errors;
            EXPECT_TRUE(fs::exists(folder_ / "victim/new/deeper/TRACINOR_Les intervalles.xml"));
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.errors, "tracinor-export: Cannot create folder \"" + PathOf(c.folder) +
                                    "\". Permission denied\n");
            EXPECT_TRUE(fs::is_empty(folder_ / "victim"));
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "shared"), {}), 1);
        fs::remove_all(folder_ / "shared");
        fs::remove_all(folder_ / "victim");
    }
}

// A document the rename may not replace (in a sticky folder, another user's) fails the HTML
// save, and the picture beside it stays the old one, or stays away when there was none.
TEST_F(SaveEdges, AnHtmlPageThatCannotBeReplacedKeepsTheOldPicture) {
    if (geteuid() != 0) GTEST_SKIP() << "a page owned by another user needs the superuser";
    for (const bool oldPicture : {true, false}) {
        SCOPED_TRACE(oldPicture ? "an old picture" : "no old picture");
        fs::create_directory(folder_ / "shared");
        ASSERT_EQ(chmod(PathOf("shared").c_str(), 01777), 0);
        const std::string page = PathOf("shared/table.htm");
        const std::string picture = PathOf("shared/RpImage4.jpg");
        WriteFile(page, "old page");
        ASSERT_EQ(chown(page.c_str(), 65533, 65533), 0);
        ASSERT_EQ(chmod(page.c_str(), 0666), 0);
        if (oldPicture) {
            WriteFile(picture, "old picture");
            ASSERT_EQ(chown(picture.c_str(), 65534, 65534), 0);
        }
        const ProgramResult r = AsUnprivileged("1 htm " + page);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors,
                  "tracinor-export: Cannot write file \"" + page + "\". Operation not permitted\n");
        EXPECT_EQ(ReadFile(page), "old page");
        EXPECT_EQ(ReadFile(picture), oldPicture ? "old picture" : "");
        EXPECT_EQ(fs::exists(picture), oldPicture);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "shared"), {}),
                  oldPicture ? 2 : 1);
        fs::remove_all(folder_ / "shared");
    }
}

// A shell command run in the test's folder; its output.
std::string InFolder(const fs::path& folder, const std::string& command) {
    const ProgramResult r = RunProgram("cd " + Quoted(folder.string()) + " && " + command,
                                       tracinor::test_support::Errors::Joined);
    EXPECT_EQ(r.status, 0) << command << ": " << r.output;
    return r.output;
}

// Who may read and write a file: its mode, its ACL (getfacl) and its user attributes.
std::string AccessOf(const fs::path& folder, const std::string& name) {
    return InFolder(folder, "stat -c %a " + name + " && getfacl -cp " + name +
                                " && getfattr -d -m '^user\\.' " + name);
}

// A replaced file keeps who may read and write it: its ACL entries and mask (the group does
// not gain the mask's rights), its user attributes, and no entry of the folder's default ACL.
TEST_F(SaveEdges, AReplacedFileKeepsItsAclAndAttributes) {
    struct Case {
        std::string what;
        std::string command; // run on "table.csv" in its folder before the save
    };
    for (const Case& c : {
             Case{"a named user's entry over a narrower group", "chmod 640 table.csv && "
                                                                "setfacl -m u:nobody:rw table.csv"},
             Case{"user attributes",
                  "setfattr -n user.note -v hello table.csv && setfattr -n user.empty table.csv"},
             Case{"a default ACL of the folder only", "setfacl -d -m u:nobody:rwx,m::rwx ."},
         }) {
        SCOPED_TRACE(c.what);
        const fs::path folder = folder_ / "acl";
        fs::create_directory(folder);
        WriteFile(folder / "table.csv", "old");
        InFolder(folder, c.command);
        const std::string before = AccessOf(folder, "table.csv");
        const ProgramResult r = Export("1 csv " + (folder / "table.csv").string());
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(ReadFile(folder / "table.csv").rfind("\"\",\"\",", 0), 0u);
        EXPECT_EQ(AccessOf(folder, "table.csv"), before);
        fs::remove_all(folder);
    }
}

// A new file gets what a plain creation in its folder gets: its folder's default ACL (the
// umask then does not apply), else the umask.
TEST_F(SaveEdges, ANewFileGetsWhatAPlainCreationGets) {
    for (const std::string defaults : {"", "u:nobody:rw,g::r,o::-,m::rwx", "u::rwx,g::rx,o::r"}) {
        for (const char* umask : {"022", "077"}) {
            SCOPED_TRACE(defaults + " umask " + umask);
            const fs::path folder = folder_ / "new";
            fs::create_directory(folder);
            if (!defaults.empty()) InFolder(folder, "setfacl -d -m " + defaults + " .");
            InFolder(folder, std::string("umask ") + umask + " && : > plain.csv && " + kExport +
                                 " 1 csv table.csv >/dev/null");
            EXPECT_EQ(AccessOf(folder, "table.csv"), AccessOf(folder, "plain.csv"));
            fs::remove_all(folder);
        }
    }
}

// --all fits its threads to the open-file limit: it succeeds down to what one thread needs,
// with the same files; below that it fails with one line and creates nothing.
TEST_F(SaveEdges, AllFitsItsThreadsToTheOpenFileLimit) {
    // The command gets no descriptor of this process's but its standard streams (the test
    // runner may leave some open to it): one numbered between two limits would count below the
    // higher one only, and change what the command needs between the two.
    for (int fd = 3; fd < 1024; ++fd)
        if (const int flags = ::fcntl(fd, F_GETFD); flags >= 0)
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    const fs::path folder = folder_ / "all";
    auto all = [&](int limit) {
        return RunProgram("sh -c " + Quoted("ulimit -n " + std::to_string(limit) + " && exec " +
                                            kExport + " --all " + Quoted(folder.string())),
                          tracinor::test_support::Errors::Apart);
    };
    auto refusal = [](int limit, int needed) {
        return "tracinor-export: Cannot save every table with at most " + std::to_string(limit) +
               " open files (ulimit -n): it needs " + std::to_string(needed) + "\n";
    };
    ProgramResult r = Export("--all " + Quoted(folder.string()));
    ASSERT_EQ(r.status, 0) << r.errors;
    const std::map<std::string, std::string> saved = Contents(folder);
    fs::remove_all(folder);

    // The lowest limits leave the program no descriptor to start with (the loader's): the
    // first limit that lets it start is refused with the number it needs.
    const std::string prefix = "tracinor-export: Cannot save every table with at most ";
    int needed = 0;
    for (int limit = 4; limit < 16 && needed == 0; ++limit) {
        r = all(limit);
        if (r.errors.rfind(prefix, 0) != 0) continue;
        needed = std::atoi(r.errors.c_str() + r.errors.rfind(' ') + 1);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors, refusal(limit, needed));
        EXPECT_GT(needed, limit);
    }
    ASSERT_GT(needed, 0) << "no limit below 16 was refused: " << r.errors;
    EXPECT_LE(needed, 20) << "one thread needs a few descriptors";
    EXPECT_FALSE(fs::exists(folder));
    r = all(needed - 1);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, refusal(needed - 1, needed));
    EXPECT_FALSE(fs::exists(folder));

    for (const int limit : {needed, needed + 1, needed + 2, needed + 5, 32}) {
        SCOPED_TRACE(limit);
        r = all(limit);
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 32);
        EXPECT_TRUE(Contents(folder) == saved) << "not the files of a run without a limit";
        fs::remove_all(folder);
    }
}

// The documents' family resolves to its metric-compatible face whatever fontconfig's aliases
// say; with none installed the save fails naming the family and its package.
TEST_F(SaveEdges, TheDocumentFontResolvesByItsOwnSubstitutes) {
    std::string withoutAliases = ReadFile("/etc/fonts/fonts.conf");
    const size_t include = withoutAliases.find("<include ignore_missing=\"yes\">conf.d</include>");
    ASSERT_NE(include, std::string::npos);
    withoutAliases.erase(include, withoutAliases.find('\n', include) - include);
    WriteFile(PathOf("no-aliases.conf"), withoutAliases);
    // The same bytes as with fontconfig's aliases: the texts measured alike, the RTF font table
    // naming Arial.
    for (const char* format : {"csv", "rtf"}) {
        SCOPED_TRACE(format);
        const std::string reference = PathOf(std::string("reference.") + format);
        const std::string plain = PathOf(std::string("plain.") + format);
        ASSERT_EQ(Export(std::string("2 ") + format + " " + reference).status, 0);
        ProgramResult r = Export(std::string("2 ") + format + " " + plain,
                                 "FONTCONFIG_FILE=" + PathOf("no-aliases.conf"));
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(ReadFile(plain), ReadFile(reference));
        fs::remove(plain);
        fs::remove(reference);
    }

    WriteFile(PathOf("dejavu.conf"),
              "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
              "<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir><cachedir>" +
                  PathOf("cache") + "</cachedir></fontconfig>\n");
    for (const char* format : {"csv", "txt", "pdf", "htm"}) {
        SCOPED_TRACE(format);
        const std::string target = PathOf(std::string("missing.") + format);
        ProgramResult r = Export(std::string("2 ") + format + " " + target,
                                 "FONTCONFIG_FILE=" + PathOf("dejavu.conf"));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors, "tracinor-export: The font \"Arial\" is not installed, nor a font "
                            "of the same metrics: install Liberation Sans (Debian package "
                            "fonts-liberation2)\n");
        EXPECT_FALSE(fs::exists(target));
    }
    EXPECT_EQ(folder_.Files(),
              (std::vector<std::string>{"cache", "dejavu.conf", "no-aliases.conf"}));
}

// A configuration of the user's is fontconfig's to read: one that rejects Liberation Sans
// leaves Arial without a face. The pattern is absolute: fontconfig 2.15 (Debian 13) reads a
// relative one from the current folder.
TEST_F(SaveEdges, TheUsersFontConfigurationIsRead) {
    fs::create_directories(folder_ / "home/.config/fontconfig");
    WriteFile(PathOf("home/.config/fontconfig/fonts.conf"),
              "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
              "<fontconfig><selectfont><rejectfont><glob>/*/LiberationSans-*</glob></rejectfont>"
              "</selectfont></fontconfig>\n");
    const ProgramResult r =
        Export("2 csv " + Quoted(PathOf("rejected.csv")),
               "env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME HOME=" + Quoted(PathOf("home")));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "tracinor-export: The font \"Arial\" is not installed, nor a font of the "
                        "same metrics: install Liberation Sans (Debian package "
                        "fonts-liberation2)\n");
    EXPECT_FALSE(fs::exists(PathOf("rejected.csv")));
}

// The installed families are listed by the saves whose document holds them, RTF's font table,
// and by no other: a CSV or a PDF save opens no font file but those of the faces it measures.
// The fonts are the system's and one more, of a family of its own, in a folder whose opened
// files are watched (fontconfig reads the folder from its cache, which a first run makes in the
// test's folder, the configuration's first cache folder).
TEST_F(SaveEdges, OnlyTheSavesThatListTheFamiliesReadEveryFontFile) {
    const ProgramResult match = RunProgram("fc-match -f '%{file}' 'Liberation Sans:regular'",
                                           tracinor::test_support::Errors::Apart);
    std::string face = ReadFile(match.output);
    ASSERT_GT(tracinor::test_support::RenameFamily(face, "Liberation Sans", "Tracinor Listed"), 0u)
        << match.output;
    const fs::path fonts = folder_ / "fonts";
    fs::create_directories(fonts);
    WriteFile(fonts / "Listed.ttf", face);
    // A folder changed in the same second as its cache was made may be scanned again.
    fs::last_write_time(fonts, fs::file_time_type::clock::now() - std::chrono::hours(1));
    WriteFile(PathOf("fonts.conf"),
              "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
              "<fontconfig><cachedir>" +
                  PathOf("fontconfig") +
                  "</cachedir><include>/etc/fonts/fonts.conf</include><dir>" + fonts.string() +
                  "</dir></fontconfig>\n");
    const std::string environment =
        "env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME=" + Quoted(folder_.Path().string()) +
        " XDG_CACHE_HOME=" + Quoted(PathOf("cache")) +
        " FONTCONFIG_FILE=" + Quoted(PathOf("fonts.conf"));
    auto save = [&](const std::string& format) {
        const ProgramResult r = Export("2 " + format + " " + PathOf("2." + format), environment);
        EXPECT_EQ(r.status, 0) << r.errors;
    };
    save("csv");

    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, fonts.c_str(), IN_OPEN), 0);
    auto opened = [&] {
        std::vector<std::string> files;
        alignas(inotify_event) char events[4096];
        for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len > 0) files.emplace_back(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        return files;
    };
    for (const char* format : {"csv", "pdf"}) {
        SCOPED_TRACE(format);
        save(format);
        EXPECT_EQ(opened(), std::vector<std::string>{});
    }
    save("rtf");
    EXPECT_EQ(opened(), std::vector<std::string>{"Listed.ttf"});
    EXPECT_NE(ReadFile(PathOf("2.rtf")).find("\\fswiss Tracinor Listed;"), std::string::npos);
    ::close(watch);
}

} // namespace
