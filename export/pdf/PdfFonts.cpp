// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/pdf/PdfFonts.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "export/pdf/GlyphList.h"
#include "export/pdf/PdfObjectWriter.h"
#include "platform/CodePages.h"
#include "platform/Errors.h"
#include "platform/Rounding.h"
#include "platform/fonts/Fonts.h"

namespace tracinor {
namespace {

std::vector<std::string> SplitTabs(const std::string& key) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = key.find('\t', start);
        fields.push_back(key.substr(start, tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return fields;
}

int16_t Checked16(int value) {
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        throw Error("Range check error");
    return static_cast<int16_t>(value);
}

// The name of a code without a glyph-list entry: the blank below U+0100, the standard
// "uniXXXX" form above.
std::string FallbackGlyphName(char32_t unicode) {
    if (unicode < 0x100) return "space";
    static const char kHex[] = "0123456789ABCDEF";
    std::string name = "uni";
    for (int shift = 12; shift >= 0; shift -= 4)
        name.push_back(kHex[(unicode >> shift) & 0xF]);
    return name;
}

} // namespace

TPDFFontKey TPDFFontKey::Parse(const std::string& key) {
    std::vector<std::string> fields = SplitTabs(key);
    fields.resize(4);
    TPDFFontKey parsed;
    parsed.FaceName = fields[0];
    parsed.Style = fields[1];
    parsed.Charset = std::atoi(fields[2].c_str());
    parsed.BaseFont = fields[3];
    return parsed;
}

int CodePageOfCharset(int charset) {
    switch (charset) {
    case 128:
        return 932;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 850; // Western European
    default:
        return 1252;
    }
}

int FlagsOfFamilyClass(int classByte) {
    switch (classByte) {
    case 0:
    case 12:
        return 4;
    case 8:
        return 32;
    case 10:
        return 40;
    default:
        return 34;
    }
}

int Thousandths(int designUnits, int unitsPerEm) {
    if (unitsPerEm <= 0) return designUnits;
    return static_cast<int>(Round(static_cast<double>(designUnits) * 1000.0 / unitsPerEm));
}

// A PDF reader uses StemV only to imitate the stems of a face it substitutes. The font tables
// hold no stem width (it would have to be measured on the outlines), so it is estimated from the
// OS/2 weight class by a common rule of thumb, 50 + (weight / 65)^2 thousandths of an em: 88 for
// a regular face (400), 166 for a bold one (700).
int StemVOfWeight(int weightClass) {
    const double ratio = static_cast<double>(weightClass) / 65.0;
    return static_cast<int>(Round(50.0 + ratio * ratio));
}

std::string EncodingText(int codePage, int firstChar) {
    static const char* const kFallback = " <</Type/Encoding /BaseEncoding /WinAnsiEncoding>>";
    std::string bytes;
    for (int b = 1; b < 256; ++b)
        bytes.push_back(static_cast<char>(b));
    std::u32string unicode;
    try {
        unicode = ToUnicode(codePage, bytes);
    } catch (const Error&) {
        return kFallback;
    }
    // A double-byte code page reads lead bytes with the byte after them: no longer one
    // character per code.
    if (unicode.size() != bytes.size()) return kFallback;

    std::string text = " <</Type/Encoding /Differences [ ";
    text += std::to_string(firstChar + 2);
    text += ' ';
    for (int code = 2; code < 256; ++code) {
        char32_t u = unicode[static_cast<size_t>(code - 1)];
        std::string_view name = GlyphNameOf(u);
        text += '/';
        if (name.empty())
            text += FallbackGlyphName(u);
        else
            text += name;
    }
    text += "]>>";
    return text;
}

TPDFFontMetrics GatherFontMetrics(const std::string& fontKey) {
    const TPDFFontKey key = TPDFFontKey::Parse(fontKey);
    unsigned style = 0;
    if (key.Style.find('B') != std::string::npos) style |= fsBold;
    if (key.Style.find('I') != std::string::npos) style |= fsItalic;
    const int codePage = CodePageOfCharset(key.Charset);

    // The family class and bounding box of the face's OS/2 and head tables.
    const SfntTables tables = fonts::GetSfntTables(key.FaceName, style);

    TPDFFontMetrics metrics;
    TTFontrec& rec = metrics.Rec;
    // Every length at an em of 1000: PDF reads widths and font metrics in thousandths of text
    // space.
    const OutlineMetrics outline = fonts::GetOutlineMetrics(key.FaceName, style, codePage, 1000);
    rec.FirstChar = outline.firstChar;
    rec.LastChar = outline.lastChar;
    rec.Ascent = Checked16(outline.ascent);
    rec.Descent = Checked16(outline.descent);
    rec.ItalicAngle = outline.italicAngle;

    rec.FirstChar = 0;
    try {
        rec.Widths = fonts::CharWidths(key.FaceName, style, codePage, 1000);
    } catch (const Error& e) {
        throw FontError("Font widths for \"" + key.FaceName + "\" not obtainable (" + e.what() +
                        ")");
    }

    // A face without an "OS/2" table is taken for a plain text face.
    rec.Flags = 32;
    if (tables.familyClass)
        rec.Flags = FlagsOfFamilyClass((static_cast<uint16_t>(*tables.familyClass) >> 8) & 0xFF);
    for (size_t i = 0; i < rec.BBox.size(); ++i)
        rec.BBox[i] = Thousandths(tables.bbox[i], tables.unitsPerEm);
    rec.CapHeight = Thousandths(tables.capHeight, tables.unitsPerEm);
    rec.StemV = StemVOfWeight(tables.weightClass);

    metrics.EncodingText = EncodingText(codePage, rec.FirstChar);
    return metrics;
}

std::string PdfFontResourceName(int fontNumber) {
    std::string digits = std::to_string(fontNumber);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return "F" + digits;
}

std::vector<std::string> FontDictionaryLines(int fontNumber, long descriptorObject,
                                             const TPDFFontKey& key,
                                             const TPDFFontMetrics& metrics) {
    const TTFontrec& rec = metrics.Rec;
    std::string widths;
    widths.reserve(256 * 5);
    for (int w : rec.Widths) {
        widths += std::to_string(w);
        widths += ' ';
    }
    widths += " ]";
    return {
        "<<",
        "/Type /Font",
        "/Subtype /TrueType",
        "/Name /" + PdfFontResourceName(fontNumber),
        "/BaseFont /" + key.BaseFont,
        "/FirstChar " + std::to_string(rec.FirstChar),
        "/LastChar " + std::to_string(rec.LastChar),
        "/Widths [ ",
        std::move(widths),
        "/Encoding " + metrics.EncodingText,
        "/FontDescriptor " + PdfRef(descriptorObject),
        ">>",
    };
}

std::vector<std::string> FontDescriptorLines(int fontNumber, const TPDFFontMetrics& metrics) {
    const TTFontrec& rec = metrics.Rec;
    return {
        "<<",
        "/Type /FontDescriptor",
        "/Ascent " + std::to_string(rec.Ascent),
        "/Descent " + std::to_string(rec.Descent),
        "/Flags " + std::to_string(rec.Flags),
        "/FontBBox [ " + std::to_string(rec.BBox[0]) + " " + std::to_string(rec.BBox[1]) + " " +
            std::to_string(rec.BBox[2]) + " " + std::to_string(rec.BBox[3]) + " ]",
        "/FontName /" + PdfFontResourceName(fontNumber),
        "/ItalicAngle " + std::to_string(rec.ItalicAngle),
        "/CapHeight " + std::to_string(rec.CapHeight),
        "/StemV " + std::to_string(rec.StemV),
        ">>",
    };
}

} // namespace tracinor
