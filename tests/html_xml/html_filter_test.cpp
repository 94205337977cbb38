// SPDX-License-Identifier: GPL-3.0-or-later
// The HTML document filter: its head, text and graphic blocks, pages, pictures and files.
#include <gtest/gtest.h>

#include <functional>

#include "catalog/TableReports.h"
#include "export/html_xml/HtmlFilter.h"
#include "platform/Errors.h"
#include "platform/Pictures.h"
#include "platform/Rounding.h"
#include "platform/fonts/Fonts.h"
#include "tests/html_xml/HtmlXmlFixture.h"

namespace tracinor {
namespace {

using namespace testing_html_xml;

// One page pitch of an A4 page in pixels.
constexpr double kPagePitch = 297.0 * 480.0 / 127.0;

// The face name stays as TRpFont sets it, and the expected blocks show it as Arial. The default
// colour clWindowText comes out as #000000.
TRpFont Font(int size, unsigned style = 0, TColor color = clWindowText) {
    TRpFont font;
    font.Size = size;
    font.Style = style;
    font.Color = color;
    return font;
}

// The body lines (between the head and the two closing lines) of an in-memory document of one
// page holding the items that `items` sends.
std::vector<std::string> BodyOf(const std::function<void(TRpGHTMLDocumentFilter&)>& items) {
    // An empty file name keeps the document in memory, where Document() hands it over after
    // Finish().
    TRpGHTMLDocumentFilter filter("");
    filter.Start(2100, 2970, Font(10));
    // This EndPage comes before the first NewPage and adds nothing to the body: the callers
    // compare the result with the blocks of their own items alone.
    filter.EndPage();
    filter.NewPage();
    items(filter);
    filter.EndPage();
    filter.Finish();
    std::vector<std::string> lines = CrLfLines(filter.Document());
    // Six head lines and two closing lines are there even when the page holds no item, so eight is
    // the least a finished document can have.
    EXPECT_GE(lines.size(), 8u);
    EXPECT_EQ(lines.end()[-2], "</body>");
    EXPECT_EQ(lines.end()[-1], "</html>");
    // Drops "<html>" to "<body ...>" at the front (six lines) and "</body>", "</html>" at the end.
    // A page without blocks gives an empty vector.
    return std::vector<std::string>(lines.begin() + 6, lines.end() - 2);
}

// Compares whole lines, so a block that differs in one attribute or has something added behind it
// does not count as found.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The left edge in pixels of a text centred on an anchor given in tenths of a millimetre, 254 of
// them and 96 pixels to the inch. Anchor 1000 gives 377.95, rounded to 378; a text 75 pixels wide
// then starts at 378 - 37 = 341, since the half width is an integer division.
int CentredLeft(double anchor, const TRpFont& font, const std::string& text) {
    return static_cast<int>(Round(anchor * 96.0 / 254.0)) -
           fonts::TextExtent(font.Name, font.Size, font.Style, text) / 2;
}

TEST(HtmlFilter, SavedTableHasItsHeadBlocksAndLogoBesideTheDocument) {
    // Two folders: the document goes to the first, and the second serves as current folder. A
    // picture saved under its bare name would turn up in `elsewhere` and fail the check that it is
    // empty.
    TempFolder folder, elsewhere("-cwd");
    CurrentFolder cwd(elsewhere.Path());
    const std::string file = (folder / "TRACINOR_Les intervalles.htm").string();
    TTableReports reports;
    TRpGHTMLDocumentFilter filter(file);
    reports.Export(2, filter);

    // The picture lies beside the document, nothing is left in the current folder.
    EXPECT_EQ(folder.Files(),
              (std::vector<std::string>{"RpImage4.jpg", "TRACINOR_Les intervalles.htm"}));
    EXPECT_TRUE(elsewhere.Files().empty());

    const std::vector<std::string> lines = CrLfLines(ReadFile(file));
    // Eight lines or more, so that the six-line copy and the two indexes from the end stay in
    // range.
    ASSERT_GT(lines.size(), 7u);
    // The title is the file name as the filter got it, with its folder.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
              (std::vector<std::string>{
                  "<html>", "<head>",
                  "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">",
                  " <title>" + file + "</title>", "</head>", "<body  bgcolor=\"#FFFFFF\" >"}));
    EXPECT_EQ(lines.end()[-2], "</body>");
    EXPECT_EQ(lines.end()[-1], "</html>");
    // Each block has to match a complete line, positions in whole pixels. The picture's width and
    // height in its tag are the pixel size that the JPEG is checked for further down.
    for (const char* block : {
             // title band background, logo, column header rule, a frame side
             "<DIV style=\"position:absolute;left:38px;top:38px;height:115px;width:718px; "
             "background-color: #FFFFFF\"></div>",
             "<DIV style=\"position:absolute;left:181px;top:44px;\"><img src=\"RpImage4.jpg\" "
             "width=433 height=66></div>",
             "<DIV style=\"position:absolute;left:72px;top:197px;height:2px;width:650px; "
             "background-color: #808080\"></div>",
             "<DIV style=\"position:absolute;left:321px;top:165px;height:25px;width:1px; "
             "background-color: #000000\"></div>",
         })
        EXPECT_TRUE(Contains(lines, block)) << block;

