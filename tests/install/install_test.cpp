// SPDX-License-Identifier: GPL-3.0-or-later
// The installed tree, as `cmake --install` lays it out under a prefix that was then moved, and
// the Debian package of the build: their files, the checks of the desktop's own validators and
// of groff, and the programs run from the installed tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/CaseNames.h"
#include "tests/support/Programs.h"
#include "tests/support/SavedFiles.h"
#include "tests/support/TestFiles.h"

namespace tracinor {
namespace {

namespace fs = std::filesystem;
using test_support::CaseName;
using test_support::Errors;
using test_support::ReadBytes;
using test_support::ReadFile;
using test_support::RunProgram;
using test_support::TempFolder;

// The stem of the desktop entry, the metainfo file and the icons, and the id their contents are
// searched for. It is a std::string so that the path literals below can be joined to it with +.
const std::string kAppId = TRACINOR_APP_ID;
// Sizes in pixels. The expected file list and the icon test both loop over this array, so a size
// added here must also be installed, in a folder named like 48x48.
const int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// Needs TRACINOR_INSTALL_TREE in the environment: getenv gives null for an unset variable, and a
// path cannot be built from null. It is read at each call, when a test runs, not while the program
// starts.
fs::path Prefix() {
    return fs::path(std::getenv("TRACINOR_INSTALL_TREE")) / "prefix";
}
// The same variable also serves as the stem of the "-again" and "-minimal" folders that two of the
// package tests use beside this one.
fs::path Package() {
    return fs::path(std::getenv("TRACINOR_DEBIAN_PACKAGE")) / "tracinor.deb";
}

// Makes a path one word for the shell, so "/tmp/a b" becomes '/tmp/a b' and $ or * in it stay
// literal. Quotes inside the path are not escaped, so it must hold no single quote. Plain strings
// such as the TRACINOR_EXPORT_EXE macro convert to a path on the way in.
std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// Every file of the installed tree, relative to its prefix.
std::set<std::string> ExpectedFiles() {
    std::set<std::string> files = {
        "bin/tracinor",
        "bin/tracinor-export",
        "libexec/tracinor/tracinor-workbook",
        "share/applications/" + kAppId + ".desktop",
        "share/metainfo/" + kAppId + ".metainfo.xml",
        "share/man/man1/tracinor.1",
        "share/man/man1/tracinor-export.1",
        "share/bash-completion/completions/tracinor-export",
    };
    for (int size : kIconSizes)
        files.insert("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                     "/apps/" + kAppId + ".png");
    for (const auto& page :
         fs::directory_iterator(fs::path(TRACINOR_SOURCE_DIR) / "resources/help"))
        files.insert("share/tracinor/help/" + page.path().filename().string());
    return files;
}

TEST(InstalledTree, HoldsTheProgramsAndTheirFilesAndNothingElse) {
    std::set<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(Prefix()))
        if (!entry.is_directory()) found.insert(fs::relative(entry.path(), Prefix()).string());
    EXPECT_EQ(found, ExpectedFiles());
    for (const char* program :
         {"bin/tracinor", "bin/tracinor-export", "libexec/tracinor/tracinor-workbook"})
        EXPECT_EQ(access((Prefix() / program).c_str(), X_OK), 0) << program;
}

// Width, height and colour type of a PNG file, from its header.
struct PngHeader {
    uint32_t width = 0, height = 0;
    // No PNG colour type is negative, so a header that could not be read fails the comparison of
    // the type as well as those of the sizes.
    int colourType = -1;
};
// Reads fixed offsets: 8 bytes of signature, then the IHDR chunk with its length at 8, its type at
// 12, the width at 16, the height at 20, the bit depth at 24 and the colour type at 25. A file
// that is too short or has another first chunk gives the default header rather than an error.
PngHeader ReadPngHeader(const fs::path& file) {
    const std::vector<uint8_t> bytes = ReadBytes(file);
    PngHeader header;
    // 33 bytes are the signature (8) and the whole IHDR chunk: length 4, type 4, data 13, checksum
    // 4. The size is tested first, as the iterators and the reads below rely on it.
    if (bytes.size() < 33 || std::string(bytes.begin() + 12, bytes.begin() + 16) != "IHDR")
        return header;
    // PNG stores its integers with the high byte first: 00 00 01 00 is 256. The bytes are widened
    // to uint32_t before the shift, since they would otherwise be promoted to int, where a high
    // byte of 128 or more does not fit after a shift by 24.
    auto big = [&bytes](size_t at) {
        return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
               uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    header.width = big(16);
    header.height = big(20);
    header.colourType = bytes[25];
    return header;
}

TEST(InstalledTree, TheIconHasEverySizeOfTheMenusWithTransparentCorners) {
    for (int size : kIconSizes) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const fs::path icon =
            Prefix() / "share/icons/hicolor" / folder / "apps" / (kAppId + ".png");
        const PngHeader header = ReadPngHeader(icon);
        EXPECT_EQ(header.width, uint32_t(size)) << folder;
        EXPECT_EQ(header.height, uint32_t(size)) << folder;
        EXPECT_EQ(header.colourType, 6) << folder << ": RGB and alpha";
        // A real reader: ImageMagick sees the size, a transparent corner and an opaque centre.
        const std::string seen =
            RunProgram("convert " + Quoted(icon) +
                       " -format '%w %h %[fx:p{0,0}.a] %[fx:p{w/2,h/2}.a]' info:")
                .output;
        // For size 16 the text must be exactly "16 16 0 1": alpha 0 at the top left pixel and 1 at
        // pixel 8,8. The format ends with no newline, so none is expected.
        EXPECT_EQ(seen, std::to_string(size) + " " + std::to_string(size) + " 0 1") << folder;
    }
}

TEST(InstalledTree, TheDesktopEntryValidatesAndStartsTheProgramWithItsIcon) {
    const fs::path entry = Prefix() / "share/applications" / (kAppId + ".desktop");
    const auto check = RunProgram("desktop-file-validate " + Quoted(entry), Errors::Joined);
    EXPECT_EQ(check.status, 0);
    // The status alone would not do: the validator can print hints and still exit with 0.
    EXPECT_EQ(check.output, "") << "no error, warning or hint";
    const std::string text = ReadFile(entry);
    // The newlines on both sides make the search match whole lines: "Name=Tracinor" is not found
    // inside "GenericName=Tracinor", nor "Exec=tracinor" in a line that goes on with arguments.
    for (const std::string& line : std::vector<std::string>{
             "Type=Application", "Name=Tracinor", "Exec=tracinor", "Icon=" + kAppId,
             "Categories=Science;MedicalSoftware;",
             "Comment=Normal values of the electrocardiogram and a dictionary of ECG terms",
             "Comment[fr]=Valeurs normales de l'électrocardiogramme et dictionnaire des termes de "
             "l'ECG"})
        EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << line;
}

// The errors and warnings of an appstreamcli run, and its failure, but for the one warning
// AppStream 1.0 (Debian 13) gives metadata without a homepage, which the build names only when
// it is given one (TRACINOR_HOMEPAGE; AppStream 0.16 of Debian 12 asks for none).
std::vector<std::string> ProblemsBesidesTheHomepage(const test_support::ProgramResult& run) {
    std::vector<std::string> problems;
    bool homepage = false;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("url-homepage-missing") != std::string::npos)
            homepage = true;
        else if (line.find("E:") != std::string::npos || line.find("W:") != std::string::npos)
            problems.push_back(line);
    }
    if (run.status != 0 && !(homepage && problems.empty()))
        problems.push_back("exit " + std::to_string(run.status));
    return problems;
}

