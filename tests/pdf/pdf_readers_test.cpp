// SPDX-License-Identifier: GPL-3.0-or-later
// The saved tables read by real PDF readers: qpdf, poppler (pdftotext, pdffonts, pdfinfo,
// pdfimages, pdftoppm) and Ghostscript.
#include "export/pdf/PdfFilter.h"
#include "export/pdf/PdfFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "platform/CodePages.h"
#include "report_run/ReportRun.h"
#include "reports/RowFeed.h"
#include "tests/pdf/PdfFixture.h"
#include "tests/support/RecordingFilter.h"

namespace tracinor {
namespace {

using namespace testing_pdf;
using test_support::RecordingFilter;

std::string Collapsed(const std::string& text) {
    std::string out;
    for (char c : text) {
        const bool blank = std::isspace(static_cast<unsigned char>(c));
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : c;
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string Quoted(const std::filesystem::path& path) {
    std::string quoted = "'";
    quoted += path.string();
    quoted += '\'';
    return quoted;
}

// The four tables saved once as files, with the fixed creation date.
class PdfReaders : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        texts_ = new std::vector<std::vector<std::string>>(5);
        for (int page = 1; page <= 4; ++page) {
            TTableReports reports;
            // The document filter, keeping every text line the run sends it.
            RecordingFilter<TRpPDFDocumentFilter> filter(File(page).string());
            filter.SetCreationDate(FixedDate());
            reports.Export(page, filter);
            (*texts_)[page] = filter.Texts();
        }
    }
    static void TearDownTestSuite() {
        delete folder_;
        delete texts_;
    }
    static std::filesystem::path File(int page) {
        return *folder_ / ("table" + std::to_string(page) + ".pdf");
    }
    static const std::vector<std::string>& Texts(int page) { return (*texts_)[page]; }

private:
    static TempFolder* folder_;
    static std::vector<std::vector<std::string>>* texts_;
};

TempFolder* PdfReaders::folder_ = nullptr;
std::vector<std::vector<std::string>>* PdfReaders::texts_ = nullptr;

TEST_F(PdfReaders, QpdfFindsNoErrorOrWarning) {
    ASSERT_TRUE(HasReader("qpdf", "qpdf"));
    for (int page = 1; page <= 4; ++page) {
        const CommandResult r = RunCommand("timeout 60 qpdf --check " + Quoted(File(page)));
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("No syntax or stream encoding errors found"), std::string::npos)
            << r.output;
        EXPECT_EQ(r.output.find("WARNING"), std::string::npos) << r.output;
    }
}

TEST_F(PdfReaders, GhostscriptReadsEveryFileSilently) {
    ASSERT_TRUE(HasReader("gs", "ghostscript"));
    for (int page = 1; page <= 4; ++page) {
        const CommandResult r = GhostscriptRead(File(page));
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("Processing pages 1 through "), std::string::npos) << r.output;
        EXPECT_EQ(GhostscriptComplaints(r.output), "") << "table " << page;
    }
    // The check sees what Ghostscript repairs: the same file with its startxref moved.
    const ByteStream bytes = ReadBytes(File(1));
    std::string damaged(bytes.begin(), bytes.end());
    const size_t at = damaged.rfind("startxref\r\n");
    ASSERT_NE(at, std::string::npos);
    damaged.replace(at + 11, 1, damaged[at + 11] == '1' ? "2" : "1");
    TempFolder folder;
    const auto copy = folder / "damaged.pdf";
    std::ofstream(copy, std::ios::binary) << damaged;
    EXPECT_NE(GhostscriptComplaints(GhostscriptRead(copy).output), "");
}

// Every line of text the run sent, accents included, comes back out of the file, and poppler
// reports no syntax error or warning on the way (its reports are all the command prints).
TEST_F(PdfReaders, PdftotextGivesEveryTextOfEveryTable) {
    ASSERT_TRUE(HasReader("pdftotext", "poppler-utils"));
    TempFolder folder;
    for (int page = 1; page <= 4; ++page) {
        const auto extracted = folder / ("table" + std::to_string(page) + ".txt");
        const CommandResult r = RunCommand("timeout 60 pdftotext -raw -enc UTF-8 " +
                                           Quoted(File(page)) + " " + Quoted(extracted));
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output, "") << "table " << page;
        const ByteStream bytes = ReadBytes(extracted);
        const std::string text = Collapsed(std::string(bytes.begin(), bytes.end()));
        ASSERT_GT(Texts(page).size(), 10u);
        for (const std::string& line : Texts(page)) {
            const std::string wanted = Collapsed(Utf8FromCp1252(line));
            EXPECT_NE(text.find(wanted), std::string::npos) << "table " << page << ": " << wanted;
        }
    }
    EXPECT_NE(RunCommand("pdftotext -enc UTF-8 " + Quoted(File(1)) + " -")
                  .output.find("Les d\xC3\xA9"
                               "flexions"),
              std::string::npos);
}

