// SPDX-License-Identifier: GPL-3.0-or-later
// The workbook filter: its sheet is the table as the grid shows it, its package whole and the
// same for the same moment, and a save that cannot be made leaves nothing behind.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "catalog/TableReports.h"
#include "catalog/TableSheet.h"
#include "export/sheet/XlsxFilter.h"
#include "export/sheet/XlsxPackage.h"
#include "platform/Errors.h"
#include "tests/support/CaseNames.h"
#include "tests/support/ProcessLocale.h"
#include "tests/support/TestFiles.h"

namespace tracinor {
namespace {

namespace fs = std::filesystem;
using test_support::ReadFile;
using test_support::TempFolder;

std::string Member(const std::string& package, const std::string& name) {
    std::string fault;
    for (const TXlsxMember& member : ReadXlsxPackage(package, fault))
        if (member.Name == name) return member.Content;
    ADD_FAILURE() << "no member " << name << " " << fault;
    return {};
}

TEST(XlsxFilter, TheTablesSheetIsItsCellsTitleAndCreditLines) {
    const TableDescriptor& table = TableOfPage(2);
    const TRpSheet sheet = TableSheet(table);
    EXPECT_EQ(sheet.Name, "Les intervalles");
    EXPECT_EQ(sheet.Title, "Les intervalles");
    EXPECT_EQ(sheet.Headers,
              (std::vector<std::string>{"Param\xE8tres", "Enfants", "Hommes", "Femmes"}));
    ASSERT_EQ(sheet.Rows.size(), static_cast<size_t>(table.Cells().RowCount() - 1));
    for (size_t r = 0; r < sheet.Rows.size(); ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(sheet.Rows[r][static_cast<size_t>(c)],
                      table.Cells().Cell(c, static_cast<int>(r) + 1));
    EXPECT_EQ(sheet.FooterLines, (std::vector<std::string>{kReportCreditLine, kReportVersionLine}));
    EXPECT_EQ(sheet.Creator, "Tracinor");
}

// The package's entries carry the library's fixed date; the document's properties the moment
// of the save, and nothing else differs from one moment to another.
TEST(XlsxFilter, TheSameMomentGivesTheSameBytes) {
    const TRpSheet sheet = TableSheet(TableOfPage(1));
    const std::string first = TRpXLSXFilter::Workbook(sheet, 1700000000);
    EXPECT_EQ(TRpXLSXFilter::Workbook(sheet, 1700000000), first);
    const std::string later = TRpXLSXFilter::Workbook(sheet, 1700003600);
    std::string fault;
    const std::vector<TXlsxMember> a = ReadXlsxPackage(first, fault);
    ASSERT_EQ(fault, "");
    const std::vector<TXlsxMember> b = ReadXlsxPackage(later, fault);
    ASSERT_EQ(fault, "");
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i].Content == b[i].Content, a[i].Name != "docProps/core.xml") << a[i].Name;
    EXPECT_NE(Member(first, "docProps/core.xml").find("2023-11-14T22:13:20Z"), std::string::npos);
    // Every local header: version 20, DOS time 0 and date 1980-01-01 (0x0021).
    for (size_t at = first.find("PK\x03\x04"); at != std::string::npos;
         at = first.find("PK\x03\x04", at + 4))
        EXPECT_EQ(first.substr(at + 10, 4), std::string("\x00\x00\x21\x00", 4)) << at;
}

// The library formats the sheet's numbers (column widths, page margins) with the C library: a
// workbook written while the process's locale writes decimal commas has full stops, as under
// "C", and the thread that wrote it has the process's locale back.
TEST(XlsxFilter, NumbersHaveFullStopsWhateverTheProcessLocale) {
    const TRpSheet sheet = TableSheet(TableOfPage(1));
    const std::string underC = TRpXLSXFilter::Workbook(sheet, 1700000000);
    const std::string part = Member(underC, "xl/worksheets/sheet1.xml");
    EXPECT_NE(part.find("<pageMargins left=\"0.7\" right=\"0.7\""), std::string::npos);
    EXPECT_NE(part.find(" width=\"43.42578125\""), std::string::npos);
    const test_support::ProcessLocale french("fr_FR.UTF-8");
    ASSERT_TRUE(french.Set()) << "generate the locale: localedef -i fr_FR -f UTF-8 fr_FR.UTF-8";
    const std::string underFrench = TRpXLSXFilter::Workbook(sheet, 1700000000);
    EXPECT_NE(Member(underFrench, "xl/worksheets/sheet1.xml").find(" width=\"43.42578125\""),
              std::string::npos);
    EXPECT_TRUE(underFrench == underC);
    char number[8];
    std::snprintf(number, sizeof number, "%.1f", 0.7);
    EXPECT_STREQ(number, "0,7");
}

// Several threads that write workbooks at once (the library's state is the process's) each
// write it whole and the same.
TEST(XlsxFilter, ThreadsWritingAtOnceWriteTheSameWorkbook) {
    const TRpSheet sheet = TableSheet(TableOfPage(2));
    std::vector<std::string> workbooks(6);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < workbooks.size(); ++i)
        threads.emplace_back([&, i] { workbooks[i] = TRpXLSXFilter::Workbook(sheet, 1700000000); });
    for (std::thread& thread : threads)
        thread.join();
    std::string fault;
    EXPECT_FALSE(ReadXlsxPackage(workbooks[0], fault).empty());
    EXPECT_EQ(fault, "");
    for (const std::string& workbook : workbooks)
        EXPECT_TRUE(workbook == workbooks[0]);
}

