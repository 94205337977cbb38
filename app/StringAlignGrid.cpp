// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StringAlignGrid.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "app/KeyboardCues.h"
#include "app/QtText.h"
#include "app/TableClipboard.h"
#include "app/WindowFonts.h"
#include "platform/CodePages.h"
#include "platform/Errors.h"

namespace tracinor {
namespace {

// Draws a table of text as a grid with a fixed header row and moves a current cell through it by
// keyboard. The table number picks the grid's size, column widths and alignment; FollowFont turns
// these and the font into row and column sizes, and UpdateScrollBar turns the sizes into scroll
// ranges, so they must run in that order. The scroll bars hold the scroll position, the vertical
// one in rows and the horizontal one in pixels, and painting and CellRect read it from there.
// Changes of the current cell end in CurrentCellMoved, which repaints, tells a screen reader and
// emits the signal.
struct GridLayout {
    int width;
    int height;
    // FollowFont reads one entry for each column of the table, so ColCount() must not exceed four.
    int columnWidths[4];
    Qt::Alignment cellAlignment;
};

constexpr Qt::Alignment kCentred = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr Qt::Alignment kTopLeft = Qt::AlignLeft | Qt::AlignTop;

// StringGrid1 to StringGrid3 and stringgrid4, by table number.
constexpr GridLayout kLayouts[4] = {
    {601, 452, {246, 110, 110, 110}, kCentred},
    {601, 457, {246, 110, 110, 110}, kCentred},
    {600, 460, {246, 110, 110, 110}, kCentred},
    {600, 452, {175, 402, 0, 0}, kTopLeft},
};

// Tables count from 1 and the array from 0: table 4 reads kLayouts[3]. Any number outside 1 to 4
// throws instead of reading past the array.
const GridLayout& LayoutOf(int table) {
    if (table < 1 || table > 4) throw Error("No grid for table " + std::to_string(table));
    return kLayouts[table - 1];
}

const QColor kLineColor(0xC0, 0xC0, 0xC0); // between data cells
const QColor kFixedLineColor(0, 0, 0);     // around the header row's cells
const QColor kWindowText(0, 0, 0);

} // namespace

QFont WindowFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    // The hint guides Qt to a similar face where the named family is not installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11); // 8 points at 96 dots per inch
    return font;
}

// Cells are numbered row by row, the header row included: with 4 columns, row 2, column 1 is 2 * 4
// + 1 = 9.
int AccessibleCellIndex(int columnCount, int row, int column) {
    return row * columnCount + column;
}

TStringAlignGrid::TStringAlignGrid(int table, QWidget* parent)
    : QAbstractScrollArea(parent), table_(Table(table)) {
    const GridLayout& layout = LayoutOf(table);
    setFixedSize(layout.width, layout.height);
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setLineWidth(2);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFont(WindowFace(WindowFont()));
    // Called here because setFont sends no FontChange when the font does not change, and
    // UpdateScrollBar below needs the row and column sizes.
    FollowFont();
    setFocusPolicy(Qt::StrongFocus);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(pal);
    // paintEvent fills the whole viewport itself.
    viewport()->setAutoFillBackground(false);
    // One step is one row here, but 20 pixels on the horizontal bar.
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(20);
    UpdateScrollBar();
}

int TStringAlignGrid::ColWidth(int column) const {
    if (column < 0 || column >= ColCount()) return 0;
    return columnWidths_[column];
}