TEST_F(PdfReaders, PdffontsListsOneTrueTypeArialNotEmbedded) {
    ASSERT_TRUE(HasReader("pdffonts", "poppler-utils"));
    for (int page = 1; page <= 4; ++page) {
        const CommandResult r = RunCommand("timeout 60 pdffonts " + Quoted(File(page)));
        ASSERT_EQ(r.status, 0) << r.output;
        const std::vector<std::string> lines = [&] {
            std::vector<std::string> split;
            std::istringstream in(r.output);
            for (std::string line; std::getline(in, line);)
                split.push_back(line);
            return split;
        }();
        ASSERT_EQ(lines.size(), 3u) << r.output;
        std::istringstream font(lines[2]);
        std::string name, type, encoding, embedded, subset, unicode;
        font >> name >> type >> encoding >> embedded >> subset >> unicode;
        EXPECT_EQ(name, "Arial");
        EXPECT_EQ(type, "TrueType");
        EXPECT_EQ(embedded, "no");
    }
}

// The footer lines are centred by the layout; poppler places their words with the font's
// widths, so a line whose widths were in another unit than the layout's would be off centre.
TEST_F(PdfReaders, PdftotextBoxesCentreTheFooterLines) {
    ASSERT_TRUE(HasReader("pdftotext", "poppler-utils"));
    struct Word {
        double xMin, yMin, xMax;
        std::string text;
    };
    auto attribute = [](const std::string& line, const std::string& name) {
        const size_t at = line.find(name + "=\"");
        return at == std::string::npos ? -1.0 : std::stod(line.substr(at + name.size() + 2));
    };
    for (int page = 1; page <= 4; ++page) {
        const CommandResult r =
            RunCommand("timeout 60 pdftotext -bbox -l 1 " + Quoted(File(page)) + " -");
        ASSERT_EQ(r.status, 0) << r.output;
        double pageWidth = 0;
        std::vector<Word> words;
        std::istringstream in(r.output);
        for (std::string line; std::getline(in, line);) {
            if (line.find("<page ") != std::string::npos) pageWidth = attribute(line, "width");
            if (line.find("<word ") == std::string::npos) continue;
            const size_t open = line.find('>'), close = line.rfind("</word>");
            words.push_back({attribute(line, "xMin"), attribute(line, "yMin"),
                             attribute(line, "xMax"), line.substr(open + 1, close - open - 1)});
        }
        ASSERT_EQ(pageWidth, 595.0);
        for (const char* first : {"Tracinor", "Version"}) {
            SCOPED_TRACE(std::string("table ") + std::to_string(page) + ", line " + first);
            const auto start = std::find_if(words.begin(), words.end(), [&](const Word& w) {
                return w.text == first && w.yMin > 780;
            });
            ASSERT_NE(start, words.end());
            double left = start->xMin, right = start->xMax;
            int count = 0;
            for (const Word& w : words) {
                if (w.yMin != start->yMin) continue;
                left = std::min(left, w.xMin);
                right = std::max(right, w.xMax);
                ++count;
            }
            EXPECT_GE(count, 6);
            EXPECT_NEAR((left + right) / 2, pageWidth / 2, 1.0) << left << " to " << right;
        }
    }
}

