// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "catalog/TableCatalog.h"
#include "platform/Errors.h"

namespace tracinor {
namespace {

// Checks the stored reference tables against known sizes, headers and exact texts, down to single
// blanks. Tables are numbered from 1 and row 0 holds the headers, while Cell takes the column
// before the row. The first test establishes that no cell is empty, which the second relies on
// when it reads first and last characters.
TEST(ReferenceTables, SizesAndHeaders) {
    struct Expect {
        int number, columns, rows;
        const char* header0;
    };
    int cells = 0;
    for (Expect e : {Expect{1, 4, 39, "Param\xE8tres"}, Expect{2, 4, 8, "Param\xE8tres"},
                     Expect{3, 4, 16, "Param\xE8tres"}, Expect{4, 2, 15, " Param\xE8tres"}}) {
        const ReferenceTable& t = Table(e.number);
        EXPECT_EQ(t.ColCount(), e.columns);
        EXPECT_EQ(t.RowCount(), e.rows);
        EXPECT_EQ(t.Cell(0, 0), e.header0);
        cells += t.ColCount() * t.RowCount();
        for (int r = 0; r < t.RowCount(); ++r)
            for (int c = 0; c < t.ColCount(); ++c)
                EXPECT_FALSE(t.Cell(c, r).empty());
    }
    // 4 * 39 + 4 * 8 + 4 * 16 + 2 * 15 = 282, header rows included.
    EXPECT_EQ(cells, 282);
    EXPECT_THROW(Table(5), Error);
    // Columns count from 0, so 4 is the first one outside a four-column table.
    EXPECT_THROW(Table(1).Cell(4, 0), Error);
}

TEST(ReferenceTables, BlanksAreKeptExactly) {
    // Cells with one trailing blank, as (table, row, column).
    struct Cell {
        int table, row, column;
    };
    for (Cell c : {Cell{1, 5, 1}, Cell{1, 5, 2}, Cell{1, 5, 3}, Cell{1, 9, 1}, Cell{1, 27, 1},
                   Cell{1, 28, 1}, Cell{1, 31, 1}, Cell{2, 5, 1}, Cell{2, 6, 1}}) {
        const std::string& text = Table(c.table).Cell(c.column, c.row);
        EXPECT_EQ(text.back(), ' ') << c.table << " " << c.row << " " << c.column;
        // Exactly one trailing blank: the character before it must be something else.
        EXPECT_NE(text[text.size() - 2], ' ');
    }
    int trailing = 0;
    for (int t = 1; t <= 3; ++t)
        for (int r = 0; r < Table(t).RowCount(); ++r)
            for (int c = 0; c < 4; ++c) {
                const std::string& text = Table(t).Cell(c, r);
                // A cell that is a single blank stands for a missing value and is not counted as
                // text with a trailing blank.
                if (text != " " && text.back() == ' ') ++trailing;
                if (text != " ") {
                    EXPECT_NE(text.front(), ' ');
                }
            }
    // Equals the length of the list above, so no other cell of tables 1 to 3 ends in a blank.
    EXPECT_EQ(trailing, 9);
    for (int r : {14, 18, 19, 20, 21, 22, 23, 24, 25, 26})
        EXPECT_EQ(Table(1).Cell(1, r), " ");
    EXPECT_EQ(Table(1).Cell(0, 1), "Amplitude de l'  onde P en DII");
    // Split after each escape that is followed by f, c or d, which are hexadecimal digits too.
    EXPECT_EQ(Table(1).Cell(0, 8), "D\xE9"
                                   "flexion intrins\xE9"
                                   "co\xEF"
                                   "de en V1 V2");
    EXPECT_EQ(Table(1).Cell(1, 31), "- 30\xB0 \xE0 + 110\xB0 ");
    EXPECT_EQ(Table(3).Cell(1, 2), "-");
    // In table 4 every cell, headers included, starts with exactly one blank.
    for (int r = 0; r < 15; ++r)
        for (int c = 0; c < 2; ++c) {
            const std::string& text = Table(4).Cell(c, r);
            EXPECT_EQ(text[0], ' ');
            EXPECT_NE(text[1], ' ');
        }
    EXPECT_EQ(Table(4).Cell(1, 14), " onde positive inconstante observ\xE9"
                                    "e apr\xE8s l' onde T");
    EXPECT_EQ(std::string(TableOfPage(2).PageTitle), "Les diff\xE9rents intervalles");
}

} // namespace
} // namespace tracinor
