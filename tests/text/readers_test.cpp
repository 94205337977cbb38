// SPDX-License-Identifier: GPL-3.0-or-later
// The files of every table read by real programs: LibreOffice Calc, Gnumeric and Python's xlrd
// for the workbooks, Calc and Gnumeric for the CSV files, LibreOffice Writer, unrtf and pandoc
// for the RTF and Word files.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "TextFixture.h"
#include "platform/CodePages.h"
#include "platform/RegionalSettings.h"

namespace tracinor {
namespace {

using namespace testing_text;

// The non-empty cells of a sheet, by row and column, in UTF-8.
using Grid = std::map<std::pair<int, int>, std::string>;

Grid GridOfCsv(const std::string& csv) {
    Grid grid;
    const std::vector<std::string> lines = Lines(csv);
    for (size_t row = 0; row < lines.size(); ++row) {
        const std::vector<std::string> fields = CsvFields(lines[row]);
        for (size_t column = 0; column < fields.size(); ++column)
            if (!fields[column].empty())
                grid[{static_cast<int>(row), static_cast<int>(column)}] = fields[column];
    }
    return grid;
}

// Gnumeric's reading of a workbook, through its converter to CSV. It reports what it had to
// repair or could not read on standard error.
Grid GridOfGnumeric(const fs::path& xls, const fs::path& csv) {
    const test_support::ProgramResult r =
        RunReader("timeout 120 ssconvert '" + xls.string() + "' '" + csv.string() + "'",
                  test_support::Errors::Apart);
    EXPECT_EQ(r.status, 0) << r.errors.substr(0, 400);
    EXPECT_TRUE(r.errors.empty()) << xls << ": " << r.errors.substr(0, 400);
    return GridOfCsv(ReadFile(csv));
}

// xlrd's reading of a workbook: its cells one a line as row, column and text, its own reports
// on standard error. The Debian interpreter, which has the Debian package's module.
Grid GridOfXlrd(const fs::path& xls) {
    const test_support::ProgramResult r = RunReader(
        "timeout 120 /usr/bin/python3 -c \"import sys, xlrd\n"
        "book = xlrd.open_workbook(sys.argv[1], logfile=sys.stderr, formatting_info=True)\n"
        "sheet = book.sheet_by_index(0)\n"
        "for r in range(sheet.nrows):\n"
        "  for c in range(sheet.ncols):\n"
        "    v = sheet.cell_value(r, c)\n"
        "    if v != '': sys.stdout.buffer.write(('%d\\t%d\\t%s\\n' % (r, c, v)).encode())\n\" '" +
            xls.string() + "'",
        test_support::Errors::Apart);
    EXPECT_EQ(r.status, 0) << r.errors.substr(0, 400);
    EXPECT_TRUE(r.errors.empty()) << xls << ": " << r.errors.substr(0, 400);
    Grid grid;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);) {
        const size_t a = line.find('\t'), b = line.find('\t', a + 1);
        grid[{std::stoi(line.substr(0, a)), std::stoi(line.substr(a + 1, b - a - 1))}] =
            line.substr(b + 1);
    }
    return grid;
}

TEST(Readers, CalcGnumericAndXlrdReadEveryCellOfEveryWorkbook) {
    ASSERT_TRUE(HaveProgram("ssconvert")) << "Gnumeric is not installed: run scripts/setup.sh";
    ASSERT_EQ(RunProgram("/usr/bin/python3 -c 'import xlrd' 2>/dev/null").status, 0)
        << "python3-xlrd is not installed: run scripts/setup.sh";

    RegionalSettings saved = RegionalSettings::Current();
    RegionalSettings::SetCurrent(RegionalSettings::French());
    TempFolder folder;
    std::vector<fs::path> inputs;
    for (int page = 1; page <= 3; ++page) {
        inputs.push_back(folder / (std::string("t") + std::to_string(page) + ".xls"));
        SaveTable<TRpXLSFilter>(page, inputs.back());
    }
    RegionalSettings::SetCurrent(saved);
    ConvertWithLibreOffice(inputs, "csv:Text - txt - csv (StarCalc):44,34,76,1", folder.Path());
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const std::vector<std::string> lines =
            Lines(ReadFile(folder / (std::string("t") + std::to_string(page) + ".csv")));
        const auto rows = TableRows(page);
        ASSERT_EQ(lines.size(), rows.size() + 3); // title, table rows, two footer lines
        EXPECT_EQ(CsvFields(lines[0]),
                  (std::vector<std::string>{
                      "", "", "", Utf8FromCp1252(TableOfPage(page).ReportTitle), "", ""}));
        for (size_t r = 0; r < rows.size(); ++r) {
            const std::vector<std::string> fields = CsvFields(lines[1 + r]);
            ASSERT_EQ(fields.size(), 6u) << lines[1 + r];
            const int columns[] = {0, 1, 4, 5};
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(fields[columns[c]], Utf8FromCp1252(rows[r][c])) << "row " << r;
        }
        EXPECT_EQ(CsvFields(lines[rows.size() + 1])[2],
                  "Tracinor : valeurs normales de l'\xC3\xA9lectrocardiogramme");

        // Gnumeric and xlrd read the same cells, accents included.
        const Grid calc =
            GridOfCsv(ReadFile(folder / (std::string("t") + std::to_string(page) + ".csv")));
        EXPECT_EQ(calc.at({1, 0}), "Param\xC3\xA8tres");
        EXPECT_EQ(GridOfGnumeric(inputs[page - 1], folder / ("g" + std::to_string(page) + ".csv")),
                  calc);
        EXPECT_EQ(GridOfXlrd(inputs[page - 1]), calc);
    }
}

