// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "TextFixture.h"

namespace tracinor {
namespace {

using namespace testing_text;

// Builds a position list in one update, the way the tests below need it: additions count only
// between BeginUpdate and EndUpdate, and numbers are looked up only after the update has ended.
// Entries stay in the order they were added, while their numbers follow ascending value.
TRpPositions Collect(const std::vector<double>& xs, double latitude) {
    TRpPositions positions;
    positions.Latitude = latitude;
    positions.BeginUpdate();
    for (double x : xs)
        positions.AddPosition(x);
    positions.EndUpdate();
    return positions;
}

TEST(Positions, MergesByRoundingAndNumbersAscending) {
    // 1741.7396 is added first yet gets number 5, since order of arrival decides only the place in
    // the list.
    TRpPositions p = Collect({1741.7396, 526.0104, 1037.9479, 526.4, 1048.53125, 1051.1771}, 0);
    ASSERT_EQ(p.Entries().size(), 5u); // 526.4 rounds to 526: merged into the second entry
    EXPECT_EQ(p.GetPosition(526.0104), 1);
    EXPECT_EQ(p.GetPosition(1037.9479), 2);
    EXPECT_EQ(p.GetPosition(1048.53125), 3);
    EXPECT_EQ(p.GetPosition(1051.1771), 4);
    EXPECT_EQ(p.GetPosition(1741.7396), 5);
    // Halves go to even: 10.5 and 11.5 stay apart, 10.5 joins 10.
    TRpPositions halves = Collect({10.0, 10.5, 11.5}, 0);
    EXPECT_EQ(halves.Entries().size(), 2u);
}

TEST(Positions, AddsNothingOutsideAnUpdate) {
    TRpPositions p;
    p.AddPosition(100);
    EXPECT_TRUE(p.Entries().empty());
    // 0 is the answer for a position the list does not hold, as real numbers start at 1.
    EXPECT_EQ(p.GetPosition(100), 0);
}

TEST(Positions, LookupIsByListOrderWithinTheLatitude) {
    // 101.2 and 100.1 are two entries (they round apart); with latitude 1.0 a lookup of 100.6
    // finds the earlier entry (101.2) although 100.1 is nearer.
    TRpPositions p = Collect({101.2, 100.1}, 1.0);
    // 100.6 is 0.6 from 101.2, within the latitude, so the search stops at that first entry.
    EXPECT_EQ(p.GetPosition(100.6), p.GetPosition(101.2));
    EXPECT_EQ(p.GetPosition(101.2), 2);
    // 100.1 is 1.1 from 101.2, just beyond the latitude, so the lookup passes that entry and
    // reaches its own.
    EXPECT_EQ(p.GetPosition(100.1), 1);
    EXPECT_EQ(p.GetPosition(500), 0);
}

TEST(Positions, MergedPositionKeepsItsEntryAtLatitudeZero) {
    // 200.3 was merged into 200.1 by rounding; at latitude 0 it still gets that entry's number.
    TRpPositions p = Collect({300.0, 200.1, 200.3}, 0);
    // 200.3 differs from the stored 200.1, so an exact comparison alone would miss it; both round
    // to 200.
    EXPECT_EQ(p.GetPosition(200.3), 1);
    EXPECT_EQ(p.GetPosition(200.1), 1);
    EXPECT_EQ(p.GetPosition(300.0), 2);
    EXPECT_EQ(p.GetPosition(250.0), 0);
}

TEST(Positions, NonPositivePositionsKeepNumberZero) {
    // Numbering starts at the first value above 0, so 7 gets number 1 although two entries precede
    // it.
    TRpPositions p = Collect({-5, 0, 7}, 0);
    EXPECT_EQ(p.GetPosition(-5), 0);
    EXPECT_EQ(p.GetPosition(0), 0);
    EXPECT_EQ(p.GetPosition(7), 1);
}

// Writes every processed cell as "column,line=text;".
class CellDump : public TRpAbstractExportFilter {
public:
    using TRpAbstractExportFilter::TRpAbstractExportFilter;
    // GetText takes the column first, then the line, both counted from 1.
    void WritePage() override {
        ++pages;
        for (int y = 1; y <= LineCount(); ++y)
            for (int x = 1; x <= ColumnCount(); ++x)
                if (!GetText(x, y).empty())
                    WriteString(std::to_string(x) + std::string(",") + std::to_string(y) + "=" +
                                std::string(GetText(x, y)) + ";");
    }
    int pages = 0;
};

TEST(AbstractFilter, NumbersEachPageAfreshAndReadsTheFirstEntryOfACell) {
    TempFolder folder;
    CellDump filter((folder / "cells").string());
    EXPECT_EQ(filter.GetFilterName(), "RpAbstract");
    EXPECT_FALSE(filter.GetStreaming());
    const TRpFont font;
    filter.Start(2100, 2970, font);
    EXPECT_TRUE(filter.Active());
    filter.EndPage(); // before the first page: nothing to number
    EXPECT_EQ(filter.LineCount(), 0);
    EXPECT_EQ(filter.ColumnCount(), 0);
    filter.NewPage();
    // Sent before "a" but further right, so it becomes column 2.
    filter.TextOut(900, 50, font, clWhite, taLeftJustify, "b");
    filter.TextOut(300, 50, font, clWhite, taLeftJustify, "a");
    // 300.2 rounds to 300 and shares column 1 with "a".
    filter.TextOut(300.2, 700, font, clWhite, taCenter, "c");
    filter.TextOut(300, 700, font, clWhite, taCenter, "hidden"); // same cell as "c"
    filter.EndPage();
    EXPECT_EQ(filter.ColumnCount(), 2);
    EXPECT_EQ(filter.LineCount(), 2); // dense, whatever the distance
    // The page's entries are gone once it ends, while its column and line counts can still be
    // read.
    EXPECT_TRUE(filter.Entries().empty());
    filter.NewPage();
    // Alone on its page, this item lands in cell 1,1 however large its coordinates.
    filter.TextOut(5000, 9000, font, clWhite, taLeftJustify, "d");
    filter.EndPage();
    EXPECT_EQ(filter.ColumnCount(), 1);
    filter.Finish();
    EXPECT_FALSE(filter.Active());
    // The EndPage sent before the first NewPage counts too, though it writes no cell.
    EXPECT_EQ(filter.pages, 3);
    EXPECT_EQ(ReadFile(folder / "cells"), "1,1=a;2,1=b;1,2=c;1,1=d;");
}

TEST(AbstractFilter, FileThatCannotBeCreatedFailsStart) {
    CellDump filter("/nonexistent-folder/x.csv");
    // The constructor stands outside the expectation, so the error must come from Start.
    EXPECT_THROW(filter.Start(2100, 2970, TRpFont{}), FileError);
}

} // namespace
} // namespace tracinor
