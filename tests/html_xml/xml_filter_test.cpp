// SPDX-License-Identifier: GPL-3.0-or-later
// The XML document filter: prolog, header, pages, items, picture data, numbers and files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "catalog/ReferenceTables.h"
#include "catalog/TableReports.h"
#include "export/html_xml/DocumentFilterBase.h"
#include "export/html_xml/XmlFilter.h"
#include "platform/CodePages.h"
#include "platform/Errors.h"
#include "platform/Numbers.h"
#include "platform/Rounding.h"
#include "platform/fonts/Fonts.h"
#include "tests/html_xml/HtmlXmlFixture.h"
#include "tests/support/ProcessLocale.h"

namespace tracinor {
namespace {

using namespace testing_html_xml;
using test_support::ProcessLocale;

// tm counts years from 1900 and months from 0, so 11 is December. A day above 12 cannot be taken
// for a month, which makes the order of day and month visible in the two date formats.
std::tm FixedDay() {
    std::tm day{};
    day.tm_year = 2026 - 1900;
    day.tm_mon = 11;
    day.tm_mday = 20;
    return day;
}

// The colour clWindowText is written as #000000, the colour TextItem expects.
TRpFont Font(int size, unsigned style = 0, TColor color = clWindowText) {
    TRpFont font;
    font.Size = size;
    font.Style = style;
    font.Color = color;
    return font;
}

// One whole table saved in memory. The date is fixed, so two calls with the same table and
// settings can be compared byte for byte.
std::string Save(int page, const RegionalSettings& regional = RegionalSettings::Default()) {
    TTableReports reports;
    TRpXDocumentFilter filter("", regional, FixedDay());
    reports.Export(page, filter);
    return filter.Document();
}

// The item lines of an in-memory document of one page holding what `items` sends.
std::vector<std::string> ItemsOf(const std::function<void(TRpXDocumentFilter&)>& items,
                                 const RegionalSettings& regional = RegionalSettings::Default()) {
    // Takes the steps one by one, without a report, so that the page holds the caller's items and
    // nothing else.
    TRpXDocumentFilter filter("", regional, FixedDay());
    filter.Start(2100, 2970, Font(10));
    filter.EndPage();
    filter.NewPage();
    items(filter);
    filter.EndPage();
    filter.Finish();
    const std::vector<std::string> lines = CrLfLines(filter.Document());
    // The prolog and header vary in length with the encoding and are not counted: the items start
    // after the line that opens page 1 and end before the two closing lines.
    const auto page = std::find(lines.begin(), lines.end(), "<Page Number=\"1\">");
    EXPECT_NE(page, lines.end());
    EXPECT_EQ(lines.end()[-2], "</Page>");
    EXPECT_EQ(lines.end()[-1], "</RXDocument>");
    return std::vector<std::string>(page + 1, lines.end() - 2);
}

// The expected line for a text in Arial and black. Positions come as finished text, so the caller
// chooses the decimal separator, and `content` must already be escaped.
std::string TextItem(const std::string& xPos, const std::string& yPos, int size,
                     const std::string& weight, const std::string& decoration,
                     const std::string& content) {
    return "<Item Type=\"Text\" Layer=\"0\" Font=\"Arial\" XPos=\"" + xPos + "\" YPos=\"" + yPos +
           "\" Height=\"" + std::to_string(size) + "\" Color=\"#000000\" Weight=\"" + weight +
           "\" Decoration=\"" + decoration + "\" ControlID=\"nc\" DBRecordNo=\"0\">" + content +
           "</Item>";
}

TEST(XmlFilter, PrologAndHeaderUnderBothRegionalSettings) {
    // `header` and `date` are the two complete lines that depend on the regional settings; the
    // other header lines are the same for each case.
    struct Case {
        RegionalSettings regional;
        const char* header;
        const char* date;
    };
    // The page is 2100 by 2970 tenths of a millimetre, written as millimetres with two decimals.
    // In the third case the decimal separator is itself three characters long, and each is escaped
    // where it stands between 210 and 00.
    for (const Case& c : {
             Case{RegionalSettings::Default(),
                  "<Header Pagewidth=\"210.00\" Pageheight=\"297.00\" PaperName=\"A4\" "
                  "Units=\"mm\">",
                  "   <Date>12/20/2026</Date>"},
             Case{RegionalSettings::French(),
                  "<Header Pagewidth=\"210,00\" Pageheight=\"297,00\" PaperName=\"A4\" "
                  "Units=\"mm\">",
                  "   <Date>20/12/2026</Date>"},
             // A locale's texts are anyone's: escaped, they cannot end an attribute or add
             // markup.
             Case{RegionalSettings{"\"<&", "", "<%d>&", "%H:%M:%S"},
                  "<Header Pagewidth=\"210&quot;&lt;&amp;00\" Pageheight=\"297&quot;&lt;&amp;00\" "
                  "PaperName=\"A4\" Units=\"mm\">",
                  "   <Date>&lt;20&gt;&amp;</Date>"},
         }) {
        const std::vector<std::string> lines = CrLfLines(Save(2, c.regional));
        // Covers the fixed indexes used below, the highest being 56.
        ASSERT_GT(lines.size(), 60u);
        EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"windows-1252\"?>");
        EXPECT_EQ(lines[1], "<?xml-stylesheet type=\"text/xsl\" href=\"RXDStylesheet.xsl\"?>");
        EXPECT_EQ(lines[2], "<!DOCTYPE RXDocument [");
        EXPECT_EQ(lines[30], "<!ATTLIST Item Height CDATA \"1\">");
        EXPECT_EQ(lines[34], "<!-- 0=rect, 1=ellipse, 2=hline,3=vline,4=roundrect-->");
        EXPECT_EQ(lines[41], "<!ATTLIST Item Xscale CDATA \"1.0\">"); // defaults keep points
        EXPECT_EQ(lines[45], "]>");
        // The eleven lines from the root element to the first page. They start at 46, right after
        // the "]>" that closes the document type.
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 46, lines.begin() + 57),
                  (std::vector<std::string>{
                      "<RXDocument>", c.header, "   <Title></Title>", "   <DocType></DocType>",
                      "   <Creator>RpXDocumentFilter</Creator>", "   <Author></Author>", c.date,
                      "   <Copyright></Copyright>", "   <Orientation>Portrait</Orientation>",
                      "</Header>", "<Page Number=\"1\">"}));
    }
}

