// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Accessibility.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <map>

#include "app/JLabel.h"
#include "app/StringAlignGrid.h"

namespace tracinor {

namespace {

// A hover label or a link label: a button or a link named by its caption; its press action is a
// click. A sidebar entry of a page is checked while its page is shown.
class LabelAccessible : public QAccessibleWidget {
public:
    // Factory hands the caption over once, when Qt first asks for the label's interface; this
    // object keeps its own copy.
    LabelAccessible(QWidget* label, QAccessible::Role role, QString caption)
        : QAccessibleWidget(label, role), caption_(std::move(caption)) {}

    QString text(QAccessible::Text t) const override {
        // An accessible name set on the widget itself wins over the caption. Requests for a
        // description, value or other text go to the base class unchanged.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return caption_;
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // The cast gives null for a TLinkLabel, so a link never reports itself checkable. Marked()
        // is read afresh on each call, which fits the state change event SetMarked sends.
        if (const auto* entry = qobject_cast<const TJLabel*>(widget()); entry && entry->ShowsPage) {
            state.checkable = true;
            state.checked = entry->Marked();
        }
        return state;
    }
    QStringList actionNames() const override {
        // The press action stands first, ahead of those the base class offers, such as setting the
        // focus.
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        // Click is invoked by name because TJLabel and TLinkLabel share no base class declaring
        // it. Only the signal is emitted: a TJLabel's colours and capture stay as they are, and a
        // TLinkLabel opens its address through its own connection, as for a mouse click.
        if (action == pressAction())
            QMetaObject::invokeMethod(widget(), "Click");
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QString caption_;
};

// The texts as a screen reader reads them: the stored text with its runs of blanks as one.
QString SpokenText(const QString& text) {
    // simplified() also trims both ends, so a text of blanks alone becomes empty; CellName relies
    // on that.
    return text.simplified();
}

// A cell's name: its spoken text, or for a blank cell (a single blank in table 1's Enfants
// column, where no value is given) what its silence means.
QString CellName(const QString& text) {
    // A cell holding " " gives an empty spoken text and so the fixed phrase, while "12  kg" is
    // read as "12 kg".
    const QString spoken = SpokenText(text);
    return spoken.isEmpty() ? QStringLiteral("non renseign\u00E9") : spoken;
}

// Declared ahead because a cell finds its headers through the table, whose class needs the cell
// class in turn. The two header methods are therefore defined after both.
class GridAccessible;

// One cell of a grid, header row included (grid row 0).
class GridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // A cell stores only its position; text, rectangle and state are read from the grid on each
    // call, so they follow its current content.
    GridCellAccessible(TStringAlignGrid* grid, int row, int column)
        : grid_(grid), row_(row), column_(column) {}

