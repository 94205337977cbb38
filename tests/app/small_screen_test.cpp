// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a screen whose available area is smaller than it (a large scale factor): fitted
// to the area, its surface scrolled by the bars, by the wheel and by the keyboard's focus, so that
// the last row of a table and the credit line can be seen.
#include <QLabel>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QWheelEvent>

#include "WindowFixture.h"
#include "tests/support/CaseNames.h"

namespace tracinor {
namespace {

class SmallScreenTest : public WindowTest {
protected:
    // The window fitted to an area, shown and active, the keyboard on "Index".
    void ShowIn(QRect available) {
        form->FitTo(available);
        ShowActive();
    }
    int Bar() const { return form->style()->pixelMetric(QStyle::PM_ScrollBarExtent); }
    // The part of the window that shows the surface, in window coordinates.
    QRect Seen() const {
        return QRect(0, 0, form->width() - (form->VerticalBar() ? Bar() : 0),
                     form->height() - (form->HorizontalBar() ? Bar() : 0));
    }
    // Whether a rectangle of a control lies wholly in the part seen.
    bool Shows(const QWidget* control, QRect area) const {
        return Seen().contains(QRect(control->mapTo(form.get(), area.topLeft()), area.size()));
    }
    bool Shows(const QWidget* control) const { return Shows(control, control->rect()); }
    bool ShowsCell(const TStringAlignGrid* grid, int column, int row) const {
        const QRect cell = grid->CellRect(column, row);
        return !cell.isEmpty() && Shows(grid->viewport(), cell);
    }
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key, modifiers);
    }
    // One notch of the wheel down over a control's centre, as the pointer gives it.
    static void WheelDown(QWidget* control) {
        const QPointF at = QRectF(control->rect()).center();
        QWheelEvent wheel(at, control->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(control, &wheel);
    }
};

TEST_F(SmallScreenTest, AWindowLargerThanTheAreaTakesItsSizeAndScrollBarsWhereItIsCut) {
    const int bar = Bar();
    struct Case {
        const char* name;
        QRect available;
        QSize size;
        bool across, down;
    };
    const Case cases[] = {
        {"a screen of 1024 x 768 holds the window", {0, 0, 1024, 768}, {800, 600}, false, false},
        {"an area of exactly the window's size", {0, 0, 800, 600}, {800, 600}, false, false},
        {"1024 x 768 at 150 %", {0, 0, 682, 511}, {682, 511}, true, true},
        {"1920 x 1080 at 300 %", {0, 0, 640, 360}, {640, 360}, true, true},
        {"narrow and tall", {0, 0, 700, 1000}, {700, 600 + bar}, true, false},
        {"wide and short", {0, 0, 1000, 500}, {800 + bar, 500}, false, true},
        {"wide enough but for the vertical bar", {0, 0, 810, 500}, {810, 500}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->FitTo(c.available);
        EXPECT_EQ(form->size(), c.size);
        ASSERT_EQ(form->HorizontalBar() != nullptr, c.across);
        ASSERT_EQ(form->VerticalBar() != nullptr, c.down);
        // The bars reach the whole surface, and nothing of it is scrolled yet.
        if (c.across) {
            EXPECT_EQ(form->HorizontalBar()->maximum(), 800 - Seen().width());
        }
        if (c.down) {
            EXPECT_EQ(form->VerticalBar()->maximum(), 600 - Seen().height());
        }
        EXPECT_EQ(form->SurfaceOffset(), QPoint(0, 0));
    }
}

TEST_F(SmallScreenTest, OnAScreenThatHoldsItAgainTheWindowIsAsItWas) {
    ShowIn({0, 0, 640, 360});
    form->ScrollSurfaceTo({100, 200});
    ASSERT_EQ(form->SurfaceOffset(), QPoint(100, 200));
    EXPECT_EQ(form->CreditLine->pos(), QPoint(248 - 100, 542 - 200));
    form->FitTo({0, 0, 1024, 768});
    EXPECT_EQ(form->size(), QSize(800, 600));
    EXPECT_EQ(form->HorizontalBar(), nullptr);
    EXPECT_EQ(form->VerticalBar(), nullptr);
    EXPECT_EQ(form->SurfaceOffset(), QPoint(0, 0));
    EXPECT_EQ(form->CreditLine->geometry(), QRect(248, 542, 434, 22));
    EXPECT_EQ(form->Notebook1->geometry(), QRect(152, 16, 628, 522));
}

// The available areas of 1024 x 768 at 150 % and of 1920 x 1080 at 300 %.
struct AreaCase {
    const char* what;
    QRect available;
};

class SmallScreens : public SmallScreenTest, public ::testing::WithParamInterface<AreaCase> {};

// From start, by the keyboard alone: Tab and Enter on "Les déflexions", End, Right to the
// Femmes column, then Tab to the mail link and once more back to the sidebar.
TEST_P(SmallScreens, TheKeyboardBringsTheLastRowAndTheCreditLineIntoView) {
    ShowIn(GetParam().available);
    EXPECT_TRUE(Shows(form->JLabel1)) << "the entry with the keyboard as started";
    Press(Qt::Key_Tab);
    Press(Qt::Key_Return);
    TStringAlignGrid* grid = form->DeflectionsGrid;
    ASSERT_EQ(QApplication::focusWidget(), grid);
    EXPECT_TRUE(ShowsCell(grid, 0, 1));
    Press(Qt::Key_End);
    EXPECT_TRUE(ShowsCell(grid, 0, 38)) << "Amplitude de l' onde U";
    EXPECT_FALSE(Shows(form->CreditLine));
    for (int i = 0; i < 3; ++i)
        Press(Qt::Key_Right);
    EXPECT_TRUE(ShowsCell(grid, 3, 38)) << "its value for women";
    Press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->MailLink);
    EXPECT_TRUE(Shows(form->MailLink));
    EXPECT_TRUE(Shows(form->CreditLine));
    Press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->JLabel1);
    EXPECT_TRUE(Shows(form->JLabel1));
}

