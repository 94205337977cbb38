// SPDX-License-Identifier: GPL-3.0-or-later
// Page content: the items of the run's calls and the operators each one writes.
#include "export/pdf/PdfFilter.h"

#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "platform/fonts/Fonts.h"
#include "platform/Pictures.h"
#include "tests/pdf/PdfFixture.h"

namespace tracinor {
namespace {

using namespace testing_pdf;
using Strings = std::vector<std::string>;

// A filter run without a report: A4, no top margin, 96 pixels per inch (0.75 points a pixel),
// so an item at pixel y has its PDF y at 841.8898 - 0.75 y + 20.
struct LooseFilter {
    TRpPDFDocumentFilter filter{""};
    Strings Graphics() const { return filter.Pages().back().GraphicsLines; }
    Strings Text() const { return filter.Pages().back().TextLines; }
};

TRpFont Arial(int size, unsigned style = 0) {
    TRpFont font;
    font.Name = "Arial";
    font.Size = size;
    font.Style = style;
    font.Color = clBlack;
    return font;
}

// The samples of the first inline image of content lines, decoded by qpdf from their ASCII85
// and LZW encodings; empty when there is no image or qpdf cannot decode it.
ByteStream InlineImageSamples(const Strings& content) {
    const auto id = std::find(content.begin(), content.end(), "ID");
    const auto ei = std::find(id, content.end(), "EI");
    EXPECT_NE(ei, content.end());
    if (ei == content.end()) return {};
    std::string data;
    for (auto line = id + 1; line != ei; ++line)
        data += *line + "\r\n";
    EXPECT_TRUE(data.size() >= 4 && data.substr(data.size() - 4) == "~>\r\n");

    TempFolder folder;
    const auto file = folder / "samples.pdf";
    std::ofstream(file, std::ios::binary) << AssemblePdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>",
         "<< /Length " + std::to_string(data.size()) +
             " /Filter [/ASCII85Decode /LZWDecode] >>\nstream\n" + data + "\nendstream"});
    const auto samples = folder / "samples.bin";
    const CommandResult decode = RunCommand("qpdf --show-object=3 --filtered-stream-data '" +
                                            file.string() + "' > '" + samples.string() + "'");
    EXPECT_EQ(decode.status, 0) << decode.output;
    if (decode.status != 0) return {};
    return ReadBytes(samples);
}

// Whether `lines` holds `run` as consecutive lines.
bool HasRun(const Strings& lines, const Strings& run) {
    return std::search(lines.begin(), lines.end(), run.begin(), run.end()) != lines.end();
}

TEST(PdfContent, ColourTexts) {
    EXPECT_EQ(PdfColorText(clBlack), "0.00 0.00 0.00");
    EXPECT_EQ(PdfColorText(clGray), "0.50 0.50 0.50");
    EXPECT_EQ(PdfColorText(clWhite), "1.00 1.00 1.00");
    EXPECT_EQ(PdfColorText(TColor{4802889}), "0.29 0.29 0.29");
    EXPECT_EQ(PdfColorText(clRed), "1.00 0.00 0.00");
    EXPECT_EQ(PdfColorText(clWindowText), "0.00 0.00 0.00");
}

TEST(PdfContent, FontKeys) {
    TRpFont regular = Arial(9);
    EXPECT_EQ(PdfFontKey(regular), "Arial\t\t1\tArial");
    TRpFont times;
    times.Name = " Times New Roman ";
    times.Style = fsBold | fsItalic | fsUnderline;
    times.Charset = 0;
    EXPECT_EQ(PdfFontKey(times), "Times New Roman\tBI\t0\tTimesNewRoman,BoldItalic");
    EXPECT_EQ(PdfFontKey(Arial(9, fsBold)), "Arial\tB\t1\tArial,Bold");
    EXPECT_EQ(PdfFontKey(Arial(9, fsItalic)), "Arial\tI\t1\tArial,Italic");
}

TEST(PdfContent, TextLineEscapesAndLiftsByFontSize) {
    LooseFilter f;
    f.filter.TextOut(0, 0, Arial(10), clWhite, taLeftJustify, "(a\\b)");
    // Y: 10 points below the top, then 841.8898 - 10 + 20.
    EXPECT_EQ(f.Text(),
              (Strings{"0.00 0.00 0.00 rg", "/F00 10 Tf", " 1 0 0 1 0 851 Tm (\\(a\\\\b\\)) Tj"}));
    EXPECT_EQ(PdfEscape("a\\(b)c\xE9"), "a\\\\\\(b\\)c\xE9");
    // Line ends as escapes, since a reader reads either raw one as a line feed; every other
    // byte as it is.
    EXPECT_EQ(PdfEscape("a\rb\nc\r\nd"), "a\\rb\\nc\\r\\nd");
    EXPECT_EQ(PdfEscape(std::string("\0\t\x01\x7F\xFF", 5)), std::string("\0\t\x01\x7F\xFF", 5));
}

