// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told of the window, through Qt's accessibility interfaces.
#include <QAccessible>
#include <QCoreApplication>
#include <QLabel>

#include "WindowFixture.h"

namespace tracinor {
namespace {

// Checks the window through the QAccessible interfaces that assistive technology uses: names,
// roles and states of labels and pictures, then the grids as tables with cells, headers, focus and
// screen positions. NameOf and RoleOf query one object and give a recognisable fallback when it
// has no interface, so such an object shows as a failed comparison rather than a null dereference.
// Spoken joins a cell's headers and text. The table rows counted here start below the header, one
// less than the grid's own row numbers.
QString NameOf(QObject* object) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    return accessible ? accessible->text(QAccessible::Name) : QStringLiteral("<none>");
}

QAccessible::Role RoleOf(QObject* object) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    return accessible ? accessible->role() : QAccessible::NoRole;
}

TEST_F(WindowTest, EntriesLinksAndTitlesHaveTheirTextsAndRoles) {
    // The entries of the pages are the radio buttons of the pages, the others buttons.
    for (TJLabel* entry : form->SidebarEntries()) {
        EXPECT_EQ(NameOf(entry), entry->Caption());
        EXPECT_EQ(RoleOf(entry), entry->ShowsPage ? QAccessible::RadioButton : QAccessible::Button)
            << entry->Caption().toStdString();
    }
    for (TJLabel* link : {form->JLabel9, form->JLabel10, form->JLabel11}) {
        EXPECT_EQ(NameOf(link), link->Caption());
        EXPECT_EQ(RoleOf(link), QAccessible::Link);
    }
    for (TLinkLabel* link : {form->MailLink, form->AboutLink1, form->AboutLink2}) {
        EXPECT_EQ(NameOf(link), link->Caption());
        EXPECT_EQ(RoleOf(link), QAccessible::Link);
    }
    EXPECT_EQ(NameOf(form->JLabel10), QStringLiteral("Les diff\u00E9rents intervalles"));
    for (QLabel* title :
         {form->TitleLabel1, form->TitleLabel2, form->TitleLabel3, form->TitleLabel4}) {
        EXPECT_EQ(NameOf(title), title->text());
        EXPECT_EQ(RoleOf(title), QAccessible::StaticText);
    }
}

// A press through accessibility is a click.
// The press is answered at once and the click follows, so that a click which asks a question
// (Copier) does not hold the reader that pressed.
TEST_F(WindowTest, APressThroughAccessibilityIsAClickOnceTheReaderIsAnswered) {
    QAccessibleActionInterface* action =
        QAccessible::queryAccessibleInterface(form->JLabel5)->actionInterface();
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
    const int before = form->CurrentPage();
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(form->CurrentPage(), before);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->CurrentPage(), 4);
}

