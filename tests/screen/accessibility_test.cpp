// SPDX-License-Identifier: GPL-3.0-or-later
// The window program as a screen reader hears it: an AT-SPI client (pyatspi) on a session bus,
// under Xvfb. One session serves every test: accessibility_session.sh drives the window once and
// leaves what the client heard, which each test reads.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/screen/SessionRecords.h"
#include "tests/support/Programs.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using tracinor::test_support::Fields;

// The session's records, each line's fields by its first field; under CTest the
// AccessibilitySession test has recorded them before, into the folder an environment variable
// names; a run of this program on its own records its own.
class Heard : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fs::path folder;
        if (const char* recorded = std::getenv("TRACINOR_ACCESSIBILITY_SESSION")) {
            folder = recorded;
        } else {
            own_ = std::make_unique<tracinor::test_support::TempFolder>();
            folder = own_->Path() / "session";
            const auto session = tracinor::test_support::RunProgram(
                "timeout 600 bash '" TRACINOR_SOURCE_DIR
                "/tests/screen/accessibility_session.sh' '" +
                    std::string(TRACINOR_WINDOW_EXE) + "' '" + folder.string() + "'",
                tracinor::test_support::Errors::Joined);
            if (session.status != 0)
                failure_ = "the accessibility session failed (" + std::to_string(session.status) +
                           "): " + session.output;
        }
        records_ = tracinor::test_support::ReadSessionRecords(folder / "records");
        if (failure_.empty() && records_["app"].empty())
            failure_ = "no application heard in " + folder.string() + ": " +
                       tracinor::test_support::ReadFile(folder / "client.log");
    }
    static void TearDownTestSuite() { own_.reset(); }
    void SetUp() override { ASSERT_TRUE(failure_.empty()) << failure_; }
    void TearDown() override {
        if (HasFailure())
            for (const Fields& wait : records_["wait"])
                std::cout << "A wait that ran out: " << wait.at(1) << "\n";
    }
    static const std::vector<Fields>& Records(const char* kind) { return records_[kind]; }

    static inline std::unique_ptr<tracinor::test_support::TempFolder> own_;
    static inline std::string failure_;
    static inline std::map<std::string, std::vector<Fields>> records_;
};

TEST_F(Heard, EveryRowOfTableOneHasItsFirstCellAsItsHeader) {
    const std::vector<Fields>& headers = Records("row-header");
    ASSERT_EQ(headers.size(), 38u);
    for (size_t row = 0; row < headers.size(); ++row) {
        EXPECT_EQ(headers[row].at(1), std::to_string(row));
        EXPECT_NE(headers[row].at(2), "<none>") << row;
    }
    // The stored text's runs of blanks as one.
    EXPECT_EQ(headers[0].at(2), "Amplitude de l' onde P en DII");
    EXPECT_EQ(headers[13].at(2), "Amplitude de l' onde R en VF");
    EXPECT_EQ(headers[37].at(2), "Amplitude de l' onde U");
}

TEST_F(Heard, ABlankCellIsNamedNonRenseigne) {
    EXPECT_EQ(Records("cell"), (std::vector<Fields>{{"cell", "13", "1", "non renseign\u00E9"}}));
}

// Each focus record: the keys, then the cell's row, column, row header, column header and name.
TEST_F(Heard, TheGridAnnouncesTheKeyboardsCellWithItsHeaders) {
    const std::vector<Fields> expected = {
        {"focus", "Tab Return", "0", "0", "Amplitude de l' onde P en DII", "Param\u00E8tres",
         "Amplitude de l' onde P en DII"},
        {"focus", "Tab", "0", "0", "Amplitude de l' onde P en DII", "Param\u00E8tres",
         "Amplitude de l' onde P en DII"},
        {"focus", "Down x13", "13", "0", "Amplitude de l' onde R en VF", "Param\u00E8tres",
         "Amplitude de l' onde R en VF"},
        {"focus", "Right", "13", "1", "Amplitude de l' onde R en VF", "Enfants",
         "non renseign\u00E9"},
        {"focus", "Right", "13", "2", "Amplitude de l' onde R en VF", "Hommes", "< 21 mm"},
        {"focus", "Left", "13", "1", "Amplitude de l' onde R en VF", "Enfants",
         "non renseign\u00E9"},
        // The grid has the keyboard again after a dialog: where it was is said.
        {"focus", "Ctrl+C Escape", "13", "1", "Amplitude de l' onde R en VF", "Enfants",
         "non renseign\u00E9"},
    };
    EXPECT_EQ(Records("focus"), expected);
}

