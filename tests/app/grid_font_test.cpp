// SPDX-License-Identifier: GPL-3.0-or-later
// The grids in a font larger than the window's (a larger application font given by a style
// sheet): rows as high as the font needs, columns as wide as their texts, a horizontal scroll bar
// where the columns are wider than the grid; in the window's font, the table's own sizes.
#include <QApplication>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

#include "app/StringAlignGrid.h"
#include "app/WindowFonts.h"

namespace tracinor {
namespace {

QFont LargerFont() {
    QFont font = WindowFace(WindowFont());
    font.setPixelSize(17);
    return font;
}

// Every text that its column holds in the window's font is held in the grid's font too, and
// every row is as high as the font's line.
void ExpectEveryTextHeld(const TStringAlignGrid& grid) {
    const QFontMetrics window(WindowFace(WindowFont()));
    const QFontMetrics own(grid.font());
    for (int row = 0; row < grid.RowCount(); ++row) {
        EXPECT_GE(grid.RowHeight(row), own.height());
        for (int column = 0; column < grid.ColCount(); ++column) {
            const QString text = grid.Cell(column, row);
            // The dictionary's longest definitions are cut in the window's font already: they
            // are cut by no more than there.
            const int cut = std::max(0, window.horizontalAdvance(text) - (column == 0 ? 175 : 402));
            EXPECT_LE(own.horizontalAdvance(text), grid.ColWidth(column) + cut)
                << "table " << grid.TableNumber() << ", row " << row << ": " << text.toStdString();
        }
    }
}

TEST(GridFont, InALargerFontRowsAndColumnsHoldTheirTexts) {
    for (int table = 1; table <= 4; ++table) {
        SCOPED_TRACE(table);
        TStringAlignGrid grid(table);
        grid.setFont(LargerFont());
        grid.show();
        EXPECT_GT(grid.RowHeight(0), TStringAlignGrid::kRowHeight);
        ExpectEveryTextHeld(grid);
        // The cell's rectangle follows the rows and columns; the grid keeps its place's size.
        EXPECT_EQ(grid.CellRect(0, 1).height(), grid.RowHeight(1));
        EXPECT_EQ(grid.CellRect(0, 1).top(), grid.RowHeight(0) + 1);
        EXPECT_EQ(grid.CellRect(1, 0).left(), grid.ColWidth(0) + 1);
    }
}

// "< 25 % onde R" in the men's column of table 1, row 6: cut to "25 % onde" when the column kept
// its 110 pixels.
TEST(GridFont, TheColumnsWiderThanTheGridScrollSidewaysWithTheKeyboardsCell) {
    TStringAlignGrid grid(1);
    grid.setFont(LargerFont());
    grid.show();
    const QFontMetrics own(grid.font());
    EXPECT_LE(own.horizontalAdvance(grid.Cell(2, 6)), grid.ColWidth(2));
    EXPECT_GT(own.horizontalAdvance(grid.Cell(2, 6)), 110) << "a font that cuts it at 110";
    QScrollBar* across = grid.horizontalScrollBar();
    ASSERT_TRUE(across->isVisible());
    EXPECT_EQ(across->value(), 0);
    grid.setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&grid, Qt::Key_Right);
    const QRect women = grid.CellRect(3, 1);
    ASSERT_FALSE(women.isEmpty());
    EXPECT_TRUE(grid.viewport()->rect().contains(women)) << "the Femmes column seen";
    EXPECT_GT(across->value(), 0);
    QTest::keyClick(&grid, Qt::Key_Left);
    QTest::keyClick(&grid, Qt::Key_Left);
    QTest::keyClick(&grid, Qt::Key_Left);
    EXPECT_EQ(across->value(), 0);
    // End: the last row is seen whole above the horizontal bar.
    QTest::keyClick(&grid, Qt::Key_End);
    const QRect last = grid.CellRect(0, 38);
    ASSERT_FALSE(last.isEmpty());
    EXPECT_TRUE(grid.viewport()->rect().contains(last));
}

// A style sheet gives the grids its font, as a user's larger application font does; the window's
// font again gives the table's own sizes back.
TEST(GridFont, AStyleSheetsFontIsFollowedAndTheWindowsFontGivesTheTablesSizes) {
    TStringAlignGrid grid(2);
    grid.show();
    qApp->setStyleSheet(QStringLiteral("tracinor--TStringAlignGrid { font-size: 17px; }"));
    EXPECT_EQ(grid.font().pixelSize(), 17);
    EXPECT_GT(grid.RowHeight(0), TStringAlignGrid::kRowHeight);
    ExpectEveryTextHeld(grid);
    qApp->setStyleSheet(QString());
    grid.setFont(WindowFace(WindowFont()));
    EXPECT_EQ(grid.RowHeight(0), 17);
    const int widths[] = {246, 110, 110, 110};
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(grid.ColWidth(column), widths[column]);
    EXPECT_FALSE(grid.horizontalScrollBar()->isVisible());
}

} // namespace
} // namespace tracinor
