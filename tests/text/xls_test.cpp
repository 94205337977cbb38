// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "TextFixture.h"
#include "platform/RegionalSettings.h"

namespace tracinor {
namespace {

using namespace testing_text;

// Sets the regional settings for the length of a test.
class WithSettings {
public:
    explicit WithSettings(const RegionalSettings& settings) : saved_(RegionalSettings::Current()) {
        RegionalSettings::SetCurrent(settings);
    }
    ~WithSettings() { RegionalSettings::SetCurrent(saved_); }

private:
    RegionalSettings saved_;
};

struct Cell {
    int Record, Row, Column;
    std::string Label;
    double Number = 0;
};

int Word(const std::string& data, size_t at) {
    return static_cast<unsigned char>(data[at]) | static_cast<unsigned char>(data[at + 1]) << 8;
}

// Splits a workbook into its records; cell records become Cells.
std::vector<Cell> Cells(const std::string& xls, std::vector<int>* identifiers = nullptr) {
    std::vector<Cell> cells;
    size_t at = 0;
    while (at + 4 <= xls.size()) {
        const int id = Word(xls, at), length = Word(xls, at + 2);
        const std::string data = xls.substr(at + 4, length);
        if (identifiers) identifiers->push_back(id);
        if (id == 0x0003 || id == 0x0004) {
            Cell cell{id, Word(data, 0), Word(data, 2), "", 0};
            if (id == 0x0004) cell.Label = data.substr(8, static_cast<unsigned char>(data[7]));
            if (id == 0x0003) std::memcpy(&cell.Number, data.data() + 7, 8);
            cells.push_back(cell);
        }
        at += 4 + length;
    }
    EXPECT_EQ(at, xls.size());
    return cells;
}

TEST(XlsFilter, RecordsByteForByte) {
    WithSettings french(RegionalSettings::French());
    TempFolder folder;
    TRpXLSFilter filter((folder / "r.xls").string());
    const TRpFont font;
    filter.Start(2100, 2970, font);
    filter.EndPage();
    filter.NewPage();
    filter.TextOut(300, 100, font, clWhite, taCenter, "12,5");
    filter.TextOut(600, 100, font, clWhite, taCenter, "Onde \xE9");
    filter.TextOut(300, 200, font, clWhite, taCenter, "");   // an empty line: no record
    filter.TextOut(600, 300, font, clWhite, taCenter, "-3"); // its row still counts
    filter.EndPage();
    filter.Finish();
    const std::string expected =
        std::string("\x09\x08\x06\x00\x00\x00\x10\x00\x00\x00", 10) +
        // code page 1252; font Arial, 10 points (200 twentieths), plain; cell format 0: font 0,
        // format 0, every attribute off
        std::string("\x42\x00\x02\x00\xE4\x04", 6) +
        std::string("\x31\x00\x0A\x00\xC8\x00\x00\x00\x05", 9) + "Arial" +
        std::string("\x43\x00\x04\x00\x00\x00\x00\x00", 8) +
        std::string("\x00\x02\x0A\x00", 4) + std::string(10, '\0') +
        // number 12.5 at row 0, column 0
        std::string("\x03\x00\x0F\x00\x00\x00\x00\x00\x00\x00\x00"
                    "\x00\x00\x00\x00\x00\x00\x29\x40",
                    19) +
        // label at row 0, column 1
        std::string("\x04\x00\x0E\x00\x00\x00\x01\x00\x00\x00\x00\x06", 12) + "Onde \xE9" +
        // number -3 at row 2, column 1
        std::string("\x03\x00\x0F\x00\x02\x00\x01\x00\x00\x00\x00"
                    "\x00\x00\x00\x00\x00\x00\x08\xC0",
                    19) +
        std::string("\x0A\x00\x00\x00", 4);
    EXPECT_EQ(ReadFile(folder / "r.xls"), expected);
}

TEST(XlsFilter, FrenchNumbersAndLabels) {
    const RegionalSettings french = RegionalSettings::French();
    struct Case {
        const char* text;
        bool number;
        double value;
    };
    for (const Case& c :
         {Case{"12,5", true, 12.5}, Case{"1250,5", true, 1250.5}, Case{"-0,25", true, -0.25},
          Case{"+7", true, 7}, Case{"1,5e3", true, 1500}, Case{"12.5", false, 0},
          Case{"< 2,5 mm", false, 0}, Case{"60 - 100 ms", false, 0}, Case{" ", false, 0},
          Case{"", false, 0}, Case{",", false, 0}, Case{"1,2,3", false, 0}, Case{"nan", false, 0},
          Case{"1e", false, 0}}) {
        SCOPED_TRACE(c.text);
        const auto value = TRpXLSFilter::ReadNumber(c.text, french);
        EXPECT_EQ(value.has_value(), c.number);
        if (value) {
            EXPECT_EQ(*value, c.value);
        }
    }

    // Through the filter: thousands separators removed for the test, labels kept as received.
    WithSettings settings(french);
    TempFolder folder;
    TRpXLSFilter filter((folder / "n.xls").string());
    const TRpFont font;
    filter.Start(2100, 2970, font);
    filter.NewPage();
    const char* texts[] = {"1 250,5", "< 2,5 mm", "60 - 100 ms", " ", "12,5"};
    for (int i = 0; i < 5; ++i)
        filter.TextOut(300, 100 + 100 * i, font, clWhite, taCenter, texts[i]);
    filter.EndPage();
    filter.Finish();
    const std::vector<Cell> cells = Cells(ReadFile(folder / "n.xls"));
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_EQ(cells[0].Record, 3);
    EXPECT_EQ(cells[0].Number, 1250.5);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(cells[i].Record, 4);
        EXPECT_EQ(cells[i].Label, texts[i]);
        EXPECT_EQ(cells[i].Row, i);
    }
    EXPECT_EQ(cells[4].Number, 12.5);
}

TEST(XlsFilter, LabelsAreCutAt255Characters) {
    TempFolder folder;
    TRpXLSFilter filter((folder / "l.xls").string());
    const TRpFont font;
    filter.Start(2100, 2970, font);
    filter.NewPage();
    filter.TextOut(300, 100, font, clWhite, taCenter, std::string(300, 'a'));
    filter.EndPage();
    filter.Finish();
    const std::string xls = ReadFile(folder / "l.xls");
    ASSERT_EQ(xls.size(), 10u + 28u + 14u + 4u + 8u + 255u + 4u);
    EXPECT_EQ(Word(xls, 54), 8 + 255);
    EXPECT_EQ(static_cast<unsigned char>(xls[52 + 11]), 255);
    EXPECT_EQ(Cells(xls)[0].Label, std::string(255, 'a'));
}

// The deflections table as one block: title, column headers, the 38 data rows in table order,
// then the two footer lines; the running row is kept in the report's formulas.
TEST(XlsFilter, DeflectionsRowsAndRunningRow) {
    WithSettings french(RegionalSettings::French());
    TempFolder folder;
    TTableReports reports;
    // The window gets to process its messages after the progress update of every row.
    std::vector<int> progress;
    reports.ReportFiches.OnProcessMessages = [&] {
        if (reports.ReportFiches.Printer())
            progress.push_back(reports.ReportFiches.Printer()->Progress);
    };
    TRpXLSFilter filter((folder / "t.xls").string());
    reports.Export(1, filter);
    reports.ReportFiches.OnProcessMessages = nullptr;
    // The run itself also lets messages through between detail bands: the filter's updates
    // are the rising percentages 0, 2, 4, ... (i x 100 div 42).
    std::vector<int> rows;
    for (int i = 0; i < 42; ++i)
        rows.push_back(i * 100 / 42);
    EXPECT_TRUE(std::search(progress.begin(), progress.end(), rows.begin(), rows.end()) !=
                progress.end());
    std::vector<int> ids;
    const std::vector<Cell> cells = Cells(ReadFile(folder / "t.xls"), &ids);
    ASSERT_GT(ids.size(), 5u);
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 5),
              (std::vector<int>{0x0809, 0x0042, 0x0031, 0x0043, 0x0200}));
    EXPECT_EQ(ids.back(), 0x000A);
    EXPECT_EQ(reports.ReportFiches.Formulas().GetConstant("___XLGlobRow"), 42);

    std::map<std::pair<int, int>, std::string> grid;
    for (const Cell& cell : cells) {
        EXPECT_EQ(cell.Record, 4) << cell.Label; // no cell of the table reads as a number
        grid[{cell.Row, cell.Column}] = cell.Label;
    }
    EXPECT_EQ(grid[std::make_pair(0, 3)], "Les d\xE9"
                                          "flexions");
    const ReferenceTable& table = Table(1);
    const int columns[] = {0, 1, 4, 5};
    for (int r = 0; r < table.RowCount(); ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(grid[std::make_pair(1 + r, columns[c])], table.Cell(c, r))
                << "row " << r << " column " << c;
    EXPECT_EQ(grid[std::make_pair(40, 2)].substr(0, 8), "Tracinor");
    EXPECT_EQ(grid[std::make_pair(41, 2)].substr(0, 11), "Version 1.0");
    EXPECT_EQ(grid.rbegin()->first.first, 41);

    // A second save of the same template starts again at row 0, with the same bytes.
    TRpXLSFilter again((folder / "u.xls").string());
    reports.Export(1, again);
    EXPECT_EQ(ReadFile(folder / "u.xls"), ReadFile(folder / "t.xls"));
}