TEST_F(WindowTest, EachGridIsATableWithItsHeaderRowRowsColumnsAndCells) {
    struct Case {
        int table, rows, columns;
        const char* title;
    };
    // The table number is also the page number given to GridOfPage, and rows leaves out the
    // header. Table 1 thus has 38 rows of data and (38 + 1) * 4 = 156 accessible children.
    for (const Case c :
         {Case{1, 38, 4, "Les d\u00E9flexions"}, Case{2, 7, 4, "Les diff\u00E9rents intervalles"},
          Case{3, 15, 4, "Les indices"}, Case{4, 14, 2, "Le dictionnaire"}}) {
        SCOPED_TRACE(c.table);
        TStringAlignGrid* grid = form->GridOfPage(c.table);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(grid);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::Table);
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(c.title));
        QAccessibleTableInterface* table = accessible->tableInterface();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->rowCount(), c.rows);
        EXPECT_EQ(table->columnCount(), c.columns);
        EXPECT_EQ(accessible->childCount(), (c.rows + 1) * c.columns) << "the header row too";
        // Every cell's text, and each cell is the table's child where the table says.
        for (int row = 0; row < c.rows; ++row)
            for (int column = 0; column < c.columns; ++column) {
                QAccessibleInterface* cell = table->cellAt(row, column);
                ASSERT_NE(cell, nullptr);
                // Accessible row 0 is the grid's row 1, hence the + 1. simplified() trims the ends
                // and makes each run of blanks one, so a cell holding a single blank becomes empty
                // and is expected to be named as not filled in.
                const QString text = grid->Cell(column, row + 1).simplified();
                EXPECT_EQ(cell->text(QAccessible::Name),
                          text.isEmpty() ? QStringLiteral("non renseign\u00E9") : text);
                EXPECT_EQ(cell->role(), QAccessible::Cell);
                EXPECT_EQ(accessible->child(accessible->indexOfChild(cell)), cell);
                EXPECT_EQ(cell->parent(), accessible);
            }
        QAccessibleInterface* header = accessible->child(0);
        EXPECT_EQ(header->role(), QAccessible::ColumnHeader);
        EXPECT_EQ(header->text(QAccessible::Name), grid->Cell(0, 0).simplified());
        // Rows run from 0 to c.rows - 1, so c.rows is the first one past the end and has to give
        // null instead of a cell.
        EXPECT_EQ(table->cellAt(c.rows, 0), nullptr);
    }
}

// What a screen reader reads of a cell: its row's header, its column's header, its text.
QString Spoken(QAccessibleInterface* cell) {
    QAccessibleTableCellInterface* place = cell->tableCellInterface();
    QStringList parts;
    for (QAccessibleInterface* header : place->rowHeaderCells())
        parts << header->text(QAccessible::Name);
    for (QAccessibleInterface* header : place->columnHeaderCells())
        parts << header->text(QAccessible::Name);
    parts << cell->text(QAccessible::Name);
    return parts.join(QStringLiteral(", "));
}

TEST_F(WindowTest, AScreenReaderReadsACellWithItsHeaders) {
    QAccessibleTableInterface* table =
        QAccessible::queryAccessibleInterface(form->DeflectionsGrid)->tableInterface();
    ASSERT_NE(table, nullptr);
    // The first data row: "Amplitude de l'  onde P en DII" as stored, its blanks as one.
    QAccessibleInterface* cell = table->cellAt(0, 1);
    EXPECT_EQ(Spoken(cell), QStringLiteral("Amplitude de l' onde P en DII, Enfants, < 2,5 mm"));
    EXPECT_EQ(cell->tableCellInterface()->rowIndex(), 0);
    EXPECT_EQ(cell->tableCellInterface()->columnIndex(), 1);
    EXPECT_EQ(cell->tableCellInterface()->table()->object(), form->DeflectionsGrid);
    EXPECT_EQ(table->columnDescription(2), QStringLiteral("Hommes"));
    // A blank cell is named for what its silence means; its row's header is the row's first
    // cell, from any cell of the row, the first included.
    EXPECT_EQ(Spoken(table->cellAt(13, 1)),
              QStringLiteral("Amplitude de l' onde R en VF, Enfants, non renseign\u00E9"));
    // Accessible row 13 is grid row 14. The grid still holds the blank, so the spoken text is
    // supplied by the accessibility side and the display is unchanged.
    EXPECT_EQ(form->DeflectionsGrid->Cell(1, 14), QStringLiteral(" ")) << "its screen text";
    for (int row : {0, 13, 37})
        for (int column : {0, 3}) {
            const QList<QAccessibleInterface*> headers =
                table->cellAt(row, column)->tableCellInterface()->rowHeaderCells();
            ASSERT_EQ(headers.size(), 1);
            EXPECT_EQ(headers[0], table->cellAt(row, 0)) << row << "," << column;
        }
}

