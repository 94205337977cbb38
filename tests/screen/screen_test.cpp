// The window program on a real X server (Xvfb): screenshots of the layout, and clicks through
// xdotool, as a user sees them. One session serves every test: screen_session.sh walks through
// the window once and leaves its screenshots, which each test looks at.
#include <QColor>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "tests/support/Programs.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using tracinor::test_support::ReadFile;

bool Near(QColor a, QColor b, int tolerance = 24) {
    return std::abs(a.red() - b.red()) < tolerance && std::abs(a.green() - b.green()) < tolerance &&
           std::abs(a.blue() - b.blue()) < tolerance;
}

const QColor kMaroon(128, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);

class Screen : public ::testing::Test {
protected:
    // Under CTest the ScreenSession test has recorded the session before any screen test, into
    // the folder TRACINOR_SCREEN_SESSION names; a run of this program on its own records one.
    static void SetUpTestSuite() {
        if (const char* recorded = std::getenv("TRACINOR_SCREEN_SESSION")) {
            folder_ = recorded;
        } else {
            own_ = std::make_unique<tracinor::test_support::TempFolder>();
            folder_ = own_->Path();
            const auto session = tracinor::test_support::RunProgram(
                "timeout 600 bash '" TRACINOR_SOURCE_DIR "/tests/screen/screen_session.sh' '" +
                    std::string(TRACINOR_WINDOW_EXE) + "' '" + folder_.string() + "'",
                tracinor::test_support::Errors::Joined);
            if (session.status != 0) {
                failure_ = "the screen session failed (" + std::to_string(session.status) +
                           "): " + session.output;
                return;
            }
        }
        std::istringstream geometry(ReadFile(folder_ / "geometry"));
        if (!(geometry >> x_ >> y_ >> width_ >> height_))
            failure_ = "no screen session in " + folder_.string();
        waits_ = ReadFile(folder_ / "waits");
    }
    static void TearDownTestSuite() { own_.reset(); }
    void SetUp() override { ASSERT_TRUE(failure_.empty()) << failure_; }
    // The session's waits that ran out tell a slow screen from a wrong one.
    void TearDown() override {
        if (HasFailure() && !waits_.empty())
            std::cout << "The session's waits that ran out:\n" << waits_;
    }

    // A screenshot, and its pixel at window coordinates.
    static QImage Shot(const char* name) {
        QImage image(QString::fromStdString((folder_ / name).string()));
        EXPECT_FALSE(image.isNull()) << name;
        return image;
    }
    static QColor At(const QImage& shot, int x, int y) {
        return QColor(shot.pixel(x_ + x, y_ + y));
    }
    // Whether some pixel of a window rectangle is near a colour.
    static bool Shows(const QImage& shot, QRect area, QColor colour) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (Near(At(shot, x, y), colour, 40)) return true;
        return false;
    }

    static inline std::string failure_;
    static inline std::string waits_;
    static inline fs::path folder_;
    static inline std::unique_ptr<tracinor::test_support::TempFolder> own_;
    static inline int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
};

TEST_F(Screen, TheWindowIsCentredFramelessAndShowsTheIndexPage) {
    EXPECT_EQ(width_, 800);
    EXPECT_EQ(height_, 600);
    EXPECT_EQ(x_, (1024 - 800) / 2);
    EXPECT_EQ(y_, (768 - 600) / 2);
    const QImage shot = Shot("start.png");
    // The one-pixel black frame along the edge, the strips inside it.
    EXPECT_TRUE(Near(At(shot, 0, 300), kBlack));
    EXPECT_TRUE(Near(At(shot, 1, 300), kMaroon)) << "left strip inside the frame";
    EXPECT_TRUE(Near(At(shot, 799, 300), kBlack));
    EXPECT_TRUE(Near(At(shot, 798, 300), kMaroon)) << "right strip inside the frame";
    EXPECT_TRUE(Near(At(shot, 400, 0), kBlack));
    EXPECT_TRUE(Near(At(shot, 400, 1), kWhite));
    EXPECT_TRUE(Near(At(shot, 400, 599), kBlack));
    EXPECT_TRUE(Near(At(shot, 20, 100), kMaroon));
    EXPECT_TRUE(Near(At(shot, 162, 300), kWhite)) << "the white band of the left strip";
    EXPECT_TRUE(Near(At(shot, 775, 300), kWhite)) << "the white band of the right strip";
    // The sidebar: "Index" red, the others maroon, white captions.
    EXPECT_TRUE(Near(At(shot, 6, 188), kRed));
    for (int top : {208, 240, 272, 304, 336, 368, 400})
        EXPECT_TRUE(Near(At(shot, 6, top + 12), kMaroon)) << "label at " << top;
    EXPECT_TRUE(Shows(shot, QRect(40, 180, 60, 14), kWhite)) << "caption of Index";
    // The index page: banner, diagram and the three links.
    EXPECT_TRUE(Shows(shot, QRect(152 + 83, 16 + 24, 463, 71), QColor(232, 106, 90)));
    EXPECT_TRUE(Shows(shot, QRect(152 + 163, 16 + 112, 303, 300), kBlack)) << "ECG trace";
    for (int top : {424, 456, 488})
        EXPECT_TRUE(Near(At(shot, 152 + 78, 16 + top + 12), kMaroon)) << "link at " << top;
    EXPECT_TRUE(Near(At(shot, 152 + 20, 16 + 28), kWhite)) << "no title label on the index";
}