TEST(InstalledTree, TheMetadataValidatesAndNamesTheDesktopEntry) {
    const fs::path metainfo = Prefix() / "share/metainfo" / (kAppId + ".metainfo.xml");
    // The whole tree: the metadata and the desktop entry it names.
    const auto check =
        RunProgram("appstreamcli validate-tree --no-net " + Quoted(Prefix()), Errors::Joined);
    EXPECT_EQ(ProblemsBesidesTheHomepage(check), std::vector<std::string>{}) << check.output;
    const std::string text = ReadFile(metainfo);
    EXPECT_NE(text.find("<id>" + kAppId + "</id>"), std::string::npos);
    EXPECT_NE(text.find("<launchable type=\"desktop-id\">" + kAppId + ".desktop</launchable>"),
              std::string::npos);
    EXPECT_NE(check.output.find(kAppId + ".metainfo.xml"), std::string::npos) << check.output;
    // With its network checks too: the metadata names no address the build was not given.
    const auto online = RunProgram("appstreamcli validate " + Quoted(metainfo), Errors::Joined);
    EXPECT_EQ(ProblemsBesidesTheHomepage(online), std::vector<std::string>{}) << online.output;
    for (const char* part : {"<project_license>GPL-3.0-or-later</project_license>",
                             "<languages>\n    <lang>fr</lang>\n  </languages>",
                             "<summary>Normal values of the electrocardiogram",
                             "<summary xml:lang=\"fr\">Valeurs normales"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    EXPECT_EQ(text.find("example.org"), std::string::npos);
    EXPECT_EQ(text.find("<url"), std::string::npos) << "no homepage configured";
}

// Configured with a homepage, a contact and screenshots, the metadata names them and validates.
TEST(InstalledTree, TheMetadataNamesTheLinksTheBuildIsGiven) {
    TempFolder folder;
    const fs::path made = folder.Path() / (kAppId + ".metainfo.xml");
    const fs::path desktop = fs::path(TRACINOR_SOURCE_DIR) / "resources/desktop";
    // The -D definitions have to come before -P, because cmake runs the script with the variables
    // defined ahead of it on the command line.
    const auto run =
        RunProgram("cmake -DINPUT=" + Quoted(desktop / (kAppId + ".metainfo.xml.in")) +
                       " -DOUTPUT=" + Quoted(made) +
                       " -DHOMEPAGE=https://tracinor.test/ -DCONTACT=contact@tracinor.test"
                       " -DSCREENSHOTS=https://tracinor.test/captures -P " +
                       Quoted(desktop / "Metainfo.cmake"),
                   Errors::Joined);
    // Stops the test here, since the checks below read the file this run was to write.
    ASSERT_EQ(run.status, 0) << run.output;
    // The network checks stay off: the addresses given above are under .test, a reserved domain
    // that does not resolve.
    const auto check = RunProgram("appstreamcli validate --no-net " + Quoted(made), Errors::Joined);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output.find("W:"), std::string::npos) << check.output;
    const std::string text = ReadFile(made);
    for (const char* part :
         {"<url type=\"homepage\">https://tracinor.test/</url>",
          "<update_contact>contact@tracinor.test</update_contact>",
          ">https://tracinor.test/captures/index.png</image>", "<caption xml:lang=\"fr\">"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    EXPECT_NE(text.find("<caption>"), std::string::npos) << "screenshots described";
}

// The parameter is the page's name without its ".1" section suffix.
class ManualPage : public ::testing::TestWithParam<std::string> {};

TEST_P(ManualPage, GroffFindsNothingToWarnAbout) {
    const fs::path page = Prefix() / "share/man/man1" / (GetParam() + ".1");
    // With -ww groff turns on all its warnings and with -z it prints no formatted page, so
    // whatever output remains is a complaint, and the output must be empty.
    const auto check = RunProgram("groff -ww -z -man " + Quoted(page), Errors::Joined);
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.output, "");
    // The sections are looked up in the page's source as whole lines, such as ".SH EXIT STATUS"
    // without quotes round the title.
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS",
                                "FILES", "EXAMPLES", "SEE ALSO"})
        EXPECT_NE(ReadFile(page).find(std::string("\n.SH ") + section + "\n"), std::string::npos)
            << section;
}

