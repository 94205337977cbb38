// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "catalog/TableReports.h"
#include "platform/CodePages.h"
#include "report_run/TraceFilter.h"

namespace tracinor {
namespace {

// Runs the report templates through a trace filter, which writes one text line per export call,
// and compares those lines with the expected calls. Trace builds new reports for each run, so
// nothing carries over between its callers; the tests of the feed and the logo use TTableReports
// directly. In the trace a band's shapes and texts come before its own BandOut line, and an
// EndPage precedes even the first NewPage. BandOut and TextOut positions are in tenths of a
// millimetre, GraphicOut positions in pixels at 96 per inch.
std::vector<std::string> Trace(int page) {
    TTableReports reports;
    std::ostringstream out;
    TRpTraceFilter trace(out);
    reports.Export(page, trace);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// rfind with position 0 can match only at the start of the line, so this is a prefix test that
// does not search further.
int CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const auto& l) { return l.rfind(prefix, 0) == 0; }));
}

// The endings of two kinds of unnamed shape: a white area without outline, and a black line one
// unit wide without filling. Both start with the blank that Shape does not add.
const char* const kFill = " brush=bsSolid:FFFFFF pen=psClear:000000:1 name=-";
const char* const kSide = " brush=bsClear:FFFFFF pen=psSolid:000000:1 name=-";

// Takes pixels, so a shape at the top of a band has the band's position converted: 404 * 96 / 254
// = 152.7 gives the 153 of the column header's fill.
std::string Shape(int x, int y, const char* kind, int w, int h, const char* rest) {
    return "GraphicOut " + std::to_string(x) + " " + std::to_string(y) + " shape " + kind + " " +
           std::to_string(w) + "x" + std::to_string(h) + rest;
}