TEST_F(Heard, EveryPictureIsNamedAndTheIndexDiagramDescribed) {
    std::map<std::string, std::string> images;
    for (const Fields& image : Records("image")) {
        EXPECT_FALSE(image.at(1).empty()) << "a picture without a name";
        images[image.at(1)] = image.at(2);
    }
    ASSERT_EQ(images.count("TRACINOR"), 1u);
    EXPECT_EQ(images.count("Filigrane : un complexe de l'\u00E9lectrocardiogramme"), 1u);
    const std::string diagram = "Sch\u00E9ma de l'\u00E9lectrocardiogramme";
    ASSERT_EQ(images.count(diagram), 1u);
    for (const char* shown : {"onde P", "complexe QRS", "onde T", "segment ST", "intervalle QT"})
        EXPECT_NE(images[diagram].find(shown), std::string::npos) << shown;
}

// The page entries are radio buttons, the one of the page shown checked; Enter on one shows its
// page, which is told by its name.
TEST_F(Heard, ThePageShownIsTheCheckedRadioButtonAndIsToldOnEnter) {
    EXPECT_EQ(Records("entry"), (std::vector<Fields>{
                                    {"entry", "start", "Index", "radio button", "1"},
                                    {"entry", "start", "Dictionnaire", "radio button", "0"},
                                    {"entry", "start", "A propos", "radio button", "0"},
                                    {"entry", "shown", "Index", "radio button", "0"},
                                    {"entry", "shown", "Dictionnaire", "radio button", "1"},
                                    {"entry", "shown", "A propos", "radio button", "0"},
                                }));
    std::vector<Fields> heard;
    for (const Fields& focus : Records("heard"))
        if (focus.at(1) == "Dictionnaire Return") heard.push_back(focus);
    EXPECT_EQ(heard, (std::vector<Fields>{
                         {"heard", "Dictionnaire Return", "layered pane", "Le dictionnaire"}}));
}

// A hidden page's cells are neither showing nor on the screen; the area of the pages has the name
// of the page it shows.
TEST_F(Heard, AHiddenPagesCellIsNotShowingAndThePageAreaHasItsPagesName) {
    const std::vector<Fields>& cells = Records("cell-showing");
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0], (Fields{"cell-showing", "hidden", "0", "0", "0"}));
    EXPECT_EQ(cells[1].at(1), "shown");
    EXPECT_EQ(cells[1].at(2), "1");
    EXPECT_GT(std::stoi(cells[1].at(3)), 0);
    EXPECT_GT(std::stoi(cells[1].at(4)), 0);
    EXPECT_EQ(Records("page-area"),
              (std::vector<Fields>{{"page-area", "start", "Index"},
                                   {"page-area", "table 1", "Les d\u00E9flexions"}}));
}

// Alt+Down opens the type list with its current type given last; Down on the closed list gives
// its new type as the focus through its item, and Alt+Down then opens it with the list box, named
// by that type, given last (a reader already has the item).
TEST_F(Heard, TheTypeListTellsItsTypeAsItChangesAndAsItOpens) {
    const std::string doc = " Fichiers Microsoft Word (*.DOC)";
    const std::string html = " Fichiers HyperText Markup Language (*.HTML)  ";
    std::map<std::string, std::vector<Fields>> steps;
    for (const Fields& focus : Records("heard"))
        steps[focus.at(1)].push_back(focus);
    ASSERT_FALSE(steps["Types alt+Down"].empty());
    EXPECT_EQ(steps["Types alt+Down"].back(),
              (Fields{"heard", "Types alt+Down", "list item", doc}));
    EXPECT_EQ(steps["Types Down"],
              (std::vector<Fields>{{"heard", "Types Down", "list item", html}}));
    ASSERT_FALSE(steps["Types Down alt+Down"].empty());
    EXPECT_EQ(steps["Types Down alt+Down"].back(),
              (Fields{"heard", "Types Down alt+Down", "combo box", html}));
}

// The help's page is a document; Tab selects each of its links in turn, Enter on one leaves the
// focus in the page (no index entry takes it), where Down reads the new page's next line.
TEST_F(Heard, TheHelpKeepsTheReaderInItsPageAndTellsEachLink) {
    EXPECT_EQ(Records("help-page"), (std::vector<Fields>{{"help-page", "document frame"}}));
    EXPECT_EQ(Records("help-link"), (std::vector<Fields>{{"help-link", "Les tables et les pages"},
                                                         {"help-link", "Copier une table"}}));
    for (const Fields& focus : Records("heard"))
        EXPECT_NE(focus.at(1), "Help Return") << focus.at(2) << " " << focus.at(3);
    ASSERT_EQ(Records("help-line").size(), 1u);
    EXPECT_EQ(Records("help-line")[0].at(1).rfind("Sur la page d'une table, Copier", 0), 0u)
        << Records("help-line")[0].at(1);
}

} // namespace