TEST(Readers, WriterReadsEveryCellOfEveryRtfAndDocFile) {
    TempFolder folder;
    std::vector<fs::path> inputs;
    for (int page = 1; page <= 4; ++page) {
        for (const char* ext : {"rtf", "doc"}) {
            inputs.push_back(folder /
                             (std::string("t") + std::to_string(page) + "-" + ext + "." + ext));
            SaveTable<TRpRTFExportFilter>(page, inputs.back());
        }
    }
    ConvertWithLibreOffice(inputs, "txt:Text (encoded):UTF8", folder.Path());
    for (int page = 1; page <= 4; ++page) {
        for (const char* ext : {"rtf", "doc"}) {
            SCOPED_TRACE(std::to_string(page) + " " + ext);
            std::string text =
                ReadFile(folder / (std::string("t") + std::to_string(page) + "-" + ext + ".txt"));
            // Writer pads runs of blanks with six-per-em spaces in its text export.
            for (size_t at = text.find("\xE2\x80\x86"); at != std::string::npos;
                 at = text.find("\xE2\x80\x86", at))
                text.erase(at, 3);
            const std::vector<std::string> lines = Lines(text);
            // Each table row is one paragraph: a tab before every cell. (The column headers are
            // the template's own captions, checked with the titles below.)
            const auto rows = TableRows(page);
            for (auto row = rows.begin() + 1; row != rows.end(); ++row) {
                std::string expected;
                for (const std::string& cell : *row)
                    expected.append("\t").append(Utf8FromCp1252(cell));
                EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
            }
            const std::string title = page <= 3 ? TableOfPage(page).ReportTitle : "Le dictionnaire";
            const std::string titleLine = std::string("\t").append(Utf8FromCp1252(title));
            EXPECT_NE(std::find(lines.begin(), lines.end(), titleLine), lines.end());
            EXPECT_NE(text.find(page <= 3 ? "\tParam\xC3\xA8tres\tEnfants\tHommes\tFemmes\n"
                                          : "\tParam\xC3\xA8tres\tInterpr\xC3\xA9tation\n"),
                      std::string::npos);
            EXPECT_NE(text.find("\tTracinor : valeurs normales de l'\xC3\xA9lectrocardiogramme"),
                      std::string::npos);
        }
    }
}