TEST(PdfContent, AlignmentMovesTheLineByItsWidth) {
    // An anchor at page pixel 400: X = 1058.3333 tenths of a millimetre.
    const double anchor = 400 / (96.0 / 254.0);
    for (const char* text : {"Hommes", "Intervalle PP", "l"}) {
        const int w = fonts::TextExtent("Arial", 10, 0, text);
        struct Case {
            TAlignment alignment;
            int left;
        };
        for (const Case& c : {Case{taLeftJustify, 400}, Case{taRightJustify, 400 - w},
                              Case{taCenter, 400 - w / 2}}) {
            LooseFilter f;
            f.filter.TextOut(anchor, 0, Arial(10), clWhite, c.alignment, text);
            const std::string x = std::to_string(static_cast<long>(c.left * 0.75));
            EXPECT_EQ(f.Text()[2], " 1 0 0 1 " + x + " 851 Tm (" + text + ") Tj")
                << text << " " << AlignmentName(c.alignment);
        }
    }
}

TEST(PdfContent, ReportFontsAreDistinctKeysInOrderOfUse) {
    LooseFilter f;
    f.filter.TextOut(0, 0, Arial(9), clWhite, taLeftJustify, "a");
    f.filter.TextOut(0, 0, Arial(14), clWhite, taLeftJustify, "b"); // size is not in the key
    TRpFont lower = Arial(9);
    lower.Name = "arial";
    f.filter.TextOut(0, 0, lower, clWhite, taLeftJustify, "c");
    f.filter.TextOut(0, 0, Arial(9, fsBold), clWhite, taLeftJustify, "d");
    EXPECT_EQ(f.filter.ReportFonts(), (Strings{"Arial\t\t1\tArial", "Arial\tB\t1\tArial,Bold"}));
    EXPECT_EQ(f.Text()[1], "/F00 9 Tf");
    EXPECT_EQ(f.Text()[4], "/F00 14 Tf");
    EXPECT_EQ(f.Text()[10], "/F01 9 Tf");
}

// Every shape kind, for a 200 x 100 pixel control at pixel (100, 100): x 75, top 786.8898,
// width 150, height 75 points.
TEST(PdfContent, ShapeKinds) {
    struct Case {
        const char* name;
        TRpShapeType shape;
        TBrushStyle brush;
        TPenStyle pen;
        int penWidth;
        Strings lines;
    };
    const Strings ellipse = {" 1 w",
                             "0.00 0.00 0.00 RG",
                             " 150.0  786.9 m",
                             "191.4   786.9   225.0   770.1   225.0   749.4 c",
                             "225.0   728.7   191.4   711.9   150.0   711.9 c",
                             "108.6   711.9    75.0   728.7    75.0   749.4 c",
                             "75.0   770.1   108.6   786.9   150.0   786.9 c s"};
    Strings twoEllipses = ellipse;
    twoEllipses.insert(twoEllipses.end(), ellipse.begin(), ellipse.end());
    const std::vector<Case> cases = {
        {"filled and outlined rectangle",
         rpsRectangle,
         bsSolid,
         psSolid,
         1,
         {"1.00 w", "1.00 1.00 1.00 rg", "75 711 150 75 re f", "1.00 w", "0.00 0.00 0.00 RG",
          "75 711 150 75 re s"}},
        {"filled rectangle",
         rpsRectangle,
         bsSolid,
         psClear,
         3,
         {"3.00 w", "1.00 1.00 1.00 rg", "75 711 150 75 re f"}},
        {"outlined rectangle, stroked twice",
         rpsRectangle,
         bsClear,
         psSolid,
         1,
         {"1.00 w", "0.00 0.00 0.00 RG", "75 711 150 75 re s", "1.00 w", "0.00 0.00 0.00 RG",
          "75 711 150 75 re s"}},
        {"ellipse", rpsCircle, bsClear, psClear, 1, ellipse},
        {"ellipse with a pen, twice", rpsCircle, bsSolid, psSolid, 1, twoEllipses},
        {"horizontal line",
         rpsHorLine,
         bsClear,
         psClear,
         1,
         {" 1 w", "0.00 0.00 0.00 RG", "75 749 m 225 749 l s"}},
        {"vertical line",
         rpsVertLine,
         bsClear,
         psClear,
         12,
         {"12 w", "0.00 0.00 0.00 RG", "150 711 m 150 786 l s"}},
        {"diagonal",
         rpsRoundRect,
         bsClear,
         psClear,
         2,
         {"2.00 w", "0.00 0.00 0.00 RG", "75 786 m 225 711 l s"}},
        {"top and bottom",
         rpsTopAndBottom,
         bsClear,
         psClear,
         1,
         {" 1 w", "0.00 0.00 0.00 RG", "75 786 m 225 786 l s", "75 711 m 225 711 l s"}},
        {"right and left",
         rpsRightAndLeft,
         bsClear,
         psClear,
         1,
         {" 1 w", "0.00 0.00 0.00 RG", "75 711 m 75 786 l s", "225 711 m 225 786 l s"}},
    };
    for (const Case& c : cases) {
        LooseFilter f;
        TRpShape shape;
        shape.Width = 200;
        shape.Height = 100;
        shape.Shape = c.shape;
        shape.Brush = {c.brush, clWhite};
        shape.Pen = {c.pen, clBlack, c.penWidth};
        f.filter.GraphicOut(100, 100, shape);
        EXPECT_EQ(f.Graphics(), c.lines) << c.name;
        EXPECT_EQ(f.Text(), Strings{}) << c.name;
    }
}

