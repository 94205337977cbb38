// SPDX-License-Identifier: GPL-3.0-or-later
// Texts from outside the program enter the documents escaped by the rules of their format: an
// installed font's family name, which anyone may choose, stays one name of the RTF font table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/Programs.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

using tracinor::test_support::ProgramResult;
using tracinor::test_support::ReadFile;
using tracinor::test_support::RunProgram;
using tracinor::test_support::RunReader;
using tracinor::test_support::WriteFile;

// A family name that closes the font table and writes a paragraph of its own, were it written raw.
const std::string kCrafted = "Zz;}}\\pard HACKED BY A FONT NAME\\par{\\fonttbl{\\f99 Zz";

// The system's fonts and one more, a copy of DejaVu Sans whose family fontconfig reads as the
// crafted name; the configuration's cache is the test's own.
class OutsideTexts : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(folder_ / "fonts");
        fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                      folder_ / "fonts/Crafted.ttf");
        std::string name;
        for (const char c : kCrafted)
            name += c == '&'   ? std::string("&amp;")
                    : c == '<' ? std::string("&lt;")
                               : std::string(1, c);
        WriteFile(
            folder_ / "fonts.conf",
            "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
            "<fontconfig><cachedir>" +
                (folder_ / "cache").string() +
                "</cachedir><include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>"
                "<dir>" +
                (folder_ / "fonts").string() +
                "</dir><match target=\"scan\"><test name=\"file\"><string>" +
                (folder_ / "fonts/Crafted.ttf").string() +
                "</string></test><edit name=\"family\" mode=\"assign\" "
                "binding=\"same\"><string>" +
                name + "</string></edit></match></fontconfig>\n");
    }

    // The dictionary saved as `file` with the crafted font installed.
    std::string Save(const std::string& format, const std::string& file) {
        const ProgramResult r = RunProgram("FONTCONFIG_FILE='" + (folder_ / "fonts.conf").string() +
                                               "' " + TRACINOR_EXPORT_EXE + " 4 " + format + " '" +
                                               (folder_ / file).string() + "' >/dev/null",
                                           tracinor::test_support::Errors::Apart);
        EXPECT_EQ(r.status, 0) << r.errors;
        return ReadFile(folder_ / file);
    }

    tracinor::test_support::TempFolder folder_;
};

TEST_F(OutsideTexts, ACraftedFamilyNameIsOneNameOfTheFontTable) {
    for (const char* format : {"rtf", "doc"}) {
        SCOPED_TRACE(format);
        const std::string document = Save(format, std::string("crafted.") + format);
        EXPECT_NE(document.find(" Zz\\'3b\\}\\}\\\\pard HACKED BY A FONT NAME\\\\par\\{"
                                "\\\\fonttbl\\{\\\\f99 Zz;}"),
                  std::string::npos)
            << document.substr(0, 2000);
        EXPECT_EQ(document.find(kCrafted), std::string::npos);
    }
}

// What readers show of the document: its title first, nothing of the font's name.
TEST_F(OutsideTexts, ReadersShowNothingOfACraftedFamilyName) {
    ASSERT_TRUE(tracinor::test_support::HaveProgram("unrtf")) << "run scripts/setup.sh";
    ASSERT_TRUE(tracinor::test_support::HaveProgram("soffice")) << "run scripts/setup.sh";
    Save("rtf", "crafted.rtf");
    Save("doc", "word.doc");
    const ProgramResult unrtf =
        RunReader("timeout 120 unrtf --text '" + (folder_ / "crafted.rtf").string() + "'",
                  tracinor::test_support::Errors::Apart);
    ASSERT_EQ(unrtf.status, 0) << unrtf.errors;
    EXPECT_EQ(unrtf.output.find("HACKED"), std::string::npos) << unrtf.output.substr(0, 600);
    EXPECT_NE(unrtf.output.find("Le dictionnaire"), std::string::npos);

    const ProgramResult writer = RunReader(
        "cd '" + folder_.Path().string() +
            "' && timeout 240 soffice -env:UserInstallation=file://" +
            (folder_ / "profile").string() +
            " --headless --convert-to 'txt:Text (encoded):UTF8' --outdir out crafted.rtf word.doc",
        tracinor::test_support::Errors::Apart);
    ASSERT_EQ(writer.status, 0) << writer.errors;
    for (const char* text : {"out/crafted.txt", "out/word.txt"}) {
        SCOPED_TRACE(text);
        const std::string shown = ReadFile(folder_ / text);
        EXPECT_EQ(shown.find("HACKED"), std::string::npos) << shown.substr(0, 600);
        // The first line is the title, after the byte-order mark.
        EXPECT_EQ(shown.rfind("\xEF\xBB\xBF\tLe dictionnaire", 0), 0u) << shown.substr(0, 200);
    }
}

} // namespace