// GoogleTest accepts only letters, digits and underscores in the name of a case, so the hyphen of
// "tracinor-export" cannot go in as it stands.
INSTANTIATE_TEST_SUITE_P(Pages, ManualPage, ::testing::Values("tracinor", "tracinor-export"),
                         [](const auto& info) { return CaseName(info.param); });

// Takes the options from the program's own --help and looks them up in the rendered page, so an
// option added to the usage fails here until the manual describes it.
TEST(InstalledTree, TheCommandsManualPageDescribesEveryOptionOfItsUsage) {
    // The letters after -P go to groff's terminal driver and switch off colour sequences,
    // overstriking and underlining. Without them, control characters inside a bold "--list" would
    // keep the plain search from finding it.
    const std::string page = RunProgram("groff -man -Tutf8 -P-cbou " +
                                        Quoted(Prefix() / "share/man/man1/tracinor-export.1"))
                                 .output;
    const std::string usage =
        RunProgram(Quoted(TRACINOR_EXPORT_EXE) + " --help", Errors::Joined).output;
    // Matches lower-case letters only, so it stops at a second hyphen: an option "--dry-run" would
    // be looked up as "--dry".
    const std::regex option("--[a-z]+");
    int options = 0;
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option);
         it != std::sregex_iterator(); ++it, ++options)
        EXPECT_NE(page.find(it->str()), std::string::npos) << it->str();
    // Keeps the loop from passing with nothing to look up, as when --help prints no option.
    // Matches are counted, so an option named twice in the usage counts twice.
    EXPECT_GE(options, 3) << usage;
    for (const char* table : {"deflexions", "intervalles", "indices", "dictionnaire"})
        EXPECT_NE(page.find(table), std::string::npos) << table;
}

// A saved file with its creation date and time masked (PDF and XML carry them).
using tracinor::test_support::WithoutWorkbookDates;

// The workbook dates are masked first, then the PDF and XML ones: "<Time>10:20:30</Time>" becomes
// "DATE". Both files of a comparison have to go through this, as two saves made a second apart
// differ in these places.
std::string WithoutDates(const fs::path& file) {
    std::string text = WithoutWorkbookDates(ReadFile(file));
    static const std::regex dates(
        "/CreationDate \\([^)]*\\)|<Date>[^<]*</Date>|<Time>[^<]*</Time>");
    return std::regex_replace(text, dates, "DATE");
}

