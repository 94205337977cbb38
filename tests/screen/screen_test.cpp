// SPDX-License-Identifier: GPL-3.0-or-later
// The window program on a real X server (Xvfb): screenshots of the layout, and clicks through
// xdotool, as a user sees them. One session serves every test: screen_session.sh walks through
// the window once and leaves its screenshots, which each test looks at.
#include <QColor>
#include <QImage>
#include <QRect>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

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

// One session of screen_session.sh: under CTest the ScreenSession tests have recorded it before
// any screen test, into the folder an environment variable names; a run of this program on its
// own records its own.
struct Session {
    fs::path folder;
    std::string failure;
    std::string waits;
    int x = 0, y = 0, width = 0, height = 0;
    std::unique_ptr<tracinor::test_support::TempFolder> own;

    void Record(const char* kind, const char* variable) {
        if (const char* recorded = std::getenv(variable)) {
            folder = recorded;
        } else {
            own = std::make_unique<tracinor::test_support::TempFolder>();
            folder = own->Path();
            const auto session = tracinor::test_support::RunProgram(
                "timeout 600 bash '" TRACINOR_SOURCE_DIR "/tests/screen/screen_session.sh' '" +
                    std::string(TRACINOR_WINDOW_EXE) + "' '" + folder.string() + "' " + kind,
                tracinor::test_support::Errors::Joined);
            if (session.status != 0) {
                failure = "the " + std::string(kind) + " screen session failed (" +
                          std::to_string(session.status) + "): " + session.output;
                return;
            }
        }
        std::istringstream geometry(ReadFile(folder / "geometry"));
        if (!(geometry >> x >> y >> width >> height))
            failure = "no screen session in " + folder.string();
        waits = ReadFile(folder / "waits");
    }
    std::string File(const char* name) const { return ReadFile(folder / name); }
};

class Screen : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        session_.Record("plain", "TRACINOR_SCREEN_SESSION");
        failure_ = session_.failure;
        waits_ = session_.waits;
        folder_ = session_.folder;
        x_ = session_.x, y_ = session_.y, width_ = session_.width, height_ = session_.height;
    }
    static void TearDownTestSuite() { session_.own.reset(); }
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

    static inline Session session_;
    static inline std::string failure_;
    static inline std::string waits_;
    static inline fs::path folder_;
    static inline int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
};

// The sessions under the openbox window manager and at a scale factor of 2, on a screen too small
// for the window (scaled) and on one that holds it (large).
class OtherScreen : public ::testing::Test {
protected:
    static void TearDownTestSuite() {
        openbox_.own.reset();
        scaled_.own.reset();
        large_.own.reset();
    }
    static const Session& Openbox() {
        if (openbox_.folder.empty() && openbox_.failure.empty())
            openbox_.Record("openbox", "TRACINOR_SCREEN_SESSION_OPENBOX");
        return openbox_;
    }
    static const Session& Scaled() {
        if (scaled_.folder.empty() && scaled_.failure.empty())
            scaled_.Record("scaled", "TRACINOR_SCREEN_SESSION_SCALED");
        return scaled_;
    }
    static const Session& Large() {
        if (large_.folder.empty() && large_.failure.empty())
            large_.Record("large", "TRACINOR_SCREEN_SESSION_LARGE");
        return large_;
    }
    void TearDown() override {
        for (const Session* s : {&openbox_, &scaled_, &large_})
            if (HasFailure() && !s->waits.empty())
                std::cout << "The session's waits that ran out:\n" << s->waits;
    }

    static inline Session openbox_;
    static inline Session scaled_;
    static inline Session large_;
};

// A committed picture of the program (resources/).
QImage CommittedPicture(const char* name) {
    return QImage(QStringLiteral(TRACINOR_SOURCE_DIR "/resources/") + QString::fromLatin1(name))
        .convertToFormat(QImage::Format_RGB32);
}

// The pixels of the areas `seen` (window pixels) of a picture shown at `place` (window pixels)
// that differ from `picture` (device pixels) in a screenshot of the window at (x, y) and at
// `scale` device pixels a pixel.
int Differing(const QImage& shot, int x, int y, int scale, QPoint place, const QImage& picture,
              const std::vector<QRect>& seen) {
    // Inside the frame, whose line at a scale of 2 also covers a device pixel beside it.
    const QRect inside(2, 2, 796, 596);
    int differing = 0;
    for (const QRect& whole : seen) {
        const QRect area = whole.intersected(inside);
        for (int py = area.top() * scale; py < (area.bottom() + 1) * scale; ++py)
            for (int px = area.left() * scale; px < (area.right() + 1) * scale; ++px) {
                const QPoint at(px - place.x() * scale, py - place.y() * scale);
                if (!picture.rect().contains(at) ||
                    QColor(shot.pixel(x + px, y + py)) != QColor(picture.pixel(at)))
                    ++differing;
            }
    }
    return differing;
}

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

