// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Errors.h"
#include "platform/fonts/Fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>

#include "tests/support/Programs.h"
#include "tests/support/TestFiles.h"

using namespace tracinor;

namespace {

uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) |
           b[at + 3];
}

// Offset of a table in an sfnt file, or 0 when the table directory lacks it.
uint32_t TableOffset(const std::vector<uint8_t>& b, const char* tag) {
    unsigned count = (unsigned(b[4]) << 8) | b[5];
    for (unsigned i = 0; i < count; ++i) {
        size_t entry = 12 + 16 * i;
        if (std::equal(tag, tag + 4, b.begin() + entry)) return Be32(b, entry + 8);
    }
    return 0;
}

int16_t Be16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int16_t>((b.at(at) << 8) | b.at(at + 1));
}

// The tables as the face's own file holds them, read from its table directory: the OS/2 weight
// class at byte 4, family class at byte 30 and (version 2 on) cap height at byte 88 of its
// table; the head units per em at byte 18 and bounding box at bytes 36 to 43 of its table.
SfntTables TablesOfTheFile(const std::vector<uint8_t>& file) {
    SfntTables tables;
    if (const uint32_t os2 = TableOffset(file, "OS/2")) {
        tables.familyClass = Be16(file, os2 + 30);
        tables.weightClass = static_cast<uint16_t>(Be16(file, os2 + 4));
        if (Be16(file, os2) >= 2) tables.capHeight = Be16(file, os2 + 88);
    }
    if (const uint32_t head = TableOffset(file, "head")) {
        tables.unitsPerEm = static_cast<uint16_t>(Be16(file, head + 18));
        for (size_t i = 0; i < 4; ++i)
            tables.bbox[i] = Be16(file, head + 36 + 2 * i);
    }
    return tables;
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// An installed Type 1 font with its family renamed in the clear-text part (same length, so the
// segment sizes hold), written into `dir` and added to the application's fonts; `fixedPitch`
// also sets its isFixedPitch entry. Empty when no Type 1 font is installed.
std::filesystem::path AddRenamedType1(const test_support::TempFolder& dir, const std::string& to,
                                      bool fixedPitch = false) {
    std::vector<uint8_t> type1;
    for (const char* path : {"/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb",
                             "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1"}) {
        type1 = test_support::ReadBytes(path);
        if (!type1.empty()) break;
    }
    if (type1.empty()) return {};
    std::string bytes(type1.begin(), type1.end());
    const std::string from = "Nimbus Sans";
    EXPECT_EQ(to.size(), from.size());
    const size_t clearEnd = bytes.find("eexec");
    EXPECT_NE(clearEnd, std::string::npos);
    for (size_t at = bytes.find(from); at < clearEnd; at = bytes.find(from, at + 1))
        bytes.replace(at, from.size(), to);
    if (fixedPitch) {
        const size_t at = bytes.find("/isFixedPitch false");
        EXPECT_LT(at, clearEnd);
        bytes.replace(at, 19, "/isFixedPitch true ");
    }
    std::filesystem::path file = dir / (to + ".pfb");
    test_support::WriteFile(file, bytes);
    EXPECT_TRUE(FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.c_str())));
    return file;
}

// FreeType's view of a face's class: the fixed-pitch flag, otherwise the OS/2 family class
// (high byte: 1 to 5 and 7 serif, 8 sans serif, 10 script, 9 and 12 decorative).
int FreeTypeFamilyClass(FT_Library library, const std::string& file, int index) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), index, &face) != 0) return 0;
    int cls = 0;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (FT_IS_FIXED_WIDTH(face)) {
        cls = 3;
    } else if (os2 && os2->version != 0xFFFF) {
        static const int kByOs2Class[16] = {0, 1, 1, 1, 1, 1, 0, 1, 2, 5, 4, 0, 5, 0, 0, 0};
        cls = kByOs2Class[(static_cast<unsigned short>(os2->sFamilyClass) >> 8) & 0xF];
    }
    FT_Done_Face(face);
    return cls;
}

} // namespace

TEST(Fonts, NamesResolveToMetricCompatibleFaces) {
    struct Case {
        const char* face;
        unsigned style;
        const char* file;
    } cases[] = {
        {"Arial", 0, "LiberationSans-Regular.ttf"},
        {"Arial", fsBold, "LiberationSans-Bold.ttf"},
        {"Arial", fsBold | fsItalic | fsUnderline, "LiberationSans-BoldItalic.ttf"},
        {"Times New Roman", fsItalic, "LiberationSerif-Italic.ttf"},
        {"Courier New", 0, "LiberationMono-Regular.ttf"},
    };
    for (const Case& c : cases) {
        std::string file = fonts::ResolvedFile(c.face, c.style);
        EXPECT_EQ(std::filesystem::path(file).filename(), c.file) << c.face << " " << c.style;
    }
}