TEST(XlsFilter, RowsAboveTheRecordRangeFailTheRun) {
    TempFolder folder;
    TRpXLSFilter filter((folder / "big.xls").string());
    EXPECT_THROW(filter.WriteCell(3, 70000, 0, "x"), Error); // no stream either way
    const TRpFont font;
    filter.Start(2100, 2970, font);
    EXPECT_THROW(filter.WriteCell(3, 65536, 0, "x"), Error);
    EXPECT_THROW(filter.WriteCell(3, 0, 65536, "x"), Error);
}

// A sheet holds 65,536 rows: the line that would be row 65,537 fails the run when it comes,
// with a message that names the limit, and the save leaves no file.
TEST(XlsFilter, PageBeyondTheSheetFailsAtTheFirstLineTooMany) {
    TempFolder folder;
    const TRpFont font;
    {
        TRpXLSFilter full((folder / "full.xls").string());
        full.Start(2100, 2970, font);
        full.NewPage();
        for (int line = 0; line < 65536; ++line) // two items a line, the second merged
            for (double y : {10.0 + 3 * line, 10.3 + 3 * line})
                full.TextOut(300, y, font, clWhite, taCenter, "x");
        full.EndPage();
        full.Finish();
        const std::vector<Cell> cells = Cells(ReadFile(folder / "full.xls"));
        ASSERT_EQ(cells.size(), 65536u);
        EXPECT_EQ(cells.back().Row, 65535);
    }
    auto filter = std::make_unique<TRpXLSFilter>((folder / "over.xls").string());
    filter->Start(2100, 2970, font);
    filter->NewPage();
    for (int line = 0; line < 65536; ++line)
        filter->TextOut(300, 10.0 + 3 * line, font, clWhite, taCenter, "x");
    try {
        filter->TextOut(300, 10.0 + 3 * 65536, font, clWhite, taCenter, "x");
        FAIL() << "the 65,537th line was taken";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("65536 rows"), std::string::npos) << error.what();
    }
    filter.reset(); // the run ends with the error: the filter goes, and its file with it
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::exists(folder / "full.xls"));
}

