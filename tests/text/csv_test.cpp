// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "TextFixture.h"

namespace tracinor {
namespace {

using namespace testing_text;

// What the filter answers and its listing are in tests/cli/filter_answers_test.cpp, with every
// other filter's. Its component also publishes the separator every CSV filter writes.
TEST(CsvFilter, SeparatorComponentResetsAndSetsTheSharedSeparator) {
    TRpCommaSeparatedFilter::SetSeparator(';');
    {
        TRpCSVFilter component;
        EXPECT_EQ(component.Separator(), ',');
        component.SetSeparator('\t');
        EXPECT_EQ(TRpCommaSeparatedFilter::Separator(), '\t');
    }
    TRpCommaSeparatedFilter::SetSeparator(',');
}

TEST(CsvFilter, IntervalsTableByteForByte) {
    TempFolder folder;
    const std::string csv = SaveTable<TRpCommaSeparatedFilter>(2, folder / "t.csv");
    const std::string expected =
        "\"\",\"\",\"\",\"Les intervalles\",\"\",\"\"\r\n"
        "\"Param\xE8tres\",\"Enfants\",\"\",\"\",\"Hommes\",\"Femmes\"\r\n"
        "\"Intervalle PP\",\"500 - 750 ms\",\"\",\"\",\"600 - 1000 ms\",\"600 - 1000 ms\"\r\n"
        "\"Fr\xE9quence cardiaque\",\"80 - 120 bats/min\",\"\",\"\",\"60 - 100 bats/min\","
        "\"60 - 100 bats/min\"\r\n"
        "\"Intervalle PR\",\"100 - 170 ms\",\"\",\"\",\"120 - 200 ms\",\"120 - 200 ms\"\r\n"
        "\"Segment PQ\",\"< 60 ms\",\"\",\"\",\"< 80 ms\",\"< 80 ms\"\r\n"
        "\"Segment ST\",\"< 120 ms \",\"\",\"\",\"< 160 ms\",\"< 160 ms\"\r\n"
        "\"Intervalle QT corrig\xE9\",\"310 - 380 ms \",\"\",\"\",\"350 - 440 ms\","
        "\"350 - 460 ms\"\r\n"
        "\"Rapport QT/Qtc\",\"< 10 %\",\"\",\"\",\"< 10 %\",\"< 10 %\"\r\n"
        "\"\",\"\",\"Tracinor : valeurs normales de l'\xE9lectrocardiogramme\",\"\",\"\",\"\"\r\n"
        "\"\",\"\",\"Version 1.0 - valeurs de r\xE9"
        "f\xE9rence, sans substitut au jugement clinique\",\"\",\"\",\"\"\r\n";
    EXPECT_EQ(csv, expected);
}

TEST(CsvFilter, DeflectionsTableKeepsPageOnesColumnsOnPageTwo) {
    TempFolder folder;
    const std::vector<std::string> lines =
        CrLfLines(SaveTable<TRpCommaSeparatedFilter>(1, folder / "t.csv"));
    ASSERT_EQ(lines.size(), 45u);
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t fields = std::count(lines[i].begin(), lines[i].end(), '"') / 2;
        EXPECT_EQ(fields, 6u) << "line " << i + 1 << ": " << lines[i];
    }
    // Page 2, which has no title, starts with the column headers in page 1's columns: first,
    // second, footer, the title's (empty), third, fourth.
    EXPECT_EQ(lines[1], "\"Param\xE8tres\",\"Enfants\",\"\",\"\",\"Hommes\",\"Femmes\"");
    EXPECT_EQ(lines[36], lines[1]);
    EXPECT_EQ(lines[44], "\"\",\"\",\"Version 1.0 - valeurs de r\xE9"
                         "f\xE9rence, sans substitut au jugement clinique\",\"\",\"\",\"\"");
}

// A page that lacks a column of another page, before or after it, still has that column.
TEST(CsvFilter, ColumnsAreNumberedOverEveryPage) {
    TempFolder folder;
    TRpCommaSeparatedFilter filter((folder / "p.csv").string());
    const TRpFont font;
    filter.Start(2100, 2970, font);
    filter.NewPage();
    filter.TextOut(300, 100, font, clWhite, taCenter, "a");
    filter.TextOut(900, 100, font, clWhite, taCenter, "c");
    filter.EndPage();
    filter.NewPage();
    filter.TextOut(600, 100, font, clWhite, taCenter, "b");
    filter.TextOut(900, 100, font, clWhite, taCenter, "c");
    filter.EndPage();
    filter.Finish();
    EXPECT_EQ(ReadFile(folder / "p.csv"), "\"a\",\"\",\"c\"\r\n\"\",\"b\",\"c\"\r\n");
}

TEST(CsvFilter, QuotesDoubledMergedPositionsKeptAndLeadingEndPageSilent) {
    TempFolder folder;
    TRpCommaSeparatedFilter filter((folder / "q.csv").string());
    const TRpFont font;
    filter.Start(2100, 2970, font);
    filter.EndPage();
    filter.NewPage();
    filter.TextOut(300.1, 100, font, clWhite, taCenter, "dit \"oui\"");
    filter.TextOut(700, 100, font, clWhite, taCenter, "b");
    // 300.4 rounds to the same tenth as 300.1: it takes that column.
    filter.TextOut(300.4, 200, font, clWhite, taCenter, "merged");
    filter.EndPage();
    filter.Finish();
    EXPECT_EQ(ReadFile(folder / "q.csv"), "\"dit \"\"oui\"\"\",\"b\"\r\n\"merged\",\"\"\r\n");

    TRpCommaSeparatedFilter empty((folder / "empty.csv").string());
    empty.Start(2100, 2970, font);
    empty.EndPage();
    empty.Finish();
    EXPECT_EQ(ReadFile(folder / "empty.csv"), "");
}

// Python's csv module reads every table's file back into the cells the run printed.
TEST(CsvFilter, PythonCsvReadsEveryCellBack) {
    ASSERT_TRUE(HaveProgram("python3")) << "python3 is not installed: run scripts/setup.sh";
    TempFolder folder;
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const fs::path csv = folder / (std::string("t") + std::to_string(page) + ".csv");
        SaveTable<TRpCommaSeparatedFilter>(page, csv);
        const fs::path cells = folder / (std::string("t") + std::to_string(page) + ".cells");
        // One non-empty cell per output line, Windows-1252 kept as it is.
        ASSERT_EQ(
            RunReader("python3 -c \"import csv,sys\n"
                      "out=open(sys.argv[2],'w',encoding='cp1252',newline='')\n"
                      "for row in csv.reader(open(sys.argv[1],encoding='cp1252',newline='')):\n"
                      "  for cell in row:\n"
                      "    if cell: out.write(cell+'\\\\n')\n\" '" +
                      csv.string() + "' '" + cells.string() + "'")
                .status,
            0);
        std::vector<std::string> read;
        std::string all = ReadFile(cells), line;
        for (char c : all) {
            if (c == '\n') {
                read.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        std::vector<std::string> expected;
        for (const FilterCall& item : RecordTable(page)) // page by page, in line order
            if (!item.Text.empty()) expected.push_back(item.Text);
        // The run sends lines in print order, which is the CSV's line order except that each
        // line's cells come by column; compare as sorted multisets and check the table too.
        std::vector<std::string> a = read, b = expected;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        EXPECT_EQ(a, b);
        for (const auto& row : TableRows(page))
            for (const std::string& cell : row)
                EXPECT_NE(std::find(read.begin(), read.end(), cell), read.end()) << cell;
    }
}

} // namespace
} // namespace tracinor