// The numbers (page size, positions, widths, scales) take their decimal separator from the
// regional settings alone: under a process locale that writes decimal commas, each table saves
// the same bytes as under "C", with either settings.
TEST(XmlFilter, NumbersIgnoreTheProcessLocale) {
    // Both lists are filled in the same order, table by table and default settings before French,
    // so equal indexes mean equal saves.
    std::vector<std::string> underC, underFrench;
    {
        const ProcessLocale c("C");
        // Without the locale set the comparison would be worthless, so the test stops here.
        ASSERT_TRUE(c.Set());
        for (int page = 1; page <= 3; ++page)
            for (const RegionalSettings& regional :
                 {RegionalSettings::Default(), RegionalSettings::French()})
                underC.push_back(Save(page, regional));
    }
    {
        const ProcessLocale french("fr_FR.UTF-8");
        ASSERT_TRUE(french.Set()) << "generate the locale: localedef -i fr_FR -f UTF-8 fr_FR.UTF-8";
        char number[16];
        // Proves that the C library now writes decimal commas. Under a locale that kept the point,
        // the two lists would agree without showing anything.
        std::snprintf(number, sizeof number, "%.2f", 210.0);
        ASSERT_STREQ(number, "210,00") << "the process locale does not write decimal commas";
        for (int page = 1; page <= 3; ++page)
            for (const RegionalSettings& regional :
                 {RegionalSettings::Default(), RegionalSettings::French()})
                underFrench.push_back(Save(page, regional));
    }
    ASSERT_EQ(underFrench.size(), underC.size());
    // Six saves in all: index 5 is table 5 / 2 + 1 = 3 with the French settings. The strings are
    // compared inside EXPECT_TRUE, so a failure names the table instead of printing two whole
    // documents.
    for (size_t i = 0; i < underC.size(); ++i)
        EXPECT_TRUE(underFrench[i] == underC[i])
            << "table " << i / 2 + 1 << (i % 2 ? ", French settings" : ", default settings");
    // Index 2 is table 2 with the default settings, so its numbers have decimal points.
    EXPECT_NE(underC[2].find("<Header Pagewidth=\"210.00\" Pageheight=\"297.00\""),
              std::string::npos);
}

TEST(XmlFilter, DateIsTodayInTheShortRegionalFormat) {
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    TRpXDocumentFilter filter("");
    // Without further arguments the filter takes the current regional settings and the current
    // day; the check after it passes both explicitly.
    EXPECT_EQ(filter.DocumentDate, RegionalSettings::Current().FormatShortDate(today));
    EXPECT_EQ(TRpXDocumentFilter("", RegionalSettings::French(), FixedDay()).DocumentDate,
              "20/12/2026");
}

TEST(XmlFilter, HeaderValuesAreEscapedInPlace) {
    TRpXDocumentFilter filter("", RegionalSettings::Default(), FixedDay());
    filter.Title = "A&B <\"x\">";
    // A blank encoding name drops the encoding attribute from the first line, where otherwise
    // windows-1252 stands.
    filter.EncodingName = " ";
    filter.Start(2100, 2970, Font(10));
    // Start() escapes the title and stores the result back in Title. The caller's text is gone
    // afterwards, and a second escaping would turn "&amp;" into "&amp;amp;".
    EXPECT_EQ(filter.Title, "A&amp;B &lt;&quot;x&quot;&gt;");
    // The document can be read before Finish(): the prolog and header are already written after
    // Start().
    const std::vector<std::string> lines = CrLfLines(filter.Document());
    EXPECT_EQ(lines[0], "<?xml version=\"1.0\"?>");
    EXPECT_EQ(lines[48], "   <Title>A&amp;B &lt;&quot;x&quot;&gt;</Title>");
}