// A table of 100,000 rows through the four-column template: the run stops at the row that
// crosses the sheet's limit, long before the end of the table, and leaves no file.
TEST(XlsFilter, LongTableFailsWhereItCrossesTheRowLimit) {
    class LongTable : public TFeedTable {
    public:
        int RowCount() const override { return 100001; }
        const std::string& Cell(int column, int row) const override {
            cell_ = std::to_string(row) + "," + std::to_string(column);
            return cell_;
        }

    private:
        mutable std::string cell_;
    };
    const LongTable table;
    TReportFiches report;
    TRowFeed feed;
    feed.SetSource(1, {&table, &report, "Longue"});
    int rows = 0;
    report.OnNeedData = [&] {
        ++rows;
        return feed.FeedReportRow();
    };
    feed.Page = 1;
    feed.RowCursor1 = 1;
    TempFolder folder;
    {
        TRpXLSFilter filter((folder / "long.xls").string());
        try {
            report.ExportToFilter(filter);
            FAIL() << "the run wrote a sheet of more than 65,536 rows";
        } catch (const Error& error) {
            EXPECT_NE(std::string(error.what()).find("65536 rows"), std::string::npos)
                << error.what();
        }
    } // the save command releases the filter after the error
    // Lines 1 and 2 are the title and the headers, then one line a detail row.
    EXPECT_GE(rows, 65534);
    EXPECT_LE(rows, 65536);
    EXPECT_TRUE(folder.Files().empty());
}

} // namespace
} // namespace tracinor