// Table 1 spans two pages, and only the first has the title: Calc and Gnumeric read its CSV
// file with every value under its header on both pages.
TEST(Readers, CalcAndGnumericReadEveryCsvValueUnderItsHeader) {
    ASSERT_TRUE(HaveProgram("ssconvert")) << "Gnumeric is not installed: run scripts/setup.sh";
    TempFolder folder;
    fs::create_directory(folder / "calc");
    SaveTable<TRpCommaSeparatedFilter>(1, folder / "t1.csv");
    ConvertWithLibreOffice({folder / "t1.csv"}, "csv:Text - txt - csv (StarCalc):44,34,76,1",
                           folder / "calc", "CSV:44,34,1,1");
    const test_support::ProgramResult gnumeric =
        RunReader("timeout 120 ssconvert --import-encoding=CP1252 '" +
                      (folder / "t1.csv").string() + "' '" + (folder / "g1.csv").string() + "'",
                  test_support::Errors::Apart);
    ASSERT_EQ(gnumeric.status, 0) << gnumeric.errors.substr(0, 400);
    const auto rows = TableRows(1);
    for (const fs::path& read : {folder / "calc" / "t1.csv", folder / "g1.csv"}) {
        SCOPED_TRACE(read);
        const std::vector<std::string> lines = Lines(ReadFile(read));
        // The columns of the headers, on every page that repeats them.
        std::vector<std::vector<std::string>> sheet;
        for (const std::string& line : lines)
            sheet.push_back(CsvFields(line));
        std::vector<size_t> headerColumns;
        int headerRows = 0;
        size_t nextRow = 1;
        for (const std::vector<std::string>& fields : sheet) {
            if (!fields.empty() && fields[0] == Utf8FromCp1252(rows[0][0])) {
                std::vector<size_t> columns;
                for (const std::string& heading : rows[0])
                    columns.push_back(static_cast<size_t>(
                        std::find(fields.begin(), fields.end(), Utf8FromCp1252(heading)) -
                        fields.begin()));
                if (headerRows++ == 0) headerColumns = columns;
                EXPECT_EQ(columns, headerColumns) << "the headers moved on page " << headerRows;
                continue;
            }
            if (nextRow < rows.size() && !fields.empty() &&
                fields[0] == Utf8FromCp1252(rows[nextRow][0])) {
                // Each value stands under its page's header.
                for (size_t c = 0; c < rows[nextRow].size(); ++c) {
                    ASSERT_LT(headerColumns[c], fields.size()) << "row " << nextRow;
                    EXPECT_EQ(fields[headerColumns[c]], Utf8FromCp1252(rows[nextRow][c]))
                        << "row " << nextRow << " column " << c;
                }
                ++nextRow;
            }
        }
        EXPECT_EQ(headerRows, 2);
        EXPECT_EQ(nextRow, rows.size()) << "rows not found in order";
    }
}

// Every run of blanks and line ends as one blank, none at either end.
std::string Blanks(const std::string& text) {
    std::string out;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (!blank)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// unrtf and pandoc decode the accents of the RTF and Word files: the file is 7-bit text, each
// byte above 0x7F written as its escape.
TEST(Readers, UnrtfAndPandocDecodeEveryAccent) {
    ASSERT_TRUE(HaveProgram("unrtf")) << "unrtf is not installed: run scripts/setup.sh";
    ASSERT_TRUE(HaveProgram("pandoc")) << "pandoc is not installed: run scripts/setup.sh";
    TempFolder folder;
    for (int page = 1; page <= 4; ++page) {
        for (const char* ext : {"rtf", "doc"}) {
            SCOPED_TRACE(std::to_string(page) + " " + ext);
            const fs::path file = folder / ("t" + std::to_string(page) + "." + ext);
            SaveTable<TRpRTFExportFilter>(page, file);
            const test_support::ProgramResult html = RunReader(
                "timeout 120 unrtf --html '" + file.string() + "'", test_support::Errors::Apart);
            ASSERT_EQ(html.status, 0) << html.errors.substr(0, 400);
            EXPECT_NE(html.output.find("Param&egrave;tres"), std::string::npos);
            const test_support::ProgramResult plain =
                RunReader("timeout 120 pandoc -f rtf -t plain --wrap=none '" + file.string() + "'",
                          test_support::Errors::Apart);
            ASSERT_EQ(plain.status, 0) << plain.errors.substr(0, 400);
            EXPECT_EQ(plain.errors, "") << "pandoc warned";
            // Every cell of the table, accents included; pandoc reads the tabs and runs of
            // blanks as one blank. (The dictionary's explanations wrap over several lines, each
            // a paragraph of its own: its terms are checked.)
            const std::string text = Blanks(plain.output);
            const auto rows = TableRows(page);
            for (auto row = rows.begin() + 1; row != rows.end(); ++row)
                for (size_t c = 0; c < (page <= 3 ? row->size() : 1); ++c)
                    EXPECT_NE(text.find(Blanks(Utf8FromCp1252((*row)[c]))), std::string::npos)
                        << (*row)[c];
        }
    }
}

} // namespace
} // namespace tracinor