// A saved text with the RTF and Word files' font table masked: it lists the installed families,
// which differ from one system to another.
std::string WithoutFontTable(const std::string& text) {
    // Masks from "{\fonttbl" to the end of that line, so anything that follows the font table on
    // the same line is left out of the comparison too. A text without a font table comes back
    // unchanged.
    static const std::regex table("\\{\\\\fonttbl[^\n]*");
    return std::regex_replace(text, table, "FONTS");
}

// Both run from a folder of their own and save into its "out", so that the HTML pages, which
// carry the path they were saved to, are alike.
TEST(InstalledTree, TheInstalledCommandSavesWhatTheBuiltOneSaves) {
    TempFolder folder;
    const fs::path installed = folder.Path() / "installed", built = folder.Path() / "built";
    // The two "out" folders are made beforehand, and each command gets the same relative argument,
    // "--all out", after its own cd.
    for (const fs::path& run : {installed, built})
        fs::create_directories(run / "out");
    const auto run = RunProgram("cd " + Quoted(installed) + " && " +
                                Quoted(Prefix() / "bin/tracinor-export") + " --all out");
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(
        RunProgram("cd " + Quoted(built) + " && " + Quoted(TRACINOR_EXPORT_EXE) + " --all out")
            .status,
        0);
    std::set<std::string> names;
    for (const auto& file : fs::directory_iterator(built / "out")) {
        const std::string name = file.path().filename().string();
        names.insert(name);
        ASSERT_TRUE(fs::exists(installed / "out" / name)) << name;
        // EXPECT_TRUE on a comparison, not EXPECT_EQ, so that a failure prints the file's name and
        // not two whole documents, some of them binary.
        EXPECT_TRUE(WithoutDates(installed / "out" / name) == WithoutDates(file.path())) << name;
    }
    // Three tables in nine formats and the dictionary in five, as the completion cases below list
    // them: 3 * 9 + 5 = 32, and one picture. A new format or table changes this number here and in
    // the minimal system's test.
    EXPECT_EQ(names.size(), 33u) << "32 saves and the picture of the HTML pages";
    // The loop goes through the built command's files and would miss an extra one from the
    // installed command. With each built name found on the other side, equal counts mean equal
    // sets. The cast matches the signed result of std::distance.
    EXPECT_EQ(std::distance(fs::directory_iterator(installed / "out"), fs::directory_iterator()),
              static_cast<long>(names.size()));
}

TEST(InstalledTree, TheInstalledWindowOpensItsHelpFromThePrefix) {
    TempFolder folder;
    // The script gets the installed program and a scratch folder. Its exit status is the verdict;
    // its output is shown only on failure.
    const auto run = RunProgram(
        "bash " + Quoted(fs::path(TRACINOR_SOURCE_DIR) / "tests/install/installed_help.sh") + " " +
            Quoted(Prefix() / "bin/tracinor") + " " + Quoted(folder.Path()),
        Errors::Joined);
    EXPECT_EQ(run.status, 0) << run.output;
}

struct Completion {
    // Becomes the name of the test case through CaseName, so two entries must not share it.
    std::string what;
    // Pasted unquoted into a bash array, so the shell splits it: "tracinor-export 2 ''" is three
    // words, the last one empty.
    std::string words; // the command line, the word being completed last (maybe empty)
    // The replies in the order they are offered, joined by single spaces.
    std::string expected;
};

class BashCompletion : public ::testing::TestWithParam<Completion> {};

// bash-completion loads the completion from the prefix's data folder, as it does from /usr.
TEST_P(BashCompletion, OffersWhatTheCommandTakesThere) {
    const fs::path loader = "/usr/share/bash-completion/bash_completion";
    ASSERT_TRUE(fs::exists(loader)) << "scripts/setup.sh installs bash-completion";
    TempFolder folder;
    const fs::path script = folder.Path() / "complete.sh";
    // The script does by hand what bash does on Tab. It loads the completion, then takes the
    // function's name from its registration: "complete -F _f tracinor-export" loses all up to "-F
    // ", then all from the next space, leaving "_f". COMP_CWORD is the index of the last word, 2
    // for "tracinor-export 2 ''". The function leaves its answers in COMPREPLY, which echo prints
    // on one line.
    test_support::WriteFile(script, "source " + Quoted(loader) +
                                        "\n"
                                        "__load_completion tracinor-export || exit 1\n"
                                        "registered=$(complete -p tracinor-export) || exit 1\n"
                                        "function=${registered#*-F }\n"
                                        "COMP_WORDS=(" +
                                        GetParam().words +
                                        ")\n"
                                        "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                                        "${function%% *}\n"
                                        "echo \"${COMPREPLY[*]}\"\n");
    // XDG_DATA_DIRS leads the loader to the prefix. HOME points nowhere so that a completion in
    // the user's own ~/.local/share is not picked up instead.
    const auto run = RunProgram("cd /tmp && env XDG_DATA_DIRS=" + Quoted(Prefix() / "share") +
                                    " HOME=/nonexistent bash --norc " + Quoted(script),
                                Errors::Joined);
    EXPECT_EQ(run.status, 0) << run.output;
    // echo ends its line even with no replies, so an empty expectation stands for a lone newline.
    EXPECT_EQ(run.output, GetParam().expected + "\n");
}