TEST(XmlFilter, TextItems) {
    // `line` is the complete item, built by TextItem from the expected position, size and escaped
    // text.
    struct Case {
        const char* name;
        TRpFont font;
        std::string text;
        std::string line;
    };
    // Blanks stay blanks here and both kinds of quotation mark are escaped. The ampersand goes
    // first, so "&lt;" comes out as "&amp;lt;". The string with controls is given its length, 7,
    // because of the NUL in it. The five bytes that windows-1252 leaves undefined become
    // references with their own number, \x81 as &#129;, while \x80 is a defined character and
    // stays a byte.
    const std::vector<Case> cases = {
        // The window-text colour is written resolved.
        {"plain", Font(9), "Onde P", TextItem("12.34", "56.78", 9, "normal", "none", "Onde P")},
        {"escaping", Font(9), "<a & 'b' \"c\">",
         TextItem("12.34", "56.78", 9, "normal", "none",
                  "&lt;a &amp; &apos;b&apos; &quot;c&quot;&gt;")},
        {"ampersand first", Font(9), "&lt;",
         TextItem("12.34", "56.78", 9, "normal", "none", "&amp;lt;")},
        {"tab and line ends as references", Font(9), "a\tb\r\nc",
         TextItem("12.34", "56.78", 9, "normal", "none", "a&#9;b&#13;&#10;c")},
        {"controls left out, DEL kept", Font(9), std::string("a\0\x01\x0B\x1F\x7Fz", 7),
         TextItem("12.34", "56.78", 9, "normal", "none", "a\x7Fz")},
        {"undefined bytes as references", Font(9), "\x81\x8D\x8F\x90\x9D\x80",
         TextItem("12.34", "56.78", 9, "normal", "none", "&#129;&#141;&#143;&#144;&#157;\x80")},
        {"empty", Font(9), "", TextItem("12.34", "56.78", 9, "normal", "none", "")},
        {"bold italic", Font(14, fsBold | fsItalic), "x",
         TextItem("12.34", "56.78", 14, "Bold", "Italic", "x")},
        {"underline", Font(9, fsUnderline | fsStrikeOut), "x",
         TextItem("12.34", "56.78", 9, "normal", "none", "x")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ItemsOf([&](TRpXDocumentFilter& f) {
                      // Tenths of a millimetre become millimetres with two decimals: 123.4 is
                      // written as 12.34 and 567.8 as 56.78.
                      f.TextOut(123.4, 567.8, c.font, clWhite, taLeftJustify, c.text);
                  }),
                  std::vector<std::string>{c.line})
            << c.name;
    }
    // The comma comes from the settings passed to the filter, and 5.0 shows that two decimals are
    // kept: 0,50. clBlack gives the same #000000 as the window-text colour.
    EXPECT_EQ(ItemsOf(
                  [&](TRpXDocumentFilter& f) {
                      f.TextOut(123.4, 5.0, Font(9, 0, clBlack), clWhite, taLeftJustify, "x");
                  },
                  RegionalSettings::French()),
              std::vector<std::string>{TextItem("12,34", "0,50", 9, "normal", "none", "x")});
}

TEST(XmlFilter, AlignedTextsAreRecomputedThroughPixels) {
    const TRpFont font = Font(14);
    const double anchor = 1037.9479;
    // The anchor is first rounded to a whole pixel: 1037.9479 * 96 / 254 = 392.3, so 392. The
    // text's width is taken off that, and not off the exact anchor.
    const int p = static_cast<int>(Round(anchor * 96.0 / 254.0));
    // Measured without blanks, although the centred text is sent with one on each side: the blanks
    // do not count for the position but stay in the content.
    const int w = fonts::TextExtent("Arial", 14, 0, "Enfants");
    // Back from pixels to millimetres, 25.4 / 96 = 0.2646 each: pixel 392 would be written as
    // 103.72.
    auto xPos = [](long pixels) { return FormatFixed(pixels * 0.1 / (96.0 / 254.0), 2); };
    EXPECT_EQ(ItemsOf([&](TRpXDocumentFilter& f) {
                  f.TextOut(anchor, 441.0417, font, clWhite, taCenter, " Enfants ");
                  f.TextOut(anchor, 441.0417, font, clWhite, taRightJustify, "Enfants");
              }),
              (std::vector<std::string>{
                  TextItem(xPos(Round(p - w / 2.0)), "44.10", 14, "normal", "none", " Enfants "),
                  TextItem(xPos(p - w), "44.10", 14, "normal", "none", "Enfants")}));
}

TEST(XmlFilter, GraphicItems) {
    // A filled box with no shape set, which comes out as Shape 0, the rectangle of the document
    // type's list.
    TRpShape rule;
    rule.Name = "RpShape2";
    rule.SetBounds(0, 0, 650, 2);
    rule.Brush = {bsSolid, clGray};
    // One pixel is 0.26 mm, less than the smallest extent written, so the width is raised to 0.50.
    // The height of 25 pixels stays at 6.61.
    TRpShape side;
    side.Shape = rpsVertLine;
    side.SetBounds(0, 0, 1, 25);
    side.Brush = {bsClear, clWhite};
    // Its height of one pixel is raised to 0.50 in the same way. The line width follows the pen
    // alone and is not raised: 3 pixels give 0.79 and 1 pixel gives 0.26.
    TRpShape line;
    line.Shape = rpsHorLine;
    line.SetBounds(0, 0, 100, 1);
    line.Pen = {psSolid, clWindowText, 3};
    EXPECT_EQ(
        ItemsOf([&](TRpXDocumentFilter& f) {
            // Positions and sizes of shapes are pixels, unlike those of texts: 72 becomes 19.05
            // mm. The filled shape lands on layer 2, the two outlined ones on layer 1.
            f.GraphicOut(72, 197, rule);
            f.GraphicOut(74, 165, side);
            f.GraphicOut(0, 0, line);
        }),
        (std::vector<std::string>{
            "<Item Type=\"Graphic\" Layer=\"2\" XPos=\"19.05\" YPos=\"52.12\" Linewidth=\"0.26\" "
            "Shape=\"0\" Width=\"171.98\" Height=\"0.53\" Color=\"#000000\" BackColor=\"#808080\" "
            "FillType=\"Fill\" ControlID=\"RpShape2\" DBRecordNo=\"0\"></Item>",
            "<Item Type=\"Graphic\" Layer=\"1\" XPos=\"19.58\" YPos=\"43.66\" Linewidth=\"0.26\" "
            "Shape=\"3\" Width=\"0.50\" Height=\"6.61\" Color=\"#000000\" BackColor=\"#FFFFFF\" "
            "FillType=\"Outline\" ControlID=\"\" DBRecordNo=\"0\"></Item>",
            "<Item Type=\"Graphic\" Layer=\"1\" XPos=\"0.00\" YPos=\"0.00\" Linewidth=\"0.79\" "
            "Shape=\"2\" Width=\"26.46\" Height=\"0.50\" Color=\"#000000\" BackColor=\"#FFFFFF\" "
            "FillType=\"Outline\" ControlID=\"\" DBRecordNo=\"0\"></Item>"}));
}

