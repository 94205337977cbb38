// SPDX-License-Identifier: GPL-3.0-or-later
// The workbooks of tables 1 to 3 read by real programs: LibreOffice Calc and Gnumeric, through
// their conversion to CSV, and Python's openpyxl, which also reads the sheet's set-up (its
// numbers too, which it refuses with a decimal comma).
#include <gtest/gtest.h>

#include <algorithm>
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
    // The title row is padded to four cells because the readers' rows are compared cell for cell,
    // and a row of one cell would differ from a row of four even if the other three were empty.
    std::vector<std::vector<std::string>> sheet = {
        {Utf8FromCp1252(TableOfPage(page).ReportTitle), "", "", ""}};
    // The title is entry 0, the headers entry 1 and the table's rows start at entry 2. An entry's
    // index is one less than its row number in the sheet, so the size of the result is also the
    // number of the last row, which both tests use to build ranges such as A2:D9.
    for (const std::vector<std::string>& row : TableRows(page)) {
        sheet.emplace_back();
        // The search for something other than a blank also fails on a cell with no characters, so
        // both kinds become an empty string. A cell with any text keeps its blanks, leading and
        // trailing ones included.
        for (const std::string& cell : row)
            sheet.back().push_back(
                cell.find_first_not_of(' ') == std::string::npos ? "" : Utf8FromCp1252(cell));
    }
    return sheet;
}

// Makes one row of each line and keeps as many cells as CsvFields returns, with no padding or
// trimming. The comparison with ExpectedSheet therefore also checks the width of each row.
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
out.append('filter ' + str(sheet.auto_filter.ref))
out.append('paper ' + str(sheet.page_setup.paperSize))
out.append('fit ' + str(sheet.sheet_properties.pageSetUpPr.fitToPage) + ' ' + str(sheet.page_setup.fitToWidth or 1) + ' ' + str(sheet.page_setup.fitToHeight))
out.append('footer ' + repr(sheet.oddFooter.center.text))
out.append('title ' + sheet.title + '|' + str(book.properties.title) + '|' + str(book.properties.creator))
widths = [sheet.column_dimensions[l].width for l in 'ABCD']
longest = [max(len(str(c.value)) for c in col if c.value is not None and c.row > 1) for col in sheet.iter_cols(max_col=4)]
out.append('widths ' + ','.join(str(w >= n and w <= 1.5 * n + 3) for w, n in zip(widths, longest)))
sys.stdout.buffer.write(('\n'.join(out) + '\n').encode())
)";