    // Centred texts: left from the measured width, the title in its colour.
    const TRpFont title = Font(22, 0, 4802889);
    // 4802889 is 0x494949, three equal bytes, hence #494949 whichever end red is stored at. The
    // anchor 1051.1771 is 397.3 pixels, so half the measured width is taken off 397.
    EXPECT_TRUE(
        Contains(lines, "<div style=\"position:absolute;top:118px;left:" +
                            std::to_string(CentredLeft(1051.1771, title, "Les intervalles")) +
                            "px;font-family:Arial;font-size:22pt;color:#494949;\">"));
    // A text block takes three lines: the opening tag, the text and "</DIV>". Finding the text
    // line therefore gives its tag one line before and its end one line after. \xE8 is the
    // accented e as one windows-1252 byte.
    auto header = std::find(lines.begin(), lines.end(), "Param\xE8tres");
    ASSERT_NE(header, lines.end());
    EXPECT_EQ(header[-1], "<div style=\"position:absolute;top:167px;left:" +
                              std::to_string(CentredLeft(526.0104, Font(14), "Param\xE8tres")) +
                              "px;font-family:Arial;font-size:14pt;color:#000000;\">");
    EXPECT_EQ(header[1], "</DIV>");

    // The JPEG, as libjpeg and ImageMagick read it.
    const std::string jpeg = ReadFile(folder / "RpImage4.jpg");
    // DecodeJpeg takes unsigned bytes, so the string that ReadFile returns is copied into a vector
    // first.
    const Bitmap decoded = DecodeJpeg(std::vector<uint8_t>(jpeg.begin(), jpeg.end()));
    EXPECT_EQ(decoded.width, 433);
    EXPECT_EQ(decoded.height, 66);
    // A missing program fails the test here instead of letting the checks below be skipped.
    ASSERT_TRUE(HaveProgram("identify")) << "ImageMagick's identify is needed (imagemagick)";
    EXPECT_EQ(RunReader("identify -format '%m %wx%h %[colorspace]' '" +
                        (folder / "RpImage4.jpg").string() + "'")
                  .output,
              "JPEG 433x66 sRGB");
    // grep keeps the order in which identify prints its lines, so Interlace comes before Quality
    // in the expected text. JPEG files do not store a quality; ImageMagick works it out from the
    // quantization tables.
    EXPECT_EQ(RunReader("identify -verbose '" + (folder / "RpImage4.jpg").string() +
                        "' | grep -E 'Interlace|Quality'")
                  .output,
              "  Interlace: None\n  Quality: 90\n");
}

TEST(HtmlFilter, TextBlocks) {
    // `style` is what follows the font size in the opening tag and `line` the text line between
    // the tags; `name` is printed when the case fails.
    struct Case {
        const char* name;
        TRpFont font;
        TAlignment alignment;
        std::string text;
        std::string style; // after the font size
        std::string line;
    };
    // Its colour is clWindowText, written as #000000. The case with colour 0 differs: there the
    // style has no colour at all.
    const TRpFont plain = Font(9);
    // The ampersand has to be escaped before the characters whose replacements contain one: "a<b"
    // would otherwise end as "a&amp;lt;b". Blanks turn into &nbsp; for the same reason after it.
    // The string with controls is built with its length, 12, because it holds a NUL that would end
    // a plain literal; of its bytes only a, \x80 and z come through.
    const std::vector<Case> cases = {
        {"escaping order", plain, taLeftJustify, "a<b & c", "color:#000000;",
         "a&lt;b&nbsp;&amp;&nbsp;c"},
        {"entity text escaped once", plain, taLeftJustify, "&lt; >", "color:#000000;",
         "&amp;lt;&nbsp;&gt;"},
        {"accents stay single bytes", plain, taLeftJustify, "Fr\xE9quence", "color:#000000;",
         "Fr\xE9quence"},
        {"tab and line ends as references", plain, taLeftJustify, "a\tb\r\nc", "color:#000000;",
         "a&#9;b&#13;&#10;c"},
        {"controls and undefined bytes left out", plain, taLeftJustify,
         std::string("a\0\x01\x1F\x7F\x81\x8D\x8F\x90\x9D\x80z", 12), "color:#000000;", "a\x80z"},
        {"empty text", plain, taLeftJustify, "", "color:#000000;", ""},
        {"black as 0 has no colour", Font(9, 0, 0), taLeftJustify, "x", "", "x"},
        {"bold italic", Font(9, fsBold | fsItalic, clGray), taLeftJustify, "x",
         "font-style:italic;font-weight:bold;color:#808080;", "x"},
        {"underline and strike-out not expressed", Font(9, fsUnderline | fsStrikeOut),
         taLeftJustify, "x", "color:#000000;", "x"},
    };
    // Each case gets a document of its own from BodyOf, so no block of an earlier case can be
    // among the lines compared.
    for (const Case& c : cases) {
        const std::vector<std::string> body = BodyOf([&](TRpGHTMLDocumentFilter& f) {
            // Both positions are tenths of a millimetre: 1000 becomes left 378 and 500 becomes
            // 188.98, rounded to top 189. The white background leaves no trace in the expected
            // style.
            f.TextOut(1000, 500, c.font, clWhite, c.alignment, c.text);
        });
        // Comparing the complete body also catches a block too many. An empty text still makes
        // three lines, the middle one empty.
        EXPECT_EQ(body,
                  (std::vector<std::string>{"<div style=\"position:absolute;top:189px;left:378px;"
                                            "font-family:Arial;font-size:9pt;" +
                                                c.style + "\">",
                                            c.line, "</DIV>"}))
            << c.name;
    }
}

// A face name is part of the style attribute: it cannot end the attribute or the tag.
TEST(HtmlFilter, FaceNameIsEscapedInTheStyleAttribute) {
    // The tab and blank at the end and the blank at the start go, and A"B<C>& is left to be
    // escaped.
    TRpFont font = Font(9);
    font.Name = " A\"B<C>&\t "; // blanks and controls round it trimmed
    const std::vector<std::string> body = BodyOf([&](TRpGHTMLDocumentFilter& f) {
        f.TextOut(1000, 500, font, clWhite, taLeftJustify, "x");
    });
    ASSERT_EQ(body.size(), 3u);
    // Of the two semicolons after "&amp" the first ends the entity and the second ends the
    // font-family property.
    EXPECT_NE(body[0].find(";font-family:A&quot;B&lt;C&gt;&amp;;font-size:9pt;"), std::string::npos)
        << body[0];
}

// Covers the three alignments with one text and one font, so that the measured width is the sole
// difference between the expected positions.
TEST(HtmlFilter, AlignedTextsStartLeftOfTheirAnchorByTheirMeasuredWidth) {
    const TRpFont font = Font(9);
    const std::string text = "600 - 1000 ms";
    const int width = fonts::TextExtent("Arial", 9, 0, text);
    // With a width of 0 the three alignments would give the same left edge and the checks below
    // would prove nothing.
    ASSERT_GT(width, 0);
    // Sends one text and reads the number between "left:" and "px" in its opening tag. stoi
    // accepts the minus sign that the last check needs.
    auto leftOf = [&](double anchor, TAlignment alignment) {
        const std::vector<std::string> body = BodyOf([&](TRpGHTMLDocumentFilter& f) {
            f.TextOut(anchor, 500, font, clWhite, alignment, text);
        });
        // at() throws when the body is empty, which fails the test instead of reading past the
        // end.
        const std::string& tag = body.at(0);
        const size_t at = tag.find("left:") + 5;
        return std::stoi(tag.substr(at, tag.find("px", at) - at));
    };
    EXPECT_EQ(leftOf(1000, taLeftJustify), 378);
    EXPECT_EQ(leftOf(1000, taRightJustify), 378 - width);
    EXPECT_EQ(leftOf(1000, taCenter), 378 - width / 2);
    // Near the left edge the block starts left of the page, with a minus sign.
    EXPECT_EQ(leftOf(10, taRightJustify), 4 - width);
}

TEST(HtmlFilter, GraphicBlocksOfEveryShapeKind) {
    // The same 100 by 20 box for each kind. Pen and brush have different colours, so the expected
    // blocks tell which one was used: #800000 is the pen, #808080 the brush.
    auto shape = [](TRpShapeType kind, TBrushStyle brush) {
        TRpShape s;
        s.Shape = kind;
        s.Width = 100;
        s.Height = 20;
        s.Brush = {brush, clGray};
        s.Pen = {psSolid, clMaroon, 2};
        return s;
    };
    // `blocks` holds the body lines expected for the shape, and `lowest` the value of
    // LowestTextPosition() right after it was sent.
    struct Case {
        TRpShapeType kind;
        TBrushStyle brush;
        std::vector<std::string> blocks;
        int lowest;
    };
    // The part shared by the horizontal rules, starting straight after the number of `top`. A rule
    // is placed 8 pixels above the edge it draws: 42 for an edge at 50, and 62 for one at 50 + 20.
    const std::string hr = "px;height:2px;\"><hr width=\"100\" size=\"2\" color=\"#800000\"></div>";
    // The vertical line stands in the middle of its box, 10 + 100 / 2 = 60. The outlined rectangle
    // takes four blocks: its right side starts at 10 + 100 - 2 = 108, two being the pen width. The
    // circle and the round rectangle write no block, yet the lowest position moves to 50 for them,
    // while the filled rectangle leaves it at 0.
    const std::vector<Case> cases = {
        {rpsHorLine, bsSolid, {"<DIV style=\"position:absolute;left:10px;top:42" + hr}, 50},
        {rpsVertLine,
         bsClear,
         {"<DIV style=\"position:absolute;left:60px;top:50px;height:20px;width:2px; "
          "background-color: #800000\"></div>"},
         50},
        {rpsRectangle,
         bsSolid,
         {"<DIV style=\"position:absolute;left:10px;top:50px;height:20px;width:100px; "
          "background-color: #808080\"></div>"},
         0},
        {rpsRectangle,
         bsClear,
         {"<DIV style=\"position:absolute;left:10px;top:50px;height:20px;width:2px; "
          "background-color: #800000\"></div>",
          "<DIV style=\"position:absolute;left:108px;top:50px;height:20px;width:2px; "
          "background-color: #800000\"></div>",
          "<DIV style=\"position:absolute;left:10px;top:42" + hr,
          "<DIV style=\"position:absolute;left:10px;top:62" + hr},
         42},
        {rpsCircle, bsSolid, {}, 50},
        {rpsRoundRect, bsSolid, {}, 50},
    };
    for (const Case& c : cases) {
        // -1 is not among the expected values, so a case whose items were never sent cannot pass.
        int lowest = -1;
        const std::vector<std::string> body = BodyOf([&](TRpGHTMLDocumentFilter& f) {
            // X is truncated, Y rounded.
            f.GraphicOut(10.9, 49.5, shape(c.kind, c.brush));
            // Read inside the callback, because the filter belongs to BodyOf and is gone when that
            // returns.
            lowest = f.LowestTextPosition();
        });
        EXPECT_EQ(body, c.blocks) << ShapeTypeName(c.kind) << " " << BrushStyleName(c.brush);
        EXPECT_EQ(lowest, c.lowest) << ShapeTypeName(c.kind) << " " << BrushStyleName(c.brush);
    }
}

TEST(HtmlFilter, SecondPageLiesOnePagePitchBelowTheFirst) {
    TTableReports reports;
    TRpGHTMLDocumentFilter filter("");
    // Export starts and finishes the document itself, so no Start or Finish is called here.
    reports.Export(1, filter); // two pages
    const std::vector<std::string> lines = CrLfLines(filter.Document());
    // The page footer prints at the same place of both pages.
    std::vector<std::string> footerTags, footerRules;
    // Starts at 1 because the line before a match, its opening tag, is what gets collected. rfind
    // with position 0 is a test for the start of the line.
    for (size_t i = 1; i < lines.size(); ++i)
        if (lines[i].rfind("Tracinor&nbsp;:", 0) == 0) footerTags.push_back(lines[i - 1]);
    // Picks the rules by left edge and width alone, so both the column header's and the footer's
    // are collected, in document order.
    for (const std::string& line : lines)
        if (line.find("left:72px;") != std::string::npos &&
            line.find("width:650px") != std::string::npos)
            footerRules.push_back(line);
    // The page pitch is 1122.52 pixels and is added before rounding: 1043 + 1122.52 = 2165.52
    // gives 2166.
    const std::string second = std::to_string(Round(1043 + kPagePitch));
    ASSERT_EQ(footerTags.size(), 2u);
    EXPECT_NE(footerTags[0].find("top:1043px;"), std::string::npos) << footerTags[0];
    EXPECT_NE(footerTags[1].find("top:" + second + "px;"), std::string::npos) << footerTags[1];
    // Rules: the column header's and the footer's on page 1, then the same on page 2.
    ASSERT_EQ(footerRules.size(), 4u);
    EXPECT_NE(footerRules[1].find("top:1025px;"), std::string::npos);
    EXPECT_NE(footerRules[3].find("top:" + std::to_string(Round(1025 + kPagePitch)) + "px;"),
              std::string::npos)
        << footerRules[3];
    // After two pages and one run both counters stand one further on, at 3 and 2.
    EXPECT_EQ(filter.PageCounter(), 3);
    EXPECT_EQ(filter.ReportCounter(), 2);

    // A document kept in memory keeps its picture there too.
    ASSERT_EQ(filter.PictureFiles().count("RpImage4.jpg"), 1u);
    const Bitmap logo = DecodeJpeg(filter.PictureFiles().at("RpImage4.jpg"));
    EXPECT_EQ(logo.width, 433);
    EXPECT_EQ(logo.height, 66);
}

TEST(HtmlFilter, TitleCannotAddMarkup) {
    TempFolder folder;
    // The name holds the characters that would open a tag or an entity. They stay as they are in
    // the file's name and are escaped in the title alone.
    const std::string file = (folder / "a<script>&b.htm").string();
    TTableReports reports;
    TRpGHTMLDocumentFilter filter(file);
    reports.Export(4, filter);
    const std::vector<std::string> lines = CrLfLines(ReadFile(file));
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[3], " <title>" + (folder / "a&lt;script&gt;&amp;b.htm").string() + "</title>");
}

