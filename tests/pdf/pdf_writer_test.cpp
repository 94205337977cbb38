// SPDX-License-Identifier: GPL-3.0-or-later
// The document writer: file structure, object numbering, offsets and lengths, the creation
// date, and what a failed save leaves behind.
#include "export/pdf/PdfFilter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/Errors.h"
#include "platform/fonts/Fonts.h"
#include "report_run/ReportRun.h"
#include "tests/pdf/PdfFixture.h"

namespace tracinor {
namespace {

using namespace testing_pdf;

// A report without bands: the run draws nothing.
class EmptyReport : public TCustomReport {
public:
    // A4 with 10 mm margins. The page size reaches the file in whole points, cut and not rounded:
    // 297 mm is 841.89 pt and appears as 841 in the /MediaBox expected below.
    EmptyReport() { SetPageMillimetres(210, 297, 10, 10, 10, 10); }
};

// The creation date is written into the document, so it has to be fixed before the export; with
// the current time, no byte-for-byte comparison could hold.
std::string RunToMemory(TCustomReport& report) {
    TRpPDFDocumentFilter filter("");
    filter.SetCreationDate(FixedDate());
    report.ExportToFilter(filter);
    return filter.Document();
}

TEST(PdfWriter, EmptyRunIsOnePageDocumentWithExactBytes) {
    EmptyReport report;
    const std::string pdf = RunToMemory(report);
    ExpectSoundStructure(pdf);

    // Object numbers follow the order of writing: catalog, outlines, page tree, the page with its
    // content, then the info object and the procedure set. References such as /Pages 3 0 R point
    // forward, so the numbers must be known before those objects are written. /Length 8 covers
    // "BT\r\nET\r\n", two lines of four bytes, without the line end after "stream".
    const std::string body =
        "%PDF-1.3\r\n"
        "%\xC5\xAD\x6F\x81\r\n"
        "1 0 obj\r\n<<\r\n/Type /Catalog\r\n/Pages 3 0 R\r\n/Outlines 2 0 R\r\n"
        "/ViewerPreferences << /HideToolbar false /FitWindow true >>\r\n"
        ">>\r\nendobj\r\n"
        "2 0 obj\r\n<<\r\n/Type /Outlines\r\n/Count 0\r\n>>\r\nendobj\r\n"
        "3 0 obj\r\n<<\r\n/Type /Pages\r\n/Count 1\r\n/Kids [4 0 R]\r\n"
        "/MediaBox [0 0 595 841]\r\n/Resources << \r\n/Font << \r\n  >>\r\n"
        "/ProcSet 7 0 R\r\n>>\r\n>>\r\nendobj\r\n"
        "4 0 obj\r\n<<\r\n/Type /Page\r\n/Parent 3 0 R\r\n/Contents 5 0 R\r\n"
        "/MediaBox [0 0 595 841]\r\n>>\r\nendobj\r\n"
        "5 0 obj\r\n<< /Length 8 >>\r\nstream\r\nBT\r\nET\r\nendstream\r\n"
        "endobj\r\n"
        "6 0 obj\r\n<<\r\n/CreationDate (D:20261220230509+01'00')\r\n"
        "/Producer (Tracinor PDF Export)\r\n/Subject ( )\r\n"
        "/Creator (Tracinor)\r\n/Title ()\r\n/Author ()\r\n>>\r\nendobj\r\n"
        "7 0 obj\r\n[/PDF /Text]\r\nendobj\r\n";
    // Stops the test when the document is too short, since substr with a start beyond the end
    // throws.
    ASSERT_GE(pdf.size(), body.size());
    EXPECT_EQ(pdf.substr(0, body.size()), body);
    // The 31 bytes are "xref" with its line end (6), "0 8" with its own (5) and one 20-byte entry.
    // The table has eight entries because the free entry 0 is counted with objects 1 to 7.
    EXPECT_EQ(pdf.substr(body.size(), 31), "xref\r\n0 8\r\n0000000000 65535 f\r\n");
    // The first object begins right after the two header lines.
    EXPECT_EQ(pdf.substr(body.size() + 31, 20), "0000000017 00000 n\r\n");
    EXPECT_NE(pdf.find("\r\n/Size 8\r\n/Root 1 0 R\r\n/Info 6 0 R\r\n"), std::string::npos);
}

// With two pages and one font the numbers run: 3 page tree, 4 and 5 first page and its content, 6
// and 7 the second, 8 font, 9 font descriptor, 10 info, 11 procedure set. An object added or moved
// shifts every number after it, along with the references to them.
TEST(PdfWriter, TwoPageTableWithOneFontNumbersItsObjects) {
    const std::string pdf = SaveTable(1);
    ExpectSoundStructure(pdf);
    const std::vector<std::string> tree = ObjectLines(pdf, 3);
    const std::vector<std::string> expected = {"3 0 obj",
                                               "<<",
                                               "/Type /Pages",
                                               "/Count 2",
                                               "/Kids [4 0 R 6 0 R]",
                                               "/MediaBox [0 0 595 841]",
                                               "/Resources << ",
                                               "/Font << ",
                                               "  /F00 8 0 R ",
                                               "  >>",
                                               "/ProcSet 11 0 R",
                                               ">>",
                                               ">>",
                                               "endobj"};
    EXPECT_EQ(tree, expected);
    // Pages and contents alternate, so page index 1 is object 4 + 2 = 6 and its content is object
    // 5 + 2 = 7.
    for (int page = 0; page < 2; ++page) {
        const std::vector<std::string> object = ObjectLines(pdf, 4 + 2 * page);
        const std::vector<std::string> pageLines = {std::to_string(4 + 2 * page) + " 0 obj",
                                                    "<<",
                                                    "/Type /Page",
                                                    "/Parent 3 0 R",
                                                    "/Contents " + std::to_string(5 + 2 * page) +
                                                        " 0 R",
                                                    "/MediaBox [0 0 595 841]",
                                                    ">>",
                                                    "endobj"};
        EXPECT_EQ(object, pageLines);
        EXPECT_EQ(PageContent(pdf, page).back(), "ET");
    }
    // Index 2 is the first dictionary entry, after the "8 0 obj" and "<<" lines.
    EXPECT_EQ(ObjectLines(pdf, 8)[2], "/Type /Font");
    EXPECT_EQ(ObjectLines(pdf, 9)[2], "/Type /FontDescriptor");
    EXPECT_EQ(ObjectLines(pdf, 10)[2], "/CreationDate (D:20261220230509+01'00')");
    EXPECT_EQ(ObjectLines(pdf, 11),
              (std::vector<std::string>{"11 0 obj", "[/PDF /Text]", "endobj"}));
    EXPECT_NE(pdf.find("\r\n/Size 12\r\n/Root 1 0 R\r\n/Info 10 0 R\r\n"), std::string::npos);
}

TEST(PdfWriter, EveryTableGivesSoundStructure) {
    for (int page = 1; page <= 4; ++page) {
        SCOPED_TRACE("table " + std::to_string(page));
        const std::string pdf = SaveTable(page);
        ExpectSoundStructure(pdf);
        // Each page's content: graphics, then one BT, the text lines, and ET last.
        const std::vector<std::string> content = PageContent(pdf, 0);
        // Must stop the test when it fails: back() on an empty vector is undefined.
        ASSERT_GE(content.size(), 3u);
        EXPECT_EQ(content.back(), "ET");
        EXPECT_EQ(std::count(content.begin(), content.end(), "BT"), 1);
    }
}

// An entry counts its own bytes plus two for CR LF: "1.00 w" gives 6 + 2 = 8, and "two\r\nlines"
// gives 10 + 2 = 12, its inner break being already part of the 10. The text line gives 9 + 2 = 11;
// the further 4 is the size of one two-letter operator line with its line end. A wrong sum would
// put a false /Length before the stream.
TEST(PdfWriter, PageLengthsAreCountedWhileAppending) {
    TRpPDFDocumentFilter filter("");
    filter.StartPdfPage();
    filter.AppendGraphicsLine("1.00 w");
    filter.AppendGraphicsLine("two\r\nlines"); // picture data: one entry with its own breaks
    filter.AppendTextLine("/F00 9 Tf");
    filter.EndPdfPage();
    const TPDFPage& page = filter.Pages().back();
    EXPECT_EQ(page.GraphicsLength, 8 + 12);
    EXPECT_EQ(page.TextLength, 11 + 4);
    EXPECT_EQ(filter.PageCount(), 1);
    // Lengths are in tenths of a millimetre, 254 to the inch, and become points at 72 to the inch.
    // The page keeps the fraction, 595.28 by 841.89, which the /MediaBox drops.
    EXPECT_DOUBLE_EQ(page.Width, 2100 * 72.0 / 254);
    EXPECT_DOUBLE_EQ(page.Height, 2970 * 72.0 / 254);
}

TEST(PdfWriter, CreationDateIsInPdfDateSyntaxWithLocalOffset) {
    struct Case {
        long offset;
        const char* text;
    };
    // The offset changes just the suffix; the clock digits stay as they are. Minus 19800 seconds
    // must give one sign and then 05'30', so hours and minutes are both written without a sign of
    // their own. 20700 seconds is 5 hours and 2700 seconds, hence 45 minutes.
    for (const Case& c : {Case{3600, "D:20261220230509+01'00'"}, Case{0, "D:20261220230509+00'00'"},
                          Case{-(5 * 3600 + 30 * 60), "D:20261220230509-05'30'"},
                          Case{20700, "D:20261220230509+05'45'"}}) {
        TPDFDate date = FixedDate();
        date.UtcOffsetSeconds = c.offset;
        EXPECT_EQ(date.Text(), c.text);
    }
    // Without a fixed date, the current local time with the zone's offset.
    const TPDFDate now = TPDFDate::Now();
    const std::string text = now.Text();
    // "D:" (2), fourteen digits, the sign, then two digits and an apostrophe twice: 2 + 14 + 1 + 6
    // = 23. The apostrophes therefore sit at 19 and 22, and the indexing below relies on this
    // size.
    ASSERT_EQ(text.size(), 23u);
    EXPECT_EQ(text.substr(0, 2), "D:");
    // Compared with the year held in the same value and not with a second reading of the clock, so
    // the turn of a year cannot fail the test.
    EXPECT_EQ(text.substr(2, 4), std::to_string(now.Local.tm_year + 1900));
    EXPECT_EQ(text[19], '\'');
    EXPECT_EQ(text[22], '\'');
}

TEST(PdfWriter, SameTableGivesSameBytesWithTwoFilters) {
    const std::string first = SaveTable(2);
    const std::string second = SaveTable(2);
    EXPECT_EQ(first, second);
    // A second filter starts with no fonts and no pages of its own.
    const std::vector<std::string> lines = Lines(second);
    // Whole lines are compared, so "/Type /FontDescriptor" is not counted as a font.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "/Type /Font"), 1);
}

TEST(PdfWriter, FileIsWrittenAtFinishAndReplacesTarget) {
    TempFolder folder;
    const auto path = folder / "intervalles.pdf";
    // The temporary stream closes at the end of the statement, so the old content is on disk
    // before the export starts.
    std::ofstream(path) << "old";
    {
        TTableReports reports;
        TRpPDFDocumentFilter filter(path.string());
        filter.SetCreationDate(FixedDate());
        reports.Export(2, filter);
        EXPECT_FALSE(filter.Active());
    }
    const ByteStream bytes = ReadBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), SaveTable(2));
    // Counts the folder's entries: the target alone may remain, with no working file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / ""), {}), 1);
}

