// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "TextFixture.h"
#include "platform/Rounding.h"

namespace tracinor {
namespace {

using namespace testing_text;

constexpr double kCell = 10 * 254.0 / 72.0; // the report font's em, tenths of a millimetre

// The first character (counted from 1) of a text as the filter places it, when nothing is in
// its way: right-aligned texts end before their anchor, centred ones are centred on it.
long StartCell(const FilterCall& item) {
    double col = item.X / kCell * 1.7;
    const double length = static_cast<double>(item.Text.size());
    if (item.Alignment == taRightJustify) col -= length;
    if (item.Alignment == taCenter) col -= length / 2;
    return std::max(1L, Round(col));
}

// Table 2 fits on one page and has no text in another's way: each row of the file is the
// page's texts of that row, each at the cell its position and alignment give (StartCell).
TEST(TextFilter, IntervalsTableByteForByte) {
    TempFolder folder;
    const std::string txt = SaveTable<TRpAsciiExportFilter>(2, folder / "t.txt");
    std::map<long, std::string> rows;
    for (const FilterCall& item : RecordTable(2)) {
        std::string& row = rows[Round(item.Y / kCell)];
        size_t begin = StartCell(item) - 1;
        // A text that would reach into the one before it starts one blank after it.
        if (begin < row.size()) begin = row.size() + 1;
        row.resize(begin, ' ');
        row += item.Text;
    }
    std::string expected;
    for (const auto& [index, row] : rows)
        expected += row + "\r\n";
    EXPECT_EQ(txt, expected);
    EXPECT_EQ(rows.begin()->first, 9);
    EXPECT_EQ(rows.size(), 11u);
    // The title, 15 characters centred on cell 50.65, starts at cell 43.
    EXPECT_EQ(CrLfLines(txt)[0], std::string(42, ' ') + "Les intervalles");
    EXPECT_NE(txt.find("80 - 120 bats/min 60 - 100 bats/min"), std::string::npos);
}

TEST(TextFilter, EveryTableWholeTextsNoBlankLineRowsAsComputed) {
    TempFolder folder;
    for (int page = 1; page <= 4; ++page) {
        SCOPED_TRACE(page);
        TTableReports reports;
        TRpAsciiExportFilter filter((folder / "t.txt").string());
        // Keep the buffers of the last page to look at the rows.
        reports.Export(page, filter);
        const std::string txt = ReadFile(folder / "t.txt");
        EXPECT_EQ(txt.find("\r\n\r\n"), std::string::npos);
        EXPECT_NE(txt.substr(0, 2), "\r\n");
        EXPECT_EQ(filter.LineCount(), 84);
        const std::vector<std::string> lines = CrLfLines(txt);
        // Every text whole, and the texts of one line in the order the run sent them.
        size_t line = 0, at = 0;
        int lastPage = 1;
        long lastRow = -1;
        for (const FilterCall& item : RecordTable(page)) {
            const long row = Round(item.Y / kCell);
            if (item.Page != lastPage || row != lastRow) {
                if (lastRow >= 0) ++line;
                at = 0;
            }
            lastPage = item.Page;
            lastRow = row;
            ASSERT_LT(line, lines.size());
            const size_t found = lines[line].find(item.Text, at);
            ASSERT_NE(found, std::string::npos) << item.Text << " in " << lines[line];
            at = found + item.Text.size();
        }
        EXPECT_EQ(line + 1, lines.size());
        // The last page's rows: column headers 13 (on a first page), footer lines 78 and 80.
        if (page > 1) {
            EXPECT_NE(filter.LineBuffer(13).find("Param\xE8tres"), std::string::npos);
        }
        EXPECT_NE(filter.LineBuffer(78).find("Tracinor : valeurs normales"), std::string::npos);
        EXPECT_NE(filter.LineBuffer(80).find("Version 1.0"), std::string::npos);
    }
}

TEST(TextFilter, TitleRowAndFirstColumnCells) {
    TempFolder folder;
    TTableReports reports;
    TRpAsciiExportFilter filter((folder / "t.txt").string());
    reports.Export(3, filter);
    EXPECT_EQ(filter.LineBuffer(9), std::string(44, ' ') + "Les indices");
    EXPECT_EQ(filter.LineBuffer(16).substr(0, 1), " ");
    EXPECT_TRUE(filter.LineBuffer(12).empty());
}

TEST(TextFilter, AlignmentsAndNoOverwriting) {
    TempFolder folder;
    TRpAsciiExportFilter filter((folder / "a.txt").string());
    TRpFont font;
    filter.Start(2100, 2970, font);
    filter.EndPage();
    EXPECT_EQ(ReadFile(folder / "a.txt"), ""); // nothing yet, and no blank line
    filter.NewPage();
    const double cell = 1 / 1.7 * kCell; // X of one character cell
    filter.TextOut(20 * cell, 2 * kCell, font, clWhite, taRightJustify, "right");
    filter.TextOut(20 * cell, 3 * kCell, font, clWhite, taCenter, "centre");
    filter.TextOut(20 * cell, 4 * kCell, font, clWhite, taLeftJustify, "left");
    // An earlier long text is never overwritten: the next one moves one blank past it.
    filter.TextOut(1 * cell, 5 * kCell, font, clWhite, taLeftJustify, "a long first text");
    filter.TextOut(6 * cell, 5 * kCell, font, clWhite, taLeftJustify, "second");
    filter.TextOut(1 * cell, 5 * kCell, font, clWhite, taLeftJustify, "x");
    // A centred text near the left edge starts at the first cell.
    filter.TextOut(1 * cell, 7 * kCell, font, clWhite, taCenter, "edge");
    // Rows at or beyond the line count (84) stay in the buffers unwritten.
    filter.TextOut(cell, 90 * kCell, font, clWhite, taLeftJustify, "below");
    EXPECT_THROW(filter.TextOut(cell, 201 * kCell, font, clWhite, taLeftJustify, "out"), Error);
    filter.EndPage();
    EXPECT_EQ(filter.LineBuffer(90), "below");
    filter.Finish();
    EXPECT_EQ(ReadFile(folder / "a.txt"), std::string(14, ' ') + "right\r\n" +
                                              std::string(16, ' ') + "centre\r\n" +
                                              std::string(19, ' ') + "left\r\n" +
                                              "a long first text second x\r\n"
                                              "edge\r\n");
    EXPECT_FALSE(filter.Active());
}

TEST(TextFilter, SecondStartKeepsTheFile) {
    TempFolder folder;
    TRpAsciiExportFilter filter((folder / "b.txt").string());
    TRpFont font;
    filter.Start(2100, 2970, font);
    filter.NewPage();
    filter.TextOut(100, 100, font, clWhite, taLeftJustify, "one");
    filter.EndPage();
    filter.Start(2100, 2970, font); // line count is no longer 0: same file
    filter.NewPage();
    filter.TextOut(100, 100, font, clWhite, taLeftJustify, "two");
    filter.EndPage();
    filter.Finish();
    EXPECT_EQ(ReadFile(folder / "b.txt"),
              std::string(4, ' ') + "one\r\n" + std::string(4, ' ') + "two\r\n");
}

} // namespace
} // namespace tracinor