TEST_F(Screen, AClickWithAOnePixelHandMovementIsAClick) {
    const QImage shot = Shot("click1px.png");
    EXPECT_TRUE(Near(At(shot, 152 + 20, 16 + 28), kMaroon)) << "the dictionary's title label";
    // The window stayed at the left edge, where the drag before left it.
    const std::string geometry = ReadFile(folder_ / "click1px");
    EXPECT_NE(geometry.find("X=0\n"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Y=" + std::to_string(y_) + "\n"), std::string::npos) << geometry;
}

TEST_F(Screen, TheQuitQuestionHasItsOwnCaptionAndGivesTheKeyboardBack) {
    EXPECT_EQ(ReadFile(folder_ / "question"), "\"Confirmation\"\n");
    EXPECT_EQ(ReadFile(folder_ / "refocused"), "focused\n");
    EXPECT_TRUE(Near(At(Shot("rehover.png"), 6, 220), kRed)) << "Copier reacts to the pointer";
}

TEST_F(Screen, CtrlQAsksWhetherToQuit) {
    EXPECT_EQ(ReadFile(folder_ / "ctrl-q"), "\"Confirmation\"\n");
}

TEST_F(OtherScreen, DownFourTimesAndEnterFromStartShowTheDictionary) {
    const Session& s = Openbox();
    ASSERT_TRUE(s.failure.empty()) << s.failure;
    const QImage shot(QString::fromStdString((s.folder / "keyboard.png").string()));
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(Near(QColor(shot.pixel(s.x + 152 + 20, s.y + 16 + 28)), kMaroon))
        << "the dictionary's title label";
    // "Dictionnaire" has the keyboard: its dotted mark, white on maroon, two pixels inside its
    // top edge; as started, no entry shows one.
    const QImage start(QString::fromStdString((s.folder / "start.png").string()));
    ASSERT_FALSE(start.isNull());
    auto marked = [&](const QImage& image, int top) {
        int white = 0;
        for (int x = 10; x < 130; ++x)
            white += Near(QColor(image.pixel(s.x + x, s.y + top + 2)), kWhite) ? 1 : 0;
        return white > 20;
    };
    EXPECT_TRUE(marked(shot, 304)) << "Dictionnaire";
    // Enter leaves it red as a click does, inside its mark.
    EXPECT_TRUE(Near(QColor(shot.pixel(s.x + 8, s.y + 308)), kRed)) << "Dictionnaire's colour";
    EXPECT_FALSE(marked(shot, 176)) << "Index";
    for (int top : {176, 208, 240, 272, 304, 336, 368, 400})
        EXPECT_FALSE(marked(start, top)) << "as started, the entry at " << top;
    // Its two columns: the line after the first at 175 pixels.
    EXPECT_FALSE(Near(QColor(shot.pixel(s.x + 152 + 14 + 2 + 175, s.y + 16 + 56 + 100)), kWhite));
    EXPECT_TRUE(Near(QColor(shot.pixel(s.x + 152 + 14 + 2 + 246, s.y + 16 + 56 + 100)), kWhite));
}

TEST_F(OtherScreen, UnderAWindowManagerTheSaveDialogsFrameLiesAtTheWindowPlus146And150) {
    const Session& s = Openbox();
    ASSERT_TRUE(s.failure.empty()) << s.failure;
    EXPECT_EQ(s.File("save-dialog"),
              std::to_string(s.x + 146) + " " + std::to_string(s.y + 150) + "\n");
    EXPECT_EQ(s.File("save-dialog-name"), "\" Enregistrer les valeurs\"\n")
        << "its caption as given";
}

TEST_F(OtherScreen, AltF4UnderAWindowManagerAsksWhetherToQuit) {
    const Session& s = Openbox();
    ASSERT_TRUE(s.failure.empty()) << s.failure;
    EXPECT_EQ(s.File("close-question"), "\"Confirmation\"\n");
}

TEST_F(OtherScreen, AtAScaleOf2TheWindowStartsAndStaysOnTheScreensTopLeft) {
    const Session& s = Scaled();
    ASSERT_TRUE(s.failure.empty()) << s.failure;
    // 800 x 600 at 2 on a screen of 1280 x 1024: too large for it, so as large as the screen,
    // its surface scrolling.
    EXPECT_EQ(s.width, 1280);
    EXPECT_EQ(s.height, 1024);
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.y, 0);
    const std::string dragged = s.File("dragged");
    EXPECT_NE(dragged.find("X=0\n"), std::string::npos) << dragged;
    EXPECT_NE(dragged.find("Y=0\n"), std::string::npos) << dragged;
}

// At a scale of 2 the window shows its pictures drawn at twice their size, pixel for pixel where
// nothing covers them, and not its pictures of scale 1 enlarged.
TEST_F(OtherScreen, AtAScaleOf2ThePicturesAreDrawnAtTwiceTheirSize) {
    const Session& s = Large();
    ASSERT_TRUE(s.failure.empty()) << s.failure;
    ASSERT_EQ(s.width, 1600);
    const QImage start(QString::fromStdString((s.folder / "start.png").string()));
    const QImage about(QString::fromStdString((s.folder / "apropos.png").string()));
    ASSERT_FALSE(start.isNull());
    ASSERT_FALSE(about.isNull());
    struct Case {
        const char* picture;
        const char* natural;
        const QImage& shot;
        QPoint place;
        std::vector<QRect> seen; // the areas no other control covers
    };
    const Case cases[] = {
        {"StripLeft@2x.png",
         "StripLeft.jpg",
         start,
         {0, 0},
         {QRect(1, 1, 171, 15), QRect(1, 16, 151, 160), QRect(145, 176, 7, 250),
          QRect(1, 426, 151, 112), QRect(1, 538, 171, 61)}},
        {"StripRight@2x.png",
         "StripRight.jpg",
         start,
         {760, 0},
         {QRect(760, 1, 39, 15), QRect(780, 16, 19, 522), QRect(760, 538, 39, 61)}},
        {"Banner@2x.png", "Banner.png", start, {235, 40}, {QRect(235, 40, 463, 71)}},
        {"EcgDiagram@2x.png", "EcgDiagram.jpg", start, {315, 128}, {QRect(315, 128, 303, 300)}},
        {"AboutWatermark@2x.png",
         "AboutWatermark.jpg",
         about,
         {185, 144},
         {QRect(185, 144, 64, 352), QRect(683, 144, 62, 352), QRect(185, 377, 561, 79)}},
    };
    for (const Case& c : cases) {
        const QImage sharp = CommittedPicture(c.picture);
        ASSERT_FALSE(sharp.isNull()) << c.picture;
        EXPECT_EQ(Differing(c.shot, s.x, s.y, 2, c.place, sharp, c.seen), 0) << c.picture;
        // The test tells them apart: the picture of scale 1 enlarged differs there.
        const QImage enlarged = CommittedPicture(c.natural).scaled(
            sharp.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_GT(Differing(c.shot, s.x, s.y, 2, c.place, enlarged, c.seen), 100) << c.natural;
    }
}

// One window per user and display: a second start raises and activates the running window over
// another program's, opens nothing and ends with 0.
TEST_F(OtherScreen, ASecondStartOnTheSameDisplayRaisesTheRunningWindowAndEnds) {
    const Session& s = Openbox();
    ASSERT_TRUE(s.failure.empty()) << s.failure;
    EXPECT_EQ(s.File("second-start"), "0\n");
    const QImage covered(QString::fromStdString((s.folder / "covered.png").string()));
    const QImage raised(QString::fromStdString((s.folder / "raised.png").string()));
    ASSERT_FALSE(covered.isNull());
    ASSERT_FALSE(raised.isNull());
    EXPECT_FALSE(Near(QColor(covered.pixel(s.x + 20, s.y + 100)), kMaroon)) << "covered first";
    EXPECT_TRUE(Near(QColor(raised.pixel(s.x + 20, s.y + 100)), kMaroon)) << "raised";
    EXPECT_EQ(s.File("second-focus"), "focused\n");
    EXPECT_EQ(s.File("second-windows"), "1\n");
}

// The socket of a run that was killed does not keep a start from opening its window, and a
// start on another display opens a window of its own there.
TEST_F(OtherScreen, AStartAfterAKilledRunOrOnAnotherDisplayOpensItsWindow) {
    const Session& s = Openbox();
    ASSERT_TRUE(s.failure.empty()) << s.failure;
    EXPECT_EQ(s.File("stale"), "left\n");
    EXPECT_EQ(s.File("restarted"), s.File("geometry"));
    EXPECT_EQ(s.File("other-display"), s.File("geometry"));
    EXPECT_EQ(s.File("first-display"), "1\n");
}

} // namespace