TEST(Fonts, CharHeightPixels) {
    const int table[][2] = {{10, 13}, {22, 29}, {14, 19}, {12, 16}, {9, 12}, {8, 11}, {0, 0}};
    for (const auto& row : table)
        EXPECT_EQ(CharHeightPixels(row[0]), row[1]) << row[0];
}

TEST(Fonts, TextExtentSumsRoundedAdvances) {
    // Arial's advances in units of 2048 (A 1366, W 1933, e 1139, i 455, space 569) at 13 px
    // (10 points) round one by one to 9, 12, 7, 3, 4.
    struct Case {
        const char* text;
        int width;
    } cases[] = {{"", 0}, {"W", 12}, {"A", 9}, {"Wie", 22}, {"i i", 10}, {"\xE9", 7}};
    for (const Case& c : cases)
        EXPECT_EQ(fonts::TextExtent("Arial", 10, 0, c.text), c.width) << c.text;

    // Additive: no kerning, no shaping ("AV" and "Te" kern in Arial).
    const std::string text = "Amplitude de l' onde R en D1 AV Te \xE9\xE8\x80\x9C";
    int sum = 0;
    for (char ch : text)
        sum += fonts::TextExtent("Arial", 9, 0, std::string(1, ch));
    EXPECT_EQ(fonts::TextExtent("Arial", 9, 0, text), sum);

    // Windows-1252 through Unicode: the euro sign (0x80) is as wide as a digit in Arial; read
    // as U+0080 it would get the wider missing glyph.
    EXPECT_EQ(fonts::TextExtent("Arial", 9, 0, "\x80"), fonts::TextExtent("Arial", 9, 0, "0"));
    EXPECT_EQ(fonts::TextExtent("Arial", 9, 0, "\xE9"), fonts::TextExtent("Arial", 9, 0, "e"));

    EXPECT_GT(fonts::TextExtent("Arial", 10, fsBold, "Amplitude"),
              fonts::TextExtent("Arial", 10, 0, "Amplitude"));
    EXPECT_GT(fonts::TextExtent("Arial", 22, 0, "Amplitude"),
              fonts::TextExtent("Arial", 10, 0, "Amplitude"));
    EXPECT_EQ(fonts::TextExtent("Arial", 10, fsUnderline | fsStrikeOut, "Amplitude"),
              fonts::TextExtent("Arial", 10, 0, "Amplitude"));
}

TEST(Fonts, TextHeightIsTheCellHeight) {
    int h10 = fonts::TextHeight("Arial", 10, 0);
    EXPECT_GE(h10, 14);
    EXPECT_LE(h10, 17);
    EXPECT_GT(fonts::TextHeight("Arial", 22, 0), h10);
    EXPECT_GE(fonts::TextHeight("Arial", 12, 0), h10);
}

TEST(Fonts, SfntTablesAreThoseOfTheResolvedTrueTypeFile) {
    const std::vector<uint8_t> data = test_support::ReadBytes(fonts::ResolvedFile("Arial", 0));
    ASSERT_GT(data.size(), 12u);
    uint32_t tag = Be32(data, 0);
    EXPECT_TRUE(tag == 0x00010000 || tag == 0x74727565 /* true */ || tag == 0x4F54544F /* OTTO */);

    const SfntTables tables = fonts::GetSfntTables("Arial", 0);
    const SfntTables expected = TablesOfTheFile(data);
    ASSERT_TRUE(expected.familyClass);
    ASSERT_TRUE(tables.familyClass);
    EXPECT_EQ(*tables.familyClass, *expected.familyClass);
    EXPECT_EQ(*tables.familyClass >> 8, 8); // sans serif
    EXPECT_EQ(tables.bbox, expected.bbox);
    EXPECT_LT(tables.bbox[0], tables.bbox[2]);
    EXPECT_LT(tables.bbox[1], tables.bbox[3]);
    EXPECT_EQ(tables.unitsPerEm, expected.unitsPerEm);
    EXPECT_EQ(tables.unitsPerEm, 2048);
    EXPECT_EQ(tables.weightClass, expected.weightClass);
    EXPECT_EQ(tables.weightClass, 400);
    ASSERT_GT(expected.capHeight, 0) << "an OS/2 table of version 2 or later";
    EXPECT_EQ(tables.capHeight, expected.capHeight);
    EXPECT_EQ(fonts::GetSfntTables("Arial", fsBold).weightClass, 700);
}