TEST(XmlFilter, ConcatenatedRunsShareOneDocument) {
    TTableReports reports;
    TRpXDocumentFilter filter("", RegionalSettings::Default(), FixedDay());
    // A member of the filter itself. While it is set, the end of a run leaves the document open
    // for the next Export.
    filter.Concatenating = true;
    reports.Export(2, filter);
    EXPECT_TRUE(filter.Active());
    filter.Concatenating = false;
    reports.Export(3, filter);
    EXPECT_FALSE(filter.Active());
    const std::string& document = filter.Document();
    // The inner find gives the first root tag; the outer one starts one character behind it and
    // must come back empty.
    EXPECT_EQ(document.find("<RXDocument>", document.find("<RXDocument>") + 1), std::string::npos);
    // The second run's page follows straight on the first run's and takes the next number, with no
    // header in between.
    EXPECT_NE(document.find("</Page>\r\n<Page Number=\"2\">\r\n"), std::string::npos);
    // The closing tag has 13 characters and the line end 2, so nothing may come after it.
    EXPECT_EQ(document.find("</RXDocument>"), document.size() - 15);
}

TEST(XmlFilter, SavedTableHoldsItsRulesFrameSidesAndCentredHeaders) {
    const std::vector<std::string> lines = CrLfLines(Save(2));
    auto holds = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    // The two grey rules of the page, under the column header and above the footer. They stand at
    // 197 and 1025 pixels, 52.12 and 271.20 mm.
    for (const auto& [name, yPos] : std::vector<std::pair<std::string, std::string>>{
             {"RpShape2", "52.12"}, {"RpShape1", "271.20"}})
        EXPECT_TRUE(holds("<Item Type=\"Graphic\" Layer=\"2\" XPos=\"19.05\" YPos=\"" + yPos +
                          "\" Linewidth=\"0.26\" Shape=\"0\" Width=\"171.98\" Height=\"0.53\" "
                          "Color=\"#000000\" BackColor=\"#808080\" FillType=\"Fill\" ControlID=\"" +
                          name + "\" DBRecordNo=\"0\"></Item>"))
            << name;
    // The left side of the first header cell, one pixel wide: raised to 0.50.
    EXPECT_TRUE(holds("<Item Type=\"Graphic\" Layer=\"1\" XPos=\"19.58\" YPos=\"43.66\" "
                      "Linewidth=\"0.26\" Shape=\"3\" Width=\"0.50\" Height=\"6.61\" "
                      "Color=\"#000000\" BackColor=\"#FFFFFF\" FillType=\"Outline\" "
                      "ControlID=\"\" DBRecordNo=\"0\"></Item>"));
    // The centred column headers, their XPos recomputed through pixels.
    for (const auto& [anchor, text] : std::vector<std::pair<double, std::string>>{
             {526.0104, "Param\xE8tres"}, {1037.9479, "Enfants"}, {1741.7396, "Femmes"}}) {
        // The same way through whole pixels as for single texts: 526.0104 gives 198.8, so 199,
        // from which half the measured width is taken before going back to millimetres.
        const long p = Round(anchor * 96.0 / 254.0);
        const int w = fonts::TextExtent("Arial", 14, 0, text);
        const std::string xPos = FormatFixed(Round(p - w / 2.0) * 0.1 / (96.0 / 254.0), 2);
        EXPECT_TRUE(holds(TextItem(xPos, "44.10", 14, "normal", "none", text))) << text;
    }
}

