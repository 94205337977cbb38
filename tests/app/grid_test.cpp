// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QImage>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include "app/StringAlignGrid.h"
#include "platform/Errors.h"

namespace tracinor {
namespace {

// Grabs only the viewport, leaving out the frame, so a pixel's position matches the rectangles
// CellRect returns, and InkBox can search a cell of the shot without shifting it. The fixed 32-bit
// format lets two shots be compared whole and read pixel by pixel.
QImage Shot(TStringAlignGrid& grid) {
    return grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Splits the 0 to 255 grey scale in the middle, so pale pixels at the edges of smoothed letters do
// not count as text.
bool Dark(QRgb pixel) {
    return qGray(pixel) < 128;
}

// The box of the text's dark pixels inside a cell (null when the cell draws nothing).
QRect InkBox(const QImage& image, const QRect& cell) {
    // Starts as a null rectangle. Uniting it with the first dark pixel gives that pixel alone, so
    // it never pulls the box towards the origin.
    QRect box;
    // bottom() and right() are the last pixels inside the rectangle, hence <=. A cell at y 18 that
    // is 17 high covers 18 to 34 and leaves the grid line at 35 out.
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (Dark(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

// Table 1 shows how the widths fit: 246 + 3 * 110 and four grid lines make 580, and a frame of 2
// pixels on both sides makes 584. The remaining 17 of 601 are left for the vertical scroll bar.
TEST(Grid, SizesColumnsAndRowsOfTheFourTables) {
    struct Case {
        int table, width, height, rows, columns;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {1, 601, 452, 39, 4, {246, 110, 110, 110}},
        {2, 601, 457, 8, 4, {246, 110, 110, 110}},
        {3, 600, 460, 16, 4, {246, 110, 110, 110}},
        {4, 600, 452, 15, 2, {175, 402}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        TStringAlignGrid grid(c.table);
        grid.show();
        EXPECT_EQ(grid.size(), QSize(c.width, c.height));
        EXPECT_EQ(grid.RowCount(), c.rows);
        // Stops here on a wrong count, since the loop below asks the grid about each expected
        // column.
        ASSERT_EQ(grid.ColCount(), c.columns);
        int x = 0;
        for (int column = 0; column < c.columns; ++column) {
            EXPECT_EQ(grid.ColWidth(column), c.widths[column]);
            // One-pixel grid lines between the columns; rows of 17 pixels and their line.
            EXPECT_EQ(grid.CellRect(column, 0), QRect(x, 0, c.widths[column], 17));
            EXPECT_EQ(grid.CellRect(column, 1), QRect(x, 18, c.widths[column], 17));
            // Steps over the column and its line: for table 1 the left edges are 0, 247, 358 and
            // 469.
            x += c.widths[column] + 1;
        }
        // Only the deflections are taller than their grid; nothing scrolls sideways.
        EXPECT_EQ(grid.verticalScrollBar()->isVisible(), c.table == 1);
        EXPECT_FALSE(grid.horizontalScrollBar()->isVisible());
    }
    // Table numbers end at 4; the next one must fail in the constructor.
    EXPECT_THROW(TStringAlignGrid{5}, Error);
}

TEST(Grid, WindowFontIsMsSansSerifOfElevenPixels) {
    const QFont font = WindowFont();
    EXPECT_EQ(font.family(), "MS Sans Serif");
    EXPECT_EQ(font.pixelSize(), 11);
    TStringAlignGrid grid(2);
    EXPECT_EQ(grid.font().pixelSize(), 11);
    // QFontInfo reports the face really matched, which may bear another name than the one
    // requested, so only an empty name fails.
    EXPECT_FALSE(QFontInfo(grid.font()).family().isEmpty()) << "fontconfig found a face for it";
}

TEST(Grid, HeaderRowStaysWhileTheDeflectionsScroll) {
    TStringAlignGrid grid(1);
    grid.show();
    // 448 pixels inside the frame: the header row and 23 whole data rows; 38 data rows leave
    // 15 to scroll by.
    EXPECT_EQ(grid.VisibleDataRows(), 23);
    // A row and its line take 18 pixels, and 448 / 18 gives 24 whole rows, one of them the header.
    // 38 - 23 leaves 15.
    EXPECT_EQ(grid.verticalScrollBar()->maximum(), 15);
    const QImage top = Shot(grid);
    // 16 is the highest top row: rows 16 to 38 are the last 23.
    grid.SetTopRow(16);
    EXPECT_EQ(grid.TopRow(), 16);
    // A row scrolled out of view has a null rectangle, and row 16 now takes the place at y 18 that
    // row 1 had.
    EXPECT_EQ(grid.CellRect(0, 1), QRect());
    EXPECT_EQ(grid.CellRect(0, 16), QRect(0, 18, 246, 17));
    const QImage scrolled = Shot(grid);
    // The strip is 580 wide, the columns with their lines, so the moving scroll bar stays out of
    // the comparison. Its 18 rows of pixels are the header and the line under it.
    EXPECT_EQ(top.copy(0, 0, 580, 18), scrolled.copy(0, 0, 580, 18)) << "header row unchanged";
    EXPECT_NE(top.copy(0, 18, 580, 18), scrolled.copy(0, 18, 580, 18));
    grid.SetTopRow(99);
    EXPECT_EQ(grid.TopRow(), 16) << "the last row stays wholly in view";
    QTest::keyClick(&grid, Qt::Key_Home);
    EXPECT_EQ(grid.TopRow(), 1);
    EXPECT_EQ(grid.CurrentRow(), 1);
    // The keyboard's row moves; the grid scrolls when the row would leave the view.
    struct Step {
        Qt::Key key;
        int presses, row, top;
    };
    // Each step starts where the last one ended. 22 presses of Down reach row 23, the last in
    // view; one more shows rows 2 to 24. A page is 23 rows: Page Up goes from 38 to 15, and Page
    // Down from 14 to 37, which needs top row 15 to be in view.
    for (const Step step :
         {Step{Qt::Key_Down, 22, 23, 1}, Step{Qt::Key_Down, 1, 24, 2}, Step{Qt::Key_End, 1, 38, 16},
          Step{Qt::Key_Down, 1, 38, 16}, Step{Qt::Key_PageUp, 1, 15, 15},
          Step{Qt::Key_Up, 1, 14, 14}, Step{Qt::Key_PageDown, 1, 37, 15},
          Step{Qt::Key_Home, 1, 1, 1}, Step{Qt::Key_Up, 1, 1, 1}}) {
        for (int i = 0; i < step.presses; ++i)
            QTest::keyClick(&grid, step.key);
        EXPECT_EQ(grid.CurrentRow(), step.row) << step.key;
        EXPECT_EQ(grid.TopRow(), step.top) << step.key;
    }
}

TEST(Grid, CellsAreCentredExceptTheDictionaryFlushLeftAtTheTop) {
    struct Case {
        int table, column, row;
    };
    // Row 20 of table 1 is among the 23 data rows in view before any scrolling, so its cell has a
    // rectangle to search.
    for (const Case c : {Case{2, 0, 1}, Case{2, 2, 0}, Case{3, 1, 2}, Case{1, 3, 20}}) {
        SCOPED_TRACE(testing::Message() << c.table << "," << c.column << "," << c.row);
        TStringAlignGrid grid(c.table);
        grid.show();
        const QRect cell = grid.CellRect(c.column, c.row);
        const QRect ink = InkBox(Shot(grid), cell);
        ASSERT_FALSE(ink.isNull());
        // The ink is rarely symmetrical: letters differ in width at their sides and in height
        // above and below the line, so the centres may differ by a few pixels.
        EXPECT_NEAR(ink.center().x(), cell.center().x(), 2);
        EXPECT_NEAR(ink.center().y(), cell.center().y(), 3);
    }
    TStringAlignGrid dictionary(4);
    dictionary.show();
    EXPECT_EQ(dictionary.CellAlignment(), Qt::AlignLeft | Qt::AlignTop);
    const QImage image = Shot(dictionary);
    for (int row : {0, 1, 8}) {
        const QRect cell = dictionary.CellRect(1, row);
        const QRect ink = InkBox(image, cell);
        ASSERT_FALSE(ink.isNull());
        // The leading blank alone sets the text off the cell's left edge.
        EXPECT_GE(ink.left() - cell.left(), 1);
        EXPECT_LE(ink.left() - cell.left(), 5);
        EXPECT_LE(ink.top() - cell.top(), 4);
        // Centred text would bring the two centres together; this holds only for text kept to the
        // left.
        EXPECT_LT(ink.center().x(), cell.center().x());
    }
}

TEST(Grid, BlankCellsDrawNothingAndLinesSeparateEveryCell) {
    TStringAlignGrid grid(1);
    grid.show();
    const QImage image = Shot(grid);
    // Row 14 holds a single blank in column 1 and a value in column 2, so the next check proves
    // that the row itself is drawn.
    EXPECT_TRUE(InkBox(image, grid.CellRect(1, 14)).isNull()) << "a single blank";
    EXPECT_FALSE(InkBox(image, grid.CellRect(2, 14)).isNull());
    // Grid lines: a vertical line right of column 0 and a horizontal one under every row,
    // header row included; the cells themselves are white.
    for (int y : {5, 20, 200})
        EXPECT_NE(image.pixel(246, y), qRgb(255, 255, 255)) << y;
    // Row n's line is at 17 + 18 * n, here for rows 0, 1 and 10. In the loop above, x 246 is the
    // first pixel past column 0.
    for (int y : {17, 35, 17 + 18 * 10})
        EXPECT_NE(image.pixel(100, y), qRgb(255, 255, 255)) << y;
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(1, 19), qRgb(255, 255, 255));
}

// Clicks leave no mark; keys mark the keyboard's cell while the grid has the focus, and nothing
// else.
TEST(Grid, ClicksLeaveNoMarkAndKeysMarkOnlyTheKeyboardsCell) {
    for (int table : {2, 4}) {
        SCOPED_TRACE(table);
        TStringAlignGrid grid(table);
        grid.show();
        grid.activateWindow();
        // The window system activates a window in its own time. Without the wait, the focus checks
        // below could run too early.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
        // Grabs the whole widget with its frame, unlike Shot, so a focus mark drawn on the frame
        // would be noticed too.
        const QImage before = grid.grab().toImage();
        const QString text = grid.ClipboardText();
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(1, 2).center());
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(0, 3).center());
        EXPECT_TRUE(grid.hasFocus());
        EXPECT_EQ(grid.grab().toImage(), before) << "no focus, selection or edit marks";
        for (auto key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Space, Qt::Key_A, Qt::Key_Return})
            QTest::keyClick(&grid, key);
        QTest::keyClicks(&grid, "xyz");
        EXPECT_EQ(grid.ClipboardText(), text);
        // Row 2 also proves that the clicks did not move the keyboard's cell: Down went from row
        // 1, not from the clicked row 3.
        ASSERT_EQ(grid.CurrentRow(), 2);
        ASSERT_EQ(grid.CurrentColumn(), 1) << "Right moved the cell";
        // The mark lies inside cell (1, 2) (viewport coordinates, the frame is 2 pixels wide).
        const QImage marked = grid.grab().toImage();
        // Moves the cell from viewport to widget coordinates, past the frame, to match the grabbed
        // images.
        const QRect cell = grid.CellRect(1, 2).translated(2, 2);
        int changed = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x)
                if (marked.pixel(x, y) != before.pixel(x, y)) {
                    ++changed;
                    EXPECT_TRUE(cell.contains(x, y)) << x << "," << y;
                }
        // Without this, a grid that draws no mark would pass the loop above.
        EXPECT_GT(changed, 0) << "the keyboard's cell is marked";
        grid.clearFocus();
        EXPECT_EQ(grid.grab().toImage(), before) << "no mark without the focus";
    }
}

// Left and Right move the keyboard's cell along its row and stop at its ends; the row keys keep
// its column.
TEST(Grid, LeftAndRightMoveTheKeyboardsCellAlongItsRow) {
    TStringAlignGrid grid(1);
    grid.show();
    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    EXPECT_EQ(grid.CurrentColumn(), 0);
    struct Step {
        Qt::Key key;
        int row, column;
    };
    // The steps build on one another. The second Right at column 3 stays there, and End, Page Up
    // and Home change the row while column 2 is kept.
    for (const Step step :
         {Step{Qt::Key_Left, 1, 0}, Step{Qt::Key_Right, 1, 1}, Step{Qt::Key_Right, 1, 2},
          Step{Qt::Key_Right, 1, 3}, Step{Qt::Key_Right, 1, 3}, Step{Qt::Key_Down, 2, 3},
          Step{Qt::Key_Left, 2, 2}, Step{Qt::Key_End, 38, 2}, Step{Qt::Key_PageUp, 15, 2},
          Step{Qt::Key_Home, 1, 2}, Step{Qt::Key_Left, 1, 1}, Step{Qt::Key_Left, 1, 0}}) {
        QTest::keyClick(&grid, step.key);
        EXPECT_EQ(grid.CurrentRow(), step.row) << step.key;
        EXPECT_EQ(grid.CurrentColumn(), step.column) << step.key;
    }
    // With two columns, the first Right reaches column 1 and the other two have nowhere to go.
    TStringAlignGrid dictionary(4);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&dictionary, Qt::Key_Right);
    EXPECT_EQ(dictionary.CurrentColumn(), 1) << "the dictionary's last column";
}

// Splits the clipboard text into its rows. As the text ends with CR LF, the split leaves an empty
// piece at the end; it is checked, then dropped, so that the size is the number of rows, header
// included.
QStringList Lines(const QString& text) {
    QStringList lines = text.split("\r\n");
    EXPECT_EQ(lines.back(), "") << "the last line ends with CR LF too";
    lines.removeLast();
    return lines;
}

TEST(Grid, ClipboardTextHoldsEveryCellWithItsTab) {
    TStringAlignGrid deflections(1);
    const QStringList lines1 = Lines(deflections.ClipboardText());
    ASSERT_EQ(lines1.size(), 39);
    EXPECT_EQ(lines1[0], QString::fromUtf8("Paramètres\tEnfants\tHommes\tFemmes\t"));
    // The blanks at the end of some cells belong to the text and must reach the clipboard
    // untrimmed.
    EXPECT_EQ(lines1[5], "Amplitude de l' onde Q\t< 7 mm \t< 3 mm \t< 3 mm \t");
    EXPECT_EQ(lines1[14], "Amplitude de l' onde R en VF\t \t< 21 mm\t< 21 mm\t");
    EXPECT_EQ(lines1[31],
              QString::fromUtf8("Axe moyen de QRS\t- 30° à + 110° \t- 30° à + 90°\t- 30° "
                                "à + 90°\t"));
    // The last cell has its tab too, so four columns give four tabs, not three.
    for (const QString& line : lines1)
        EXPECT_EQ(line.count('\t'), 4) << line.toStdString();

    TStringAlignGrid intervals(2);
    const QString text2 = intervals.ClipboardText();
    const QStringList lines2 = Lines(text2);
    ASSERT_EQ(lines2.size(), 8);
    EXPECT_TRUE(text2.startsWith(QString::fromUtf8("Paramètres\tEnfants\tHommes\tFemmes\t\r\n")));
    EXPECT_EQ(lines2[5], "Segment ST\t< 120 ms \t< 160 ms\t< 160 ms\t");
    EXPECT_EQ(lines2[6],
              QString::fromUtf8("Intervalle QT corrigé\t310 - 380 ms \t350 - 440 ms\t350 - "
                                "460 ms\t"));
    EXPECT_EQ(lines2[7], "Rapport QT/Qtc\t< 10 %\t< 10 %\t< 10 %\t");

    TStringAlignGrid dictionary(4);
    const QStringList lines4 = Lines(dictionary.ClipboardText());
    ASSERT_EQ(lines4.size(), 15);
    // The dictionary's leading blanks, which set its text off the cell's edge on screen, are
    // copied as well.
    EXPECT_EQ(lines4[0], QString::fromUtf8(" Paramètres\t Interprétation\t"));
}

TEST(Grid, CopyToClipboardReplacesTheClipboardText) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Puts other text there first, so a copy that does nothing cannot pass on what an earlier test
    // left behind.
    clipboard->setText("something else");
    TStringAlignGrid grid(2);
    grid.CopyToClipboard();
    EXPECT_EQ(clipboard->text(), grid.ClipboardText());
}

} // namespace
} // namespace tracinor
