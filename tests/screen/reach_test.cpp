// SPDX-License-Identifier: GPL-3.0-or-later
// The window at a scale factor that makes it larger than the screen (150 % on 1024 x 768, 300 % on
// 1920 x 1080), reached as a user reaches it: from the keyboard alone and with the pointer alone,
// the last row of the deflections and the credit line come onto the screen. reach_session.sh
// records each scale's sessions (under CTest before the tests, into the folders that environment
// variables name); the AT-SPI extents of the parts and the screenshots tell where they are.
#include <QColor>
#include <QImage>
#include <QRect>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "tests/support/CaseNames.h"
#include "tests/support/Programs.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using tracinor::test_support::ReadFile;

// The records of one way of reaching (reach_client.py): the screen, the window, and the extents
// of each part after each step, by "STEP PART".
struct Reached {
    QRect screen, window, view;
    std::map<std::string, QRect> extents;
    std::string waits;
    fs::path folder;

    static Reached Read(const fs::path& folder) {
        Reached reached;
        reached.folder = folder;
        std::istringstream lines(ReadFile(folder / "records"));
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string kind;
            fields >> kind;
            int x = 0, y = 0, w = 0, h = 0;
            if (kind == "screen" && fields >> w >> h) {
                reached.screen = QRect(0, 0, w, h);
            } else if (kind == "window" && fields >> x >> y >> w >> h) {
                reached.window = QRect(x, y, w, h);
            } else if (kind == "view" && fields >> x >> y >> w >> h) {
                reached.view = QRect(QPoint(x, y), QPoint(w - 1, h - 1));
            } else if (kind == "extents") {
                std::string step, part;
                if (fields >> step >> part >> x >> y >> w >> h)
                    reached.extents[step + " " + part] = QRect(x, y, w, h);
            } else if (kind == "wait") {
                reached.waits += line + "\n";
            }
        }
        return reached;
    }
    // Whether a part lies wholly on the screen after a step, where no scroll bar of the window
    // covers it.
    bool OnScreen(const std::string& step, const std::string& part) const {
        const auto at = extents.find(step + " " + part);
        return at != extents.end() && !at->second.isEmpty() && view.contains(at->second);
    }
    // Whether its top and bottom are.
    bool OnScreenDown(const std::string& step, const std::string& part) const {
        const auto at = extents.find(step + " " + part);
        return at != extents.end() && !at->second.isEmpty() && at->second.top() >= view.top() &&
               at->second.bottom() <= view.bottom();
    }
    // Whether the screenshot of a step shows the credit line's colour inside a part's extents.
    bool ShowsCreditColour(const std::string& step, const std::string& part) const {
        const QImage shot(QString::fromStdString((folder / (step + ".png")).string()));
        const auto at = extents.find(step + " " + part);
        if (shot.isNull() || at == extents.end()) return false;
        const QRect area = at->second.intersected(shot.rect());
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c(shot.pixel(x, y));
                if (std::abs(c.red() - 130) < 30 && std::abs(c.green() - 65) < 30 && c.blue() < 30)
                    return true;
            }
        return false;
    }
};

struct ScaleCase {
    const char* what;
    const char* screen; // as Xvfb takes it
    const char* scale;
    const char* variable; // where CTest's session lies
};

class Reach : public ::testing::TestWithParam<ScaleCase> {
protected:
    void SetUp() override {
        const ScaleCase& c = GetParam();
        fs::path folder;
        if (const char* recorded = std::getenv(c.variable)) {
            folder = recorded;
        } else {
            own_ = std::make_unique<tracinor::test_support::TempFolder>();
            folder = own_->Path();
            const auto session = tracinor::test_support::RunProgram(
                "timeout 600 bash '" TRACINOR_SOURCE_DIR "/tests/screen/reach_session.sh' '" +
                    std::string(TRACINOR_WINDOW_EXE) + "' '" + folder.string() + "' " + c.screen +
                    " " + c.scale,
                tracinor::test_support::Errors::Joined);
            ASSERT_EQ(session.status, 0) << session.output;
        }
        keyboard_ = Reached::Read(folder / "keyboard");
        pointer_ = Reached::Read(folder / "pointer");
        ASSERT_FALSE(keyboard_.screen.isEmpty()) << "no session in " << folder;
        ASSERT_FALSE(pointer_.screen.isEmpty()) << "no session in " << folder;
    }
    void TearDown() override {
        if (HasFailure()) std::cout << keyboard_.waits << pointer_.waits;
    }

    std::unique_ptr<tracinor::test_support::TempFolder> own_;
    Reached keyboard_, pointer_;
};

TEST_P(Reach, TheWindowFitsTheScreenAndTheCreditLineStartsOffIt) {
    for (const Reached* reached : {&keyboard_, &pointer_}) {
        EXPECT_TRUE(reached->screen.contains(reached->window)) << reached->folder;
        // The window's scroll bars along its bottom and right-hand edges.
        EXPECT_TRUE(reached->screen.contains(reached->view));
        EXPECT_LT(reached->view.height(), reached->screen.height()) << "a horizontal bar";
        EXPECT_LT(reached->view.width(), reached->screen.width()) << "a vertical bar";
        // As large as the screen, but for a pixel that a fractional scale rounds away.
        EXPECT_GE(reached->window.width(), reached->screen.width() - 2);
        EXPECT_GE(reached->window.height(), reached->screen.height() - 2);
        EXPECT_FALSE(reached->OnScreen("start", "credit")) << "the test tells the cases apart";
        EXPECT_FALSE(reached->OnScreen("start", "last-row"));
    }
}

TEST_P(Reach, TheKeyboardBringsTheLastRowAndTheCreditLineOntoTheScreen) {
    EXPECT_TRUE(keyboard_.OnScreen("end", "last-row")) << "after End";
    EXPECT_TRUE(keyboard_.OnScreen("end", "last-women")) << "after Right three times";
    EXPECT_TRUE(keyboard_.OnScreen("mail", "mail")) << "after Tab";
    EXPECT_TRUE(keyboard_.OnScreen("mail", "credit"));
    EXPECT_TRUE(keyboard_.ShowsCreditColour("mail", "credit")) << "drawn where it is said to be";
}

TEST_P(Reach, ThePointerBringsTheLastRowAndTheCreditLineOntoTheScreen) {
    EXPECT_TRUE(pointer_.OnScreenDown("end", "last-row")) << "after the wheel over the table";
    EXPECT_TRUE(pointer_.OnScreen("end", "last-women")) << "after the horizontal bar";
    EXPECT_TRUE(pointer_.OnScreen("end", "credit"));
    EXPECT_TRUE(pointer_.OnScreen("end", "mail"));
    EXPECT_TRUE(pointer_.ShowsCreditColour("end", "credit")) << "drawn where it is said to be";
}

INSTANTIATE_TEST_SUITE_P(Screen, Reach,
                         ::testing::Values(ScaleCase{"150 % on 1024 x 768", "1024x768x24", "1.5",
                                                     "TRACINOR_REACH_SESSION_150"},
                                           ScaleCase{"300 % on 1920 x 1080", "1920x1080x24", "3",
                                                     "TRACINOR_REACH_SESSION_300"}),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) {
                             return tracinor::test_support::CaseName(info.param.what);
                         });

} // namespace