INSTANTIATE_TEST_SUITE_P(Window, SmallScreens,
                         ::testing::Values(AreaCase{"682 x 511 at 150 %", {0, 0, 682, 511}},
                                           AreaCase{"640 x 360 at 300 %", {0, 0, 640, 360}}),
                         [](const ::testing::TestParamInfo<AreaCase>& info) {
                             return test_support::CaseName(info.param.what);
                         });

// With the pointer: the wheel over the grid scrolls its rows to the end, then the surface; the
// bar brings the right-hand side.
TEST_F(SmallScreenTest, TheWheelAndTheBarsBringTheLastRowAndTheCreditLineIntoView) {
    ShowIn({0, 0, 640, 360});
    form->JLabel9Click();
    TStringAlignGrid* grid = form->DeflectionsGrid;
    for (int notch = 0; notch < 20; ++notch)
        WheelDown(grid->viewport());
    EXPECT_EQ(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->maximum());
    // Qt passes the wheel the grid no longer takes on to the window (a real wheel's event only,
    // which the screen tests give); here it is given to the window.
    EXPECT_FALSE(ShowsCell(grid, 0, 38));
    for (int notch = 0; notch < 20; ++notch)
        WheelDown(form.get());
    EXPECT_EQ(form->VerticalBar()->value(), form->VerticalBar()->maximum());
    EXPECT_TRUE(ShowsCell(grid, 0, 38));
    QScrollBar* across = form->HorizontalBar();
    ASSERT_NE(across, nullptr);
    // A click on the bar beyond its handle, a page at a time.
    for (int click = 0; click < 5 && across->value() < across->maximum(); ++click)
        QTest::mouseClick(across, Qt::LeftButton, {}, QPoint(across->width() - Bar() - 2, 5));
    EXPECT_EQ(across->value(), across->maximum());
    EXPECT_TRUE(ShowsCell(grid, 3, 38));
    EXPECT_TRUE(Shows(form->CreditLine));
    EXPECT_TRUE(Shows(form->MailLink));
}

} // namespace
} // namespace tracinor