TEST(HtmlFilter, TitleOfAnAccentedFileNameIsInThePageCodePage) {
    TempFolder folder;
    // The save dialog and the command line give file names in UTF-8.
    const std::string file = (folder / "TRACINOR_Les d\xC3\xA9"
                                       "flexions.htm")
                                 .string();
    TTableReports reports;
    TRpGHTMLDocumentFilter filter(file);
    reports.Export(1, filter);
    const std::vector<std::string> lines = CrLfLines(ReadFile(file));
    ASSERT_GT(lines.size(), 3u);
    // The two UTF-8 bytes C3 A9 become the single byte E9. The literal is split there because the
    // f that follows is a hexadecimal digit and would be read as part of the escape.
    EXPECT_EQ(lines[3], " <title>" +
                            (folder / "TRACINOR_Les d\xE9"
                                      "flexions.htm")
                                .string() +
                            "</title>");
}

TEST(HtmlFilter, FailedSaveKeepsTheDocumentAndPictureItWouldReplace) {
    TempFolder folder;
    const std::string file = (folder / "x.htm").string();
    // Both files the run would write exist beforehand with known contents, so a replaced one is
    // noticed.
    WriteFile(file, "old page");
    WriteFile(folder / "RpImage4.jpg", "old picture");
    TTableReports reports;
    {
        // The run fails on its second text line, after the picture has been written.
        FailingFilter<TRpGHTMLDocumentFilter> filter(file);
        filter.FailAt(FilterCallKind::TextOut, 2, FileError("disk full"));
        EXPECT_THROW(reports.Export(2, filter), FileError);
    }
    // Read after the block has ended, when the filter is destroyed. The folder listing proves that
    // no temporary file is left either.
    EXPECT_EQ(ReadFile(file), "old page");
    EXPECT_EQ(ReadFile(folder / "RpImage4.jpg"), "old picture");
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"RpImage4.jpg", "x.htm"}));

    // A picture folder that cannot be written ends the run the same way; the temporary file of
    // the document goes with the filter.
    {
        TRpGHTMLDocumentFilter filter(file);
        // Set after the filter is constructed, because the constructor empties PictureDir. The
        // value outlives this test in the shared settings until the next filter is constructed.
        HtmlSettings().PictureDir = (folder / "missing").string();
        EXPECT_THROW(reports.Export(2, filter), FileError);
    }
    EXPECT_EQ(ReadFile(file), "old page");
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"RpImage4.jpg", "x.htm"}));
}