TEST(XmlFilter, PagesBandsAndTheDocumentsEnd) {
    const std::string document = Save(1); // two pages
    EXPECT_NE(document.find("</Page>\r\n<Page Number=\"2\">\r\n"), std::string::npos);
    EXPECT_EQ(document.find("<Page Number=\"3\">"), std::string::npos);
    const std::string end = "</Page>\r\n</RXDocument>\r\n";
    // Compares the tail of the document, so nothing may follow the root element's end but its line
    // end.
    EXPECT_EQ(document.compare(document.size() - end.size(), end.size(), end), 0);
    // A band's width and height are whole pixels without decimals, while its scales have three
    // decimals and a leading blank.
    EXPECT_NE(document.find("<Item Type=\"Band\" XPos=\"100.00\" YPos=\"100.00\" Width=\"718\" "
                            "Height=\"115\" Layer=\"1\" Xscale =\" 1.000\" Yscale =\" 1.000\" "
                            "Compression=\"none\" ControlID=\"PageHeaderBand1\" "
                            "DBRecordNo=\"0\"></Item>\r\n"),
              std::string::npos);
    // The separator of the settings reaches the scales too, not just the positions.
    EXPECT_NE(Save(1, RegionalSettings::French())
                  .find("<Item Type=\"Band\" XPos=\"100,00\" YPos=\"2680,00\" Width=\"718\" "
                        "Height=\"72\" Layer=\"1\" Xscale =\" 1,000\" Yscale =\" 1,000\""),
              std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// The picture data, read back with a decoder of our own and a bitmap reader.

std::vector<uint8_t> FromHex(const std::string& digits) {
    std::vector<uint8_t> bytes;
    // Two digits make one byte, "4D" giving 77. The bound i + 1 leaves out a single digit at the
    // end, and stoi throws on a pair that does not start with a hexadecimal digit.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

// LZWDecode as PDF readers apply it: 9 to 12-bit codes, early change, 256 clears, 257 ends.
std::vector<uint8_t> LzwDecode(const std::vector<uint8_t>& in) {
    std::vector<std::vector<uint8_t>> table;
    // Entries 0 to 255 are the single bytes. 256 and 257 are empty places for the two control
    // codes, so the first sequence added gets number 258.
    auto reset = [&] {
        table.assign(258, {});
        for (int i = 0; i < 256; ++i)
            table[i] = {static_cast<uint8_t>(i)};
    };
    reset();
    std::vector<uint8_t> out, previous;
    size_t bit = 0;
    int width = 9;
    // False at the start and after each clear code: the first code then has nothing before it to
    // combine with and adds no entry.
    bool havePrevious = false;
    for (;;) {
        // Ends the loop when the remaining bits are fewer than one code, for data that stops
        // without the end code.
        if (bit + width > in.size() * 8) break;
        int code = 0;
        // Codes are packed from the highest bit of each byte down and run over byte borders: the
        // bytes 80 00 start with the nine bits 100000000, the clear code 256.
        for (int i = 0; i < width; ++i, ++bit)
            code = (code << 1) | ((in[bit / 8] >> (7 - bit % 8)) & 1);
        if (code == 256) {
            reset();
            width = 9;
            havePrevious = false;
            continue;
        }
        if (code == 257) break;
        std::vector<uint8_t> entry;
        if (code < static_cast<int>(table.size()) && code != 256 && code != 257)
            entry = table[code];
        else if (code == static_cast<int>(table.size()) && havePrevious) {
            // The code may name the entry that this very step is about to add. It must then be the
            // previous sequence followed by its own first byte. For "aaa" the codes are 97 and
            // 258: when 258 arrives the table has 258 entries, and the entry becomes "aa".
            entry = previous;
            entry.push_back(previous[0]);
        } else {
            // A code beyond the next free entry cannot come from a correct stream. What was
            // decoded so far is returned, so the caller's comparison fails as well.
            ADD_FAILURE() << "bad LZW code " << code;
            return out;
        }
        out.insert(out.end(), entry.begin(), entry.end());
        // The table stops growing at 4096 entries, the most that 12-bit codes can number.
        if (havePrevious && table.size() < 4096) {
            std::vector<uint8_t> added = previous;
            added.push_back(entry[0]);
            table.push_back(std::move(added));
        }
        // Moved last, because `entry` is still needed for the output and for the first byte of the
        // added sequence.
        previous = std::move(entry);
        havePrevious = true;
        // The early change: codes get longer one entry sooner than the table would need. With 511
        // entries, 511 + 1 reaches 512 and the next code is read with 10 bits. Without the + 1 the
        // reader would fall out of step with the stream there.
        if (table.size() + 1 >= (1u << width) && width < 12) ++width;
    }
    return out;
}

// Reads up to four bytes, lowest first, starting from the highest one so that each step can shift:
// 36 00 gives 0x36, which is 54. The range is not checked here; ReadBmp does that before its first
// call.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b[at + i];
    return v;
}

// A 24-bit bottom-up Windows bitmap file as RGB rows, top to bottom.
Bitmap ReadBmp(const std::vector<uint8_t>& file) {
    Bitmap bitmap;
    // The size check stands first because the others read inside the 54 bytes of the two headers.
    // They require the stored file size to be the real one, an information header of 40 bytes, one
    // plane, 24 bits per pixel and no compression.
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M' || Le(file, 2, 4) != file.size() ||
        Le(file, 14, 4) != 40 || Le(file, 26, 2) != 1 || Le(file, 28, 2) != 24 ||
        Le(file, 30, 4) != 0) {
        ADD_FAILURE() << "not a 24-bit Windows bitmap file";
        return bitmap;
    }
    const int width = static_cast<int>(Le(file, 18, 4));
    const int height = static_cast<int>(Le(file, 22, 4));
    const size_t offset = Le(file, 10, 4);
    // Bitmap rows are filled up to a multiple of four bytes: 433 pixels take 1299 bytes and are
    // stored as 1300.
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    // With the exact size proved, the row pointers below stay inside the file.
    if (file.size() != offset + rowBytes * height) {
        ADD_FAILURE() << "bitmap size does not match its header";
        return bitmap;
    }
    bitmap = Bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        // The file starts with the bottom row, so the top row, y = 0, is the last one stored.
        const uint8_t* row = file.data() + offset + rowBytes * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            uint8_t* p = bitmap.Pixel(x, y);
            // The file stores blue, green, red; the Bitmap holds red, green, blue.
            p[0] = row[x * 3 + 2];
            p[1] = row[x * 3 + 1];
            p[2] = row[x * 3];
        }
    }
    return bitmap;
}

// An image item taken apart: `tag` is the opening tag up to its ">", and `dataLines` the
// hexadecimal lines without their line ends.
struct ImageItem {
    std::string tag;
    std::vector<std::string> dataLines;
};

// Takes the first image item of the document. When there is none, both members stay empty and the
// caller's comparison of the tag fails.
ImageItem FindImage(const std::string& document) {
    ImageItem item;
    const std::vector<std::string> lines = CrLfLines(document);
    auto it = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("<Item Type=\"Image\"", 0) == 0;
    });
    if (it == lines.end()) return item;
    // The data starts on the same line, right behind the tag, so the first line is cut in two.
    const size_t tagEnd = it->find('>') + 1;
    item.tag = it->substr(0, tagEnd);
    item.dataLines.push_back(it->substr(tagEnd));
    // The following lines are data until "</Item>" stands alone on one.
    for (++it; it != lines.end() && *it != "</Item>"; ++it)
        item.dataLines.push_back(*it);
    EXPECT_NE(it, lines.end()) << "the image item has no end";
    return item;
}

