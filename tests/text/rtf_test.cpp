// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "TextFixture.h"

namespace tracinor {
namespace {

using namespace testing_text;

const char* const kColorTableLine =
    "{\\colortbl\\red0\\green0\\blue0;\\red128\\green0\\blue0;\\red0\\green128\\blue0;"
    "\\red128\\green128\\blue0;\\red0\\green0\\blue128;\\red128\\green0\\blue128;"
    "\\red0\\green128\\blue128;\\red128\\green128\\blue128;\\red192\\green192\\blue192;"
    "\\red255\\green0\\blue0;\\red0\\green255\\blue0;\\red255\\green255\\blue0;"
    "\\red0\\green0\\blue255;\\red255\\green0\\blue255;\\red0\\green255\\blue255;"
    "\\red192\\green192\\blue192;\\red128\\green128\\blue128;\\red255\\green255\\blue255;}";

// The position in the installed list is also the number after \f in the saved file. The result is
// -1 when Arial is absent, and the prolog test stops on that.
int ArialIndex() {
    const auto& list = fonts::InstalledFamilies();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == "Arial") return static_cast<int>(i);
    return -1;
}

TEST(RtfFilter, PrologOfTheTemplates) {
    TempFolder folder;
    const std::vector<std::string> lines =
        CrLfLines(SaveTable<TRpRTFExportFilter>(2, folder / "t.rtf"));
    ASSERT_GE(lines.size(), 4u);
    const std::string header = "{\\rtf1\\ansi\\deff0\\deftab720\\paperh16838\\paperw11906\\psz1"
                               "\\margl567\\margr567\\margt567\\margb567{\\fonttbl";
    EXPECT_EQ(lines[0].substr(0, header.size()), header);
    // The first brace closes the last font entry, the second the font table. The outer group stays
    // open until the file's last line.
    EXPECT_EQ(lines[0].substr(lines[0].size() - 3), ";}}");
    // Every installed family, in the platform's order, with its family keyword; Arial listed
    // (metric-compatible face) as a sans-serif family.
    std::string fonts = "{\\fonttbl";
    // Indexed by familyClass, so the order here must match its numeric values, 0 to 7.
    const char* keywords[] = {"\\fnil",    "\\froman", "\\fswiss", "\\fmodern",
                              "\\fscript", "\\fdecor", "\\ftech",  "\\fbidi"};
    const auto& list = fonts::InstalledFamilies();
    for (size_t i = 0; i < list.size(); ++i)
        fonts += std::string("{\\f") + std::to_string(i) + keywords[list[i].familyClass] + " " +
                 list[i].name + ";}";
    // The header ends with the 9 characters that open the font table. Stepping back by 9 compares
    // the whole table through to the end of the line.
    EXPECT_EQ(lines[0].substr(header.size() - 9), fonts + "}");
    const int arial = ArialIndex();
    ASSERT_GE(arial, 0) << "Arial is not installed (fonts-liberation2)";
    // The loop above copies familyClass from the list, so only this fixed \fswiss pins Arial's
    // class.
    EXPECT_NE(lines[0].find(std::string("{\\f") + std::to_string(arial) + "\\fswiss Arial;}"),
              std::string::npos);
    EXPECT_EQ(lines[1], kColorTableLine);
    EXPECT_EQ(lines[2], "\\deflang1033");
    EXPECT_EQ(lines.back(), "\\par }");
}

TEST(RtfFilter, FirstPageSpacingTabsAndRunsOfTheDeflections) {
    TempFolder folder;
    const std::vector<std::string> lines =
        CrLfLines(SaveTable<TRpRTFExportFilter>(1, folder / "t.rtf"));
    const std::string f = std::string("\\f") + std::to_string(ArialIndex());
    const std::string row = "\\tqc\\tx2435\\tqc\\tx5338\\tqc\\tx7332\\tqc\\tx9327";
    // Page 1: title, headers, 32 detail rows, two footer lines; two lines a paragraph.
    ASSERT_GE(lines.size(), 3u + 2 * 36 + 1);
    EXPECT_EQ(lines[3], "\\pard\\plain\\sb1150\\tqc\\tx5412");
    // \fs counts half-points, so 44 is a 22-point title. Each item starts with \tab to reach its
    // stop, and \plain drops the previous item's formatting.
    EXPECT_EQ(lines[4], "{\\plain\\tab\\plain" + f + "\\fs44 Les d\\'e9flexions{\\fs1\\par}}");
    EXPECT_EQ(lines[5], "\\pard\\plain\\sb243" + row);
    EXPECT_EQ(lines[6], "{\\plain\\tab\\plain" + f + "\\fs28 Param\\'e8tres\\tab\\plain" + f +
                            "\\fs28 Enfants\\tab\\plain" + f + "\\fs28 Hommes\\tab\\plain" + f +
                            "\\fs28 Femmes{\\fs1\\par}}");
    EXPECT_EQ(lines[7], "\\pard\\plain\\sb260" + row);
    // 23 is the 17 characters before the font number plus the 6 of the size keyword and its space.
    // The cell text itself is not compared.
    EXPECT_EQ(lines[8].substr(0, 23 + f.size()), "{\\plain\\tab\\plain" + f + "\\fs18 ");
    // Starts at 1 because the first detail row, checked above, carries the \sb260 gap; the
    // following rows have no \sb.
    for (int detail = 1; detail < 32; ++detail)
        EXPECT_EQ(lines[7 + 2 * detail], "\\pard\\plain" + row) << detail;
    EXPECT_EQ(lines[71], "\\pard\\plain\\sb304\\tqc\\tx5397");
    EXPECT_EQ(lines[72].substr(0, 31 + f.size()), "{\\plain\\tab\\plain" + f + "\\fs24 Tracinor");
    EXPECT_EQ(lines[73], "\\pard\\plain\\tqc\\tx5397");
    EXPECT_EQ(lines[75], "{\\page }");
    // One page break for two pages, none at the end.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "{\\page }"), 1);
    EXPECT_EQ(lines.back(), "\\par }");
    EXPECT_EQ(lines[lines.size() - 2].substr(lines[lines.size() - 2].size() - 11), "{\\fs1\\par}}");
}

TEST(RtfFilter, DictionaryTabsAreLeftAligned) {
    TempFolder folder;
    const std::string rtf = SaveTable<TRpRTFExportFilter>(4, folder / "t.rtf");
    // The line ends on both sides make this match a complete line, so an extra tab stop would fail
    // it.
    EXPECT_NE(rtf.find("\r\n\\pard\\plain\\sb260\\tql\\tx560\\tql\\tx3980\r\n"), std::string::npos);
    EXPECT_EQ(rtf.find("{\\page }"), std::string::npos);
}

TEST(RtfFilter, EscapingOfMarkupLineEndsAndControls) {
    struct Case {
        const char* name;
        // A std::string can hold a zero byte, which the last case needs; it passes its length, 6,
        // explicitly.
        std::string text;
        std::string escaped;
    };
    // The space after \line and \tab ends the keyword and is not text. CR LF gives one break, but
    // LF CR gives two.
    const std::vector<Case> cases = {
        {"markup", "a\\b{c}", "a\\\\b\\{c\\}"},
        {"bytes above 0x7F as hexadecimal escapes", "\xE9t\xE9 \x80\x81\xFF",
         "\\'e9t\\'e9 \\'80\\'81\\'ff"},
        {"CR LF is one line break", "un\r\ndeux", "un\\line deux"},
        {"lone line ends break lines", "a\rb\nc\n\rd", "a\\line b\\line c\\line \\line d"},
        {"tab", "a\tb", "a\\tab b"},
        {"controls left out, DEL kept", std::string("a\0b\x01\x1F\x7F", 6), "ab\x7F"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TRpRTFExportFilter::Escape(c.text), c.escaped) << c.name;
}

TEST(RtfFilter, SlotsEscapingFontsColoursAndPageBreaks) {
    TempFolder folder;
    TRpRTFExportFilter filter((folder / "s.rtf").string());
    TRpFont font;
    filter.Start(2100, 2970, font); // no report: margins 720, no paper size
    EXPECT_FALSE(filter.Active());
    // One slot per point of page height: 2970 x 72 / 254 = 841.9, rounded to 842.
    EXPECT_EQ(filter.SlotCount(), 842);
    filter.EndPage(); // before the first page: nothing
    filter.NewPage();
    // Tenths of a millimetre in one point, about 3.53.
    const double point = 254.0 / 72.0;
    TRpFont bold = font;
    bold.Style = fsBold | fsUnderline;
    bold.Color = clRed; // colour table entry 9
    // A font that is not installed gets no \f keyword, only its size.
    TRpFont missing = font;
    missing.Name = "No Such Face";
    // The offsets of 1.5 are about 0.43 of a point, so all three items round to point 100 and
    // share a paragraph.
    filter.TextOut(900, 100 * point + 1.5, font, clWhite, taRightJustify, "b");
    filter.TextOut(300, 100 * point - 1.5, bold, clWhite, taLeftJustify, "a\\b{c}");
    filter.TextOut(900, 100 * point, missing, clWhite, taCenter, "\xE9t\xE9");
    // 3000 lies beyond the page height of 2970, so this text must not appear in the file.
    filter.TextOut(300, 3000, font, clWhite, taLeftJustify, "below the page");
    filter.EndPage();
    filter.NewPage();
    filter.EndPage(); // an empty page after a written one: only the page break
    filter.Finish();
    const std::string f = std::string("\\f") + std::to_string(ArialIndex());
    const std::vector<std::string> lines = CrLfLines(ReadFile(folder / "s.rtf"));
    // Three prolog lines, two for the single paragraph, the page break and the closing line.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].substr(0, 72),
              "{\\rtf1\\ansi\\deff0\\deftab720\\margl720\\margr720\\margt720"
              "\\margb720{\\fonttbl");
    // One paragraph for the point, items by X, equal X in order of arrival; the space is
    // measured from the top margin (720 twips, 127 tenths): round((351.2778 - 127) x 1440 / 254)
    // - 50 = 1221. Tabs: round(300 x 1440 / 254 - 720) + 20, and the same for 900.
    EXPECT_EQ(lines[3], "\\pard\\plain\\sb1221\\tql\\tx1001\\tqr\\tx4402\\tqc\\tx4402");
    EXPECT_EQ(lines[4], "{\\plain\\tab\\plain" + f +
                            "\\fs20\\b\\ul\\cf9 a\\\\b\\{c\\}\\tab\\plain" + f +
                            "\\fs20 b\\tab\\plain\\fs20 \\'e9t\\'e9{\\fs1\\par}}");
    EXPECT_EQ(lines[5], "{\\page }");
    EXPECT_EQ(lines[6], "\\par }");
}

} // namespace
} // namespace tracinor