// The window's font gives the table's own sizes; another font adds to each what it adds to the
// font's height or to the column's widest text, and takes nothing away.
void TStringAlignGrid::FollowFont() {
    const QFontMetrics window(WindowFace(WindowFont()));
    const QFontMetrics own(font());
    // Only the difference between the two fonts' heights counts: a font 3 pixels taller gives rows
    // 3 pixels taller, a smaller one leaves kRowHeight.
    rowHeight_ = std::max(kRowHeight, kRowHeight + own.height() - window.height());
    const GridLayout& layout = LayoutOf(TableNumber());
    for (int column = 0; column < ColCount(); ++column) {
        int widestOwn = 0, widestWindow = 0;
        for (int row = 0; row < RowCount(); ++row) {
            const QString text = Cell(column, row);
            widestOwn = std::max(widestOwn, own.horizontalAdvance(text));
            widestWindow = std::max(widestWindow, window.horizontalAdvance(text));
        }
        const int table = layout.columnWidths[column];
        // A column of 110 whose widest text grows from 60 to 75 pixels becomes 125; if the text
        // shrinks to 50, the column stays at 110.
        columnWidths_[column] = std::max(table, table + widestOwn - widestWindow);
    }
}

int TStringAlignGrid::ContentWidth() const {
    int width = 0;
    for (int column = 0; column < ColCount(); ++column)
        width += ColWidth(column) + kGridLineWidth;
    return width;
}

int TStringAlignGrid::LeftPixel() const {
    return horizontalScrollBar()->value();
}

// The column comes first here, while AccessibleCellIndex takes the row first.
QString TStringAlignGrid::Cell(int column, int row) const {
    return FromCp1252(table_.Cell(column, row));
}

// Counts whole rows only. A row cut off at the bottom is painted but not counted, so SetCurrentRow
// scrolls until the current row is seen whole.
int TStringAlignGrid::VisibleDataRows() const {
    return std::max(0, (viewport()->height() - Pitch() * kFixedRows) / Pitch());
}

int TStringAlignGrid::TopRow() const {
    return kFixedRows + verticalScrollBar()->value();
}

// The scroll bar holds the value within its range, so a row too near the end gives the last
// possible top row.
void TStringAlignGrid::SetTopRow(int row) {
    verticalScrollBar()->setValue(row - kFixedRows);
}

// Works from the grid's outer size, not the viewport's: the ranges set here make bars appear or
// go, which resizes the viewport and brings resizeEvent back here. The outer size gives the same
// answer each time, so this settles.
void TStringAlignGrid::UpdateScrollBar() {
    const int dataRows = RowCount() - kFixedRows;
    const int innerWidth = width() - 2 * frameWidth();
    const int innerHeight = height() - 2 * frameWidth();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const auto rowsIn = [&](int height) {
        return std::max(0, (height - Pitch() * kFixedRows) / Pitch());
    };
    // The vertical bar takes width from the viewport; the horizontal one, which only columns
    // wider than the table's own need, takes height.
    bool down = rowsIn(innerHeight) < dataRows;
    bool across = ContentWidth() > innerWidth - (down ? bar : 0);
    // The horizontal bar's height may hide the last row, which then calls for the vertical bar, so
    // both are decided again.
    if (across && !down) {
        down = rowsIn(innerHeight - bar) < dataRows;
        across = ContentWidth() > innerWidth - (down ? bar : 0);
    }
    const int visible = rowsIn(innerHeight - (across ? bar : 0));
    QScrollBar* vertical = verticalScrollBar();
    // With 30 data rows and 20 visible the range is 0 to 10, so the last page ends exactly at the
    // last row. When all rows fit, the range is 0 to 0 and the bar hides.
    vertical->setRange(0, std::max(0, dataRows - visible));
    vertical->setPageStep(std::max(1, visible));
    const int seenWidth = innerWidth - (down ? bar : 0);
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, across ? ContentWidth() - seenWidth : 0);
    horizontal->setPageStep(std::max(1, seenWidth));
}

// Gives the cell's place in viewport coordinates, or an empty rectangle when it is outside the
// table or scrolled out of sight. A cell partly in sight keeps its full size, so x may be
// negative. Callers must test for the empty case.
QRect TStringAlignGrid::CellRect(int column, int row) const {
    if (column < 0 || column >= ColCount() || row < 0 || row >= RowCount()) return {};
    int x = -LeftPixel();
    for (int c = 0; c < column; ++c)
        x += ColWidth(c) + kGridLineWidth;
    if (x + ColWidth(column) <= 0 || x >= viewport()->width()) return {};
    int y;
    // Header rows scroll sideways with the columns but never up or down.
    if (row < kFixedRows) {
        y = row * Pitch();
    } else {
        if (row < TopRow()) return {};
        y = (kFixedRows + row - TopRow()) * Pitch();
        if (y >= viewport()->height()) return {};
    }
    return QRect(x, y, ColWidth(column), rowHeight_);
}