TEST(XmlFilter, LogoIsAnLzwCompressedBitmapInHexadecimalLines) {
    TTableReports reports;
    TRpXDocumentFilter filter("", RegionalSettings::Default(), FixedDay());
    reports.Export(2, filter);
    const ImageItem image = FindImage(filter.Document());
    // The place is the one the HTML page gives the logo: 181 and 44 pixels, here 47.89 and 11.64
    // mm. Width and height are pixels, and the scale of 0.265 is the millimetres per pixel, 25.4 /
    // 96.
    EXPECT_EQ(image.tag, "<Item Type=\"Image\" XPos=\"47.89\" YPos=\"11.64\" Width=\"433\" "
                         "Height=\"66\" Layer=\"1\" Xscale =\" 0.265\" Yscale =\" 0.265\" "
                         "Compression=\"LZW\" ControlID=\"RpImage4\" DBRecordNo=\"0\">");
    // More than two lines, so that the fixed line length is checked on full lines and not just on
    // the last.
    ASSERT_GT(image.dataLines.size(), 2u);
    std::string digits;
    for (size_t i = 0; i < image.dataLines.size(); ++i) {
        // Every line but the last has exactly 4096 digits, which is 2048 bytes. The lines join
        // without a separator, and a code may run from one into the next.
        const std::string& line = image.dataLines[i];
        if (i + 1 < image.dataLines.size())
            EXPECT_EQ(line.size(), 4096u) << "line " << i;
        else
            EXPECT_LE(line.size(), 4096u);
        EXPECT_EQ(line.find_first_not_of("0123456789ABCDEF"), std::string::npos) << "line " << i;
        digits += line;
    }
    // Undoes the steps in reverse order: digits to bytes, LZW to the bitmap file, and the file to
    // pixels.
    const Bitmap bitmap = ReadBmp(LzwDecode(FromHex(digits)));
    // Taken from the report that was exported, so the comparison is with the pixels the filter was
    // given.
    const Bitmap& logo = reports.ReportFiches.Logo->Picture.Pixels();
    EXPECT_EQ(bitmap.width, 433);
    EXPECT_EQ(bitmap.height, 66);
    EXPECT_TRUE(bitmap.rgb == logo.rgb) << "the embedded bitmap is not the logo";
}

// A PDF file whose object 3 is a stream of `data` under the LZWDecode filter, for qpdf to decode.
std::string LzwStreamPdf(const std::vector<uint8_t>& data) {
    // Objects 1 and 2 are the least a reader needs to open the file: a catalog and an empty page
    // tree. Object 3 carries the data. It is built from iterators, so NUL bytes are kept and match
    // /Length.
    const std::string objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [] /Count 0 >>",
        "<< /Length " + std::to_string(data.size()) + " /Filter /LZWDecode >>\nstream\n" +
            std::string(data.begin(), data.end()) + "\nendstream",
    };
    std::string pdf = "%PDF-1.3\n";
    // The cross-reference table is built next to the body. It starts with the free entry 0, which
    // with the three objects makes the 4 in its head.
    std::string xref = "xref\n0 4\n0000000000 65535 f \n";
    for (int i = 0; i < 3; ++i) {
        char entry[24];
        // The offset is the length of the body before the object is added, so the entry has to be
        // written first. PDF requires entries of exactly 20 bytes: ten digits, blank, five digits,
        // blank, n, blank and line feed.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.size());
        xref += entry;
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // The table follows the body directly, so the body's length is the position that startxref has
    // to give.
    const size_t start = pdf.size();
    return pdf + xref + "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(start) +
           "\n%%EOF\n";
}

// Checks the same picture data with programs that share no code with LzwDecode and ReadBmp above.
TEST(XmlFilter, QpdfAndImageMagickReadTheEmbeddedLogo) {
    ASSERT_TRUE(HaveProgram("qpdf")) << "qpdf is needed (Debian package qpdf)";
    ASSERT_TRUE(HaveProgram("convert")) << "ImageMagick's convert is needed (imagemagick)";
    TTableReports reports;
    TRpXDocumentFilter filter("", RegionalSettings::Default(), FixedDay());
    reports.Export(2, filter);
    const ImageItem image = FindImage(filter.Document());
    std::string digits;
    for (const std::string& line : image.dataLines)
        digits += line;
    // Without this an image item that was not found would go on as an empty stream.
    ASSERT_FALSE(digits.empty());

    TempFolder folder;
    WriteFile(folder / "logo.pdf", LzwStreamPdf(FromHex(digits)));
    const std::string bmp = (folder / "logo.bmp").string();
    // --filtered-stream-data makes qpdf apply the LZWDecode filter, so the file it writes is the
    // plain bitmap file.
    ASSERT_EQ(RunReader("qpdf --show-object=3 --filtered-stream-data '" +
                        (folder / "logo.pdf").string() + "' > '" + bmp + "'")
                  .status,
              0);
    EXPECT_EQ(RunReader("identify -format '%m %wx%h' 'bmp:" + bmp + "'").output, "BMP3 433x66");
    // Raw samples, 8 bits each, red, green and blue, row by row from the top: the layout of
    // Bitmap::rgb, so the two compare directly. For 433 by 66 pixels that is 85734 bytes.
    const std::string rgb = RunReader("convert 'bmp:" + bmp + "' -depth 8 rgb:-").output;
    const Bitmap& logo = reports.ReportFiches.Logo->Picture.Pixels();
    EXPECT_TRUE(rgb == std::string(logo.rgb.begin(), logo.rgb.end()))
        << "ImageMagick reads another picture than the logo (" << rgb.size() << " bytes)";
}

