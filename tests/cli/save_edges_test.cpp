// Saves at the edges, through the command as a user runs it: the names it is given, the files
// in the way, the fonts installed and what its messages show.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/FaultRuns.h"
#include "tests/support/Programs.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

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
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 29);
    EXPECT_TRUE(fs::exists(target / "TRACINOR_Les intervalles.xml"));
}

// Messages show a name as it is written: UTF-8 once, control characters escaped.
TEST_F(SaveEdges, MessagesShowNamesAsTheyAre) {
    struct Case {
        std::string name;
        std::string shown;
    };
    for (const Case& c :
         {Case{"\xC3\xA9t\xC3\xA9.csv", "\xC3\xA9t\xC3\xA9.csv"}, Case{"a\nb.csv", "a\\nb.csv"},
          Case{"red\x1B[31m.csv", "red\\x1B[31m.csv"}, Case{"c1\xC2\x9B.csv", "c1\\u009B.csv"}}) {
        SCOPED_TRACE(c.shown);
        const std::string missing = PathOf("missing") + "/";
        ProgramResult r = Export("1 csv " + Quoted(missing + c.name));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors, "tracinor-export: Cannot create file \"" + missing + c.shown +
                                "\". No such file or directory\n");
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

// A file the user may not write is refused, as a shell's redirection refuses it; as the
// superuser, whom permissions do not stop, the command runs as the unprivileged user.
TEST_F(SaveEdges, AFileThatMayNotBeWrittenIsRefused) {
    fs::permissions(folder_.Path(), fs::perms::all);
    const std::string path = PathOf("locked.csv");
    WriteFile(path, "old");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    ProgramResult r;
    if (geteuid() == 0) {
        // A copy of the program the unprivileged user may run, wherever the build lies.
        const tracinor::test_support::TempFolder program("-program");
        fs::permissions(program.Path(), fs::perms(0755));
        const fs::path copy = program / "tracinor-export";
        fs::copy_file(kExport, copy);
        r = RunProgram("setpriv --reuid=65534 --regid=65534 --clear-groups " + copy.string() +
                           " 1 csv " + path,
                       tracinor::test_support::Errors::Apart);
    } else {
        r = Export("1 csv " + path);
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors,
              "tracinor-export: Cannot create file \"" + path + "\". Permission denied\n");
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(folder_.Files(), std::vector<std::string>{"locked.csv"});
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

// The command builds fontconfig's configuration in memory rather than reading the system's
// files: every file of --all is the same as with the configuration fontconfig reads itself
// (FONTCONFIG_FILE naming the system's own makes the command leave fontconfig to it), the RTF
// font tables with every installed family included.
TEST_F(SaveEdges, TheFontsAreThoseOfTheSystemsConfiguration) {
    const std::string folder = PathOf("all");
    ASSERT_EQ(Export("--all " + Quoted(folder)).status, 0);
    const auto built = tracinor::test_support::Contents(folder);
    fs::remove_all(folder);
    const ProgramResult r =
        Export("--all " + Quoted(folder), "FONTCONFIG_FILE=/etc/fonts/fonts.conf");
    ASSERT_EQ(r.status, 0) << r.errors;
    const auto read = tracinor::test_support::Contents(folder);
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(read.size(), built.size());
    for (const auto& [name, bytes] : read)
        EXPECT_TRUE(built.count(name) && built.at(name) == bytes) << name << " differs";
}

// A configuration of the user's is fontconfig's to read: one that rejects Liberation Sans
// leaves Arial without a face.
TEST_F(SaveEdges, TheUsersFontConfigurationIsRead) {
    fs::create_directories(folder_ / "home/.config/fontconfig");
    WriteFile(PathOf("home/.config/fontconfig/fonts.conf"),
              "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
              "<fontconfig><selectfont><rejectfont><glob>*/LiberationSans-*</glob></rejectfont>"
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

} // namespace