// The order of the words in an expectation counts, since the joined replies are compared as text.
// The "/tm" case completes against the real file system and needs /tmp to be the one folder at the
// root that starts so.
INSTANTIATE_TEST_SUITE_P(
    Lines, BashCompletion,
    ::testing::Values(
        Completion{"a first word", "tracinor-export ''",
                   "1 2 3 4 deflexions intervalles indices dictionnaire --list --all --trace "
                   "--help --version"},
        Completion{"an option", "tracinor-export --", "--list --all --trace --help --version"},
        Completion{"a table key", "tracinor-export d", "deflexions dictionnaire"},
        Completion{"the formats of a table", "tracinor-export 2 ''",
                   "csv doc htm pdf rtf txt xls xml xlsx"},
        Completion{"the formats of the dictionary", "tracinor-export dictionnaire ''",
                   "doc htm pdf rtf txt"},
        Completion{"a format", "tracinor-export indices x", "xls xml xlsx"},
        Completion{"the table to trace", "tracinor-export --trace in", "intervalles indices"},
        Completion{"the folder of all saves", "tracinor-export --all /tm", "/tmp"},
        Completion{"nothing after list", "tracinor-export --list ''", ""}),
    [](const auto& info) { return CaseName(info.param.what); });

// The package's files: the installed tree under /usr.
TEST(DebianPackage, HoldsTheInstalledTreeUnderUsr) {
    const auto list = RunProgram("dpkg-deb -c " + Quoted(Package()));
    ASSERT_EQ(list.status, 0);
    std::set<std::string> files;
    std::istringstream lines(list.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == 'd') continue;
        const std::string path = line.substr(line.find("./"));
        files.insert(path.substr(2));
        if (path.rfind("./usr/bin/", 0) == 0 || path == "./usr/libexec/tracinor/tracinor-workbook")
            EXPECT_EQ(line.substr(0, 10), "-rwxr-xr-x") << path;
        else
            EXPECT_EQ(line.substr(0, 10), "-rw-r--r--") << path;
    }
    // The manual pages compressed, as Debian's policy asks, and the package's documents.
    std::set<std::string> expected = {"usr/share/doc/tracinor/copyright",
                                      "usr/share/doc/tracinor/changelog.Debian.gz",
                                      "usr/share/lintian/overrides/tracinor"};
    for (const std::string& file : ExpectedFiles())
        expected.insert("usr/" + file + (file.rfind("share/man/", 0) == 0 ? ".gz" : ""));
    EXPECT_EQ(files, expected);
}

TEST(DebianPackage, DependsOnTheLibrariesItLinksAndWhatItNeedsAtRunTime) {
    const auto field = [](const std::string& name) {
        return RunProgram("dpkg-deb -f " + Quoted(Package()) + " " + name).output;
    };
    EXPECT_EQ(field("Package"), "tracinor\n");
    EXPECT_EQ(field("Architecture"), RunProgram("dpkg --print-architecture").output);
    const std::string depends = field("Depends");
    std::set<std::string> names;
    static const std::regex name("(^|, )([a-z0-9.+-]+)");
    for (auto it = std::sregex_iterator(depends.begin(), depends.end(), name);
         it != std::sregex_iterator(); ++it)
        names.insert((*it)[2]);
    // Every library the programs link, by the package of this release that holds it
    // (libxlsxwriter4 on Debian 12, libxlsxwriter8 on Debian 13), and what they open at run time.
    TempFolder folder;
    ASSERT_EQ(RunProgram("dpkg-deb -x " + Quoted(Package()) + " " + Quoted(folder.Path())).status,
              0);
    std::set<std::string> wanted = {"fonts-liberation2", "fonts-dejavu-core", "qt6-qpa-plugins"};
    for (const char* program : {"usr/bin/tracinor", "usr/bin/tracinor-export"}) {
        const auto owners =
            RunProgram("objdump -p " + Quoted(folder.Path() / program) +
                       " | awk '$1 == \"NEEDED\" {print $2}' | while read -r library; do"
                       " dpkg -S \"*/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/$library\" |"
                       " sed -n '1s/:.*//p'; done");
        ASSERT_EQ(owners.status, 0);
        std::istringstream lines(owners.output);
        for (std::string owner; std::getline(lines, owner);)
            wanted.insert(owner);
    }
    for (const char* library : {"libc6", "libqt6widgets6", "libxlsxwriter", "libcups2"})
        EXPECT_TRUE(std::any_of(
            wanted.begin(), wanted.end(),
            [library](const std::string& package) { return package.rfind(library, 0) == 0; }))
            << library << " linked";
    for (const std::string& package : wanted)
        EXPECT_EQ(names.count(package), 1u) << package << " in " << depends;
    // Qt prints through libcups: no CUPS command is run.
    EXPECT_EQ(names.count("cups-client"), 0u) << depends;
}