TEST(XmlFilter, UncompressedPictureSaysNoneAndCarriesTheBitmap) {
    TRpImage image;
    image.Name = "Pic";
    image.SetBounds(0, 0, 3, 2);
    // JPEG does not keep colours exactly, so the expected pixels are the ones decoded from this
    // picture and not 10, 20, 30.
    image.Picture = Picture::FromJpeg(EncodeJpeg(Bitmap(3, 2, 10, 20, 30), 90));
    TRpXDocumentFilter filter("", RegionalSettings::French(), FixedDay());
    // Must be set before the picture is sent. The data is then the bitmap file itself in
    // hexadecimal, with no LZW step to undo.
    filter.CompressImages = false;
    filter.Start(2100, 2970, Font(10));
    filter.NewPage();
    filter.GraphicOut(0, 0, image);
    filter.Finish();
    const ImageItem item = FindImage(filter.Document());
    EXPECT_EQ(item.tag, "<Item Type=\"Image\" XPos=\"0,00\" YPos=\"0,00\" Width=\"3\" "
                        "Height=\"2\" Layer=\"1\" Xscale =\" 0,265\" Yscale =\" 0,265\" "
                        "Compression=\"None\" ControlID=\"Pic\" DBRecordNo=\"0\">");
    // Three pixels take 12 bytes a row with their filling. Two rows and 54 bytes of headers make
    // 78 bytes, or 156 digits, far below the length of one line.
    ASSERT_EQ(item.dataLines.size(), 1u);
    const Bitmap bitmap = ReadBmp(FromHex(item.dataLines[0]));
    ASSERT_EQ(bitmap.width, 3);
    EXPECT_TRUE(bitmap.rgb == image.Picture.Pixels().rgb);

    // A picture given by reference carries no data.
    TRpXDocumentFilter byReference("", RegionalSettings::Default(), FixedDay());
    // Asked for each picture in place of its data. Setting `handled` makes the item carry
    // ImageFile with the given reference and end at once. Compression still says LZW, since
    // compression was not turned off for this filter.
    byReference.OnImageReference = [](TRpXDocumentFilter&, const TRpControl& control, bool& handled,
                                      std::string& reference) {
        handled = true;
        reference = control.Name + ".bmp";
    };
    byReference.Start(2100, 2970, Font(10));
    byReference.NewPage();
    byReference.GraphicOut(0, 0, image);
    byReference.Finish();
    EXPECT_NE(byReference.Document().find("Compression=\"LZW\" ImageFile=\"Pic.bmp\"></Item>\r\n"),
              std::string::npos);
}

// A picture smaller than its box: stretched over the whole bitmap when the control stretches,
// otherwise at its own size in the top-left corner, the rest of the bitmap white.
TEST(XmlFilter, PictureIsStretchedOnlyWhenTheControlStretches) {
    // One colour all over, so that a pixel of the result tells picture from background whatever
    // scaling was used.
    const Picture picture = Picture::FromJpeg(EncodeJpeg(Bitmap(4, 2, 10, 20, 30), 90));
    const Bitmap& pixels = picture.Pixels();
    ASSERT_EQ(pixels.width, 4);
    const std::vector<uint8_t> colour(pixels.Pixel(0, 0), pixels.Pixel(0, 0) + 3);
    // JPEG could have changed single pixels. The comparison further down needs one colour for the
    // whole picture, so this is made sure first.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_TRUE(std::equal(colour.begin(), colour.end(), pixels.Pixel(x, y)));
    const std::vector<uint8_t> white = {255, 255, 255};
    struct Case {
        const char* name;
        bool stretch;
    };
    for (const Case& c : {Case{"natural size", false}, Case{"stretched", true}}) {
        SCOPED_TRACE(c.name);
        TRpImage image;
        image.Name = "Pic";
        // A box of 8 by 6 for a picture of 4 by 2: larger in both directions and of another
        // proportion.
        image.SetBounds(0, 0, 8, 6);
        image.Picture = picture;
        image.Stretch = c.stretch;
        TRpXDocumentFilter filter("", RegionalSettings::Default(), FixedDay());
        filter.CompressImages = false;
        filter.Start(2100, 2970, Font(10));
        filter.NewPage();
        filter.GraphicOut(0, 0, image);
        filter.Finish();
        const ImageItem item = FindImage(filter.Document());
        // The tag is the same for both cases. It gives the size of the box, so stretching shows in
        // the bitmap alone.
        EXPECT_EQ(item.tag, "<Item Type=\"Image\" XPos=\"0.00\" YPos=\"0.00\" Width=\"8\" "
                            "Height=\"6\" Layer=\"1\" Xscale =\" 0.265\" Yscale =\" 0.265\" "
                            "Compression=\"None\" ControlID=\"Pic\" DBRecordNo=\"0\">");
        ASSERT_EQ(item.dataLines.size(), 1u);
        const Bitmap bitmap = ReadBmp(FromHex(item.dataLines[0]));
        ASSERT_EQ(bitmap.width, 8);
        ASSERT_EQ(bitmap.height, 6);
        // The pixels that are not what the drawing leaves there.
        std::string wrong;
        // Collects the place of each wrong pixel, so that one failure shows the whole pattern
        // instead of the first difference.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                // At natural size the picture covers columns 0 to 3 of rows 0 and 1: pixel (4, 0)
                // must be white there, but has the picture's colour when stretched.
                const bool covered = c.stretch || (x < 4 && y < 2);
                const std::vector<uint8_t>& expected = covered ? colour : white;
                if (!std::equal(expected.begin(), expected.end(), bitmap.Pixel(x, y)))
                    wrong.append(" ")
                        .append(std::to_string(x))
                        .append(",")
                        .append(std::to_string(y));
            }
        EXPECT_EQ(wrong, "");
    }
}

// ---------------------------------------------------------------------------------------------
// The saved files, as libxml2 reads them.