TEST(Fonts, UnknownFaceMeasuresWithTheFallbackFace) {
    const char* face = "Tracinor No Such Face";
    EXPECT_GT(fonts::TextExtent(face, 10, 0, "W"), 0);
    EXPECT_GT(fonts::TextHeight(face, 10, 0), 0);
    const SfntTables tables = fonts::GetSfntTables(face, 0);
    const SfntTables expected =
        TablesOfTheFile(test_support::ReadBytes(fonts::ResolvedFile(face, 0)));
    EXPECT_EQ(tables.familyClass, expected.familyClass);
    EXPECT_EQ(tables.bbox, expected.bbox);
}

TEST(Fonts, OutlineMetrics) {
    OutlineMetrics arial = fonts::GetOutlineMetrics("Arial", 0, 1252, 1000);
    EXPECT_EQ(arial.firstChar, 32);
    EXPECT_EQ(arial.lastChar, 255);
    EXPECT_EQ(arial.ascent, 728);   // sTypoAscender 1491 of 2048
    EXPECT_EQ(arial.descent, -210); // sTypoDescender -431 of 2048
    EXPECT_EQ(arial.italicAngle, 0);
    EXPECT_EQ(fonts::GetOutlineMetrics("Arial", 0, 1252, 1024).ascent, 746);

    OutlineMetrics italic =
        fonts::GetOutlineMetrics("Times New Roman", fsBold | fsItalic, 1252, 1000);
    EXPECT_LT(italic.italicAngle, -50); // tenths of a degree
    EXPECT_GT(italic.italicAngle, -300);
    EXPECT_EQ(italic.lastChar, 255);
}

TEST(Fonts, CharWidths) {
    std::array<int, 256> w = fonts::CharWidths("Arial", 0, 1252, 1000);
    EXPECT_EQ(w['A'], 667); // 1366 of 2048
    EXPECT_EQ(w[' '], 278); // 569 of 2048
    EXPECT_EQ(w['>'], 584); // 1196 of 2048
    EXPECT_EQ(w['1'], 556); // 1139 of 2048
    EXPECT_EQ(w[0xE9], w['e']);
    EXPECT_EQ(w[0x80], w['0']); // euro sign
    EXPECT_EQ(w[0x81], 750);    // U+0081 has no glyph: the missing glyph, 1536 of 2048
    EXPECT_EQ(w[0xFF], w['y']);
    EXPECT_EQ(fonts::CharWidths("Arial", 0, 1252, 1024)['A'], 683); // the em decides the unit

    // The code page decides the character: 0xA5 is the yen sign in 1252, A ogonek in 1250.
    std::array<int, 256> ce = fonts::CharWidths("Arial", 0, 1250, 1000);
    EXPECT_EQ(w[0xA5], w['0']);
    EXPECT_EQ(ce[0xA5], w['A']);
    EXPECT_EQ(fonts::GetOutlineMetrics("Arial", 0, 1250, 1000).lastChar, 255);
}

TEST(Fonts, InstalledFamilies) {
    std::vector<FontFamily> families = fonts::InstalledFamilies();
    auto find = [&](const std::string& name) {
        return std::find_if(families.begin(), families.end(),
                            [&](const FontFamily& f) { return f.name == name; });
    };
    const std::pair<const char*, int> expected[] = {{"Arial", 2},
                                                    {"Times New Roman", 1},
                                                    {"Courier New", 3},
                                                    {"Liberation Sans", 2},
                                                    {"DejaVu Sans Mono", 3}};
    for (const auto& [name, cls] : expected) {
        auto it = find(name);
        ASSERT_NE(it, families.end()) << name;
        EXPECT_EQ(it->familyClass, cls) << name;
    }
    for (size_t i = 1; i < families.size(); ++i)
        EXPECT_LT(Lower(families[i - 1].name), Lower(families[i].name)) << families[i].name;

    // Every family fontconfig's own lister names in plain ASCII is there.
    const test_support::ProgramResult lister =
        test_support::RunProgram("fc-list --format '%{family}\\n'");
    ASSERT_EQ(lister.status, 0);
    std::set<std::string> listed;
    for (size_t at = 0; at < lister.output.size();) {
        const size_t end = std::min(lister.output.find('\n', at), lister.output.size());
        const std::string names = lister.output.substr(at, end - at);
        for (size_t start = 0; start <= names.size();) {
            size_t comma = std::min(names.find(',', start), names.size());
            listed.insert(names.substr(start, comma - start));
            start = comma + 1;
        }
        at = end + 1;
    }
    ASSERT_FALSE(listed.empty());
    for (const std::string& name : listed) {
        if (std::all_of(name.begin(), name.end(),
                        [](unsigned char c) { return c >= 0x20 && c < 0x80; })) {
            EXPECT_NE(find(name), families.end()) << name;
        }
    }
}