// Saves the three tables first, has LibreOffice convert them in one call, then takes each table
// through the three readers. Every reading is brought to the same grid of UTF-8 strings and
// compared with ExpectedSheet, so a difference points to the reader named in the message.
TEST(XlsxReaders, CalcGnumericAndOpenpyxlReadEveryTableAsItsGrid) {
    ASSERT_TRUE(HaveProgram("ssconvert")) << "Gnumeric is not installed: run scripts/setup.sh";
    // The interpreter is given by its full path, the same one that runs read.py below, so a
    // different python3 found first on the PATH cannot answer for it.
    ASSERT_EQ(RunProgram("/usr/bin/python3 -c 'import openpyxl' 2>/dev/null").status, 0)
        << "python3-openpyxl is not installed: run scripts/setup.sh";
    TempFolder folder;
    fs::create_directory(folder / "calc");
    std::vector<fs::path> inputs;
    for (int page = 1; page <= 3; ++page) {
        // Table n is stored at index n - 1, which is how the second loop finds it again.
        inputs.push_back(folder / ("t" + std::to_string(page) + ".xlsx"));
        // The third while the process's locale writes decimal commas, as the window's may.
        const test_support::ProcessLocale locale(page == 3 ? "fr_FR.UTF-8" : "C");
        // The locale object lives until the end of this pass, so the save below happens while it
        // is in force. Stopping here when it cannot be set keeps the third table from being saved
        // under another locale, which would leave the decimal comma untested.
        ASSERT_TRUE(locale.Set()) << "generate the locale: localedef -i fr_FR -f UTF-8 fr_FR.UTF-8";
        SaveTable<TRpXLSXFilter>(page, inputs.back());
    }
    WriteFile(folder / "read.py", kOpenpyxl);
    // This has to run before the loop below, which expects calc/t1.csv, calc/t2.csv and
    // calc/t3.csv to exist already.
    ConvertWithLibreOffice(inputs, "csv:Text - txt - csv (StarCalc):44,34,76,1", folder / "calc");
    for (int page = 1; page <= 3; ++page) {
        // Adds the table's number to each failure message in this pass, since the checks are the
        // same for all three.
        SCOPED_TRACE(page);
        const std::vector<std::vector<std::string>> expected = ExpectedSheet(page);
        const std::string name = "t" + std::to_string(page);
        // A mismatch here does not end the test, so the other two readers still report on the same
        // workbook.
        EXPECT_EQ(SheetOfCsv(ReadFile(folder / "calc" / (name + ".csv"))), expected) << "Calc";

        // The error stream is kept apart from the output so that it can be required to be empty: a
        // status of 0 alone would let a warning about the workbook go unnoticed.
        const test_support::ProgramResult gnumeric =
            RunReader("timeout 120 ssconvert '" + inputs[page - 1].string() + "' '" +
                          (folder / (name + "-g.csv")).string() + "'",
                      test_support::Errors::Apart);
        ASSERT_EQ(gnumeric.status, 0) << gnumeric.errors.substr(0, 400);
        EXPECT_EQ(gnumeric.errors, "") << "Gnumeric repaired or could not read the file";
        EXPECT_EQ(SheetOfCsv(ReadFile(folder / (name + "-g.csv"))), expected) << "Gnumeric";

        const test_support::ProgramResult openpyxl =
            RunReader("timeout 120 /usr/bin/python3 '" + (folder / "read.py").string() + "' '" +
                          inputs[page - 1].string() + "'",
                      test_support::Errors::Apart);
        ASSERT_EQ(openpyxl.status, 0) << openpyxl.errors.substr(0, 400);
        EXPECT_EQ(openpyxl.errors, "");
        // The first "--" at the end of a line closes the list of cells, so no cell's text may end
        // in two hyphens.
        const size_t split = openpyxl.output.find("--\n");
        ASSERT_NE(split, std::string::npos);
        // The script prints no line for a cell without a value. Starting from a grid of empty
        // strings makes such cells equal to the empty ones of ExpectedSheet.
        std::vector<std::vector<std::string>> cells(expected.size(), std::vector<std::string>(4));
        std::istringstream lines(openpyxl.output.substr(0, split));
        for (std::string line; std::getline(lines, line);) {
            // Only the first two tabs separate fields; whatever follows the second is the cell's
            // text, further tabs included.
            const size_t a = line.find('\t'), b = line.find('\t', a + 1);
            // Rows and columns are turned from counting from 1 to counting from 0: "3", "2" and a
            // text go to cells[2][1].
            const size_t row = std::stoul(line.substr(0, a)) - 1,
                         column = std::stoul(line.substr(a + 1, b - a - 1)) - 1;
            // Checked before the write below, so a cell outside the expected table fails the test
            // instead of being stored past the end of the grid.
            ASSERT_LT(row, cells.size()) << line;
            ASSERT_LT(column, 4u) << line;
            cells[row][column] = line.substr(b + 1);
        }
        EXPECT_EQ(cells, expected) << "openpyxl";
        const std::string title = Utf8FromCp1252(TableOfPage(page).ReportTitle);
        // Skips the three characters of the separator line and compares the whole set-up at once.
        // "type s" means that every filled cell is stored as text, numbers included. The widths
        // are True when a column is at least as wide as its longest text n below the title and at
        // most 1.5 n + 3: for 20 characters, from 20 to 33. The footer shows as Python's repr
        // prints it, with its line break as a backslash and an n. Its literal is broken before "f"
        // because a hexadecimal escape would otherwise take that letter as another digit.
        EXPECT_EQ(openpyxl.output.substr(split + 3),
                  "type s\n"
                  "bold True,True,True,True\n"
                  "freeze A3\n"
                  "filter A2:D" +
                      std::to_string(expected.size()) +
                      "\n"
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

// Calc driven through its UNO bridge, on a profile of the test's own: for each workbook, the
// sheet's table as Calc reads it ("filter A2:D9 autofilter=True header=True", or "filter none"),
// then its rows once that table is sorted on its first column, descending, as the AutoFilter's
// button of that column sorts it, one line each with the cells between tabs, then the rows left
// visible ("visible 0 1 5") once it is filtered on the first cell under the headers. A soffice that
// dies by a signal ends this reader by the same signal.
const char* const kCalcSortAndFilter = R"(
import os, signal, subprocess, sys, time, uno
from com.sun.star.beans import PropertyValue
from com.sun.star.sheet import TableFilterField
from com.sun.star.sheet.FilterOperator import EQUAL
from com.sun.star.table import TableSortField

profile, books = sys.argv[1], sys.argv[2:]
pipe = 'tracinor-sort-%d' % os.getpid()
office = subprocess.Popen(['soffice', '-env:UserInstallation=' + uno.systemPathToFileUrl(profile),
                           '--headless', '--invisible', '--norestore', '--nologo',
                           '--accept=pipe,name=%s;urp;' % pipe],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

def ended():
    code = office.poll()
    if code is None:
        return
    died = -code if code < 0 else code - 128 if code > 128 else 0
    if died:
        signal.signal(died, signal.SIG_DFL)
        os.kill(os.getpid(), died)
    sys.exit('soffice ended with status %d' % code)

def name(column, row):
    return chr(ord('A') + column) + str(row + 1)

out = []
try:
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        'com.sun.star.bridge.UnoUrlResolver', local)
    for attempt in range(1200):
        try:
            context = resolver.resolve('uno:pipe,name=%s;urp;StarOffice.ComponentContext' % pipe)
            break
        except Exception:
            ended()
            time.sleep(0.1)
    else:
        sys.exit('soffice did not answer')
    desktop = context.ServiceManager.createInstanceWithContext('com.sun.star.frame.Desktop', context)
    hidden = PropertyValue()
    hidden.Name, hidden.Value = 'Hidden', True
    for book in books:
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(book), '_blank', 0, (hidden,))
        sheet = doc.Sheets.getByIndex(0)
        ranges = doc.getPropertyValue('UnnamedDatabaseRanges')
        if not ranges.hasByTable(0):
            out.append('filter none')
            doc.close(True)
            continue
        table = ranges.getByTable(0)
        area = table.DataArea
        sorting = list(table.getSortDescriptor())
        header = [p.Value for p in sorting if p.Name == 'ContainsHeader'][0]
        out.append('filter %s:%s autofilter=%s header=%s' % (
            name(area.StartColumn, area.StartRow), name(area.EndColumn, area.EndRow),
            table.AutoFilter, header))
        field = TableSortField()
        field.Field, field.IsAscending = 0, False
        for p in sorting:
            if p.Name == 'SortFields':
                p.Value = uno.Any('[]com.sun.star.table.TableSortField', (field,))
        uno.invoke(table.ReferredCells, 'sort', (uno.Any('[]com.sun.star.beans.PropertyValue', tuple(sorting)),))
        for row in range(area.EndRow + 1):
            out.append('\t'.join(sheet.getCellByPosition(column, row).String
                                 for column in range(area.EndColumn + 1)))
        kept = TableFilterField()
        kept.Field, kept.Operator, kept.IsNumeric = 0, EQUAL, False
        kept.StringValue = sheet.getCellByPosition(0, area.StartRow + 1).String
        filtering = table.ReferredCells.createFilterDescriptor(True)
        filtering.ContainsHeader = header
        filtering.FilterFields = (kept,)
        table.ReferredCells.filter(filtering)
        out.append('visible ' + ' '.join(str(row) for row in range(area.EndRow + 1)
                                         if sheet.Rows.getByIndex(row).IsVisible))
        doc.close(True)
    desktop.terminate()
except Exception:
    ended()
    raise
finally:
    try:
        office.wait(120)
    except subprocess.TimeoutExpired:
        office.kill()
sys.stdout.buffer.write(('\n'.join(out) + '\n').encode())
)";

// The sheet's table is the header row and the rows under it: Calc sorts and filters those rows
// under their headers, the title and "Paramètres" staying where they are, and Gnumeric reads the
// same filter.
TEST(XlsxReaders, CalcAndGnumericSortAndFilterTheRowsUnderTheirHeaders) {
    ASSERT_TRUE(HaveProgram("soffice")) << "LibreOffice is not installed: run scripts/setup.sh";
    ASSERT_TRUE(HaveProgram("ssconvert")) << "Gnumeric is not installed: run scripts/setup.sh";
    ASSERT_EQ(RunProgram("/usr/bin/python3 -c 'import uno' 2>/dev/null").status, 0)
        << "python3-uno is not installed: run scripts/setup.sh";
    TempFolder folder;
    std::string books;
    for (int page = 1; page <= 3; ++page) {
        const fs::path book = folder / ("t" + std::to_string(page) + ".xlsx");
        SaveTable<TRpXLSXFilter>(page, book);
        // Each path is quoted and preceded by a space, so the list can be appended as it is to the
        // command, where the script takes every argument after the profile as a workbook.
        books += " '" + book.string() + "'";
    }
    WriteFile(folder / "sort.py", kCalcSortAndFilter);
    // One soffice serves all three workbooks. The time limit covers the whole script, which may
    // itself try for about 120 seconds to connect (1200 attempts, 0.1 seconds apart) and wait up
    // to 120 more for soffice to end.
    const test_support::ProgramResult calc =
        RunReader("timeout 240 /usr/bin/python3 '" + (folder / "sort.py").string() + "' '" +
                      (folder / "lo-profile").string() + "'" + books,
                  test_support::Errors::Apart);
    ASSERT_EQ(calc.status, 0) << calc.errors.substr(0, 800);
    // The three passes share this stream, and nothing in it marks where a workbook begins. Each
    // pass must take exactly its own lines: the filter line, one line per row and the visible
    // line, so 11 lines for a sheet of 9 rows.
    std::istringstream lines(calc.output);
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const std::vector<std::vector<std::string>> expected = ExpectedSheet(page);
        const std::string last = std::to_string(expected.size());
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        // A workbook without a table gives "filter none" and no rows after it, so reading on would
        // take the next workbook's lines for this one's.
        ASSERT_EQ(line, "filter A2:D" + last + " autofilter=True header=True");

        std::vector<std::vector<std::string>> sorted;
        // The row count is tested before a line is read; the other way round, the last test would
        // swallow the "visible" line that follows the rows.
        for (size_t row = 0; row < expected.size() && std::getline(lines, line); ++row) {
            // A row starts with one empty cell and each tab opens another, so empty cells at the
            // end are kept: a title followed by three tabs gives four cells, as in ExpectedSheet.
            sorted.emplace_back(1);
            for (const char c : line)
                if (c == '\t')
                    sorted.back().emplace_back();
                else
                    sorted.back().back() += c;
        }
        // The lines below index the first rows and slice from the third, which needs the full
        // number of rows.
        ASSERT_EQ(sorted.size(), expected.size());
        EXPECT_EQ(sorted[0], expected[0]) << "the title stays above the table";
        EXPECT_EQ(sorted[1], expected[1]) << "the headers stay above their rows";
        std::vector<std::vector<std::string>> rows(sorted.begin() + 2, sorted.end()),
            saved(expected.begin() + 2, expected.end());
        // Compared while both lists are still in the order they were read and saved in. This
        // relies on no table being saved already in descending order of its first column.
        EXPECT_NE(rows, saved) << "the rows were not sorted";
        // Sorting both lists the same way removes the order from the comparison: it shows that no
        // row was lost, repeated or changed, without depending on how Calc ranks texts.
        std::sort(rows.begin(), rows.end());
        std::sort(saved.begin(), saved.end());
        EXPECT_EQ(rows, saved) << "the rows under the headers are the table's rows";

        // The filter on the first cell under the headers leaves the title, the headers and the
        // rows of that cell's text.
        std::string visible = "visible 0 1";
        // Row numbers count from 0, as in the script, and refer to the sorted sheet, since the
        // filter is applied after the sort. If rows 2 and 3 start with the same text and no other
        // does, the line is "visible 0 1 2 3".
        for (size_t row = 2; row < sorted.size(); ++row)
            if (sorted[row][0] == sorted[2][0]) visible += " " + std::to_string(row);
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(line, visible);

        // The script closes its documents without storing them, so Gnumeric gets the workbook as
        // SaveTable wrote it, unsorted and with no row filtered out.
        const fs::path book = folder / ("t" + std::to_string(page) + ".xlsx");
        // A .gnumeric file is compressed XML, hence zcat. The status is grep's once the conversion
        // has succeeded, so it is also nonzero when the sheet has no filter element.
        const test_support::ProgramResult gnumeric =
            RunReader("timeout 120 ssconvert '" + book.string() + "' '" + book.string() +
                          ".gnumeric' && zcat '" + book.string() +
                          ".gnumeric' | grep -o '<gnm:Filter [^>]*>'",
                      test_support::Errors::Apart);
        EXPECT_EQ(gnumeric.status, 0) << gnumeric.errors.substr(0, 400);
        // The exact comparison allows a single filter element, with its area and nothing else.
        EXPECT_EQ(gnumeric.output, "<gnm:Filter Area=\"A2:D" + last + "\"/>\n");
    }
}

} // namespace
} // namespace tracinor