// qpdf parses the font descriptor and gives back every key the PDF reference requires of one,
// with the values measured from the face.
TEST_F(PdfReaders, QpdfReadsEveryRequiredKeyOfTheFontDescriptor) {
    ASSERT_TRUE(HasReader("qpdf", "qpdf"));
    const TTFontrec rec = GatherFontMetrics("Arial\t\t1\tArial").Rec;
    for (int page = 1; page <= 4; ++page) {
        SCOPED_TRACE(page);
        const ByteStream bytes = ReadBytes(File(page));
        const std::string pdf(bytes.begin(), bytes.end());
        const size_t at = pdf.find("/FontDescriptor ");
        ASSERT_NE(at, std::string::npos);
        const int descriptor = std::stoi(pdf.substr(at + 16));
        const CommandResult r =
            RunCommand("timeout 60 qpdf --show-object=" + std::to_string(descriptor) + " " +
                       Quoted(File(page)));
        ASSERT_EQ(r.status, 0) << r.output;
        const std::string bbox = "/FontBBox [ " + std::to_string(rec.BBox[0]) + " " +
                                 std::to_string(rec.BBox[1]) + " " + std::to_string(rec.BBox[2]) +
                                 " " + std::to_string(rec.BBox[3]) + " ]";
        // qpdf writes a dictionary's keys in sorted order, one blank apart.
        EXPECT_EQ(Collapsed(r.output), "<< /Ascent " + std::to_string(rec.Ascent) + " /CapHeight " +
                                           std::to_string(rec.CapHeight) + " /Descent " +
                                           std::to_string(rec.Descent) + " /Flags 32 " + bbox +
                                           " /FontName /F00 /ItalicAngle 0 /StemV " +
                                           std::to_string(rec.StemV) + " /Type /FontDescriptor >>");
    }
    EXPECT_EQ(rec.Ascent, 728); // Arial's metrics, in thousandths of an em
    EXPECT_EQ(rec.Descent, -210);
    EXPECT_GT(rec.CapHeight, 650);
    EXPECT_LT(rec.CapHeight, 730);
    EXPECT_EQ(rec.StemV, 88);
}

TEST_F(PdfReaders, PdfinfoParsesDateAndPageSize) {
    ASSERT_TRUE(HasReader("pdfinfo", "poppler-utils"));
    for (int page = 1; page <= 4; ++page) {
        const CommandResult r = RunCommand("timeout 60 pdfinfo -isodates " + Quoted(File(page)));
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("CreationDate:    2026-12-20T23:05:09+01"), std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find("Page size:       595 x 841 pts (A4)"), std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find("Producer:        Tracinor PDF Export"), std::string::npos);
        EXPECT_NE(r.output.find("Pages:           " + std::string(page == 1 ? "2" : "1")),
                  std::string::npos)
            << r.output;
        EXPECT_NE(r.output.find("PDF version:     1.3"), std::string::npos);
    }
}

// The logo is in the title band: on the first page only.
TEST_F(PdfReaders, PdfimagesFindsTheLogoOnTheFirstPage) {
    ASSERT_TRUE(HasReader("pdfimages", "poppler-utils"));
    const CommandResult r = RunCommand("timeout 60 pdfimages -list " + Quoted(File(1)));
    ASSERT_EQ(r.status, 0) << r.output;
    std::istringstream in(r.output);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    int images = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string pageNumber, number, type, width, height, color;
        fields >> pageNumber >> number >> type >> width >> height >> color;
        EXPECT_EQ(pageNumber + " " + width + "x" + height + " " + color, "1 433x66 rgb");
        ++images;
    }
    EXPECT_EQ(images, 1);
}