// A font without a TrueType file fails the document: the save's error is the font's, and no
// file, not even a truncated one, is left; a file it was to replace is kept.
TEST(PdfWriter, FailedWriteDocumentLeavesNoFileAndReachesTheSave) {
    TempFolder folder;
    const std::string face = Type1Face();
    ASSERT_FALSE(face.empty()) << "no Type 1 font installed: install fonts-urw-base35";
    // Makes sure the face resolves to the Type 1 file; if another font were substituted, the save
    // could succeed and the test would prove nothing.
    ASSERT_NE(fonts::ResolvedFile(face, 0).find("TracinTest.pfb"), std::string::npos);

    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "replacing a file" : "new file");
        const auto path = folder / "deflexions.pdf";
        if (existing) std::ofstream(path) << "old";
        TTableReports reports;
        reports.ReportFiches.Title->Font.Name = face;
        reports.ReportFiches.Title->Font.Size = 10; // a line of it fits the label
        auto filter = FactoryOf<TRpPDFDocumentFilter>()(path.string());
        try {
            reports.Export(1, *filter);
            ADD_FAILURE() << "the save succeeded";
        } catch (const FontError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "GetFontData error: \"" + face + "\" has no TrueType or OpenType font file");
        }
        // Destroys the filter before the folder is examined, so whatever its destructor leaves or
        // removes is part of the result.
        filter.reset();
        if (existing) {
            const ByteStream bytes = ReadBytes(path);
            EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == "old") << "target replaced";
        } else {
            EXPECT_FALSE(std::filesystem::exists(path));
        }
        for (const auto& entry : std::filesystem::directory_iterator(folder / ""))
            EXPECT_TRUE(entry.path().filename() == "deflexions.pdf")
                << "left behind: " << entry.path();
        // Gives the next pass an empty folder. In the first pass there is nothing to remove, which
        // this call reports by returning false, not by throwing.
        std::filesystem::remove(path);
    }
}

