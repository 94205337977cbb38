// SPDX-License-Identifier: GPL-3.0-or-later
// Font resources: the glyph-name list, encodings, flags, metrics read from the font file, and
// the two objects of each report font.
#include "export/pdf/PdfFonts.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include "export/pdf/GlyphList.h"
#include "export/pdf/PdfFilter.h"
#include "platform/Errors.h"
#include "platform/fonts/Fonts.h"
#include "tests/pdf/PdfFixture.h"
#include "tests/support/FontFiles.h"

namespace tracinor {
namespace {

using namespace testing_pdf;
using Strings = std::vector<std::string>;

// The face "Times New Roman" resolves to (Liberation Serif), copied under the family name
// "Tracin Serif Cut" with the tag of its OS/2 table changed, and added to the application's
// fonts once per process: a TrueType face without an OS/2 table. Empty when Times New Roman
// resolves to another face.
std::string FaceWithoutOs2() {
    // The constructor does the work and leaves face empty on every early return, so the caller
    // sees one failure value whatever went wrong. folder is set only after both renames have
    // succeeded, so until then there is nothing on disk to remove.
    struct Installed {
        std::filesystem::path folder;
        std::string face;
        Installed() {
            const ByteStream original = ReadBytes(fonts::ResolvedFile("Times New Roman", 0));
            std::string bytes(original.begin(), original.end());
            if (bytes.size() < 12) return;
            // A font file opens with a 12-byte header whose bytes 4 and 5 hold the number of
            // tables, high byte first: 00 11 gives 17 tables. Their 16-byte records then fill
            // bytes 12 to 283.
            const size_t tables =
                (static_cast<uint8_t>(bytes[4]) << 8) | static_cast<uint8_t>(bytes[5]);
            bool renamed = false;
            // The bound on bytes.size() keeps a file that is cut short, or whose table count is
            // too high, from being read past its end.
            for (size_t entry = 12; entry + 16 <= bytes.size() && entry < 12 + 16 * tables;
                 entry += 16) {
                if (bytes.compare(entry, 4, "OS/2") != 0) continue;
                // The new tag has four letters like the old one, so no offset in the file moves.
                // The table's data stays where it was, but a reader looking for "OS/2" no longer
                // finds it.
                bytes.replace(entry, 4, "Xos2");
                renamed = true;
            }
            // Both family names are 16 characters long, so one can take the other's place without
            // changing a length or an offset in the file. Keep the lengths equal when choosing
            // another name.
            const std::string to = "Tracin Serif Cut";
            const size_t names = test_support::RenameFamily(bytes, "Liberation Serif", to);
            if (!renamed || names == 0) return;
            // The process id keeps test processes that run at the same time from sharing, and at
            // their end deleting, one folder.
            folder = std::filesystem::temp_directory_path() /
                     ("tracinor-pdf-no-os2-" + std::to_string(getpid()));
            std::filesystem::create_directories(folder);
            const std::filesystem::path file = folder / "TracinSerifCut.ttf";
            // The unnamed stream is closed at the end of this statement, so the file is complete
            // before Fontconfig scans it below.
            std::ofstream(file, std::ios::binary) << bytes;
            // Adding the file is not enough: Fontconfig answers an unknown family with a
            // substitute. Only when the name resolves to this very file does face get its value.
            if (FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.c_str())) &&
                fonts::ResolvedFile(to, 0) == file.string())
                face = to;
        }
        // Runs when the process ends, as the only instance is static, so the font file stays in
        // place for every test that asks for it.
        ~Installed() {
            if (!folder.empty()) std::filesystem::remove_all(folder);
        }
    };
    static const Installed installed;
    return installed.face;
}