// The first page of the four-column template, call for call, as far as the first detail band.
TEST(Templates, FourColumnFirstPageCalls) {
    auto lines = Trace(2);
    const std::string rule = " brush=bsSolid:808080 pen=psSolid:000000:1 name=RpShape2";
    std::vector<std::string> expected = {
        "Start 2100 2970 Arial 10",
        "EndPage",
        "NewPage",
        Shape(38, 38, "rpsRectangle", 718, 115, kFill),
        "GraphicOut 181 44 image 433x66 name=RpImage4",
        "TextOut 1051.1771 311.6667 taCenter Arial 22 - 494949 \"Les intervalles\"",
        "BandOut 100 100 0 PageHeaderBand1",
        Shape(38, 153, "rpsRectangle", 718, 62, kFill),
        Shape(74, 165, "rpsRectangle", 248, 25, kFill),
        "TextOut 526.0104 441.0417 taCenter Arial 14 - 000000 \"Param\xC3\xA8tres\"",
        Shape(74, 165, "rpsVertLine", 1, 25, kSide),
        Shape(321, 165, "rpsVertLine", 1, 25, kSide),
        Shape(72, 197, "rpsRectangle", 650, 2, rule.c_str()),
        Shape(328, 165, "rpsRectangle", 127, 25, kFill),
        "TextOut 1037.9479 441.0417 taCenter Arial 14 - 000000 \"Enfants\"",
        Shape(454, 165, "rpsVertLine", 1, 25, kSide),
        Shape(461, 165, "rpsRectangle", 127, 25, kFill),
        "TextOut 1389.8438 441.0417 taCenter Arial 14 - 000000 \"Hommes\"",
        Shape(587, 165, "rpsVertLine", 1, 25, kSide),
        Shape(594, 165, "rpsRectangle", 127, 25, kFill),
        "TextOut 1741.7396 441.0417 taCenter Arial 14 - 000000 \"Femmes\"",
        Shape(720, 165, "rpsVertLine", 1, 25, kSide),
        "BandOut 100 404 0 ColumnHeaderBand1",
        Shape(38, 215, "rpsRectangle", 718, 25, kFill),
        Shape(74, 215, "rpsRectangle", 248, 19, kFill),
        "TextOut 526.0104 573.2917 taCenter Arial 9 - 000000 \"Intervalle PP\"",
        Shape(74, 215, "rpsVertLine", 1, 19, kSide),
        Shape(321, 215, "rpsVertLine", 1, 19, kSide),
        Shape(328, 215, "rpsRectangle", 127, 19, kFill),
        "TextOut 1037.9479 573.2917 taCenter Arial 9 - 000000 \"500 - 750 ms\"",
        Shape(454, 215, "rpsVertLine", 1, 19, kSide),
        Shape(461, 215, "rpsRectangle", 127, 19, kFill),
        "TextOut 1389.8438 573.2917 taCenter Arial 9 - 000000 \"600 - 1000 ms\"",
        Shape(587, 215, "rpsVertLine", 1, 19, kSide),
        Shape(594, 215, "rpsRectangle", 127, 19, kFill),
        "TextOut 1741.7396 573.2917 taCenter Arial 9 - 000000 \"600 - 1000 ms\"",
        Shape(720, 215, "rpsVertLine", 1, 19, kSide),
        "BandOut 100 568 0 DetailBand1",
    };
    // Fatal, because the loop indexes lines up to the expected count; it also guarantees the seven
    // lines taken from the end further down.
    ASSERT_GE(lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "call " << i;

    // Seven detail bands, 66 apart, then the footer at the page bottom and the end.
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(CountPrefix(lines, "BandOut 100 " + std::to_string(568 + 66 * k) + " 0 Detail"),
                  1);
    // The eighth band would start at 568 + 66 * 7 = 1030. The table has eight rows, but the first
    // is its header, which leaves seven to print.
    EXPECT_EQ(CountPrefix(lines, "BandOut 100 1030 0 Detail"), 0) << "no empty row after row 7";
    // The footer's fill, rule, two texts and band line, followed by the two calls that close the
    // page and the document.
    const std::vector<std::string> tail(lines.end() - 7, lines.end());
    EXPECT_EQ(tail[0], Shape(38, 1013, "rpsRectangle", 718, 72, kFill));
    EXPECT_EQ(tail[1], Shape(72, 1025, "rpsRectangle", 650, 2,
                             " brush=bsSolid:808080 pen=psSolid:000000:1 name=RpShape1"));
    // Compared only up to the opening quote, so the position and font of the footer's texts are
    // fixed but their wording is not.
    EXPECT_EQ(tail[2].rfind("TextOut 1048.5312 2759.3750 taCenter Arial 12 - 000000 \"", 0), 0u);
    EXPECT_EQ(tail[3].rfind("TextOut 1048.5312 2809.6458 taCenter Arial 12 - 000000 \"", 0), 0u);
    EXPECT_EQ(tail[4], "BandOut 100 2680 0 PageFooterBand1");
    EXPECT_EQ(tail[5], "EndPage");
    EXPECT_EQ(tail[6], "Finish");
}

TEST(Templates, DictionaryColumnsAreFlushLeftWithoutFrames) {
    auto lines = Trace(4);
    EXPECT_EQ(lines[5],
              "TextOut 1051.1771 311.6667 taCenter Arial 22 - 494949 \"Le dictionnaire\"");
    std::vector<std::string> header(lines.begin() + 7, lines.begin() + 12);
    EXPECT_EQ(header, (std::vector<std::string>{
                          Shape(38, 153, "rpsRectangle", 718, 62, kFill),
                          "TextOut 195.2500 441.0417 taLeftJustify Arial 14 - 000000 "
                          "\"Param\xC3\xA8tres\"",
                          Shape(72, 197, "rpsRectangle", 650, 2,
                                " brush=bsSolid:808080 pen=psSolid:000000:1 name=RpShape2"),
                          "TextOut 798.5000 441.0417 taLeftJustify Arial 14 - 000000 "
                          "\"Interpr\xC3\xA9tation\"",
                          "BandOut 100 404 0 ColumnHeaderBand1"}));
    EXPECT_EQ(lines[13], "TextOut 195.2500 573.2917 taLeftJustify Arial 9 - 000000 \" Onde P\"");
    EXPECT_EQ(lines[14].rfind("TextOut 798.5000 573.2917 taLeftJustify Arial 9 - 000000 \" onde "
                              "correspondant",
                              0),
              0u);
    // Page header, column header and footer, plus one band for each of the 14 rows below the
    // table's header.
    EXPECT_EQ(CountPrefix(lines, "BandOut 100"), 3 + 14);
    // Fills of whole bands start at x = 38 and are subtracted. What remains is the logo at 181 and
    // the two rules at 72.
    EXPECT_EQ(CountPrefix(lines, "GraphicOut") - CountPrefix(lines, "GraphicOut 38 "), 3)
        << "logo and two rules; no label fills or sides";
}

TEST(Templates, LongTableBreaksAfter32RowsAndRepeatsTheColumnHeader) {
    auto lines = Trace(1);
    EXPECT_EQ(CountPrefix(lines, "NewPage"), 2);
    // One more than the NewPage calls, because of the EndPage that comes before the first page.
    EXPECT_EQ(CountPrefix(lines, "EndPage"), 3);
    // Starts past index 2, where the NewPage of the first page stands, so the search finds the
    // second one.
    auto page2 = std::find(lines.begin() + 3, lines.end(), "NewPage");
    ASSERT_NE(page2, lines.end());
    auto countIn = [](auto from, auto to, const std::string& prefix) {
        return std::count_if(from, to, [&](const auto& l) { return l.rfind(prefix, 0) == 0; });
    };
    // The three bands taken off are the page header, the column header and the footer.
    EXPECT_EQ(countIn(lines.begin(), page2, "BandOut 100 ") - 3, 32);
    // Only two are taken off here, as the second page has no page header band. 32 + 6 gives the 38
    // data rows of table 1.
    EXPECT_EQ(countIn(page2, lines.end(), "BandOut 100 ") - 2, 6);
    // The 32nd row starts at 568 + 66 * 31 = 2614. Another would start at 2680, where the footer
    // begins.
    EXPECT_NE(std::find(lines.begin(), page2, "BandOut 100 2614 0 DetailBand1"), page2);
    // Page 2 opens with the column header band at the top margin.
    EXPECT_EQ(*(page2 + 1), Shape(38, 38, "rpsRectangle", 718, 62, kFill));
    EXPECT_NE(std::find(page2, lines.end(), "BandOut 100 100 0 ColumnHeaderBand1"), lines.end());
    // The column header band is 568 - 404 = 164 high, so the first row on this page starts at 100
    // + 164 = 264.
    EXPECT_NE(std::find(page2, lines.end(), "BandOut 100 264 0 DetailBand1"), lines.end());
    // Blank cells print as blank labels, framed like the others.
    EXPECT_GT(CountPrefix(lines, "TextOut 1037.9479 "), 0);
    // This is data row 14: its band starts at 568 + 66 * 13 = 1426 and the text lies two pixels,
    // 5.2917, lower.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "TextOut 1037.9479 1431.2917 taCenter Arial 9 - 000000 \" \""),
              lines.end());
}