    // The QPointer turns null when the grid is destroyed. An interface still held by a client then
    // reports itself invalid, and its text and rectangle come back empty.
    bool isValid() const override { return !grid_.isNull(); }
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
        // The grid's Cell and CellRect take the column first, the reverse of this class's
        // constructor and of GridAccessible::Cell.
        return CellName(grid_->Cell(column_, row_));
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!grid_) return {};
        const QRect cell = grid_->CellRect(column_, row_);
        if (cell.isEmpty()) return {};
        return QRect(grid_->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }
    QAccessible::Role role() const override {
        return row_ < TStringAlignGrid::kFixedRows ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        // A cell with an empty rectangle still exists for the reader and keeps its text, but is
        // flagged as not on screen.
        if (grid_ && grid_->CellRect(column_, row_).isEmpty())
            state.invisible = state.offscreen = true;
        if (row_ >= TStringAlignGrid::kFixedRows) state.focusable = true;
        // The current cell counts as focused only while the grid has the keyboard, the same
        // condition focusChild uses.
        if (grid_ && grid_->hasFocus() && row_ == grid_->CurrentRow() &&
            column_ == grid_->CurrentColumn())
            state.focused = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast to the exact base matters: with two base classes the table cell part lies at
        // another address, and a void pointer can no longer be adjusted by the receiver.
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    // Data rows count from 0 in the table; the header row's cells have none.
    int columnIndex() const override { return column_; }
    // Turns a grid row into a table row, the inverse of cellAt. With one fixed row, grid row 3 is
    // table row 2.
    int rowIndex() const override { return row_ - TStringAlignGrid::kFixedRows; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QPointer<TStringAlignGrid> grid_;
    int row_;
    int column_;
};

// A grid as a read-only table: the header row gives the column headers, the first column the
// row headers (a first cell is its own row's header, so a row's header is found from any cell).
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridAccessible(TStringAlignGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    ~GridAccessible() override {
        // Registering a cell gave it to Qt's accessibility cache, so it is released there by its
        // id and not with delete.
        for (const auto& [index, id] : cells_)
            QAccessible::deleteAccessibleInterface(id);
    }

    TStringAlignGrid* Grid() const { return static_cast<TStringAlignGrid*>(widget()); }

    // The cell of a grid row (0: the header row) and column.
    QAccessibleInterface* Cell(int row, int column) const {
        TStringAlignGrid* grid = Grid();
        if (row < 0 || row >= grid->RowCount() || column < 0 || column >= grid->ColCount())
            return nullptr;
        // The key also serves as the child index that indexOfChild returns, so it must number the
        // cells row by row as child() does: with 4 columns, row 1, column 2 is child 6.
        const int index = AccessibleCellIndex(grid->ColCount(), row, column);
        const auto found = cells_.find(index);
        // Each cell is made once and then found again by its id, which lets indexOfChild compare
        // pointers.
        if (found != cells_.end()) return QAccessible::accessibleInterface(found->second);
        auto* cell = new GridCellAccessible(grid, row, column);
        cells_[index] = QAccessible::registerAccessibleInterface(cell);
        return cell;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override { return Grid()->RowCount() * Grid()->ColCount(); }
    QAccessibleInterface* child(int index) const override {
        const int columns = Grid()->ColCount();
        // This check also protects the division below: a grid without columns has no children, so
        // every index is turned away before columns can divide by zero.
        if (index < 0 || index >= childCount()) return nullptr;
        return Cell(index / columns, index % columns);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Only cells already handed out are searched, since Cell is what creates and records them;
        // an interface from elsewhere gives -1.
        for (const auto& [index, id] : cells_)
            if (QAccessible::accessibleInterface(id) == child) return index;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        TStringAlignGrid* grid = Grid();
        // CellRect works in viewport coordinates, so the screen point is converted once before the
        // search, the reverse of what a cell's rect() does.
        const QPoint at = grid->viewport()->mapFromGlobal(QPoint(x, y));
        for (int row = 0; row < grid->RowCount(); ++row)
            for (int column = 0; column < grid->ColCount(); ++column)
                if (grid->CellRect(column, row).contains(at)) return Cell(row, column);
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        if (!Grid()->hasFocus()) return nullptr;
        // Cell returns null if the current position lies outside the grid, so no cell is then
        // reported.
        return Cell(Grid()->CurrentRow(), Grid()->CurrentColumn());
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        return Cell(row + TStringAlignGrid::kFixedRows, column);
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override {
        // This uses SpokenText and not CellName, so a blank header gives an empty description.
        return SpokenText(Grid()->Cell(column, 0));
    }
    QString rowDescription(int row) const override {
        return SpokenText(Grid()->Cell(0, row + TStringAlignGrid::kFixedRows));
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return Grid()->ColCount(); }
    // Data rows only, whereas childCount includes the headers. With one fixed row, 3 data rows and
    // 2 columns, there are 8 children but 6 table cells.
    int rowCount() const override { return Grid()->RowCount() - TStringAlignGrid::kFixedRows; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    // Cell ids by child index, filled on demand from const methods, hence mutable.
    mutable std::map<int, QAccessible::Id> cells_;
};

QList<QAccessibleInterface*> GridCellAccessible::columnHeaderCells() const {
    if (!grid_ || row_ < TStringAlignGrid::kFixedRows) return {};
    // The cast holds because Factory answers for the grid's class with a GridAccessible.
    auto* table = static_cast<GridAccessible*>(parent());
    return {table->Cell(0, column_)};
}

QList<QAccessibleInterface*> GridCellAccessible::rowHeaderCells() const {
    if (!grid_ || row_ < TStringAlignGrid::kFixedRows) return {};
    auto* table = static_cast<GridAccessible*>(parent());
    // A cell of column 0 gets itself back here.
    return {table->Cell(row_, 0)};
}

// The class names are compared with their namespace, as Qt's meta-object system spells them, and
// each static_cast below rests on that match. Null leaves the object to other factories or Qt's
// own handling.
QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (className == QLatin1String("tracinor::TJLabel")) {
        auto* label = static_cast<TJLabel*>(object);
        // AccessibleLink is read only here and Qt keeps the interface it gets, so the flag must be
        // set before the label is first queried.
        return new LabelAccessible(label,
                                   label->AccessibleLink ? QAccessible::Link : QAccessible::Button,
                                   label->Caption());
    }
    if (className == QLatin1String("tracinor::TLinkLabel")) {
        auto* link = static_cast<TLinkLabel*>(object);
        return new LabelAccessible(link, QAccessible::Link, link->Caption());
    }
    if (className == QLatin1String("tracinor::TStringAlignGrid"))
        return new GridAccessible(static_cast<TStringAlignGrid*>(object));
    return nullptr;
}

} // namespace

void InstallAccessibility() {
    // The initialiser of a static local runs once, which keeps a second call from installing the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

} // namespace tracinor