// The names of an encoding text's differences, from code 2 on.
Strings DifferenceNames(const std::string& encoding) {
    const std::string head = " <</Type/Encoding /Differences [ 2 ";
    EXPECT_EQ(encoding.substr(0, head.size()), head);
    EXPECT_EQ(encoding.substr(encoding.size() - 3), "]>>");
    Strings names;
    const std::string body = encoding.substr(head.size(), encoding.size() - head.size() - 3);
    // Each name runs from its slash to the next one: "/space/space/A" gives space, space, A. The
    // search starts one past the current slash, so at grows on every pass and the loop ends. Entry
    // i of the result belongs to code i + 2.
    for (size_t at = 0; at < body.size();) {
        EXPECT_EQ(body[at], '/');
        size_t next = body.find('/', at + 1);
        if (next == std::string::npos) next = body.size();
        names.push_back(body.substr(at + 1, next - at - 1));
        at = next;
    }
    return names;
}

TEST(PdfFonts, GlyphListHasItsEntriesOrderedByName) {
    EXPECT_EQ(kGlyphListSize, 1051u);
    // Equal neighbours are allowed because one name may stand for several values: "space" is
    // listed for both 0x20 and 0xA0.
    for (size_t i = 1; i < kGlyphListSize; ++i)
        EXPECT_LE(std::strcmp(kGlyphList[i - 1].Name, kGlyphList[i].Name), 0) << i;
    struct Row {
        char32_t unicode;
        const char* name;
    };
    for (const Row& row :
         {Row{0x41, "A"}, Row{0x20AC, "Euro"}, Row{0xE9, "eacute"}, Row{0x160, "Scaron"},
          Row{0xF6BE, "dotlessj"}, Row{0x410, "afii10017"}, Row{0x20, "space"}, Row{0xA0, "space"},
          Row{0x2D, "hyphen"}, Row{0xAD, "hyphen"}, Row{0x3A9, "Omega"}, Row{0x2126, "Omega"}})
        EXPECT_EQ(GlyphNameOf(row.unicode), row.name)
            << std::hex << static_cast<unsigned>(row.unicode);
    // A value without an entry gives an empty name. 0x1F600 lies above the 16-bit range, so it
    // also shows that the value is not cut down to 0xF600 for the lookup.
    EXPECT_EQ(GlyphNameOf(0x81), "");
    EXPECT_EQ(GlyphNameOf(0x1F600), "");
}

// The list compiled into the program is the committed list file, entry for entry, ordered by
// glyph name and then by value.
TEST(PdfFonts, GlyphListIsTheListFile) {
    std::ifstream in(std::string(TRACINOR_SOURCE_DIR) + "/export/pdf/agl-1.2.tsv");
    ASSERT_TRUE(in);
    std::vector<std::pair<std::string, unsigned long>> listed;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        // The name goes first in the pair so that sorting orders by name and then by value: the
        // line "0041", tab, "A" becomes ("A", 0x41).
        listed.emplace_back(line.substr(tab + 1), std::stoul(line.substr(0, tab), nullptr, 16));
    }
    // Only the file's entries are sorted. The compiled ones are compared in the order they have,
    // so a wrong order in the program fails the test too.
    std::sort(listed.begin(), listed.end());
    std::vector<std::pair<std::string, unsigned long>> compiled;
    for (const UniGlyph& glyph : kGlyphList)
        compiled.emplace_back(glyph.Name, glyph.Unicode);
    EXPECT_EQ(compiled, listed);
}

