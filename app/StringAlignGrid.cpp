// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StringAlignGrid.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "app/KeyboardCues.h"
#include "app/QtText.h"
#include "app/TableClipboard.h"
#include "app/WindowFonts.h"
#include "platform/CodePages.h"
#include "platform/Errors.h"

namespace tracinor {
namespace {

// Lays out, draws and scrolls a read-only table one whole row at a time, with a single keyboard
// position on it. The scroll bar's value counts data rows; painting, cell rectangles and keyboard
// movement derive the first shown row from it. Keys go through the two setters of the current
// cell, which clamp the position and end in one shared step that repaints and informs a screen
// reader; the row setter also scrolls. Sizes and alignment come from a constant layout chosen by
// table number, while the texts come from the table and are converted from Windows-1252 when
// drawn.
struct GridLayout {
    int width;
    int height;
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

const GridLayout& LayoutOf(int table) {
    if (table < 1 || table > 4) throw Error("No grid for table " + std::to_string(table));
    return kLayouts[table - 1];
}

// A row and the line under it take 17 + 1 = 18 pixels; vertical positions and the number of rows
// that fit are computed from this.
constexpr int kPitch = TStringAlignGrid::kRowHeight + TStringAlignGrid::kGridLineWidth;

const QColor kLineColor(0xC0, 0xC0, 0xC0); // between data cells
const QColor kFixedLineColor(0, 0, 0);     // around the header row's cells
const QColor kWindowText(0, 0, 0);

} // namespace

QFont WindowFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11); // 8 points at 96 dots per inch
    return font;
}

int AccessibleCellIndex(int columnCount, int row, int column) {
    return row * columnCount + column;
}

TStringAlignGrid::TStringAlignGrid(int table, QWidget* parent)
    : QAbstractScrollArea(parent), table_(Table(table)) {
    const GridLayout& layout = LayoutOf(table);
    setFixedSize(layout.width, layout.height);
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setLineWidth(2);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFont(WindowFace(WindowFont()));
    setFocusPolicy(Qt::StrongFocus);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(pal);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(1);
    // Reads the height and the frame width, so it comes after both are set; the range is then
    // right before the first resize event arrives.
    UpdateScrollBar();
}

int TStringAlignGrid::ColWidth(int column) const {
    if (column < 0 || column >= ColCount()) return 0;
    return LayoutOf(TableNumber()).columnWidths[column];
}

QString TStringAlignGrid::Cell(int column, int row) const {
    return FromCp1252(table_.Cell(column, row));
}

int TStringAlignGrid::VisibleDataRows() const {
    // With a viewport 448 pixels high this gives (448 - 18) / 18 = 23; a partly visible last row
    // is not counted.
    return std::max(0, (viewport()->height() - kPitch * kFixedRows) / kPitch);
}

int TStringAlignGrid::TopRow() const {
    return kFixedRows + verticalScrollBar()->value();
}

void TStringAlignGrid::SetTopRow(int row) {
    // QScrollBar limits the value to its range, so a row below 1 ends at 1 and one too near the
    // end stops at the last full page.
    verticalScrollBar()->setValue(row - kFixedRows);
}

void TStringAlignGrid::UpdateScrollBar() {
    const int dataRows = RowCount() - kFixedRows;
    // The scroll bar takes width from the viewport, never height: rows that fit stay the same.
    const int visible = std::max(0, (height() - 2 * frameWidth() - kPitch * kFixedRows) / kPitch);
    QScrollBar* bar = verticalScrollBar();
    // With 30 data rows and 23 visible the range is 0 to 7, so the first shown row goes up to 8
    // and rows 8 to 30 fill the last page.
    bar->setRange(0, std::max(0, dataRows - visible));
    bar->setPageStep(std::max(1, visible));
}

QRect TStringAlignGrid::CellRect(int column, int row) const {
    if (column < 0 || column >= ColCount() || row < 0 || row >= RowCount()) return {};
    int x = 0;
    for (int c = 0; c < column; ++c)
        x += ColWidth(c) + kGridLineWidth;
    int y;
    if (row < kFixedRows) {
        y = row * kPitch;
    } else {
        if (row < TopRow()) return {};
        // With row 3 at the top, row 5 lies at (1 + 5 - 3) * 18 = 54. A last row cut by the
        // viewport's edge still gets its full rectangle.
        y = (kFixedRows + row - TopRow()) * kPitch;
        if (y >= viewport()->height()) return {};
    }
    return QRect(x, y, ColWidth(column), kRowHeight);
}

Qt::Alignment TStringAlignGrid::CellAlignment() const {
    return LayoutOf(TableNumber()).cellAlignment;
}