namespace tracinor {
namespace {

using namespace testing_text;

// Texts that only survive when the filters quote or escape them: Python's csv module, Calc and
// Writer must read each back exactly as it was sent.
TEST(Readers, QuotedEscapedAndNumberCellsReadBackByRealReaders) {
    ASSERT_TRUE(HaveProgram("python3")) << "python3 is not installed: run scripts/setup.sh";
    TempFolder folder;
    const TRpFont font;

    // CSV: quotes, separators and a lone quote inside fields; line ends, a tab and control
    // characters, which a quoted field holds as they are.
    const std::vector<std::string> csvTexts = {"dit \"oui\"", "a,b",       "\"",
                                               "\"\"",        "fin \"",    "\xE9t\xE9",
                                               "un\r\ndeux",  "\rtab\t\n", "ctl\x01\x1B\x7F"};
    {
        TRpCommaSeparatedFilter filter((folder / "q.csv").string());
        filter.Start(2100, 2970, font);
        filter.EndPage();
        filter.NewPage();
        for (size_t i = 0; i < csvTexts.size(); ++i)
            filter.TextOut(300 + 300 * static_cast<double>(i % 3), 100 + 100 * (i / 3), font,
                           clWhite, taCenter, csvTexts[i]);
        filter.EndPage();
        filter.Finish();
    }
    const fs::path cells = folder / "q.cells";
    ASSERT_EQ(RunReader("python3 -c \"import csv,sys\n"
                        "out=open(sys.argv[2],'w',encoding='cp1252',newline='')\n"
                        "for row in csv.reader(open(sys.argv[1],encoding='cp1252',newline='')):\n"
                        "  out.write('\\\\x1f'.join(row)+'\\\\n')\n\" '" +
                        (folder / "q.csv").string() + "' '" + cells.string() + "'")
                  .status,
              0);
    std::string expected;
    for (size_t i = 0; i < csvTexts.size(); ++i)
        expected += csvTexts[i] + (i % 3 == 2 ? "\n" : "\x1f");
    EXPECT_EQ(ReadFile(cells), expected);

    // Excel: number cells under French settings, a label cut at 255 characters.
    {
        const RegionalSettings saved = RegionalSettings::Current();
        RegionalSettings::SetCurrent(RegionalSettings::French());
        TRpXLSFilter filter((folder / "n.xls").string());
        filter.Start(2100, 2970, font);
        filter.EndPage();
        filter.NewPage();
        const std::string texts[] = {"12,5", "1 250,5", "-3", "< 2,5 mm", std::string(300, 'a')};
        for (int i = 0; i < 5; ++i)
            filter.TextOut(300, 100 + 100 * i, font, clWhite, taCenter, texts[i]);
        filter.EndPage();
        filter.Finish();
        RegionalSettings::SetCurrent(saved);
    }
    // Semicolons between fields and every text cell quoted: a number cell is the one unquoted.
    ConvertWithLibreOffice({folder / "n.xls"}, "csv:Text - txt - csv (StarCalc):59,34,76,1,,0,true",
                           folder.Path());
    const std::vector<std::string> rows = Lines(ReadFile(folder / "n.csv"));
    ASSERT_EQ(rows.size(), 5u);
    // Numbers: Calc writes them in its own format, so compare their values.
    const double numbers[] = {12.5, 1250.5, -3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[i].find('"'), std::string::npos) << rows[i] << " read as a label";
        std::string shown = rows[i];
        std::replace(shown.begin(), shown.end(), ',', '.');
        EXPECT_EQ(std::strtod(shown.c_str(), nullptr), numbers[i]) << rows[i];
    }
    EXPECT_EQ(CsvFields(rows[3]), std::vector<std::string>{"< 2,5 mm"});
    EXPECT_EQ(CsvFields(rows[4]), std::vector<std::string>{std::string(255, 'a')});

    // RTF: backslash and braces escaped; a bold, underlined, coloured run.
    {
        TRpRTFExportFilter filter((folder / "e.rtf").string());
        filter.Start(2100, 2970, font);
        filter.EndPage();
        filter.NewPage();
        TRpFont styled = font;
        styled.Style = fsBold | fsUnderline;
        styled.Color = clRed;
        filter.TextOut(300, 400, styled, clWhite, taLeftJustify, "a\\b{c}");
        filter.TextOut(900, 400, font, clWhite, taLeftJustify, "{\xE9t\xE9}\\");
        // A line break within the paragraph, a tab; the control character is left out.
        filter.TextOut(300, 800, font, clWhite, taLeftJustify, "un\r\ndeux\ttrois\x01quatre");
        filter.EndPage();
        filter.Finish();
    }
    ConvertWithLibreOffice({folder / "e.rtf"}, "txt:Text (encoded):UTF8", folder.Path());
    const std::vector<std::string> lines = Lines(ReadFile(folder / "e.txt"));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\ta\\b{c}\t{\xC3\xA9t\xC3\xA9}\\"),
              lines.end())
        << ReadFile(folder / "e.txt");
    const auto broken = std::find(lines.begin(), lines.end(), "\tun");
    ASSERT_NE(broken, lines.end()) << ReadFile(folder / "e.txt");
    ASSERT_NE(broken + 1, lines.end());
    EXPECT_EQ(broken[1], "deux\ttroisquatre");
}

} // namespace
} // namespace tracinor
