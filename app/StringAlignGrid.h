// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The aligned string grid: one reference table on its page, drawn cell by cell, read-only.
#include <QAbstractScrollArea>
#include <QFont>
#include <QRect>
#include <QString>
#include <string>

#include "catalog/ReferenceTables.h"

namespace tracinor {

// The main window's font: "MS Sans Serif", 8 points (11 pixels at 96 dots per inch), drawn with
// the face of the window's list that stands for that name (WindowFace, app/WindowFonts.h).
QFont WindowFont();

// The child index of a grid cell in the grid's accessible table (app/Accessibility.cpp): the header
// row's cells first, then the data rows, row after row.
int AccessibleCellIndex(int columnCount, int row, int column);

// A fixed table in a grid of 17-pixel rows with one-pixel grid lines, a fixed header row and a
// vertical scroll bar. In a font other than the window's (a larger application font, a style
// sheet's), the rows grow by what the font's height grows and each column by what its widest
// text grows, and a horizontal scroll bar comes where the columns are wider than the grid.
// Every cell is drawn by DrawCell: tables 1 to 3 centred, the dictionary flush left and at the
// top, clipped to the cell, "&" as an ordinary character.
// Nothing can be edited or selected; clicks and keys change no text. The keyboard is on one data
// cell: Up, Down, Page Up, Page Down, Home and End move it from row to row, scrolling its row into
// view, and Left and Right along its row, scrolling its column into view; once a key has been used
// in the window, the focused grid marks that cell with a dotted rectangle. A screen reader is given
// the cell as the focus at each move and whenever the grid takes the focus.
class TStringAlignGrid : public QAbstractScrollArea {
    Q_OBJECT

public:
    // `table` is 1 to 4 (raises Error otherwise). The grid takes its fixed size from the table
    // (StringGrid1 601 x 452, StringGrid2 601 x 457, StringGrid3 600 x 460, stringgrid4
    // 600 x 452); the page places it (at 14, 56).
    explicit TStringAlignGrid(int table, QWidget* parent = nullptr);

    static constexpr int kRowHeight = 17;
    static constexpr int kGridLineWidth = 1;
    static constexpr int kFixedRows = 1;

    int TableNumber() const { return table_.Number(); }
    int ColCount() const { return table_.ColCount(); }
    int RowCount() const { return table_.RowCount(); }
    // In the window's font 246, 110, 110, 110 or 175, 402 and 17.
    int ColWidth(int column) const;
    int RowHeight(int) const { return rowHeight_; }
    const std::string& CellBytes(int column, int row) const { return table_.Cell(column, row); }
    QString Cell(int column, int row) const; // the cell as Unicode

    // The data row the keyboard is on (1 at first) and its column (0 at first).
    int CurrentRow() const { return currentRow_; }
    void SetCurrentRow(int row);
    int CurrentColumn() const { return currentColumn_; }
    void SetCurrentColumn(int column);

    // The first data row shown under the header row (1 when not scrolled).
    int TopRow() const;
    void SetTopRow(int row);
    // Data rows that fit wholly below the header row.
    int VisibleDataRows() const;
    // The cell's rectangle in viewport coordinates (empty when the row is scrolled away).
    QRect CellRect(int column, int row) const;
    // How DrawCell places a text in its cell.
    Qt::Alignment CellAlignment() const;

    // The table as Copier puts it on the clipboard: TableClipboardText of its cells.
    QString ClipboardText() const;
    // Empties the clipboard and gives it ClipboardText as plain text (PutOnClipboard); reports
    // nothing.
    void CopyToClipboard() const;

signals:
    // The keyboard's cell moved, or the grid took the focus.
    void CurrentCellChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Mouse presses stay in the grid (they neither select nor drag the window); the context
    // menu request still goes to the page.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void DrawCell(QPainter& painter, int column, int row, const QRect& rect) const;
    void UpdateScrollBar();
    // The rows' height and the columns' widths in the grid's font.
    void FollowFont();
    int Pitch() const { return rowHeight_ + kGridLineWidth; }
    int ContentWidth() const;
    // The first pixel of the columns seen at the viewport's left edge.
    int LeftPixel() const;
    // Repaints the mark and gives a screen reader the keyboard's cell as the focus.
    void CurrentCellMoved();

    const ReferenceTable& table_;
    int currentRow_ = kFixedRows;
    int currentColumn_ = 0;
    int rowHeight_ = kRowHeight;
    int columnWidths_[4] = {};
};

} // namespace tracinor