TEST(DebianPackage, LintianFindsNoErrorOrWarningEvenPedantic) {
    const auto check = RunProgram("lintian --pedantic " + Quoted(Package()) +
                                  " 2>&1 | grep -v "
                                  "'^running with root privileges'");
    // AppStream 1.0 (Debian 13) fails metadata without a homepage (ProblemsBesidesTheHomepage),
    // which lintian reports; that is all it may report.
    const auto appstream =
        RunProgram("appstreamcli validate --no-net " +
                       Quoted(Prefix() / "share/metainfo" / (kAppId + ".metainfo.xml")),
                   Errors::Joined);
    const bool onlyTheHomepage =
        appstream.status != 0 && ProblemsBesidesTheHomepage(appstream).empty();
    std::istringstream lines(check.output);
    for (std::string line; std::getline(lines, line);) {
        if (onlyTheHomepage &&
            line.rfind("W: tracinor: appstream-metadata-validation-failed ", 0) == 0)
            continue;
        EXPECT_TRUE(line.rfind("E: ", 0) != 0 && line.rfind("W: ", 0) != 0) << line;
    }
    const auto copyright = RunProgram("dpkg-deb --fsys-tarfile " + Quoted(Package()) +
                                      " | tar -xOf - ./usr/share/doc/tracinor/copyright");
    EXPECT_EQ(copyright.output.rfind("Format: https://www.debian.org/doc/packaging-manuals/"
                                     "copyright-format/1.0/\n",
                                     0),
              0u);
    EXPECT_NE(copyright.output.find("License: GPL-3+\n"), std::string::npos);
    // The Adobe Glyph List, compiled into the program, under its own copyright and licence.
    EXPECT_NE(copyright.output.find("Files: export/pdf/agl-1.2.tsv\n"
                                    "Copyright: 1997, 1998 Adobe Systems Incorporated\n"
                                    "License: Adobe-Glyph\n"),
              std::string::npos);
    EXPECT_NE(copyright.output.find("\nLicense: Adobe-Glyph\n Permission is hereby granted"),
              std::string::npos);
}

// Debian's hardening in every program, the workbook's helper included; the control-flow
// protection is compiled in (its instructions are there), but Debian 12's C library start files
// carry no CET marking, so the linker leaves the programs unmarked and hardening-check is told
// not to look for it.
TEST(DebianPackage, EveryProgramIsHardened) {
    TempFolder folder;
    ASSERT_EQ(RunProgram("dpkg-deb -x " + Quoted(Package()) + " " + Quoted(folder.Path())).status,
              0);
    // Branch protection is arm64's (BTI and PAC); Debian 13's hardening-check looks for it on
    // every architecture.
    const std::string branchProtection =
        RunProgram("hardening-check --help 2>&1 | grep -q nobranchprotection").status == 0 &&
                RunProgram("dpkg --print-architecture").output != "arm64\n"
            ? " --nobranchprotection"
            : "";
    // The workbook helper is built with the same flags, but each of its few calls that the C
    // library can check (memcpy, pread, fgets...) takes a size known only when it runs, so none
    // has its checked form, which hardening-check takes for a build without _FORTIFY_SOURCE.
    struct Program {
        const char* path;
        const char* unchecked;
    };
    for (const Program program :
         {Program{"usr/bin/tracinor", ""}, Program{"usr/bin/tracinor-export", ""},
          Program{"usr/libexec/tracinor/tracinor-workbook", " --nofortify"}}) {
        const fs::path file = folder.Path() / program.path;
        const auto check = RunProgram("hardening-check --nocfprotection" + branchProtection +
                                          program.unchecked + " " + Quoted(file),
                                      Errors::Joined);
        EXPECT_EQ(check.status, 0) << check.output;
        EXPECT_NE(RunProgram("objdump -d " + Quoted(file) + " | grep -m 1 -c endbr64").output,
                  "0\n")
            << program.path;
    }
}

// Built again in another folder, deeper, under another umask and from files dated now, the
// package is the same.
TEST(DebianPackage, ASecondBuildElsewhereGivesTheSameBytes) {
    // concat adds to the last part of the path, where / would go inside it: "build/deb" becomes
    // "build/deb-again", beside the first package and not in its folder.
    const fs::path again = fs::path(std::getenv("TRACINOR_DEBIAN_PACKAGE")).concat("-again");
    const auto run = RunProgram(
        "bash " + Quoted(fs::path(TRACINOR_SOURCE_DIR) / "tests/install/debian_package.sh") + " " +
            Quoted(TRACINOR_SOURCE_DIR) + " " + Quoted(again / "elsewhere") + " 077 now",
        Errors::Joined);
    ASSERT_EQ(run.status, 0) << run.output;
    // Compared through EXPECT_TRUE so that a difference does not print both packages byte by byte.
    EXPECT_TRUE(ReadBytes(again / "elsewhere/tracinor.deb") == ReadBytes(Package()));
    // Not reached when the script fails, so what it left stays on disk in that case.
    fs::remove_all(again);
}