// Page 1 rendered at 96 dots per inch, where the logo's samples are nearly one to one: the
// logo's pixels where the page places it (x 135, top 841 - 751 - 49 = 41, 324 x 49 points),
// white band backgrounds, dark text.
TEST_F(PdfReaders, PdftoppmRendersTheLogoInPlace) {
    ASSERT_TRUE(HasReader("pdftoppm", "poppler-utils"));
    TempFolder folder;
    const auto prefix = folder / "page";
    const CommandResult r =
        RunCommand("timeout 60 pdftoppm -r 96 -f 1 -l 1 " + Quoted(File(2)) + " " + Quoted(prefix));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "") << "poppler reports a problem while rendering";
    const ByteStream ppm = ReadBytes(folder / "page-1.ppm");
    ASSERT_GT(ppm.size(), 20u);
    std::istringstream header(std::string(ppm.begin(), ppm.begin() + 20));
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    header >> magic >> width >> height >> maxValue;
    ASSERT_EQ(magic, "P6");
    ASSERT_EQ(width, 794);   // 595 points, rounded up
    ASSERT_EQ(height, 1122); // 841 points, rounded up
    const size_t start = ppm.size() - static_cast<size_t>(width) * height * 3;
    auto pixel = [&](int x, int y) {
        return &ppm[start + (static_cast<size_t>(y) * width + x) * 3];
    };
    constexpr double kPixelsPerPoint = 96.0 / 72.0;

    TTableReports reports;
    const Bitmap& logo = reports.ReportFiches.Logo->Picture.Pixels();
    // The share of logo samples found in the rendering, the logo moved by (dx, dy) pixels.
    auto matching = [&](int dx, int dy) {
        int samples = 0, close = 0;
        for (int v = 2; v < logo.height - 2; v += 3) {
            for (int u = 2; u < logo.width - 2; u += 5) {
                const int x =
                    static_cast<int>((135 + (u + 0.5) * 324 / logo.width) * kPixelsPerPoint) + dx;
                const int y =
                    static_cast<int>((41 + (v + 0.5) * 49 / logo.height) * kPixelsPerPoint) + dy;
                // Only samples inside flat areas of the logo: its strokes are a pixel or two
                // wide, and resampling moves their edges.
                bool flat = true;
                for (int n = -2; n <= 2 && flat; ++n)
                    for (int c = 0; c < 3; ++c)
                        flat = flat &&
                               std::abs(logo.Pixel(u + n, v)[c] - logo.Pixel(u, v)[c]) < 24 &&
                               std::abs(logo.Pixel(u, v + n)[c] - logo.Pixel(u, v)[c]) < 24;
                if (!flat) continue;
                const uint8_t* rendered = pixel(x, y);
                const uint8_t* expected = logo.Pixel(u, v);
                int diff = 0;
                for (int c = 0; c < 3; ++c)
                    diff = std::max(diff, std::abs(rendered[c] - expected[c]));
                ++samples;
                close += diff <= 48;
            }
        }
        return static_cast<double>(close) / samples;
    };
    EXPECT_GE(matching(0, 0), 0.98);
    EXPECT_LT(matching(0, 8), 0.95); // the comparison tells a misplaced logo
    EXPECT_LT(matching(8, 0), 0.95);

    // The title band left and right of the logo, and the column header band, are white.
    for (auto [x, y] : {std::pair{50, 80}, std::pair{740, 80}, std::pair{50, 190}}) {
        const uint8_t* p = pixel(x, y);
        EXPECT_EQ(p[0] + p[1] + p[2], 3 * 255) << x << "," << y;
    }
    // The title's glyphs are drawn (baseline 723, 22 points high, from x 229).
    int dark = 0;
    for (int y = 135; y < 157; ++y)
        for (int x = 306; x < 490; ++x)
            dark += pixel(x, y)[0] < 128;
    EXPECT_GT(dark, 200);
}

// A report of every shape kind, a bold italic label and a text needing escapes: the readers
// parse each operator and give the text back.
TEST(PdfReadersOfShapes, EveryShapeKindAndEscapedTextRead) {
    ASSERT_TRUE(HasReader("qpdf", "qpdf"));
    ASSERT_TRUE(HasReader("gs", "ghostscript"));
    ASSERT_TRUE(HasReader("pdftotext", "poppler-utils"));
    class ShapesReport : public TCustomReport {
    public:
        ShapesReport() {
            SetPageMillimetres(210, 297, 10, 10, 10, 10);
            TRpCustomBand* band = AddBand("title", btTitle, 718, 400);
            int left = 10;
            for (TRpShapeType type : {rpsRectangle, rpsCircle, rpsVertLine, rpsHorLine,
                                      rpsTopAndBottom, rpsRightAndLeft, rpsRoundRect}) {
                TRpShape* shape = band->Add<TRpShape>(ShapeTypeName(type));
                shape->SetBounds(left, 10, 80, 60);
                shape->Shape = type;
                shape->Brush = {bsSolid, clGray};
                shape->Pen = {psSolid, clRed, 2};
                left += 95;
            }
            TRpLabel* label = band->Add<TRpLabel>("label");
            label->SetBounds(10, 100, 600, 40);
            label->Font.Style = fsBold | fsItalic;
            label->Font.Size = 12;
            label->Caption = "(a\\b) \xE9t\xE9 \x80";
        }
    } report;
    TempFolder folder;
    const auto file = folder / "shapes.pdf";
    {
        TRpPDFDocumentFilter filter(file.string());
        report.ExportToFilter(filter);
    }
    CommandResult r = RunCommand("timeout 60 qpdf --check " + Quoted(file));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("WARNING"), std::string::npos) << r.output;
    r = GhostscriptRead(file);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(GhostscriptComplaints(r.output), "") << r.output;
    r = RunCommand("timeout 60 pdftotext -raw -enc UTF-8 " + Quoted(file) + " -");
    EXPECT_NE(r.output.find("(a\\b) \xC3\xA9t\xC3\xA9 \xE2\x82\xAC"), std::string::npos)
        << r.output;
    r = RunCommand("timeout 60 pdffonts " + Quoted(file));
    EXPECT_NE(r.output.find("Arial,BoldItalic"), std::string::npos) << r.output;
}

