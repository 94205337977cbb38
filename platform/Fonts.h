#pragma once
// Font services on fontconfig + FreeType: the measurements the report layer and the filters
// ask of the installed fonts. Texts are Windows-1252 bytes unless a code page is given.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tracinor {

enum FontStyleBits : unsigned {
    fsBold = 1,
    fsItalic = 2,
    fsUnderline = 4,
    fsStrikeOut = 8,
};

// Screen resolution of every measurement made here.
constexpr int kScreenPixelsPerInch = 96;

// Character height in pixels of a font of `points` at 96 pixels per inch (10 -> 13, 22 -> 29).
int CharHeightPixels(int points);

// Metrics of the outline of a face at an em of a given number of units (the PDF font resources
// use 1000: thousandths of an em, the unit of PDF text space).
struct OutlineMetrics {
    int firstChar = 0; // first single-byte code the face covers
    int lastChar =
        255;        // last single-byte code the face covers (255 for a face covering the code page)
    int ascent = 0; // typographic ascent, em units, positive
    int descent = 0; // typographic descent, em units, negative below the baseline
    int italicAngle =
        0; // tenths of a degree, counter-clockwise (negative for a right-leaning italic)
};

// Values of the tables of a TrueType or OpenType face, in the face's design units.
struct SfntTables {
    std::optional<int> familyClass; // OS/2 sFamilyClass (class in the high byte, subclass in
                                    // the low byte); none for a face without an OS/2 table
    std::array<int, 4> bbox{};      // head: x min, y min, x max, y max
    int unitsPerEm = 0;             // head: the design units of one em
    int capHeight = 0;   // OS/2 sCapHeight (table version 2 and later), else the top of "H"
    int weightClass = 0; // OS/2 usWeightClass; without an OS/2 table 400, or 700 for a bold face
};

struct FontFamily {
    std::string name;    // Windows-1252 bytes
    int familyClass = 0; // 0 any, 1 serif, 2 sans serif, 3 monospace, 4 script, 5 decorative
};

// All queries open a face once (per face name and bold/italic style) and keep it; a measurement
// never reopens a file. "Arial", "Times New Roman" and "Courier New" resolve to themselves or
// to a face of the same metrics: Liberation Sans or Arimo, Liberation Serif or Tinos,
// Liberation Mono or Cousine (packages fonts-liberation2, fonts-croscore); with none of them
// installed a query raises FontError naming the family and the package. Underline and
// strike-out bits do not change any measurement.
// Not thread safe: the system measures on one thread.
namespace fonts {

// Width in pixels of `text` (Windows-1252) at `points` and 96 pixels per inch: the sum of each
// glyph's advance rounded to a whole pixel; no kerning.
int TextExtent(const std::string& face, int points, unsigned style, const std::string& text);

// Height in pixels of "W": ascent + descent of the face at that size, each in whole pixels,
// as a screen font reports its cell height.
int TextHeight(const std::string& face, int points, unsigned style);

// The OS/2 family class and head bounding box of the face the name resolves to. Raises
// FontError("GetFontData error: \"<face>\" has no TrueType or OpenType font file") when the
// face is not TrueType or OpenType.
SfntTables GetSfntTables(const std::string& face, unsigned style);

// Outline metrics at an em of `em` units for single-byte text in `codePage` (1252, 1250, 850,
// ...): the design values scaled and rounded to the nearest unit, halves to even.
OutlineMetrics GetOutlineMetrics(const std::string& face, unsigned style, int codePage, int em);

// Advance widths at an em of `em` units of codes 0 to 255 in `codePage`, each design advance
// scaled and rounded to the nearest unit, halves to even; codes above the face's last character
// get the width of the face's missing glyph.
std::array<int, 256> CharWidths(const std::string& face, unsigned style, int codePage, int em);

// The installed families, de-duplicated ignoring case, sorted ignoring case. "Arial", "Times
// New Roman" and "Courier New" are listed too when one of their substitutes is installed.
// Built once, at the first call, from one pass over fontconfig's font sets; later calls give
// that same list for the process.
const std::vector<FontFamily>& InstalledFamilies();

// The family class of the face a font file holds (face `index` of a collection), as the
// font list gives it: 3 for a fixed pitch, otherwise from the OS/2 family class.
int FileFamilyClass(const std::string& file, int index);

// The file fontconfig resolved a face to (for diagnostics and tests).
std::string ResolvedFile(const std::string& face, unsigned style);

} // namespace fonts
} // namespace tracinor