// The build's generator refuses a list the program cannot hold as it is.
TEST(PdfFonts, GlyphListGeneratorRefusesFaultyLists) {
    ASSERT_TRUE(HasReader("cmake", "cmake"));
    const std::string script = std::string(TRACINOR_SOURCE_DIR) + "/export/pdf/GlyphList.cmake";
    struct Case {
        const char* name;
        std::string list;
        const char* message;
    };
    // The other three lists are also far short of 1051 entries, so each must be refused with its
    // own message and not merely with the count. In the second list the comment line is not
    // counted, which leaves 2.
    for (const Case& c :
         {Case{"one value, two names", "0041\tA\n0041\tAlpha\n", "a Unicode value has two entries"},
          Case{"too few entries", "# comment\n0041\tA\n0042\tB\n",
               "expected 1051 entries, found 2"},
          Case{"no tab", "0041 A\n", "not a value and a glyph name"},
          Case{"five digits", "10041\tA\n", "not a value and a glyph name"}}) {
        // A new folder for each case, so that the check for a missing output file cannot be upset
        // by an earlier run.
        TempFolder folder;
        const auto list = folder / "list.tsv";
        const auto source = folder / "GlyphList.cpp";
        std::ofstream(list, std::ios::binary) << c.list;
        const CommandResult run = RunCommand("cmake -DINPUT='" + list.string() + "' -DOUTPUT='" +
                                             source.string() + "' -P '" + script + "'");
        EXPECT_NE(run.status, 0) << c.name;
        // CMake wraps a message at word boundaries, where the folder's name happens to put them.
        std::string words;
        // Each run of blanks and line ends becomes one blank, and leading ones are dropped, so a
        // message broken over two indented lines still matches its one-line form.
        for (const char ch : run.output) {
            const bool blank = ch == ' ' || ch == '\n';
            if (!blank)
                words += ch;
            else if (!words.empty() && words.back() != ' ')
                words += ' ';
        }
        EXPECT_NE(words.find(c.message), std::string::npos) << c.name << ": " << run.output;
        // A refused list must leave no source file behind, or a later build could compile it.
        EXPECT_FALSE(std::filesystem::exists(source)) << c.name;
    }
}

TEST(PdfFonts, Windows1252EncodingNamesEveryCodeFromTwo) {
    const Strings names = DifferenceNames(EncodingText(1252));
    ASSERT_EQ(names.size(), 254u);
    // The list starts at code 2, so code 65 is at index 63, and codes 2 to 255 make the 254 names.
    auto name = [&](int code) { return names[code - 2]; };
    for (int code = 2; code <= 32; ++code)
        EXPECT_EQ(name(code), "space") << code;
    // 127 is a control code, 129, 141, 143, 144 and 157 have no character in Windows-1252, and 160
    // is the no-break space. Each still needs a name, because a gap would shift all the names
    // after it.
    for (int code : {127, 129, 141, 143, 144, 157, 160})
        EXPECT_EQ(name(code), "space") << code;
    EXPECT_EQ(name(45), "hyphen");
    EXPECT_EQ(name(173), "hyphen");
    EXPECT_EQ(name(65), "A");
    EXPECT_EQ(name(128), "Euro");
    EXPECT_EQ(name(138), "Scaron");
    EXPECT_EQ(name(233), "eacute");
    EXPECT_EQ(name(255), "ydieresis");
}

TEST(PdfFonts, CodePagesOfCharsets) {
    struct Case {
        int charset, codePage;
    };
    for (const Case& c : {Case{0, 1252}, Case{1, 1252}, Case{2, 1252}, Case{128, 932},
                          Case{134, 936}, Case{136, 950}, Case{161, 1253}, Case{162, 1254},
                          Case{163, 1258}, Case{177, 1255}, Case{178, 1256}, Case{186, 1257},
                          Case{204, 1251}, Case{222, 874}, Case{238, 1250}, Case{255, 850}})
        EXPECT_EQ(CodePageOfCharset(c.charset), c.codePage) << c.charset;

    // The same code gets its name from the code page: 0xC0 in 1251 is the Cyrillic capital A,
    // U+0410, which the glyph list calls afii10017.
    EXPECT_EQ(DifferenceNames(EncodingText(1251))[0xC0 - 2], "afii10017");
    EXPECT_EQ(DifferenceNames(EncodingText(1250))[0x8A - 2], "Scaron");
    EXPECT_EQ(DifferenceNames(EncodingText(850))[0x82 - 2], "eacute");
}