TEST_F(Screen, ALabelUnderThePointerTurnsRed) {
    const QImage shot = Shot("hover.png");
    EXPECT_TRUE(Near(At(shot, 6, 220), kRed)) << "Copier";
    EXPECT_TRUE(Near(At(shot, 6, 252), kMaroon)) << "Enregistrer";
}

TEST_F(Screen, DraggedNearTheLeftEdgeTheWindowSnapsToIt) {
    const std::string geometry = ReadFile(folder_ / "dragged");
    EXPECT_NE(geometry.find("X=0\n"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Y=" + std::to_string(y_) + "\n"), std::string::npos) << geometry;
}

TEST_F(Screen, F1OpensTheHelpWindowFromTheProgramFolder) {
    const std::string geometry = ReadFile(folder_ / "help");
    ASSERT_NE(geometry.find("WIDTH="), std::string::npos) << "no help window after F1";
    // The main topic's links (blue) show: the pages were found beside the program, though it
    // was started from another folder.
    const QImage shot = Shot("help.png");
    bool links = false;
    for (int y = 0; y < shot.height() && !links; ++y)
        for (int x = 0; x < shot.width() && !links; ++x)
            links = Near(QColor(shot.pixel(x, y)), QColor(0, 0, 255), 40);
    EXPECT_TRUE(links);
}

TEST_F(Screen, ClickingLesIndicesShowsPage3AndTurnsIndexMaroon) {
    const QImage shot = Shot("indices.png");
    EXPECT_TRUE(Near(At(shot, 6, 188), kMaroon)) << "Index";
    EXPECT_TRUE(Near(At(shot, 152 + 20, 16 + 28), kMaroon)) << "the title label of page 3";
    EXPECT_TRUE(Shows(shot, QRect(152 + 250, 16 + 20, 120, 14), kWhite)) << "its caption";
    // The grid below it, white, with its text.
    EXPECT_TRUE(Near(At(shot, 152 + 14 + 300, 16 + 56 + 200), kWhite));
    EXPECT_TRUE(Shows(shot, QRect(152 + 20, 16 + 60, 240, 60), kBlack)) << "grid text";
}

TEST_F(Screen, ClickingDictionnaireAndMovingAwayLeavesItRed) {
    const QImage shot = Shot("dictionnaire.png");
    EXPECT_TRUE(Near(At(shot, 6, 316), kRed)) << "Dictionnaire";
    EXPECT_TRUE(Near(At(shot, 6, 188), kMaroon)) << "Index";
    EXPECT_TRUE(Near(At(shot, 6, 348), kMaroon)) << "A propos";
    EXPECT_TRUE(Near(At(shot, 152 + 20, 16 + 28), kMaroon)) << "the dictionary's title label";
}

// With no print queue on the program's print server, "Imprimer" and Oui bring the information
// message, centred on the main window, with its text beside the icon.
TEST_F(Screen, ImprimerWithNoPrinterShowsTheMessageCentredOnTheWindow) {
    std::istringstream geometry(ReadFile(folder_ / "noprinter"));
    int wx = 0, wy = 0, ww = 0, wh = 0, dx = 0, dy = 0, dw = 0, dh = 0;
    ASSERT_TRUE(geometry >> wx >> wy >> ww >> wh) << "no screen session";
    ASSERT_TRUE(geometry >> dx >> dy >> dw >> dh) << "no \"Information\" window after Oui";
    EXPECT_LE(std::abs((2 * dx + dw) - (2 * wx + ww)), 4) << "centred across";
    EXPECT_LE(std::abs((2 * dy + dh) - (2 * wy + wh)), 4) << "centred down";
    // A message of one line: wider than high, well inside the window.
    EXPECT_GT(dw, 2 * dh);
    EXPECT_LT(dw, ww / 2);
    const QImage shot = Shot("noprinter.png");
    int dark = 0;
    for (int y = dy; y < dy + dh / 2; ++y)
        for (int x = dx + dw / 5; x < dx + dw; ++x)
            dark += Near(QColor(shot.pixel(x, y)), kBlack, 100);
    EXPECT_GT(dark, 100) << "the message's text";
}

} // namespace
