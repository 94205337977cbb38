// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TrueType font resources of the PDF document: widths, metrics, flags, bounding box and the
// encoding of a report font, measured from the installed font when the document is written.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tracinor {

// The four fields of a font key.
struct TPDFFontKey {
    std::string FaceName;
    std::string Style; // "B", "I", "BI" or empty
    int Charset = 0;
    std::string BaseFont;

    static TPDFFontKey Parse(const std::string& key);
};

// The metrics of one font; lengths in thousandths of an em, the unit PDF reads them in.
struct TTFontrec {
    int FirstChar = 0;
    int LastChar = 0;
    int ItalicAngle = 0; // tenths of a degree
    int Flags = 0;
    int16_t Ascent = 0;
    int16_t Descent = 0;
    std::array<int, 4> BBox{}; // x min, y min, x max, y max
    std::array<int, 256> Widths{};
    int CapHeight = 0;
    int StemV = 0; // estimated from the weight class (StemVOfWeight)
};

struct TPDFFontMetrics {
    TTFontrec Rec;
    std::string EncodingText;
};

// The code page of a font charset (OEM: 850; any other than those listed: 1252).
int CodePageOfCharset(int charset);

// Descriptor flags of the font family class byte of the "OS/2" table.
int FlagsOfFamilyClass(int classByte);

// A length of `unitsPerEm` design units in thousandths of an em, to the nearest, halves to even.
int Thousandths(int designUnits, int unitsPerEm);

// The dominant vertical stem width, in thousandths of an em, estimated from the OS/2 weight
// class (100 to 900): 50 + (weight / 65)^2, rounded; 88 for a regular face, 166 for a bold one.
int StemVOfWeight(int weightClass);

// " <</Type/Encoding /Differences [ 2 /space.../ydieresis]>>" for a single-byte code page;
// the WinAnsiEncoding base encoding when the code page cannot convert the bytes 1 to 255 one
// character each.
std::string EncodingText(int codePage, int firstChar = 0);

// Selects the font of a key and measures it. Raises FontError "GetFontData error" when the
// font is not TrueType or OpenType, and "Font widths for \"<face>\" not obtainable
// (<reason>)" when its widths cannot be measured.
TPDFFontMetrics GatherFontMetrics(const std::string& fontKey);

// "F00", "F01", ... "F99", "F100": the resource name of font number j.
std::string PdfFontResourceName(int fontNumber);

// The lines of the font dictionary of font j, which names its descriptor object, and of the
// font descriptor: each object's lines between its "N 0 obj" and "endobj".
std::vector<std::string> FontDictionaryLines(int fontNumber, long descriptorObject,
                                             const TPDFFontKey& key,
                                             const TPDFFontMetrics& metrics);
std::vector<std::string> FontDescriptorLines(int fontNumber, const TPDFFontMetrics& metrics);

} // namespace tracinor