TEST(PdfFonts, EncodingFallsBackToWinAnsiWhenTheCodePageCannotConvert) {
    // This form has no Differences array, so DifferenceNames cannot take it apart and the whole
    // text is compared.
    const std::string fallback = " <</Type/Encoding /BaseEncoding /WinAnsiEncoding>>";
    EXPECT_EQ(EncodingText(932), fallback); // lead bytes: not one character per code
    EXPECT_EQ(EncodingText(950), fallback);
    EXPECT_EQ(EncodingText(99999), fallback); // no such code page
}

TEST(PdfFonts, FlagsOfTheFamilyClass) {
    struct Case {
        int classByte, flags;
    };
    // The values are sums of the PDF descriptor flags: 2 serif, 4 symbolic, 8 script, 32
    // nonsymbolic. So 34 is a serif text face and 40 a script one. Class 0 counts as symbolic,
    // unlike a face with no OS/2 table at all, which gets 32.
    for (const Case& c : {Case{0, 4}, Case{12, 4}, Case{8, 32}, Case{10, 40}, Case{1, 34},
                          Case{3, 34}, Case{9, 34}, Case{255, 34}})
        EXPECT_EQ(FlagsOfFamilyClass(c.classByte), c.flags) << c.classByte;
}

// A TrueType face without an OS/2 table is taken for a plain text face; its head table still
// gives the bounding box.
TEST(PdfFonts, FaceWithoutOs2TableHasPlainTextFlags) {
    const std::string face = FaceWithoutOs2();
    ASSERT_FALSE(face.empty()) << "Times New Roman does not resolve to Liberation Serif";
    // The key has four fields parted by tabs: the face, its style letters (none for regular, B,
    // BI), a number, and the name as in "Arial,Bold". An empty style still needs its tab.
    const TTFontrec original = GatherFontMetrics("Times New Roman\t\t0\tTimesNewRoman").Rec;
    const TTFontrec copy = GatherFontMetrics(face + "\t\t0\tTracinSerifCut").Rec;
    EXPECT_EQ(original.Flags, 34);
    EXPECT_EQ(copy.Flags, 32);
    EXPECT_EQ(copy.BBox, original.BBox);
    // Without this, two boxes that were both left at zero would pass the comparison above.
    EXPECT_NE(copy.BBox, (std::array<int, 4>{}));
    EXPECT_EQ(copy.Widths, original.Widths);
    // The cap height is then the top of "H", the weight that of a regular face.
    EXPECT_NEAR(copy.CapHeight, original.CapHeight, 5);
    EXPECT_GT(copy.CapHeight, 600);
    EXPECT_EQ(copy.StemV, 88);
}

