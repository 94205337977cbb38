// SPDX-License-Identifier: GPL-3.0-or-later
// The workbooks of tables 1 to 3 read by real programs: LibreOffice Calc and Gnumeric, through
// their conversion to CSV, and Python's openpyxl, which also reads the sheet's set-up (its
// numbers too, which it refuses with a decimal comma).
#include <gtest/gtest.h>

#include <sstream>

#include "catalog/TableSheet.h"
#include "export/sheet/XlsxFilter.h"
#include "platform/CodePages.h"
#include "tests/support/ProcessLocale.h"
#include "tests/text/TextFixture.h"

namespace tracinor {
namespace {

using namespace testing_text;
using test_support::WriteFile;

// The sheet a table's workbook must read as, in UTF-8: its title, then the cells Copier puts on
// the clipboard (the header row first), a cell of blanks read as an empty cell.
std::vector<std::vector<std::string>> ExpectedSheet(int page) {
    std::vector<std::vector<std::string>> sheet = {
        {Utf8FromCp1252(TableOfPage(page).ReportTitle), "", "", ""}};
    for (const std::vector<std::string>& row : TableRows(page)) {
        sheet.emplace_back();
        for (const std::string& cell : row)
            sheet.back().push_back(
                cell.find_first_not_of(' ') == std::string::npos ? "" : Utf8FromCp1252(cell));
    }
    return sheet;
}

std::vector<std::vector<std::string>> SheetOfCsv(const std::string& csv) {
    std::vector<std::vector<std::string>> sheet;
    for (const std::string& line : Lines(csv))
        sheet.push_back(CsvFields(line));
    return sheet;
}

// openpyxl's reading: the cells one a line (row, column, text; rows from 1), then the sheet's
// set-up as "name value" lines after a line "--".
const char* const kOpenpyxl = R"(
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.active
out = []
for row in sheet.iter_rows():
    for cell in row:
        if cell.value is not None:
            out.append('%d\t%d\t%s' % (cell.row, cell.column, cell.value))
out.append('--')
out.append('type ' + ','.join(sorted({c.data_type for r in sheet.iter_rows() for c in r if c.value is not None})))
out.append('bold ' + ','.join(str(c.font.b) for c in sheet[2]))
out.append('freeze ' + str(sheet.freeze_panes))
out.append('paper ' + str(sheet.page_setup.paperSize))
out.append('fit ' + str(sheet.sheet_properties.pageSetUpPr.fitToPage) + ' ' + str(sheet.page_setup.fitToWidth or 1) + ' ' + str(sheet.page_setup.fitToHeight))
out.append('footer ' + repr(sheet.oddFooter.center.text))
out.append('title ' + sheet.title + '|' + str(book.properties.title) + '|' + str(book.properties.creator))
widths = [sheet.column_dimensions[l].width for l in 'ABCD']
longest = [max(len(str(c.value)) for c in col if c.value is not None and c.row > 1) for col in sheet.iter_cols(max_col=4)]
out.append('widths ' + ','.join(str(w >= n and w <= 1.5 * n + 3) for w, n in zip(widths, longest)))
sys.stdout.buffer.write(('\n'.join(out) + '\n').encode())
)";

TEST(XlsxReaders, CalcGnumericAndOpenpyxlReadEveryTableAsItsGrid) {
    ASSERT_TRUE(HaveProgram("ssconvert")) << "Gnumeric is not installed: run scripts/setup.sh";
    ASSERT_EQ(RunProgram("/usr/bin/python3 -c 'import openpyxl' 2>/dev/null").status, 0)
        << "python3-openpyxl is not installed: run scripts/setup.sh";
    TempFolder folder;
    fs::create_directory(folder / "calc");
    std::vector<fs::path> inputs;
    for (int page = 1; page <= 3; ++page) {
        inputs.push_back(folder / ("t" + std::to_string(page) + ".xlsx"));
        // The third while the process's locale writes decimal commas, as the window's may.
        const test_support::ProcessLocale locale(page == 3 ? "fr_FR.UTF-8" : "C");
        ASSERT_TRUE(locale.Set()) << "generate the locale: localedef -i fr_FR -f UTF-8 fr_FR.UTF-8";
        SaveTable<TRpXLSXFilter>(page, inputs.back());
    }
    WriteFile(folder / "read.py", kOpenpyxl);
    ConvertWithLibreOffice(inputs, "csv:Text - txt - csv (StarCalc):44,34,76,1", folder / "calc");
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const std::vector<std::vector<std::string>> expected = ExpectedSheet(page);
        const std::string name = "t" + std::to_string(page);
        EXPECT_EQ(SheetOfCsv(ReadFile(folder / "calc" / (name + ".csv"))), expected) << "Calc";

        const test_support::ProgramResult gnumeric =
            RunProgram("timeout 120 ssconvert '" + inputs[page - 1].string() + "' '" +
                           (folder / (name + "-g.csv")).string() + "'",
                       test_support::Errors::Apart);
        ASSERT_EQ(gnumeric.status, 0) << gnumeric.errors.substr(0, 400);
        EXPECT_EQ(gnumeric.errors, "") << "Gnumeric repaired or could not read the file";
        EXPECT_EQ(SheetOfCsv(ReadFile(folder / (name + "-g.csv"))), expected) << "Gnumeric";

        const test_support::ProgramResult openpyxl =
            RunProgram("timeout 120 /usr/bin/python3 '" + (folder / "read.py").string() + "' '" +
                           inputs[page - 1].string() + "'",
                       test_support::Errors::Apart);
        ASSERT_EQ(openpyxl.status, 0) << openpyxl.errors.substr(0, 400);
        EXPECT_EQ(openpyxl.errors, "");
        const size_t split = openpyxl.output.find("--\n");
        ASSERT_NE(split, std::string::npos);
        std::vector<std::vector<std::string>> cells(expected.size(), std::vector<std::string>(4));
        std::istringstream lines(openpyxl.output.substr(0, split));
        for (std::string line; std::getline(lines, line);) {
            const size_t a = line.find('\t'), b = line.find('\t', a + 1);
            const size_t row = std::stoul(line.substr(0, a)) - 1,
                         column = std::stoul(line.substr(a + 1, b - a - 1)) - 1;
            ASSERT_LT(row, cells.size()) << line;
            ASSERT_LT(column, 4u) << line;
            cells[row][column] = line.substr(b + 1);
        }
        EXPECT_EQ(cells, expected) << "openpyxl";
        const std::string title = Utf8FromCp1252(TableOfPage(page).ReportTitle);
        EXPECT_EQ(openpyxl.output.substr(split + 3),
                  "type s\n"
                  "bold True,True,True,True\n"
                  "freeze A3\n"
                  "paper 9\n"
                  "fit True 1 0\n"
                  "footer \"Tracinor : valeurs normales de l'\xC3\xA9lectrocardiogramme\\n"
                  "Version 1.0 - valeurs de r\xC3\xA9"
                  "f\xC3\xA9rence, sans substitut au "
                  "jugement clinique\"\n"
                  "title " +
                      title + "|" + title +
                      "|Tracinor\n"
                      "widths True,True,True,True\n");
    }
}

} // namespace
} // namespace tracinor