TEST(PdfContent, OnePixelHighShapeHasNoHeight) {
    LooseFilter f;
    TRpShape rule;
    rule.SetBounds(0, 0, 650, 1);
    rule.Brush = {bsSolid, clGray};
    rule.Pen = {psClear, clBlack, 1};
    f.filter.GraphicOut(72, 197, rule);
    // Top 841.8898 - 147.75 + 20 = 714.1398; height 0.75.
    EXPECT_EQ(f.Graphics()[2], "54 713 487 0 re f");
}

TEST(PdfContent, InvalidItemStopsTheRun) {
    LooseFilter f;
    f.filter.StartPdfPage();
    TPDFItemRec item;
    try {
        f.filter.WriteItem(item);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Internal error: IT_INVALID");
    }
}

TEST(PdfContent, PageBreaksAfterTheFirstOpenPages) {
    LooseFilter f;
    f.filter.NewPage(); // the run's first page: opened lazily
    EXPECT_EQ(f.filter.PageCount(), 0);
    f.filter.NewPage(); // nothing drawn on page 1: it still counts
    EXPECT_EQ(f.filter.PageCount(), 2);
    EXPECT_EQ(f.filter.Pages()[0].TextLines, Strings{"ET"});
    EXPECT_EQ(f.filter.Pages()[0].TextLength, 4);
}

// The first page of the intervals table, against the run's calls for it.
TEST(PdfContent, FirstPageOfTheTemplates) {
    const std::string pdf = SaveTable(2);
    const Strings content = PageContent(pdf, 0);
    // Title band background, then the logo.
    EXPECT_EQ(
        Strings(content.begin(), content.begin() + 11),
        (Strings{"1.00 w", "1.00 1.00 1.00 rg", "28 718 538 86 re f", "q 324 0 0 49 135 751 cm",
                 "BI", "/Width 433", "/Height 66", "/BitsPerComponent 8", "/ColorSpace /DeviceRGB",
                 "/Filter [/ASCII85Decode /LZWDecode]", "ID"}));
    // First header label: white fill, then its left and right sides as vertical lines.
    EXPECT_TRUE(HasRun(content, {"1.00 w", "1.00 1.00 1.00 rg", "55 691 186 18 re f", " 1 w",
                                 "0.00 0.00 0.00 RG", "55 691 m 55 709 l s", " 1 w",
                                 "0.00 0.00 0.00 RG", "55 691 m 55 709 l s", " 1 w",
                                 "0.00 0.00 0.00 RG", "241 691 m 241 709 l s"}));
    // The grey rule: filled, then stroked.
    EXPECT_TRUE(HasRun(content, {"1.00 w", "0.50 0.50 0.50 rg", "54 684 487 1 re f", "1.00 w",
                                 "0.00 0.00 0.00 RG", "54 684 487 1 re s"}));
    // Texts after BT: colour, font, matrix.
    const auto bt = std::find(content.begin(), content.end(), "BT");
    ASSERT_NE(bt, content.end());
    EXPECT_EQ(Strings(bt, bt + 7),
              (Strings{"BT", "0.29 0.29 0.29 rg", "/F00 22 Tf",
                       " 1 0 0 1 229 723 Tm (Les intervalles) Tj", "0.00 0.00 0.00 rg",
                       "/F00 14 Tf", " 1 0 0 1 111 694 Tm (Param\xE8tres) Tj"}));
    EXPECT_TRUE(HasRun(content, {"/F00 9 Tf", " 1 0 0 1 123 661 Tm (Intervalle PP) Tj"}));
    EXPECT_TRUE(HasRun(content, {"/F00 12 Tf", " 1 0 0 1 156 39 Tm (Tracinor : valeurs normales "
                                               "de l'\xE9lectrocardiogramme) Tj"}));
    // Nothing but the band and label shapes is painted: no clipping, dashes, caps or joins.
    for (const std::string& line : content) {
        if (line.size() > 2 && line.size() < 60) {
            const std::string op = line.substr(line.rfind(' ') + 1);
            EXPECT_TRUE(op != "W" && op != "d" && op != "J" && op != "j") << line;
        }
    }
}

