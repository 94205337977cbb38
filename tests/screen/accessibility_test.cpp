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

#include "tests/support/Programs.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using Fields = std::vector<std::string>;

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
        std::istringstream lines(tracinor::test_support::ReadFile(folder / "records"));
        for (std::string line; std::getline(lines, line);) {
            Fields fields;
            std::istringstream split(line);
            for (std::string field; std::getline(split, field, '\t');)
                fields.push_back(field);
            if (!line.empty() && line.back() == '\t') fields.emplace_back();
            if (!fields.empty()) records_[fields[0]].push_back(fields);
        }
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

TEST_F(Heard, TheIndexPicturesAreNamedAndThePageShownIsChecked) {
    std::map<std::string, std::string> images;
    for (const Fields& image : Records("image"))
        images[image.at(1)] = image.at(2);
    ASSERT_EQ(images.count("TRACINOR"), 1u);
    const std::string diagram = "Sch\u00E9ma de l'\u00E9lectrocardiogramme";
    ASSERT_EQ(images.count(diagram), 1u);
    for (const char* shown : {"onde P", "complexe QRS", "onde T", "segment ST", "intervalle QT"})
        EXPECT_NE(images[diagram].find(shown), std::string::npos) << shown;
    EXPECT_EQ(Records("checked"), (std::vector<Fields>{{"checked", "Index", "1"},
                                                       {"checked", "Dictionnaire", "0"},
                                                       {"checked", "A propos", "0"}}));
}

} // namespace