Qt::Alignment TStringAlignGrid::CellAlignment() const {
    return LayoutOf(TableNumber()).cellAlignment;
}

void TStringAlignGrid::DrawCell(QPainter& painter, int column, int row, const QRect& rect) const {
    // The window's font, window text on white, the whole cell, no margin, one line, clipped;
    // "&" is no accelerator prefix in Qt's plain drawing. The cell's state draws nothing.
    painter.save();
    // Without the clip a text longer than its cell would run into the next one.
    painter.setClipRect(rect);
    painter.setFont(font());
    painter.setPen(kWindowText);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawText(rect,
                     static_cast<int>(CellAlignment()) | Qt::TextSingleLine |
                         Qt::TextIncludeTrailingSpaces,
                     Cell(column, row));
    painter.restore();
}

void TStringAlignGrid::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    painter.fillRect(area, Qt::white);

    const int gridWidth = ContentWidth();
    const int left = -LeftPixel();

    // Paints one row at height y: its texts, then the line at the right of each cell and the line
    // beneath the row.
    auto drawRow = [&](int row, int y) {
        int x = left;
        for (int c = 0; c < ColCount(); ++c) {
            DrawCell(painter, c, row, QRect(x, y, ColWidth(c), rowHeight_));
            x += ColWidth(c) + kGridLineWidth;
        }
        const QColor line = row < kFixedRows ? kFixedLineColor : kLineColor;
        x = left;
        for (int c = 0; c < ColCount(); ++c) {
            x += ColWidth(c);
            painter.fillRect(QRect(x, y, kGridLineWidth, Pitch()), line);
            x += kGridLineWidth;
        }
        painter.fillRect(QRect(left, y + rowHeight_, gridWidth, kGridLineWidth), line);
    };

    for (int row = 0; row < kFixedRows; ++row)
        drawRow(row, row * Pitch());
    int y = kFixedRows * Pitch();
    // Starts at the first row in sight and includes a last row that is only partly seen.
    for (int row = TopRow(); row < RowCount() && y < area.height(); ++row, y += Pitch())
        drawRow(row, y);

    // The keyboard's cell, inside its outline, in the window text colour.
    if (hasFocus() && ShowsKeyboardCues(*this)) {
        const QRect cell = CellRect(currentColumn_, currentRow_);
        if (!cell.isEmpty()) {
            painter.setPen(QPen(kWindowText, 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            // A one-pixel pen draws one pixel beyond the rectangle's width and height. In a cell
            // 110 wide the rectangle starts at 1 and is 107 wide, so the outline covers pixels 1
            // to 108 and leaves one free on each side.
            painter.drawRect(cell.adjusted(1, 1, -2, -2));
        }
    }
}

void TStringAlignGrid::SetCurrentRow(int row) {
    // The header can't become current. The inner max keeps the upper bound from falling below the
    // lower, which std::clamp requires, when the table has no data rows.
    currentRow_ = std::clamp(row, kFixedRows, std::max(kFixedRows, RowCount() - 1));
    // Scrolls as little as possible: with 20 rows seen from row 5, going to row 25 makes row 6 the
    // top. At least 1 is assumed, or a very low viewport would scroll past the row itself.
    const int visible = std::max(1, VisibleDataRows());
    if (currentRow_ < TopRow())
        SetTopRow(currentRow_);
    else if (currentRow_ >= TopRow() + visible)
        SetTopRow(currentRow_ - visible + 1);
    CurrentCellMoved();
}

void TStringAlignGrid::SetCurrentColumn(int column) {
    currentColumn_ = std::clamp(column, 0, std::max(0, ColCount() - 1));
    int left = 0;
    for (int c = 0; c < currentColumn_; ++c)
        left += ColWidth(c) + kGridLineWidth;
    const int right = left + ColWidth(currentColumn_);
    const int seen = viewport()->width();
    // The right edge is handled first so that the left edge wins when a column is wider than the
    // view: for a column from 250 to 650 with 300 pixels seen, the value goes to 350, then back to
    // 250.
    if (right > LeftPixel() + seen) horizontalScrollBar()->setValue(right - seen);
    if (left < LeftPixel()) horizontalScrollBar()->setValue(left);
    CurrentCellMoved();
}

// Also runs when the cell stays the same, as with Up on the first data row, a font change or focus
// gained, so receivers of the signal can't take it as proof of a move.
void TStringAlignGrid::CurrentCellMoved() {
    viewport()->update();
    // A screen reader follows the keyboard's cell, and says its headers with its text.
    if (hasFocus() && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(AccessibleCellIndex(ColCount(), currentRow_, currentColumn_));
        QAccessible::updateAccessibility(&event);
    }
    emit CurrentCellChanged();
}

void TStringAlignGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The grid's own focus is told to a screen reader after this handler; the cell comes once
    // that is done, so that the reader says where the keyboard is.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The focus may have moved on before this queued call runs.
            if (hasFocus()) CurrentCellMoved();
        },
        Qt::QueuedConnection);
    viewport()->update();
}

void TStringAlignGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void TStringAlignGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBar();
}

// The distances are not needed, since paintEvent reads the bars' positions and redraws everything.
void TStringAlignGrid::scrollContentsBy(int, int) {
    viewport()->update();
}

void TStringAlignGrid::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() != QEvent::FontChange) return;
    // The new sizes must come before the scroll ranges, and the ranges before the current row is
    // scrolled into sight.
    FollowFont();
    UpdateScrollBar();
    SetCurrentRow(currentRow_); // its row and column still seen
    viewport()->update();
}

// The moves may ask for rows or columns beyond the table; SetCurrentRow and SetCurrentColumn hold
// them within it.
void TStringAlignGrid::keyPressEvent(QKeyEvent* event) {
    // Keys move the keyboard's cell and scroll; no selection, no editing.
    UseKeyboardCues(*this);
    const int page = std::max(1, VisibleDataRows());
    switch (event->key()) {
    case Qt::Key_Up:
        SetCurrentRow(currentRow_ - 1);
        break;
    case Qt::Key_Down:
        SetCurrentRow(currentRow_ + 1);
        break;
    case Qt::Key_Left:
        SetCurrentColumn(currentColumn_ - 1);
        break;
    case Qt::Key_Right:
        SetCurrentColumn(currentColumn_ + 1);
        break;
    case Qt::Key_PageUp:
        SetCurrentRow(currentRow_ - page);
        break;
    case Qt::Key_PageDown:
        SetCurrentRow(currentRow_ + page);
        break;
    case Qt::Key_Home:
        SetCurrentRow(kFixedRows);
        break;
    case Qt::Key_End:
        SetCurrentRow(RowCount() - 1);
        break;
    default:
        // Lets the parent widget have the keys the grid has no use for.
        event->ignore();
        return;
    }
    event->accept();
}

// A click leaves the current cell where it is, though it still gives the grid the focus under its
// StrongFocus policy. Accepting the event, here and in the three handlers below, keeps it from the
// parent widget.
void TStringAlignGrid::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void TStringAlignGrid::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void TStringAlignGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

void TStringAlignGrid::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

// Made from the table alone, so the current cell and the scroll position have no effect on what is
// copied.
QString TStringAlignGrid::ClipboardText() const {
    return TableClipboardText(table_);
}

void TStringAlignGrid::CopyToClipboard() const {
    PutOnClipboard(ClipboardText());
}

} // namespace tracinor