// Arial: the metrics of the face it resolves to, read by FreeType as a second opinion.
TEST(PdfFonts, ArialMetricsComeFromItsFontFile) {
    const TPDFFontMetrics metrics = GatherFontMetrics("Arial\t\t1\tArial");
    const TTFontrec& rec = metrics.Rec;
    EXPECT_EQ(rec.FirstChar, 0);
    EXPECT_EQ(rec.LastChar, 255);
    EXPECT_EQ(rec.Flags, 32);
    EXPECT_EQ(rec.ItalicAngle, 0);
    EXPECT_EQ(rec.Widths, fonts::CharWidths("Arial", 0, 1252, 1000));
    EXPECT_EQ(DifferenceNames(metrics.EncodingText).size(), 254u);

    // Every length in thousandths of an em, from the design units FreeType reads: the widths
    // of the laid-out text, and the descriptor's metrics.
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, fonts::ResolvedFile("Arial", 0).c_str(), 0, &face), 0);
    // The lambda below divides by 2048, so a face with another em size has to stop the test here.
    ASSERT_EQ(face->units_per_EM, 2048);
    // Rounds to nearest, halves to even. C++ division truncates toward zero, so a negative
    // remainder is first moved into 0 to 2047. For -431 units, q is -210 and r is -920, which
    // become -211 and 1128; as 1128 exceeds 1024, the result is -210.
    auto thousandths = [](long units) {
        const long scaled = units * 1000;
        long q = scaled / 2048, r = scaled % 2048;
        if (r < 0) r += 2048, --q;
        return static_cast<int>(r > 1024 || (r == 1024 && q % 2 != 0) ? q + 1 : q);
    };
    // The loop variable is unsigned because 0xE9 in a signed char would be a negative index into
    // Widths.
    for (const unsigned char c : std::string("AHe1> \xE9")) {
        ASSERT_EQ(FT_Load_Char(face, c, FT_LOAD_NO_SCALE), 0); // Latin-1: the code is Unicode
        EXPECT_EQ(rec.Widths[c], thousandths(face->glyph->advance.x)) << c;
    }
    EXPECT_EQ(rec.Widths[' '], 278);
    EXPECT_EQ(rec.Widths['>'], 584);
    EXPECT_EQ(rec.Widths['1'], 556);
    EXPECT_EQ(rec.BBox,
              (std::array<int, 4>{thousandths(face->bbox.xMin), thousandths(face->bbox.yMin),
                                  thousandths(face->bbox.xMax), thousandths(face->bbox.yMax)}));
    // The table belongs to the face: it must not be freed, and it may be read only until
    // FT_Done_Face.
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    ASSERT_NE(os2, nullptr);
    EXPECT_EQ(rec.Ascent, thousandths(os2->sTypoAscender));
    EXPECT_EQ(rec.Descent, thousandths(os2->sTypoDescender));
    EXPECT_EQ(rec.CapHeight, thousandths(os2->sCapHeight));
    EXPECT_EQ(rec.StemV, 88); // weight class 400
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST(PdfFonts, StemWidthFollowsTheWeight) {
    struct Case {
        int weight, stemV;
    };
    // The rows fit 50 + (weight / 65)², rounded: 700 / 65 is about 10.77, its square about 116,
    // and the result 166.
    for (const Case& c : {Case{100, 52}, Case{400, 88}, Case{700, 166}, Case{900, 242}})
        EXPECT_EQ(StemVOfWeight(c.weight), c.stemV) << c.weight;
    EXPECT_EQ(GatherFontMetrics("Arial\tB\t0\tArial,Bold").Rec.StemV, 166);
}

TEST(PdfFonts, ThousandthsRoundHalvesToEven) {
    struct Case {
        int units, perEm, thousandths;
    };
    // The rows over 2000 are exact halves: 0.5 goes to 0, 1.5 to 2, 2.5 to 2 and -1.5 to -2.
    // Rounding halves up or away from zero would turn the first into 1 and the third into 3.
    for (const Case& c :
         {Case{1366, 2048, 667}, Case{-431, 2048, -210}, Case{1, 2000, 0}, Case{3, 2000, 2},
          Case{5, 2000, 2}, Case{-3, 2000, -2}, Case{500, 1000, 500}})
        EXPECT_EQ(Thousandths(c.units, c.perEm), c.thousandths) << c.units << "/" << c.perEm;
}

TEST(PdfFonts, ItalicFaceReportsItsAngle) {
    const TTFontrec rec = GatherFontMetrics("Times New Roman\tBI\t0\tTimesNewRoman,BoldItalic").Rec;
    // A face leaning to the right has a negative angle, as PDF measures it counter-clockwise from
    // the vertical. The exact value depends on the installed face, so only the sign is checked.
    EXPECT_LT(rec.ItalicAngle, 0);
    EXPECT_EQ(rec.Flags, 34); // a serif class
}

TEST(PdfFonts, FontWithoutTrueTypeFileIsRefused) {
    const std::string face = Type1Face();
    ASSERT_FALSE(face.empty()) << "no Type 1 font installed: install fonts-urw-base35";
    try {
        GatherFontMetrics(face + "\t\t1\t" + "TracinTest");
        // Reached only when the call above did not throw; without it the test would pass silently.
        ADD_FAILURE() << "no error";
    } catch (const FontError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "GetFontData error: \"" + face + "\" has no TrueType or OpenType font file");
    }
}