// The logo's samples: 433 x 66 RGB pixels, LZW then ASCII85, decoded by qpdf.
TEST(PdfContent, LogoSamplesDecodeToThePicture) {
    ASSERT_TRUE(HasReader("qpdf", "qpdf"));
    TTableReports reports;
    const Bitmap& logo = reports.ReportFiches.Logo->Picture.Pixels();
    ASSERT_EQ(logo.rgb.size(), 85734u);

    const std::string pdf = SaveTable(1);
    EXPECT_TRUE(InlineImageSamples(PageContent(pdf, 0)) == logo.rgb)
        << "samples differ from the logo's pixels";
}

// Pictures drawn into their box: at natural size, stretched, at their own size, or for the
// printer's resolution; the samples decoded by qpdf show which drawing was made.
TEST(PdfContent, PictureBoxes) {
    ASSERT_TRUE(HasReader("qpdf", "qpdf"));
    Bitmap small(4, 2, 200, 30, 30);
    const Picture picture = Picture::FromJpeg(EncodeJpeg(small));
    Bitmap natural(8, 6), stretched(8, 6);
    DrawNatural(natural, picture.Pixels(), 0, 0);
    DrawStretched(stretched, picture.Pixels());
    ASSERT_FALSE(natural.rgb == stretched.rgb);
    const Bitmap& ownSize = picture.Pixels();
    struct Case {
        const char* name;
        bool stretch;
        int tag;
        Strings lines; // the placement and the image size
        const Bitmap* samples;
    };
    // Box 8 x 6 at pixel (40, 20): x 30, bottom 841.8898 - 19.5 + 20.
    const Strings boxSize = {"q 6 0 0 4 30 842 cm", "/Width 8", "/Height 6"};
    const Strings pictureSize = {"q 6 0 0 4 30 842 cm", "/Width 4", "/Height 2"};
    for (const Case& c :
         {Case{"natural", false, 0, boxSize, &natural},
          Case{"stretched", true, 0, boxSize, &stretched},
          Case{"own size", false, kPictureTagOwnSize, pictureSize, &ownSize},
          Case{"own size, stretch set", true, kPictureTagOwnSize, pictureSize, &ownSize},
          // The printer's resolution is taken to be the screen's: a scale of 1.
          Case{"printer resolution", false, kPictureTagPrinterResolution, boxSize, &natural},
          Case{"printer resolution, stretch set", true, kPictureTagPrinterResolution, boxSize,
               &stretched}}) {
        LooseFilter f;
        TRpImage image;
        image.SetBounds(0, 0, 8, 6);
        image.Picture = picture;
        image.Stretch = c.stretch;
        image.Tag = c.tag;
        f.filter.GraphicOut(40, 20, image);
        const Strings lines = f.Graphics();
        ASSERT_EQ(lines.size(), 11u) << c.name;
        EXPECT_EQ((Strings{lines[0], lines[2], lines[3]}), c.lines) << c.name;
        EXPECT_TRUE(InlineImageSamples(lines) == c.samples->rgb) << c.name;
    }
    LooseFilter empty;
    TRpImage none;
    none.SetBounds(0, 0, 0, 6);
    none.Picture = picture;
    empty.filter.GraphicOut(40, 20, none);
    EXPECT_TRUE(empty.Graphics().empty());
}

} // namespace
} // namespace tracinor