struct NameCase {
    const char* name;
    std::string given;
    std::string tab;
};

class XlsxSheetName : public ::testing::TestWithParam<NameCase> {};

TEST_P(XlsxSheetName, IsWhatASpreadsheetAccepts) {
    EXPECT_EQ(TRpXLSXFilter::SheetName(GetParam().given), GetParam().tab);
}

INSTANTIATE_TEST_SUITE_P(
    Names, XlsxSheetName,
    ::testing::Values(NameCase{"accents kept",
                               "Les d\xC3\xA9"
                               "flexions",
                               "Les d\xC3\xA9"
                               "flexions"},
                      NameCase{"forbidden characters as blanks", "a[b]c:d*e?f/g\\h",
                               "a b c d e f g h"},
                      NameCase{"controls as blanks",
                               "a\tb\x01"
                               "c",
                               "a b c"},
                      NameCase{"31 characters at most", std::string(30, 'x') + "\xC3\xA9z",
                               std::string(30, 'x') + "\xC3\xA9"},
                      NameCase{"no apostrophe at either end", "'quoted'", "quoted"},
                      NameCase{"nothing left", " [] ", "Feuille1"}),
    [](const auto& info) { return test_support::CaseName(info.param.name); });

// A zip of one stored member, under its own checksum.
std::string StoredZip(const std::string& name, const std::string& content) {
    auto le = [](uint32_t v, int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
        return s;
    };
    const uint32_t crc = static_cast<uint32_t>(crc32(
        0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
    const uint32_t size = static_cast<uint32_t>(content.size());
    const uint16_t length = static_cast<uint16_t>(name.size());
    std::string zip = le(0x04034b50, 4) + le(20, 2) + le(0, 2) + le(0, 2) + le(0, 4) + le(crc, 4) +
                      le(size, 4) + le(size, 4) + le(length, 2) + le(0, 2) + name + content;
    const uint32_t directory = static_cast<uint32_t>(zip.size());
    zip += le(0x02014b50, 4) + le(20, 2) + le(20, 2) + le(0, 2) + le(0, 2) + le(0, 4) + le(crc, 4) +
           le(size, 4) + le(size, 4) + le(length, 2) + le(0, 2) + le(0, 2) + le(0, 2) + le(0, 2) +
           le(0, 4) + le(0, 4) + name;
    const uint32_t directorySize = static_cast<uint32_t>(zip.size()) - directory;
    zip += le(0x06054b50, 4) + le(0, 2) + le(0, 2) + le(1, 2) + le(1, 2) + le(directorySize, 4) +
           le(directory, 4) + le(0, 2);
    return zip;
}

// A part cut short before it was packed has a checksum of its own: the check finds it by its
// unclosed root.
TEST(XlsxPackage, APartCutShortIsFound) {
    std::string fault;
    ReadXlsxPackage(StoredZip("a.xml", "<?xml version=\"1.0\"?>\n<a><b/></a>\n"), fault);
    EXPECT_EQ(fault, "");
    ReadXlsxPackage(StoredZip("e.xml", "<?xml version=\"1.0\"?>\n<e x=\"1\"/>"), fault);
    EXPECT_EQ(fault, "");
    ReadXlsxPackage(StoredZip("a.xml", "<?xml version=\"1.0\"?>\n<a><b/><c>tex"), fault);
    EXPECT_EQ(fault, "member a.xml: its root element a is not closed");
    const std::string whole = TRpXLSXFilter::Workbook(TableSheet(TableOfPage(3)), 0);
    ReadXlsxPackage(whole, fault);
    EXPECT_EQ(fault, "");
    ReadXlsxPackage(whole.substr(0, whole.size() - 30), fault);
    EXPECT_EQ(fault, "no end of central directory");
    std::string flipped = whole;
    flipped[60] = static_cast<char>(flipped[60] ^ 0x55); // inside the first deflated member
    ReadXlsxPackage(flipped, fault);
    EXPECT_EQ(fault.rfind("member [Content_Types].xml: ", 0), 0u) << fault;
}

// Saved through the run as a save does: the file appears complete; a filter given no table
// fails and leaves no file.
TEST(XlsxFilter, ASaveWritesThroughTheOutputFileOrLeavesNothing) {
    TempFolder folder;
    {
        TTableReports reports;
        TRpXLSXFilter filter((folder / "t.xlsx").string());
        reports.Export(3, filter);
        EXPECT_FALSE(filter.Active());
    }
    std::string fault;
    const std::string bytes = ReadFile(folder / "t.xlsx");
    ReadXlsxPackage(bytes, fault);
    EXPECT_EQ(fault, "");
    EXPECT_NE(Member(bytes, "xl/sharedStrings.xml").find("Indice de Len\xC3\xA8gre"),
              std::string::npos);
    {
        TRpXLSXFilter filter((folder / "none.xlsx").string());
        TRpFont font;
        filter.Start(2100, 2970, font);
        EXPECT_THROW(filter.Finish(), Error);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

} // namespace
} // namespace tracinor