// A run that fails before Finish leaves no file either.
TEST(PdfWriter, RunFailingBeforeFinishLeavesNoFile) {
    TempFolder folder;
    const auto path = folder / "indices.pdf";
    TTableReports reports;
    int rows = 0;
    // Two rows are delivered and the third request throws, so the error comes out of a run already
    // under way.
    reports.ReportFiches.OnNeedData = [&] {
        if (++rows == 3) throw std::runtime_error("row feed failed");
        return true;
    };
    {
        TRpPDFDocumentFilter filter(path.string());
        EXPECT_THROW(reports.ReportFiches.ExportToFilter(filter), std::runtime_error);
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder / ""));
}

TEST(PdfWriter, UncreatableFileFailsAtStart) {
    TTableReports reports;
    TRpPDFDocumentFilter filter("/nonexistent-folder/x.pdf");
    EXPECT_THROW(reports.Export(2, filter), FileError);
    // No page had been started when the error was raised, so an unusable target costs no drawing
    // work.
    EXPECT_TRUE(filter.Pages().empty());
}

// Real numbers keep their full stop when the process runs under French number formats.
TEST(PdfWriter, NumbersUseFullStopUnderFrenchLocale) {
    // Copied into a string because later setlocale calls may overwrite the text behind the
    // returned pointer.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "fr_FR.UTF-8"), nullptr)
        << "generate the locale: localedef -i fr_FR -f UTF-8 fr_FR.UTF-8";
    const std::string pdf = SaveTable(2);
    // Shows that the French format was still in force after the save, so the full stops do not
    // come from the locale having been switched for good. The old locale is restored before the
    // checks, as the setting belongs to the whole process.
    const std::string during = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(during, "fr_FR.UTF-8");
    const std::vector<std::string> content = PageContent(pdf, 0);
    EXPECT_TRUE(Contains(content, "0.50 0.50 0.50 rg"));
    EXPECT_TRUE(Contains(content, "1.00 w"));
    // "0," catches a number such as "0,50"; "1,00 w" would not match it and is covered by the
    // check for "1.00 w" above. Lines of 40 characters or more are left out.
    for (const std::string& line : content) {
        if (line.size() < 40) {
            EXPECT_EQ(line.find("0,"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(pdf, SaveTable(2));
}

// The component's compression setting (off as made) is read by nothing: the file is the same.
// What the filter answers and its listing are in tests/cli/filter_answers_test.cpp, with every
// other filter's.
TEST(PdfWriter, CompressionOnHasNoEffect) {
    TRpPDFFilter component;
    EXPECT_FALSE(component.CompressionOn);
    component.CompressionOn = true;
    TTableReports reports;
    auto filter = FactoryOf<TRpPDFDocumentFilter>()("");
    // The date and the document text are reached through the concrete type; the cast to a
    // reference throws if the factory made another kind of filter.
    auto& pdf = dynamic_cast<TRpPDFDocumentFilter&>(*filter);
    pdf.SetCreationDate(FixedDate());
    reports.Export(3, pdf);
    EXPECT_EQ(pdf.Document(), SaveTable(3));
}

} // namespace
} // namespace tracinor
