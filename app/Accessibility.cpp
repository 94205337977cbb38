// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Accessibility.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>
#include <algorithm>
#include <map>

#include "app/JLabel.h"
#include "app/StringAlignGrid.h"

namespace tracinor {

namespace {

// A hover label or a link label: a button or a link named by its caption; its press action is a
// click.
class LabelAccessible : public QAccessibleWidget {
public:
    // The caption is kept as given when the interface is made. The role is only the fallback:
    // role() looks at the label again each time it is asked.
    LabelAccessible(QWidget* label, QAccessible::Role role, QString caption)
        : QAccessibleWidget(label, role), caption_(std::move(caption)) {}

    QString text(QAccessible::Text t) const override {
        // A name set with setAccessibleName wins over the caption, since the base class then
        // returns it. Other kinds of text, such as the description, come from the base class too.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return caption_;
        return QAccessibleWidget::text(t);
    }
    // A sidebar entry of a page is one of the radio buttons of the pages, checked while its page
    // is shown.
    QAccessible::Role role() const override {
        // ShowsPage is read at each call, so a label made a page entry after its interface exists
        // is still told as a radio button. A TLinkLabel fails the cast and keeps the role it was
        // given.
        if (const auto* entry = qobject_cast<const TJLabel*>(widget()); entry && entry->ShowsPage)
            return QAccessible::RadioButton;
        return QAccessibleWidget::role();
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (const auto* entry = qobject_cast<const TJLabel*>(widget()); entry && entry->ShowsPage) {
            state.checkable = true;
            // TJLabel::SetMarked sends an event that says only that the checked state changed; the
            // value itself is read here, so both must rest on the same mark.
            state.checked = entry->Marked();
        }
        return state;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    // The click runs once the reader has its answer: a click that asks a question (Copier) would
    // otherwise hold the reader until the question is answered.
    void doAction(const QString& action) override {
        // The signal is found by its name at run time: both label classes must keep a Click
        // without arguments, or the press does nothing while the code still compiles. On a link,
        // Click leads to Open(false), so a failed opening does not call KeyboardOpenFailed.
        if (action == pressAction())
            QMetaObject::invokeMethod(widget(), "Click", Qt::QueuedConnection);
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QString caption_;
};

// The texts as a screen reader reads them: the stored text with its runs of blanks as one.
QString SpokenText(const QString& text) {
    // Blanks at both ends go as well, so a text of blanks alone becomes empty, which is what
    // CellName tests for.
    return text.simplified();
}

// A cell's name: its spoken text, or for a blank cell (a single blank in table 1's Enfants
// column, where no value is given) what its silence means.
QString CellName(const QString& text) {
    const QString spoken = SpokenText(text);
    return spoken.isEmpty() ? QStringLiteral("non renseign\u00E9") : spoken;
}

class GridAccessible;

// One cell of a grid, header row included (grid row 0).
class GridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // A cell keeps its place and no text. Each question reads the grid again, so a cell made
    // earlier tells the grid's present contents.
    GridCellAccessible(TStringAlignGrid* grid, int row, int column)
        : grid_(grid), row_(row), column_(column) {}

    // The guarded pointer turns null when the grid is destroyed, so a reader that still holds the
    // cell finds it invalid instead of reaching a dead widget.
    bool isValid() const override { return !grid_.isNull(); }
    // A cell has no QObject behind it. Events about it are sent for the grid with the cell's child
    // index, as TellAsFocus allows.
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(grid_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !grid_) return {};
        // The grid takes the column first and the row second, the reverse of this class and of
        // GridAccessible::Cell; swapped arguments would compile unnoticed.
        return CellName(grid_->Cell(column_, row_));
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!Showing()) return {};
        // CellRect is relative to the grid's viewport, while a reader expects screen coordinates;
        // the size needs no conversion.
        const QRect cell = grid_->CellRect(column_, row_);
        return QRect(grid_->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }
    QAccessible::Role role() const override {
        return row_ < TStringAlignGrid::kFixedRows ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        if (!Showing()) state.invisible = state.offscreen = true;
        if (row_ >= TStringAlignGrid::kFixedRows) state.focusable = true;
        // The grid widget holds the keyboard, and its current cell is told as the focused one.
        // GridAccessible::focusChild picks the cell by the same rule, and the two must agree.
        if (grid_ && grid_->hasFocus() && row_ == grid_->CurrentRow() &&
            column_ == grid_->CurrentColumn())
            state.focused = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    // Data rows count from 0 in the table; the header row's cells have none.
    int columnIndex() const override { return column_; }
    // With one fixed row, grid row 3 is row 2 of the table. GridAccessible::cellAt adds the same
    // number back.
    int rowIndex() const override { return row_ - TStringAlignGrid::kFixedRows; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    // On the screen: its grid shown (its page is the one shown) and the cell within the grid's
    // view.
    bool Showing() const {
        // The order matters: the null test comes first because text, state and place may be asked
        // for after the grid has gone. An empty rectangle stands for a cell scrolled out of view.
        return grid_ && grid_->isVisible() && !grid_->CellRect(column_, row_).isEmpty();
    }

    QPointer<TStringAlignGrid> grid_;
    int row_;
    int column_;
};

// A grid as a read-only table: the header row gives the column headers, the first column the
// row headers (a first cell is its own row's header, so a row's header is found from any cell).
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridAccessible(TStringAlignGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    // The cells were registered with Qt, which keeps them until told otherwise. Deleting them by
    // id here stops them from outliving the table they belong to.
    ~GridAccessible() override {
        for (const auto& [index, id] : cells_)
            QAccessible::deleteAccessibleInterface(id);
    }

    // The cast is unchecked and holds because Factory makes this class only for a
    // TStringAlignGrid.
    TStringAlignGrid* Grid() const { return static_cast<TStringAlignGrid*>(widget()); }

    // The cell of a grid row (0: the header row) and column.
    QAccessibleInterface* Cell(int row, int column) const {
        TStringAlignGrid* grid = Grid();
        // The limits are tested before the index is computed, since a column past the end could
        // otherwise yield the index of a cell in the next row.
        if (row < 0 || row >= grid->RowCount() || column < 0 || column >= grid->ColCount())
            return nullptr;
        // This index serves as the map's key and is what indexOfChild hands out, so it must be the
        // number that child() takes apart: with 4 columns, index 9 is row 2, column 1.
        const int index = AccessibleCellIndex(grid->ColCount(), row, column);
        const auto found = cells_.find(index);
        // The same cell must come back as the same interface, because indexOfChild compares
        // pointers and readers remember ids.
        if (found != cells_.end()) return QAccessible::accessibleInterface(found->second);
        auto* cell = new GridCellAccessible(grid, row, column);
        // Cells are made when first asked for. Registering one hands its ownership to Qt, so only
        // the id is stored and nothing here deletes the pointer directly.
        cells_[index] = QAccessible::registerAccessibleInterface(cell);
        return cell;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The header row's cells are counted, so 5 grid rows of 3 columns give 15 children, while
    // rowCount leaves the header out.
    int childCount() const override { return Grid()->RowCount() * Grid()->ColCount(); }
    QAccessibleInterface* child(int index) const override {
        const int columns = Grid()->ColCount();
        // A grid without columns has no children, so this return also keeps the division below
        // from dividing by zero.
        if (index < 0 || index >= childCount()) return nullptr;
        return Cell(index / columns, index % columns);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (const auto& [index, id] : cells_)
            if (QAccessible::accessibleInterface(id) == child) return index;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        TStringAlignGrid* grid = Grid();
        const QPoint at = grid->viewport()->mapFromGlobal(QPoint(x, y));
        // The header row is searched too, so pointing at a column title finds its cell.
        for (int row = 0; row < grid->RowCount(); ++row)
            for (int column = 0; column < grid->ColCount(); ++column)
                if (grid->CellRect(column, row).contains(at)) return Cell(row, column);
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        if (!Grid()->hasFocus()) return nullptr;
        return Cell(Grid()->CurrentRow(), Grid()->CurrentColumn());
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        // Table rows start below the header: with one fixed row, cellAt(0, 2) is grid row 1. A row
        // past the end gives null through Cell's own test.
        return Cell(row + TStringAlignGrid::kFixedRows, column);
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override {
        return SpokenText(Grid()->Cell(column, 0));
    }
    QString rowDescription(int row) const override {
        return SpokenText(Grid()->Cell(0, row + TStringAlignGrid::kFixedRows));
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return Grid()->ColCount(); }
    int rowCount() const override { return Grid()->RowCount() - TStringAlignGrid::kFixedRows; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Nothing needs refreshing, since the cells store no text and the counts are read from the
    // grid at each call.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    // Mutable because the const lookups fill it as cells are first asked for.
    mutable std::map<int, QAccessible::Id> cells_;
};

// Defined after GridAccessible because it calls Cell on it. The cast relies on Factory having made
// the grid's interface. A header cell gets an empty list, having no header above it.
QList<QAccessibleInterface*> GridCellAccessible::columnHeaderCells() const {
    if (!grid_ || row_ < TStringAlignGrid::kFixedRows) return {};
    auto* table = static_cast<GridAccessible*>(parent());
    return {table->Cell(0, column_)};
}

QList<QAccessibleInterface*> GridCellAccessible::rowHeaderCells() const {
    if (!grid_ || row_ < TStringAlignGrid::kFixedRows) return {};
    auto* table = static_cast<GridAccessible*>(parent());
    return {table->Cell(row_, 0)};
}

// A page of text shown to be read (the help's pages) as a document: its text, its caret, which
// the arrow keys move, and its selection (a link reached by Tab is selected), with lines as they
// are laid out on the screen, so that a screen reader reads it line by line.
class DocumentAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit DocumentAccessible(QTextEdit* page) : QAccessibleWidget(page, QAccessible::Document) {}

    QTextEdit* Page() const { return static_cast<QTextEdit*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }
    // The page's viewport and scroll bars are no objects of their own.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    void selection(int index, int* start, int* end) const override {
        // textCursor() returns a copy: reading it is enough here, but the methods that change the
        // selection must set it back on the page.
        const QTextCursor cursor = Page()->textCursor();
        *start = *end = 0;
        if (index == 0 && cursor.hasSelection()) {
            *start = cursor.selectionStart();
            *end = cursor.selectionEnd();
        }
    }
    int selectionCount() const override { return Page()->textCursor().hasSelection() ? 1 : 0; }
    // The page has a single selection, so adding one replaces the one before.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override {
        QTextCursor cursor = Page()->textCursor();
        cursor.clearSelection();
        Page()->setTextCursor(cursor);
    }
    void setSelection(int, int start, int end) override {
        QTextCursor cursor(Page()->document());
        cursor.setPosition(Clamped(start));
        // The first call places the anchor and this one moves only the caret, so the text between
        // them is selected and the caret rests at `end`.
        cursor.setPosition(Clamped(end), QTextCursor::KeepAnchor);
        Page()->setTextCursor(cursor);
    }
    int cursorPosition() const override { return Page()->textCursor().position(); }
    void setCursorPosition(int position) override {
        QTextCursor cursor = Page()->textCursor();
        // Moving without KeepAnchor also drops any selection.
        cursor.setPosition(Clamped(position));
        Page()->setTextCursor(cursor);
    }
    // A position of the document is an offset of its plain text (a paragraph's end is its "\n").
    QString text(int start, int end) const override {
        return Page()->document()->toPlainText().mid(start, end - start);
    }
    // Qt counts the last paragraph's end, which the plain text lacks: for "ab\ncd" it counts 6 and
    // this gives 5, the text's length.
    int characterCount() const override { return Page()->document()->characterCount() - 1; }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                         int* end) const override {
        // The base class works from the plain text alone and cannot know where the screen wraps
        // it, so only lines are handled here.
        if (boundary != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textAtOffset(offset, boundary, start, end);
        LineAt(offset, start, end);
        return text(*start, *end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                             int* end) const override {
        if (boundary != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textBeforeOffset(offset, boundary, start, end);
        LineAt(offset, start, end);
        if (*start == 0) {
            *end = 0;
            return {};
        }
        LineAt(*start - 1, start, end);
        return text(*start, *end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                            int* end) const override {
        if (boundary != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textAfterOffset(offset, boundary, start, end);
        LineAt(offset, start, end);
        if (*end >= characterCount()) {
            *start = *end = characterCount();
            return {};
        }
        LineAt(*end, start, end);
        return text(*start, *end);
    }
    QRect characterRect(int offset) const override {
        QTextCursor cursor(Page()->document());
        cursor.setPosition(Clamped(offset));
        // This is the caret's box, which is only as wide as the caret; the character's advance
        // replaces that width below. At the end of the text there is no character and the caret's
        // width stays.
        QRect box = Page()->cursorRect(cursor);
        const QString character = text(offset, offset + 1);
        if (!character.isEmpty())
            box.setWidth(QFontMetrics(cursor.charFormat().font()).horizontalAdvance(character));
        return QRect(Page()->viewport()->mapToGlobal(box.topLeft()), box.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint at = Page()->viewport()->mapFromGlobal(point);
        // cursorForPosition gives the nearest position even for a point outside the page, so such
        // points are turned away first.
        if (!Page()->viewport()->rect().contains(at)) return -1;
        return Page()->cursorForPosition(at).position();
    }
    void scrollToSubstring(int start, int) override {
        QTextCursor cursor(Page()->document());
        cursor.setPosition(Clamped(start));
        const QRect box = Page()->cursorRect(cursor);
        if (!Page()->viewport()->rect().contains(box)) {
            QScrollBar* bar = Page()->verticalScrollBar();
            // The box is measured from the viewport's top, so adding it brings the line to the top
            // edge: with the bar at 300, a top of 450 gives 750 and one of -80 gives 220.
            bar->setValue(bar->value() + box.top());
        }
    }
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    // The upper limit is itself allowed: it is the caret's place after the last character.
    int Clamped(int position) const { return std::clamp(position, 0, characterCount()); }

    // The line laid out on the screen that holds `offset`, a paragraph's last line with its
    // end.
    void LineAt(int offset, int* start, int* end) const {
        // The whole paragraph is the starting answer and stands when its layout has no lines yet.
        // The final limit cuts off the last paragraph's end, which characterCount leaves out.
        const QTextBlock block = Page()->document()->findBlock(Clamped(offset));
        *start = block.position();
        *end = block.position() + block.length();
        const QTextLayout* layout = block.layout();
        if (layout && layout->lineCount() > 0) {
            // A layout counts from its paragraph's start, so the paragraph's position is taken off
            // here and added again to the result.
            const QTextLine line = layout->lineForTextPosition(Clamped(offset) - block.position());
            if (line.isValid()) {
                *start = block.position() + line.textStart();
                // A paragraph at 10 with 20 characters, laid out as 12 and 8, gives 10 to 22 and
                // 22 to 31. The last line keeps the paragraph's end, so no position falls between
                // two lines.
                if (line.lineNumber() + 1 < layout->lineCount()) *end = *start + line.textLength();
            }
        }
        *end = std::min(*end, characterCount());
    }
};

// Qt asks with the object's class name and then with those of its base classes, and null leaves
// the widget to Qt's own interfaces. The names include the namespace and must follow any renaming
// of the classes.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (className == QLatin1String("tracinor::TJLabel")) {
        auto* label = static_cast<TJLabel*>(object);
        return new LabelAccessible(label,
                                   label->AccessibleLink ? QAccessible::Link : QAccessible::Button,
                                   label->Caption());
    }
    if (className == QLatin1String("tracinor::TLinkLabel")) {
        auto* link = static_cast<TLinkLabel*>(object);
        return new LabelAccessible(link, QAccessible::Link, link->Caption());
    }
    // The help's page class declares no Q_OBJECT, so its class name is that of QTextBrowser and it
    // is matched here.
    if (className == QLatin1String("QTextBrowser"))
        return new DocumentAccessible(static_cast<QTextBrowser*>(object));
    if (className == QLatin1String("tracinor::TStringAlignGrid"))
        return new GridAccessible(static_cast<TStringAlignGrid*>(object));
    return nullptr;
}

} // namespace

void TellAsFocus(const QWidget& widget, QObject& object, int child) {
    // Without the focus test, a change in a widget the user is not in would pull the reader away
    // from where the keyboard is.
    if (!QAccessible::isActive() || !widget.hasFocus()) return;
    QAccessibleEvent focus(&object, QAccessible::Focus);
    // For a grid, this is the index that GridAccessible::child takes, header row included. Left
    // unset, the event is about the object itself.
    if (child >= 0) focus.setChild(child);
    QAccessible::updateAccessibility(&focus);
}

void InstallAccessibility() {
    // The initializer of a local static runs at the first call only. Qt keeps the interface it has
    // made for an object, so a widget asked about before this call would stay with the default
    // one.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

} // namespace tracinor