fs::path RootFolder(const char* variable) {
    return fs::path(std::getenv(variable));
}

// The pages the window draws, which differ between two folders of screenshots.
std::vector<std::string> DifferingPages(const fs::path& one, const fs::path& other) {
    std::vector<std::string> differing;
    for (const char* page :
         {"index", "deflexions", "intervalles", "indices", "dictionnaire", "apropos", "question"}) {
        const std::string name = std::string(page) + ".png";
        const auto differ = RunProgram("compare -metric AE " + Quoted(one / name) + " " +
                                           Quoted(other / name) + " null:",
                                       Errors::Joined);
        if (differ.output != "0") differing.push_back(page);
    }
    return differing;
}

// What a root's tracinor-export saved, each file beside what the build saves here, dates and
// the RTF and Word files' font table masked.
void ExpectTheBuildsSaves(const fs::path& saves) {
    TempFolder folder;
    ASSERT_EQ(RunProgram("cd " + Quoted(folder.Path()) + " && " + Quoted(TRACINOR_EXPORT_EXE) +
                         " --all out")
                  .status,
              0);
    std::set<std::string> names;
    for (const auto& file : fs::directory_iterator(folder.Path() / "out")) {
        const std::string name = file.path().filename().string();
        names.insert(name);
        EXPECT_TRUE(WithoutFontTable(WithoutDates(saves / name)) ==
                    WithoutFontTable(WithoutDates(file.path())))
            << name;
    }
    EXPECT_EQ(names.size(), 33u);
    EXPECT_EQ(std::distance(fs::directory_iterator(saves), fs::directory_iterator()),
              static_cast<long>(names.size()));
}

// Both programs' version, and the window started without a display, as seen in a root; and
// once apt removed the package there, none of its files left.
void ExpectVersionsNoDisplayAndRemoval(const fs::path& root) {
    EXPECT_EQ(ReadFile(root / "removed"), "") << "files left after apt-get remove";
    EXPECT_EQ(ReadFile(root / "version"), "tracinor (Tracinor) " TRACINOR_VERSION
                                          "\ntracinor-export (Tracinor) " TRACINOR_VERSION "\n");
    EXPECT_EQ(ReadFile(root / "no-display"),
              "tracinor: no display to open the window on: DISPLAY is not set\nexit 1\n");
}

// The package installed with apt into a minimal root of this machine's release, with Xvfb
// alone besides: the window draws every page as the package's program does on this machine, the
// programs print their version, the window without a display says so, the saves are the
// build's, and apt removes the package leaving none of its files.
TEST(DebianPackage, OnAMinimalSystemTheWindowDrawsAsHereAndSavesAsTheBuild) {
    const fs::path root = RootFolder("TRACINOR_MINIMAL_ROOT");
    EXPECT_EQ(DifferingPages(root / "here", root / "pages"), std::vector<std::string>{});
    ExpectVersionsNoDisplayAndRemoval(root);
    ExpectTheBuildsSaves(root / "saves");
}

// Built from the checkout in a minimal Debian 13 root that holds only its Build-Depends, and
// installed there with apt (and removed, leaving none of its files): the programs print their
// version, the saves are the bytes of the build here, and the window draws its pages as here. On
// Debian 12, Qt 6.4 draws three of them otherwise than Debian 13's Qt 6.8: the scroll bar of Les
// déflexions' grid (its shades), the about page's paragraph (its letters at other sub-pixel places)
// and the quit question (Qt's newer question icon, larger, which makes the box larger). The index,
// the two other tables and the dictionary are the same pixels.
TEST(DebianPackage, OnAMinimalDebian13SystemItBuildsAndDrawsAndSavesAsHere) {
    const fs::path root = RootFolder("TRACINOR_DEBIAN13_ROOT");
    ASSERT_TRUE(fs::exists(root / "tracinor.deb")) << "built there";
    ExpectVersionsNoDisplayAndRemoval(root);
    ExpectTheBuildsSaves(root / "saves");
    const bool debian12 =
        RunProgram(". /etc/os-release && echo \"$VERSION_CODENAME\"").output == "bookworm\n";
    const std::vector<std::string> drawnOtherwise =
        debian12 ? std::vector<std::string>{"deflexions", "apropos", "question"}
                 : std::vector<std::string>{};
    EXPECT_EQ(DifferingPages(RootFolder("TRACINOR_MINIMAL_ROOT") / "here", root / "pages"),
              drawnOtherwise);
    // Its own libraries: Debian 13's libxlsxwriter, named by the package's computed Depends.
    const std::string depends =
        RunProgram("dpkg-deb -f " + Quoted(root / "tracinor.deb") + " Depends").output;
    EXPECT_NE(depends.find("libxlsxwriter8"), std::string::npos) << depends;
}