// Strings with line ends and parentheses, in the document information and in a text line:
// the readers parse the file without a complaint and give the strings back byte for byte.
TEST(PdfReadersOfShapes, StringsWithLineEndsReadBackUnchanged) {
    ASSERT_TRUE(HasReader("qpdf", "qpdf"));
    ASSERT_TRUE(HasReader("gs", "ghostscript"));
    TempFolder folder;
    const auto file = folder / "strings.pdf";
    {
        TRpPDFDocumentFilter filter(file.string());
        filter.Title = "un\rdeux";
        filter.Author = "(a\r\nb\nc)\\";
        TRpFont font;
        font.Name = "Arial";
        filter.Start(2100, 2970, font);
        filter.TextOut(100, 100, font, clWhite, taLeftJustify, "x\ry\nz)");
        filter.Finish();
    }
    CommandResult r = RunCommand("timeout 60 qpdf --check " + Quoted(file));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("WARNING"), std::string::npos) << r.output;
    r = GhostscriptRead(file);
    EXPECT_EQ(GhostscriptComplaints(r.output), "") << r.output;
    // qpdf's JSON gives every string of the information dictionary as its bytes decode.
    r = RunCommand("timeout 60 qpdf --json --json-key=qpdf " + Quoted(file));
    EXPECT_NE(r.output.find("\"/Title\": \"u:un\\rdeux\""), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\"/Author\": \"u:(a\\r\\nb\\nc)\\\\\""), std::string::npos)
        << r.output;
}

// A long table's file, whose finished pages wait in a temporary file until the document is
// written, holds the very bytes of the same document kept in memory; qpdf and poppler read it
// whole, and nothing but the document is left in its folder.
TEST(PdfReadersOfLongTables, FileIsTheDocumentInMemory) {
    ASSERT_TRUE(HasReader("qpdf", "qpdf"));
    ASSERT_TRUE(HasReader("pdfinfo", "poppler-utils"));
    class LongTable : public TFeedTable {
    public:
        int RowCount() const override { return 2500; }
        const std::string& Cell(int column, int row) const override {
            cell_ = "Ligne " + std::to_string(row) + ", colonne " + std::to_string(column);
            return cell_;
        }

    private:
        mutable std::string cell_;
    };
    const LongTable table;
    auto save = [&table](const std::string& file) {
        TReportFiches report;
        TRowFeed feed;
        feed.SetSource(1, {&table, &report, "Longue"});
        report.OnNeedData = [&feed] { return feed.FeedReportRow(); };
        feed.Page = 1;
        feed.RowCursor1 = 1;
        TRpPDFDocumentFilter filter(file);
        filter.SetCreationDate(FixedDate());
        report.ExportToFilter(filter);
        return std::make_pair(filter.Document(), filter.PageCount());
    };
    TempFolder folder;
    const auto path = folder / "longue.pdf";
    const auto [memory, pages] = save(""); // rows 1 to 2499, row 0 the headings
    ASSERT_GT(pages, 40) << "too short a table to fill many pages";
    EXPECT_EQ(save(path.string()).first, ""); // a file's document is not kept in memory
    const ByteStream bytes = ReadBytes(path);
    EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == memory) << "the file differs";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / ""), {}), 1);

    const CommandResult check = RunCommand("timeout 60 qpdf --check " + Quoted(path));
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
    const CommandResult info = RunCommand("timeout 60 pdfinfo " + Quoted(path));
    const size_t at = info.output.find("\nPages:");
    ASSERT_NE(at, std::string::npos) << info.output;
    EXPECT_EQ(std::atoi(info.output.c_str() + at + 7), pages) << info.output;
    const CommandResult last = RunCommand("timeout 60 pdftotext -f " + std::to_string(pages) +
                                          " -raw " + Quoted(path) + " -");
    EXPECT_NE(last.output.find("Ligne 2499, colonne 3"), std::string::npos) << last.output;
}

} // namespace
} // namespace tracinor
