// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tables of the font files: the values of a face's sfnt tables (OS/2, head, hhea, post,
// hmtx) the PDF font resources carry, and the family class read from a file's own tables.
//
// Threading: any thread. GetSfntTables, GetOutlineMetrics and CharWidths take the fonts lock
// (gFontsMutex, FontCache.h) for the whole query, so they wait for one another and for the
// measurements that open a face. FileClassFromTables and FamilyClassFromOs2 take no lock: they
// read the file themselves and share nothing.
#include <array>
#include <optional>
#include <string>

namespace tracinor {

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

namespace fonts {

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

// The family class (0 any, 1 serif, 2 sans serif, 3 monospace, 4 script, 5 decorative) of an
// OS/2 sFamilyClass, from its class byte.
int FamilyClassFromOs2(short sFamilyClass);

// The family class of a face read from its file as FreeType would give it, without opening
// the face: a TrueType or OpenType face at its table directory (monospace when the post table
// declares a fixed pitch, otherwise the OS/2 family class; an OS/2 table too short for its
// version counts as missing), a Type 1 face from the isFixedPitch entry of its clear-text part
// (monospace or 0, as it has no OS/2 table). None for any other kind of file, or when the file
// cannot be read.
std::optional<int> FileClassFromTables(const std::string& file, int index);

} // namespace fonts
} // namespace tracinor