TEST(Templates, RowFeedDeliversEachDataRowOnceAndTwoRunsAgree) {
    TTableReports reports;
    for (int page = 1; page <= 4; ++page) {
        SCOPED_TRACE(page);
        std::ostringstream first, second;
        TRpTraceFilter a(first), b(second);
        reports.Export(page, a);
        // The cursor must be back at the start after a run, or the second export from the same
        // reports would miss rows.
        EXPECT_EQ(reports.Feed.CursorOfPage(page), 0);
        reports.Export(page, b);
        EXPECT_EQ(first.str(), second.str());
        const int rows = Table(page).RowCount() - 1;
        std::string text = first.str();
        size_t details = 0;
        // The line break in the pattern ties the match to the end of a BandOut line. Stepping at
        // by one after a match keeps the search from finding the same place again.
        for (size_t at = 0; (at = text.find("0 DetailBand1\n", at)) != std::string::npos; ++at)
            ++details;
        EXPECT_EQ(details, static_cast<size_t>(rows));
    }
    // Captions stay after a run: printing page 4 sets its title on ReportFichesBis and leaves
    // ReportFiches with that of an earlier page.
    EXPECT_EQ(reports.ReportFiches.Title->Caption, "Les indices");
    EXPECT_EQ(reports.ReportFichesBis.Title->Caption, "Le dictionnaire");
}

// Every table's run prints the report title its descriptor gives (the command line lists that
// title), the dictionary's being its template's own.
TEST(Templates, EveryRunPrintsTheReportTitleOfItsTable) {
    for (const TableDescriptor& table : TableDescriptors()) {
        SCOPED_TRACE(table.Key);
        // Font size 22 and colour 494949 single out the report title from other texts. The stored
        // title is in code page 1252 and the trace in UTF-8, hence the conversion.
        const std::string title =
            std::string(" 22 - 494949 \"") + Utf8FromCp1252(table.ReportTitle) + "\"";
        const std::vector<std::string> lines = Trace(table.Number);
        EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& line) {
                                   // The length is tested before compare, since the unsigned
                                   // subtraction would wrap for a line shorter than the title and
                                   // compare would throw.
                                   return line.rfind("TextOut ", 0) == 0 &&
                                          line.size() >= title.size() &&
                                          line.compare(line.size() - title.size(), title.size(),
                                                       title) == 0;
                               }),
                  lines.end());
    }
}

TEST(Templates, FeedAnswersFalseOffTablePages) {
    TTableReports reports;
    // The numbers just outside the table pages 1 to 4.
    for (int page : {0, 5}) {
        reports.Feed.Page = page;
        EXPECT_FALSE(reports.Feed.FeedReportRow());
    }
}

TEST(Templates, LogoIsTheBannerPicture) {
    TTableReports reports;
    const TRpImage& logo = *reports.ReportFiches.Logo;
    // Fatal, so that the size is asked only of a picture that has been loaded.
    ASSERT_FALSE(logo.Picture.Empty());
    EXPECT_EQ(logo.Picture.Width(), 433);
    EXPECT_EQ(logo.Picture.Height(), 66);
}

} // namespace
} // namespace tracinor