// The list is made once: a family added to the application's fonts after the first call is
// not in it, and every call gives the same list.
TEST(Fonts, InstalledFamiliesAreListedOncePerProcess) {
    const std::vector<FontFamily>& first = fonts::InstalledFamilies();
    ASSERT_FALSE(first.empty());
    const test_support::TempFolder dir;
    if (AddRenamedType1(dir, "Tracin Late").empty()) GTEST_SKIP() << "no Type 1 font installed";
    const std::vector<FontFamily>& second = fonts::InstalledFamilies();
    EXPECT_EQ(&second, &first);
    EXPECT_TRUE(std::none_of(second.begin(), second.end(),
                             [](const FontFamily& f) { return f.name == "Tracin Late"; }));
}

// The class read from a font file's own tables is FreeType's: for every installed face
// (TrueType, OpenType and Type 1 alike), and for a Type 1 face that declares a fixed pitch
// while its glyphs are not all of one width.
TEST(Fonts, FileFamilyClassAgreesWithFreeType) {
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FcFontSet* installed = FcConfigGetFonts(FcConfigGetCurrent(), FcSetSystem);
    ASSERT_TRUE(installed);
    std::set<int> classes;
    for (int i = 0; i < installed->nfont; ++i) {
        FcChar8* file = nullptr;
        int index = 0;
        ASSERT_EQ(FcPatternGetString(installed->fonts[i], FC_FILE, 0, &file), FcResultMatch);
        FcPatternGetInteger(installed->fonts[i], FC_INDEX, 0, &index);
        const std::string path = reinterpret_cast<const char*>(file);
        const int expected = FreeTypeFamilyClass(library, path, index);
        EXPECT_EQ(fonts::FileFamilyClass(path, index), expected) << path;
        classes.insert(expected);
    }
    EXPECT_TRUE(classes.count(1) && classes.count(2) && classes.count(3)) << "serif, sans, mono";

    const test_support::TempFolder dir;
    const std::filesystem::path fixed = AddRenamedType1(dir, "Tracin Mono", true);
    if (!fixed.empty()) {
        EXPECT_EQ(FreeTypeFamilyClass(library, fixed, 0), 3);
        EXPECT_EQ(fonts::FileFamilyClass(fixed, 0), 3);
    }
    FT_Done_FreeType(library);
}

// A face that resolves to a Type 1 file: measured like any face, but it has no TrueType tables
// to give. The probe is an installed Type 1 font renamed in its clear-text part and added to
// the application's fonts.
TEST(Fonts, NonTrueTypeFaceHasNoFontData) {
    std::vector<uint8_t> type1;
    for (const char* path : {"/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb",
                             "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1"}) {
        type1 = test_support::ReadBytes(path);
        if (!type1.empty()) break;
    }
    if (type1.empty()) GTEST_SKIP() << "no Type 1 font installed";
    std::string bytes(type1.begin(), type1.end());
    const std::string from = "Nimbus Sans", to = "Tracin Test"; // same length: segment sizes hold
    size_t clearEnd = bytes.find("eexec");
    ASSERT_NE(clearEnd, std::string::npos);
    for (size_t at = bytes.find(from); at < clearEnd; at = bytes.find(from, at + 1))
        bytes.replace(at, from.size(), to);

    const test_support::TempFolder dir;
    std::filesystem::path file = dir / "TracinTest.pfb";
    test_support::WriteFile(file, bytes);
    ASSERT_TRUE(FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.c_str())));

    EXPECT_EQ(fonts::ResolvedFile("Tracin Test", 0), file.string());
    int width = fonts::TextExtent("Tracin Test", 10, 0, "Wie");
    EXPECT_GT(width, 0);
    try {
        fonts::GetSfntTables("Tracin Test", 0);
        ADD_FAILURE() << "no FontError";
    } catch (const FontError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "GetFontData error: \"Tracin Test\" has no TrueType or OpenType font file");
    }

    // The face stays open: once the file is gone, measuring at another size still works.
    std::filesystem::remove_all(dir.Path());
    EXPECT_EQ(fonts::TextExtent("Tracin Test", 10, 0, "Wie"), width);
    EXPECT_GT(fonts::TextExtent("Tracin Test", 22, 0, "Wie"), width);
    EXPECT_GT(fonts::TextHeight("Tracin Test", 14, 0), 0);
}