TEST(XmlFilter, XmllintValidatesEverySaveAndDecodesItsTexts) {
    ASSERT_TRUE(HaveProgram("xmllint")) << "xmllint is needed (Debian package libxml2-utils)";
    TempFolder folder;
    for (int page = 1; page <= 3; ++page) {
        for (const RegionalSettings& regional :
             {RegionalSettings::Default(), RegionalSettings::French()}) {
            const fs::path file = folder / ("table" + std::to_string(page) + ".xml");
            TTableReports reports;
            {
                TRpXDocumentFilter filter(file.string(), regional, FixedDay());
                reports.Export(page, filter);
            }
            const std::string quoted = "'" + file.string() + "'";
            // --valid checks the file against the document type it carries itself. The status is 0
            // if it is well-formed and valid.
            EXPECT_EQ(RunReader("xmllint --noout --valid " + quoted + " 2>/dev/null").status, 0)
                << "table " << page;

            // Every text line comes back as the table's text, through windows-1252.
            RecordingFilter<> texts;
            // The same table sent once more to a filter that records the texts, which gives the
            // expected list without going through XML.
            reports.Export(page, texts);
            std::string expected;
            // An item without text has no text() node and prints nothing, so empty texts are left
            // out here too. xmllint puts each text on a line of its own.
            for (const std::string& text : texts.Texts())
                if (!text.empty()) expected += Utf8FromCp1252(text) + "\n";
            std::string decoded = RunReader("xmllint --xpath '//Item[@Type=\"Text\"]/text()' " +
                                            quoted + " 2>/dev/null")
                                      .output;
            decoded = ReplaceAll(ReplaceAll(decoded, "&lt;", "<"), "&gt;", ">");
            // The ampersand comes last: "&amp;lt;" has to become "&lt;", and with the order turned
            // round it would end as "<".
            decoded = ReplaceAll(decoded, "&amp;", "&");
            EXPECT_EQ(decoded, expected) << "table " << page;

            // The table's cells, row by row, are among the texts libxml2 gives back.
            const ReferenceTable& table = Table(page);
            // Moves forward with each cell found, so the cells must appear in this order and a
            // repeated value needs a place of its own.
            size_t at = 0;
            for (int row = 1; row < table.RowCount(); ++row)
                for (int column = 0; column < table.ColCount(); ++column) {
                    const std::string& cell = table.Cell(column, row);
                    if (cell.empty()) continue;
                    // Line feeds on both sides make the cell match a whole line, and not a part of
                    // a longer text.
                    std::string line = "\n";
                    line += Utf8FromCp1252(cell);
                    line += '\n';
                    const size_t found = decoded.find(line, at);
                    ASSERT_NE(found, std::string::npos)
                        << "table " << page << " cell (" << column << ", " << row << ")";
                    // Goes on behind the leading line feed only, because the feed after this cell
                    // is also the one before the next.
                    at = found + 1;
                }
        }
    }
}

// Every byte but NUL in an item's content, in its Font attribute and in the header's title:
// libxml2 accepts the document and gives back every character XML can hold, unchanged.
TEST(XmlFilter, XmllintReadsBackEveryCharacterXmlCanHold) {
    ASSERT_TRUE(HaveProgram("xmllint")) << "xmllint is needed (Debian package libxml2-utils)";
    // `bytes` is what is sent and `held` what must come back: the other controls below the blank
    // cannot occur in XML 1.0, not even as references.
    std::string bytes;
    std::string held; // tab, line feed, carriage return and everything from the blank up
    // Starts at 1 to leave out NUL, and counts in an int, as an 8-bit counter would never reach
    // 256.
    for (int b = 1; b < 256; ++b) {
        bytes += static_cast<char>(b);
        if (b >= 0x20 || b == '\t' || b == '\n' || b == '\r') held += static_cast<char>(b);
    }
    TempFolder folder;
    const fs::path file = folder / "bytes.xml";
    {
        TRpXDocumentFilter filter(file.string(), RegionalSettings::Default(), FixedDay());
        // Set before Start(), which writes the header.
        filter.Title = bytes;
        filter.Start(2100, 2970, Font(10));
        filter.EndPage();
        filter.NewPage();
        TRpFont font = Font(9);
        // XML readers turn a plain tab or line end in an attribute into a blank. These three come
        // back unchanged only if they were written as references.
        font.Name = "A\tB\r\nC";
        filter.TextOut(100, 100, font, clWhite, taLeftJustify, bytes);
        filter.EndPage();
        filter.Finish();
    }
    const std::string quoted = "'" + file.string() + "'";
    // Well-formed: no error, only the warning every save gets for the second Height.
    const ProgramResult check =
        RunReader("xmllint --noout " + quoted, test_support::Errors::Joined);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(check.output.find("error"), std::string::npos) << check.output;
    // xmllint ends the string it prints with a line feed of its own.
    auto read = [&](const std::string& path) {
        return RunReader("xmllint --xpath 'string(" + path + ")' " + quoted).output;
    };
    // The five bytes windows-1252 leaves undefined are among those expected back, as the
    // characters their references name.
    EXPECT_EQ(read("//Item[@Type=\"Text\"]"), Utf8FromCp1252(held) + "\n");
    EXPECT_EQ(read("/RXDocument/Header/Title"), Utf8FromCp1252(held) + "\n");
    EXPECT_EQ(read("//Item[@Type=\"Text\"]/@Font"), "A\tB\r\nC\n");
}

TEST(XmlFilter, FailedSaveKeepsTheFileItWouldReplace) {
    TempFolder folder;
    const fs::path file = folder / "x.xml";
    WriteFile(file, "old");
    TTableReports reports;
    {
        // The run fails in the middle of the first page.
        FailingFilter<TRpXDocumentFilter> filter(file.string());
        // The third text falls when part of the document has already been written, so the old file
        // is kept only if that part went elsewhere.
        filter.FailAt(FilterCallKind::TextOut, 3, FileError("disk full"));
        EXPECT_THROW(reports.Export(2, filter), FileError);
    }
    EXPECT_EQ(ReadFile(file), "old");
    // The filter is gone by now, and a temporary file it left behind would appear in this list.
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"x.xml"});
}

} // namespace
} // namespace tracinor