// Debian 13's lintian, appstreamcli and desktop-file-validate on the package built there. Its
// appstreamcli (1.0) wants a homepage, which the metadata names only when the build is given
// one (TRACINOR_HOMEPAGE): without it, that warning, and lintian's report of it, is all they
// find; with one, the metadata validates.
TEST(DebianPackage, OnDebian13ItsOwnValidatorsFindOnlyTheMissingHomepage) {
    const fs::path root = RootFolder("TRACINOR_DEBIAN13_ROOT");
    std::istringstream lines(ReadFile(root / "lintian"));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) {
            EXPECT_EQ(line.rfind("W: tracinor: appstream-metadata-validation-failed ", 0), 0u)
                << line;
        }
    const std::string appstream = ReadFile(root / "appstream");
    EXPECT_EQ(appstream.find("E:"), std::string::npos) << appstream;
    std::istringstream found(appstream);
    for (std::string line; std::getline(found, line);)
        if (line.rfind("W:", 0) == 0) {
            EXPECT_NE(line.find("url-homepage-missing"), std::string::npos) << line;
        }
    const std::string homepage = ReadFile(root / "appstream-homepage");
    EXPECT_NE(homepage.find("exit 0\n"), std::string::npos) << homepage;
    EXPECT_EQ(homepage.find("W:"), std::string::npos) << homepage;
    EXPECT_EQ(homepage.find("E:"), std::string::npos) << homepage;
    EXPECT_EQ(ReadFile(root / "desktop"), "") << "no error, warning or hint";
}

// The installed programs' own options: the version, and the window with no display.
TEST(InstalledTree, BothProgramsPrintTheirNameAndVersion) {
    for (const char* program : {"tracinor", "tracinor-export"}) {
        const auto run =
            RunProgram(Quoted(Prefix() / "bin" / program) + " --version", Errors::Joined);
        EXPECT_EQ(run.status, 0) << program;
        EXPECT_EQ(run.output, std::string(program) + " (Tracinor) " TRACINOR_VERSION "\n");
    }
}

TEST(InstalledTree, TheWindowWithoutADisplaySaysSoInOneLineAndExits1) {
    // Two different failures: no DISPLAY at all, and a DISPLAY naming a server that is not
    // expected to run. Each has its own message.
    for (const std::string display : {"", ":999"}) {
        const auto run =
            RunProgram("env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                           (display.empty() ? std::string("-u DISPLAY") : "DISPLAY=" + display) +
                           " " + Quoted(Prefix() / "bin/tracinor"),
                       Errors::Joined);
        EXPECT_EQ(run.status, 1) << display;
        // The whole output is compared, so an extra line from Qt beside the program's own message
        // fails the test.
        EXPECT_EQ(run.output, display.empty()
                                  ? "tracinor: no display to open the window on: DISPLAY is not "
                                    "set\n"
                                  : "tracinor: cannot open the window on the display \":999\"\n");
    }
}

// Every source file names its licence in its first five lines.
TEST(SourceTree, EverySourceFileNamesItsLicenceInItsFirstLines) {
    // Lists tracked files only, so build products and new files not yet added are left out. The
    // patterns are quoted to reach git unexpanded; its * also matches across folders, so '*.cpp'
    // finds the sources at any depth.
    const auto files = RunProgram("git -C " + Quoted(TRACINOR_SOURCE_DIR) +
                                  " ls-files '*.cpp' '*.h' '*.c' '*CMakeLists.txt' '*.cmake' "
                                  "'*.sh' '*.1' .ci/run 'scripts/*' 'resources/bash-completion/*'");
    // Without this stop, a folder that is not a git checkout would give an empty list and the loop
    // would pass with nothing checked.
    ASSERT_EQ(files.status, 0);
    std::istringstream lines(files.output);
    for (std::string file; std::getline(lines, file);) {
        std::istringstream text(ReadFile(fs::path(TRACINOR_SOURCE_DIR) / file));
        bool named = false;
        std::string line;
        // The count is tested before the read, so at most five lines are taken, and a shorter file
        // ends the loop early. The licence may thus follow a "#!" line or a path comment.
        for (int i = 0; i < 5 && std::getline(text, line); ++i)
            named = named ||
                    line.find("SPDX-License-Identifier: GPL-3.0-or-later") != std::string::npos;
        EXPECT_TRUE(named) << file;
    }
}

} // namespace
} // namespace tracinor