// One regular Arial in a saved table: F00 with its dictionary and descriptor.
TEST(PdfFonts, SavedTableHasOneArialResource) {
    const std::string pdf = SaveTable(2); // one page: the font is object 6
    const Strings dictionary = ObjectLines(pdf, 6);
    // Stops the test before dictionary[10] is read from a shorter list.
    ASSERT_EQ(dictionary.size(), 14u);
    const TPDFFontMetrics metrics = GatherFontMetrics("Arial\t\t1\tArial");
    std::string widths;
    // Each width, the last included, is followed by a blank, so two blanks stand before the
    // closing bracket in the expected line.
    for (int w : metrics.Rec.Widths)
        widths += std::to_string(w) + " ";
    EXPECT_EQ(
        dictionary,
        (Strings{"6 0 obj", "<<", "/Type /Font", "/Subtype /TrueType", "/Name /F00",
                 "/BaseFont /Arial", "/FirstChar 0", "/LastChar 255", "/Widths [ ", widths + " ]",
                 "/Encoding " + metrics.EncodingText, "/FontDescriptor 7 0 R", ">>", "endobj"}));
    // Two blanks follow the key, because the encoding text itself begins with one.
    EXPECT_EQ(dictionary[10].substr(0, 11), "/Encoding  ");
    const auto& bbox = metrics.Rec.BBox;
    EXPECT_EQ(ObjectLines(pdf, 7),
              (Strings{"7 0 obj", "<<", "/Type /FontDescriptor",
                       "/Ascent " + std::to_string(metrics.Rec.Ascent),
                       "/Descent " + std::to_string(metrics.Rec.Descent), "/Flags 32",
                       "/FontBBox [ " + std::to_string(bbox[0]) + " " + std::to_string(bbox[1]) +
                           " " + std::to_string(bbox[2]) + " " + std::to_string(bbox[3]) + " ]",
                       "/FontName /F00", "/ItalicAngle 0",
                       "/CapHeight " + std::to_string(metrics.Rec.CapHeight),
                       "/StemV " + std::to_string(metrics.Rec.StemV), ">>", "endobj"}));
}

// A bold label adds a second font: objects n + 2 and n + 3, listed in the page tree.
TEST(PdfFonts, BoldLabelAddsSecondFont) {
    TTableReports reports;
    reports.ReportFiches.ParameterHeading->Font.Style = fsBold;
    // With an empty file name the document stays in memory, where Document() can return it.
    TRpPDFDocumentFilter filter("");
    filter.SetCreationDate(FixedDate());
    reports.Export(2, filter);
    const std::string& pdf = filter.Document();
    ExpectSoundStructure(pdf);
    const Strings tree = ObjectLines(pdf, 3);
    EXPECT_TRUE(Contains(tree, "  /F00 6 0 R "));
    EXPECT_TRUE(Contains(tree, "  /F01 8 0 R "));
    EXPECT_TRUE(Contains(tree, "/ProcSet 11 0 R"));
    EXPECT_TRUE(Contains(ObjectLines(pdf, 8), "/BaseFont /Arial,Bold"));
    EXPECT_TRUE(Contains(ObjectLines(pdf, 8), "/FontDescriptor 9 0 R"));
    EXPECT_TRUE(Contains(ObjectLines(pdf, 9), "/FontName /F01"));
    EXPECT_TRUE(Contains(PageContent(pdf, 0), "/F01 14 Tf"));
    // Each font takes two object numbers, so the second one puts the information dictionary at 10
    // and the ProcSet at 11. Size is one more than the highest number, as object 0 counts too: 12.
    EXPECT_NE(pdf.find("\r\n/Size 12\r\n/Root 1 0 R\r\n/Info 10 0 R\r\n"), std::string::npos);
}

} // namespace
} // namespace tracinor
