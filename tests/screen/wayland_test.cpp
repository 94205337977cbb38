// SPDX-License-Identifier: GPL-3.0-or-later
// The window program as a native Wayland client of Weston, with no X display: driven through
// AT-SPI actions, dragged by its strip, started a second time. One session serves every test:
// wayland_session.sh runs it once and leaves its records, which each test reads.
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/ReferenceTables.h"
#include "tests/app/ExpectedCopy.h"
#include "tests/screen/SessionRecords.h"
#include "tests/support/Programs.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using tracinor::test_support::Fields;

// The session's records, each line's fields by its first field; under CTest the WaylandSession
// test has recorded them before, into the folder an environment variable names; a run of this
// program on its own records its own.
class OnWayland : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (const char* recorded = std::getenv("TRACINOR_WAYLAND_SESSION")) {
            folder_ = recorded;
        } else {
            own_ = std::make_unique<tracinor::test_support::TempFolder>();
            folder_ = own_->Path() / "session";
            const auto session = tracinor::test_support::RunProgram(
                "timeout 600 bash '" TRACINOR_SOURCE_DIR "/tests/screen/wayland_session.sh' '" +
                    std::string(TRACINOR_WINDOW_EXE) + "' '" + folder_.string() + "'",
                tracinor::test_support::Errors::Joined);
            if (session.status != 0)
                failure_ = "the Wayland session failed (" + std::to_string(session.status) +
                           "): " + session.output;
        }
        records_ = tracinor::test_support::ReadSessionRecords(folder_ / "records");
        if (failure_.empty() && records_["environment"].empty())
            failure_ = "no window in " + folder_.string() + ": " +
                       tracinor::test_support::ReadFile(folder_ / "program.log").substr(0, 2000);
    }
    static void TearDownTestSuite() { own_.reset(); }
    void SetUp() override { ASSERT_TRUE(failure_.empty()) << failure_; }
    void TearDown() override {
        if (HasFailure())
            for (const Fields& wait : records_["wait"])
                std::cout << "A wait that ran out: " << wait.at(1) << "\n";
    }
    // The second fields of the records of a kind, in order.
    static std::vector<std::string> Values(const std::string& kind) {
        std::vector<std::string> values;
        for (const Fields& fields : records_[kind])
            values.push_back(fields.size() > 1 ? fields[1] : std::string());
        return values;
    }
    static std::map<std::string, std::string> Environment() {
        std::map<std::string, std::string> environment;
        for (const Fields& fields : records_["environment"])
            environment[fields.at(1)] = fields.size() > 2 ? fields[2] : std::string();
        return environment;
    }

    static inline std::unique_ptr<tracinor::test_support::TempFolder> own_;
    static inline fs::path folder_;
    static inline std::string failure_;
    static inline std::map<std::string, std::vector<Fields>> records_;
};

TEST_F(OnWayland, TheWindowIsANativeClientWithNoXDisplay) {
    const auto environment = Environment();
    EXPECT_EQ(environment.at("QT_QPA_PLATFORM"), "wayland");
    EXPECT_EQ(environment.at("DISPLAY"), "<unset>");
    EXPECT_EQ(environment.at("WAYLAND_DISPLAY"), "wayland-tracinor");
    const std::vector<std::string> titles = Values("toplevel");
    EXPECT_NE(std::find(titles.begin(), titles.end(), " TRACINOR 1.0"), titles.end())
        << "a toplevel of the compositor's titled with the window's caption";
}

TEST_F(OnWayland, TheLinkCopierAndOuiPressedThroughAtSpiPutTableOneOnTheClipboard) {
    EXPECT_EQ(Values("copied"), (std::vector<std::string>{"Les d\u00e9flexions", "Copier", "Oui"}));
    const std::string pasted = tracinor::test_support::ReadFile(folder_ / "clipboard");
    EXPECT_EQ(QString::fromUtf8(pasted.data(), static_cast<qsizetype>(pasted.size())),
              tracinor::ExpectedCopy(tracinor::Table(1)))
        << "what wl-paste read";
}

// A drag from "Quitter" asks the compositor to move the window, which follows the pointer: the
// point of the screen under which the window was at (X, Y) shows it at (X - 100, Y - 50) after a
// drag of 100 right and 50 down; and the drag's release is no click, which would ask the quit
// question.
TEST_F(OnWayland, ADragOnTheLeftStripIsTheCompositorsMoveAndClicksNothing) {
    EXPECT_EQ(Values("move"), std::vector<std::string>{"1"}) << "one xdg_toplevel.move";
    EXPECT_EQ(Values("drag-titles"), std::vector<std::string>{"0"}) << "no question";
    std::map<std::string, std::pair<int, int>> points;
    for (const Fields& fields : records_["pointer"])
        points[fields.at(1)] = {std::stoi(fields.at(2)), std::stoi(fields.at(3))};
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points["after"].first, points["before"].first - 100);
    EXPECT_EQ(points["after"].second, points["before"].second - 50);
}

// After the compositor's move the window takes clicks where it now is: "A propos" shows the about
// page.
TEST_F(OnWayland, AfterTheDragAClickOnAProposShowsTheAboutPage) {
    std::map<std::string, std::string> colours;
    for (const Fields& fields : records_["page-pixel"])
        colours[fields.at(1)] = fields.size() > 2 ? fields[2] : std::string();
    EXPECT_EQ(colours["before"], "800000") << "table 1's title label";
    EXPECT_EQ(colours["after"], "FFFFFF") << "the about page";
}

// The second start exits 0 and hands the running window the activation token it was started
// with; where the compositor offers activation (xdg_activation_v1), the window asks it with
// that token.
TEST_F(OnWayland, ASecondStartExitsAndHandsItsActivationTokenOn) {
    EXPECT_EQ(Values("second-start"), std::vector<std::string>{"0"});
    EXPECT_EQ(Values("claim"),
              std::vector<std::string>{"a later start asks the window forward with the activation "
                                       "token tracinor-session-token-42"});
    const std::vector<std::string> activation = Values("activation");
    ASSERT_EQ(activation.size(), 1u);
    const std::vector<std::string> activated = Values("activate");
    const bool withToken = std::find(activated.begin(), activated.end(),
                                     "tracinor-session-token-42") != activated.end();
    EXPECT_EQ(withToken, activation[0] == "yes");
}

} // namespace