TEST(HtmlFilter, PictureFolderIsTakenFromTheDocumentsFolder) {
    TempFolder folder, elsewhere("-cwd");
    CurrentFolder cwd(elsewhere.Path());
    // The folder has to exist before the run: a picture folder that cannot be written makes Export
    // throw.
    fs::create_directory(folder / "images");
    TTableReports reports;
    TRpGHTMLDocumentFilter filter((folder / "x.htm").string());
    // A relative folder counts from the document's folder and not from the current one, and the
    // picture's link uses it as it stands.
    HtmlSettings().PictureDir = "images";
    reports.Export(3, filter);
    EXPECT_TRUE(fs::exists(folder / "images" / "RpImage4.jpg"));
    EXPECT_TRUE(elsewhere.Files().empty());
    EXPECT_NE(ReadFile(folder / "x.htm").find("<img src=\"images/RpImage4.jpg\" "),
              std::string::npos);
}

TEST(HtmlFilter, ConstructionResetsTheSharedSettingsButFirstLastLinks) {
    // A reference to the one shared object, so what the component and the filter change shows up
    // here without another call.
    THtmlSettings& settings = HtmlSettings();
    // Apart from FirstLastLinks, each value differs from what is expected after construction, so a
    // setting that is not reset shows.
    settings = {true, true, true, 7, true, 3, "Courier New", 20, "/tmp"};
    TRpHTMLFilter component;
    // The setter writes to the shared settings. Done after the component's own construction, it
    // leaves the filter below as the one that can turn MultiPage off again.
    component.SetMultiPage(true);
    EXPECT_TRUE(settings.MultiPage);
    TRpGHTMLDocumentFilter filter("");
    EXPECT_FALSE(component.MultiPage());
    EXPECT_FALSE(settings.PageLinks);
    EXPECT_TRUE(settings.FirstLastLinks);
    EXPECT_EQ(settings.FinalPage, 0);
    EXPECT_FALSE(settings.Concat);
    EXPECT_EQ(settings.ConcatCount, 1);
    EXPECT_EQ(settings.LinkFontName, "Arial");
    EXPECT_EQ(settings.LinkFontSize, 12);
    EXPECT_EQ(settings.PictureDir, "");
    // Put back by hand, since the next filter's constructor would leave it on for the tests that
    // follow.
    settings.FirstLastLinks = false;
}