// The index page's pictures are named, the diagram described by what it shows; the sidebar entry
// of the page shown is checked.
TEST_F(WindowTest, ThePicturesAreNamedAndThePageShownIsChecked) {
    EXPECT_EQ(NameOf(form->IndexBanner), QStringLiteral("TRACINOR"));
    EXPECT_EQ(RoleOf(form->IndexBanner), QAccessible::Graphic);
    EXPECT_EQ(NameOf(form->IndexDiagram),
              QStringLiteral("Sch\u00E9ma de l'\u00E9lectrocardiogramme"));
    const QString description =
        QAccessible::queryAccessibleInterface(form->IndexDiagram)->text(QAccessible::Description);
    for (const char* shown : {"onde P", "complexe QRS", "ondes Q, R et S", "onde T", "segment PQ",
                              "segment ST", "intervalle PR", "intervalle QT"})
        EXPECT_TRUE(description.contains(QString::fromLatin1(shown))) << shown;
    auto checked = [](TJLabel* entry) {
        const QAccessible::State state = QAccessible::queryAccessibleInterface(entry)->state();
        EXPECT_TRUE(state.checkable) << entry->Caption().toStdString();
        // The state's fields are bit-fields of a wider integer type; the conversion makes the
        // lambda return a plain bool to compare with the case's.
        return bool(state.checked);
    };
    struct Case {
        void (TProgramForm::*click)();
        bool index, dictionary, about;
    };
    // The cases run in sequence on one form, so each click starts from the page the case before it
    // left. The null click tests the window as it opens, and JLabel10 leads to a page that none of
    // the three entries stands for, so none stays checked.
    for (const Case c :
         {Case{nullptr, true, false, false}, Case{&TProgramForm::JLabel5Click, false, true, false},
          Case{&TProgramForm::JLabel7Click, false, false, true},
          Case{&TProgramForm::JLabel1Click, true, false, false},
          Case{&TProgramForm::JLabel10Click, false, false, false}}) {
        if (c.click) (form.get()->*c.click)();
        SCOPED_TRACE(form->CurrentPage());
        EXPECT_EQ(checked(form->JLabel1), c.index);
        EXPECT_EQ(checked(form->JLabel5), c.dictionary);
        EXPECT_EQ(checked(form->JLabel7), c.about);
    }
    // JLabel2 is the Copier command and opens no page, so it must not offer a checked state.
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(form->JLabel2)->state().checkable);
}

// The focused grid tells which row the keyboard is on, and where its cells are on the screen.
TEST_F(WindowTest, TheFocusedGridsCellIsTheKeyboardsRow) {
    // A widget gets the keyboard focus only in the active window, so the window is made active
    // before setFocus.
    ShowActive();
    form->SetCurrentPage(1);
    TStringAlignGrid* grid = form->DeflectionsGrid;
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(grid);
    QAccessibleInterface* focused = accessible->focusChild();
    ASSERT_NE(focused, nullptr);
    // Table 1 has 38 rows, so End lands on row 37, counted from 0 below the header.
    EXPECT_EQ(focused->tableCellInterface()->rowIndex(), 37);
    EXPECT_EQ(focused->tableCellInterface()->columnIndex(), 0);
    EXPECT_TRUE(focused->state().focused);
    EXPECT_EQ(focused->rect().size(), QSize(246, 17));
    QTest::keyClick(grid, Qt::Key_Right);
    // The pointers are compared, so focusChild and cellAt have to hand out the same interface for
    // the same cell, and the one held in focused has to stay usable after the focus moves on.
    EXPECT_EQ(accessible->focusChild(), accessible->tableInterface()->cellAt(37, 1));
    EXPECT_FALSE(focused->state().focused) << "the row's first cell no longer";
    QTest::keyClick(grid, Qt::Key_Left);
    EXPECT_TRUE(accessible->tableInterface()->cellAt(0, 0)->state().offscreen)
        << "the first row scrolled away";
    // rect() and childAt both work in screen coordinates, so the centre of the cell's rectangle
    // must lead back to that cell.
    const QRect shown = accessible->tableInterface()->cellAt(37, 2)->rect();
    EXPECT_EQ(accessible->childAt(shown.center().x(), shown.center().y()),
              accessible->tableInterface()->cellAt(37, 2));
}

} // namespace
} // namespace tracinor
