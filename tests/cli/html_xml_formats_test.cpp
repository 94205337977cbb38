// SPDX-License-Identifier: GPL-3.0-or-later
// The headless front end saves HTML and XML: every table, the picture beside the document.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/cli/FaultRuns.h"
#include "tests/support/Programs.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

// The `&&` makes a failed `cd` return a non-zero status without running the command. `args`
// reaches the shell as it is, so callers put their own single quotes around paths.
int RunExport(const std::string& folder, const std::string& args) {
    return tracinor::test_support::RunProgram("cd '" + folder + "' && " +
                                              std::string(TRACINOR_EXPORT_EXE) + " " + args +
                                              " >/dev/null")
        .status;
}

// Each test gets its own `saved` folder for output and a separate `cwd` to run from, so a file
// written relative to the working directory instead of beside the document shows up in `cwd`.
class HtmlXmlFormats : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "saved");
        fs::create_directories(root_ / "cwd");
    }
    tracinor::test_support::TempFolder root_;
};

TEST_F(HtmlXmlFormats, EveryTableSavesBothFormatsWithThePictureBesideTheDocument) {
    const fs::path saved = root_ / "saved";
    for (int table = 1; table <= 4; ++table) {
        const std::string number = std::to_string(table);
        // The HTML path is given without an extension and the command must add it: `t1` becomes
        // `t1.htm`. The XML path below already carries its own.
        const fs::path htm = saved / ('t' + number);
        EXPECT_EQ(RunExport((root_ / "cwd").string(), number + " htm '" + htm.string() + "'"), 0);
        EXPECT_TRUE(fs::exists(htm.string() + ".htm")) << table;
        if (table <= 3) {
            const fs::path xml = saved / ('t' + number + ".xml");
            EXPECT_EQ(RunExport((root_ / "cwd").string(), number + " xml '" + xml.string() + "'"),
                      0);
            // Binary mode keeps the carriage return, and getline drops only the line feed, so the
            // `\r` expected below proves the line ends in CRLF.
            std::ifstream in(xml, std::ios::binary);
            std::string first;
            std::getline(in, first);
            EXPECT_EQ(first, "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r") << table;
        }
    }
    EXPECT_TRUE(fs::exists(saved / "RpImage4.jpg"));
    EXPECT_TRUE(fs::is_empty(root_ / "cwd"));
    // The dictionary has no XML type.
    EXPECT_EQ(RunExport((root_ / "cwd").string(), "4 xml '" + (saved / "d.xml").string() + "'"), 2);
    // A refused save must not leave an empty or partial file behind either.
    EXPECT_FALSE(fs::exists(saved / "d.xml"));
}

// Under a locale whose decimal separator (U+066B) and date letters Windows-1252 lacks (Pashto),
// the XML numbers take a full stop, as under "C", and the date its digits with full stops:
// no "?" in their place.
TEST_F(HtmlXmlFormats, XmlUnderALocaleWindows1252CannotWriteHasFullStopsAndDigits) {
    const fs::path saved = root_ / "saved";
    // Each output is named after its locale, as in `C.xml`. ASSERT stops the test here, since the
    // reads below need both files.
    for (const char* locale : {"C", "ps_AF.UTF-8"})
        ASSERT_EQ(tracinor::test_support::RunProgram(std::string("LC_ALL=") + locale + " " +
                                                     TRACINOR_EXPORT_EXE + " 1 xml '" +
                                                     (saved / locale).string() + ".xml' >/dev/null")
                      .status,
                  0)
            << locale;
    const std::string c = tracinor::test_support::ReadFile(saved / "C.xml");
    const std::string pashto = tracinor::test_support::ReadFile(saved / "ps_AF.UTF-8.xml");
    const size_t at = pashto.find("<Date>");
    ASSERT_NE(at, std::string::npos);
    // 6 is the length of `<Date>`: with the tag at 100 and `</Date>` at 116, the text starts at
    // 106 and is 116 - 100 - 6 = 10 characters long.
    const std::string date = pashto.substr(at + 6, pashto.find("</Date>", at) - at - 6);
    // The size is tested first, so a shorter date fails before its characters 4 and 7 are read.
    EXPECT_TRUE(date.size() == 10 && date[4] == '.' && date[7] == '.' &&
                std::all_of(date.begin(), date.end(),
                            [](char ch) { return ch == '.' || (ch >= '0' && ch <= '9'); }))
        << date << ": generate the locale: localedef -i ps_AF -f UTF-8 ps_AF.UTF-8";
    // EXPECT_TRUE on the comparison keeps a mismatch from printing both whole documents.
    EXPECT_TRUE(tracinor::test_support::Masked(pashto) == tracinor::test_support::Masked(c));
}

} // namespace