TEST(HtmlFilter, MultiPageModeWritesOneLinkedFilePerPage) {
    TempFolder folder;
    TTableReports reports;
    // The second dot shows that just the last extension is replaced: x.y.htm becomes x.y1.html and
    // x.y2.html, and no x.y.htm is written.
    TRpGHTMLDocumentFilter filter((folder / "x.y.htm").string());
    // The settings are shared and reset by the constructor, so they are set between construction
    // and Export.
    HtmlSettings().MultiPage = true;
    HtmlSettings().PageLinks = true;
    HtmlSettings().FirstLastLinks = true;
    reports.Export(1, filter);
    HtmlSettings().FirstLastLinks = false;
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"RpImage4.jpg", "x.y1.html", "x.y2.html"}));

    const std::vector<std::string> first = CrLfLines(ReadFile(folder / "x.y1.html"));
    const std::vector<std::string> second = CrLfLines(ReadFile(folder / "x.y2.html"));
    ASSERT_GT(first.size(), 8u);
    ASSERT_GT(second.size(), 8u);
    EXPECT_EQ(first[3], " <title>" + (folder / "x.y1.html").string() + "</title>");
    EXPECT_EQ(first.end()[-2], "</body>");
    EXPECT_EQ(second.end()[-1], "</html>");
    // The navigation block goes 30 pixels below the lowest text of the page (the footer's
    // second line, at 1062).
    const std::string nav = "<div style=\"position:absolute;top:1092px;left:10mm;"
                            "font-family:Arial;font-size:12pt;text-decoration:none;"
                            "text-align:left;\">";
    const std::string gap = "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;";
    // The first page has neither "First page" nor "Previous page". With two pages in all, "Next
    // page" and "Last page" lead to the same file.
    EXPECT_EQ(first.end()[-3], nav + "<a href=\"x.y2.html\">Next page</a>" + gap +
                                   "<a href=\"x.y2.html\">Last page</a><br><br></div>");
    // On the last page the gap after "Previous page" stays, although no link follows it.
    EXPECT_EQ(second.end()[-3], nav + "<a href=\"x.y1.html\">First page</a>" + gap +
                                    "<a href=\"x.y1.html\">Previous page</a>" + gap +
                                    "<br><br></div>");
    // Each file holds its page at the top: the footer sits where it sits on page 1.
    EXPECT_TRUE(Contains(second, "<DIV style=\"position:absolute;left:72px;top:1025px;"
                                 "height:2px;width:650px; background-color: #808080\"></div>"));
}

TEST(HtmlFilter, ConcatenatedRunsShareOneDocument) {
    TTableReports reports;
    TRpGHTMLDocumentFilter filter("");
    // While Concat is on, the end of a run leaves the document open, and the next Export carries
    // on in it.
    HtmlSettings().Concat = true;
    reports.Export(2, filter);
    EXPECT_TRUE(filter.Active());
    // Turned off before the last run, so that this run closes the document. Left on, the filter
    // would still be active below.
    HtmlSettings().Concat = false;
    reports.Export(3, filter);
    EXPECT_FALSE(filter.Active());
    const std::string document = filter.Document();
    EXPECT_EQ(document.find("<html>"), 0u);
    // The search starts at 1 to pass over the tag found at 0; a second head would be found here.
    EXPECT_EQ(document.find("<html>", 1), std::string::npos);
    // "</html>" has 7 characters and the line end 2, so 9 from the end means that nothing follows
    // it.
    EXPECT_EQ(document.find("</html>"), document.size() - 9);
    // The second run's title band lies one page further down.
    EXPECT_NE(document.find("left:181px;top:" + std::to_string(Round(44 + kPagePitch)) + "px;"),
              std::string::npos);
}

} // namespace
} // namespace tracinor