void TStringAlignGrid::DrawCell(QPainter& painter, int column, int row, const QRect& rect) const {
    // The window's font, window text on white, the whole cell, no margin, one line, clipped;
    // "&" is no accelerator prefix in Qt's plain drawing. The cell's state draws nothing.
    painter.save();
    // This clip has to be undone by the restore below, or the grid lines drawRow paints next,
    // which lie outside the cell, would be cut away.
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

    int gridWidth = 0;
    for (int c = 0; c < ColCount(); ++c)
        gridWidth += ColWidth(c) + kGridLineWidth;

    auto drawRow = [&](int row, int y) {
        int x = 0;
        for (int c = 0; c < ColCount(); ++c) {
            DrawCell(painter, c, row, QRect(x, y, ColWidth(c), kRowHeight));
            x += ColWidth(c) + kGridLineWidth;
        }
        const QColor line = row < kFixedRows ? kFixedLineColor : kLineColor;
        x = 0;
        for (int c = 0; c < ColCount(); ++c) {
            x += ColWidth(c);
            // The vertical strips are a full pitch high, so they join from row to row. The
            // horizontal line below them ends with the last column: 246 + 3 * 110 + 4 = 580 pixels
            // for tables 1 to 3.
            painter.fillRect(QRect(x, y, kGridLineWidth, kPitch), line);
            x += kGridLineWidth;
        }
        painter.fillRect(QRect(0, y + kRowHeight, gridWidth, kGridLineWidth), line);
    };

    for (int row = 0; row < kFixedRows; ++row)
        drawRow(row, row * kPitch);
    int y = kFixedRows * kPitch;
    for (int row = TopRow(); row < RowCount() && y < area.height(); ++row, y += kPitch)
        drawRow(row, y);

    // The keyboard's cell, inside its outline, in the window text colour.
    if (hasFocus() && ShowsKeyboardCues(*this)) {
        const QRect cell = CellRect(currentColumn_, currentRow_);
        if (!cell.isEmpty()) {
            painter.setPen(QPen(kWindowText, 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            // With a one-pixel pen, drawRect covers one pixel more than the rectangle's width and
            // height. Taking 2 off the right and bottom therefore leaves the same one-pixel margin
            // as adding 1 at the left and top.
            painter.drawRect(cell.adjusted(1, 1, -2, -2));
        }
    }
}

void TStringAlignGrid::SetCurrentRow(int row) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // forbids. With only a header row the position stays 1, a row CellRect rejects, so no mark is
    // drawn.
    currentRow_ = std::clamp(row, kFixedRows, std::max(kFixedRows, RowCount() - 1));
    const int visible = std::max(1, VisibleDataRows());
    // Scrolls no further than needed: with 23 rows shown from row 1, moving to row 24 makes row 2
    // the first.
    if (currentRow_ < TopRow())
        SetTopRow(currentRow_);
    else if (currentRow_ >= TopRow() + visible)
        SetTopRow(currentRow_ - visible + 1);
    CurrentCellMoved();
}

void TStringAlignGrid::SetCurrentColumn(int column) {
    currentColumn_ = std::clamp(column, 0, std::max(0, ColCount() - 1));
    CurrentCellMoved();
}

void TStringAlignGrid::CurrentCellMoved() {
    viewport()->update();
    // A screen reader follows the keyboard's cell, and says its headers with its text.
    if (hasFocus() && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(AccessibleCellIndex(ColCount(), currentRow_, currentColumn_));
        QAccessible::updateAccessibility(&event);
    }
}

void TStringAlignGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The grid's own focus is told to a screen reader after this handler; the cell comes once
    // that is done, so that the reader says where the keyboard is.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The focus may have left again before the queued call runs, so it is checked once
            // more.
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

void TStringAlignGrid::scrollContentsBy(int, int) {
    // The offsets count rows rather than pixels, since the bar steps by row. Shifting the painted
    // pixels by them would be wrong, so everything is redrawn.
    viewport()->update();
}

void TStringAlignGrid::keyPressEvent(QKeyEvent* event) {
    // Keys move the keyboard's cell and scroll; no selection, no editing.
    UseKeyboardCues(*this);
    const int page = std::max(1, VisibleDataRows());
    switch (event->key()) {
    case Qt::Key_Up:
        // From row 1 this asks for row 0; the setters clamp, so the keys need no bounds of their
        // own.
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
        event->ignore();
        return;
    }
    event->accept();
}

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

QString TStringAlignGrid::ClipboardText() const {
    return TableClipboardText(table_);
}

void TStringAlignGrid::CopyToClipboard() const {
    PutOnClipboard(ClipboardText());
}

} // namespace tracinor
