// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Values shared by the report layer and every filter: colours, fonts, pens, brushes, alignments.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/fonts/FontStyle.h"

namespace tracinor {

// Red in the lowest byte, then green, then blue. Values with the top byte 0xFF are system
// colours (the low byte names which) and are resolved to RGB where a colour is written.
using TColor = int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clGray = 0x808080;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
constexpr TColor clWindowText = static_cast<TColor>(0xFF000008u);
constexpr TColor clWindow = static_cast<TColor>(0xFF000005u);
constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000Fu);

bool IsSystemColor(TColor color);
// The RGB value of a colour, system colours resolved through a fixed table (window text black,
// window white, button face light grey, ...).
TColor ColorToRGB(TColor color);
inline int RedOf(TColor rgb) {
    return rgb & 0xFF;
}
inline int GreenOf(TColor rgb) {
    return (rgb >> 8) & 0xFF;
}
inline int BlueOf(TColor rgb) {
    return (rgb >> 16) & 0xFF;
}

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
const char* AlignmentName(TAlignment alignment);

// Character sets, as fonts carry them.
constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;
constexpr int OEM_CHARSET = 255;

struct TRpFont {
    std::string Name = "Arial"; // Windows-1252
    int Size = 10;              // points
    unsigned Style = 0;         // FontStyleBits
    TColor Color = clWindowText;
    int Charset = DEFAULT_CHARSET;

    // Character height in pixels at 96 pixels per inch, negative as a font height is given.
    int Height() const { return -CharHeightPixels(Size); }
    bool Bold() const { return Style & fsBold; }
    bool Italic() const { return Style & fsItalic; }
    bool Underline() const { return Style & fsUnderline; }
    bool StrikeOut() const { return Style & fsStrikeOut; }
    bool operator==(const TRpFont&) const = default;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};
const char* PenStyleName(TPenStyle style);
const char* BrushStyleName(TBrushStyle style);

struct TRpPen {
    TPenStyle Style = psSolid;
    TColor Color = clBlack;
    int Width = 1; // pixels
};

struct TRpBrush {
    TBrushStyle Style = bsSolid;
    TColor Color = clWhite;
};

enum TRpShapeType {
    rpsRectangle,
    rpsCircle,
    rpsVertLine,
    rpsHorLine,
    rpsTopAndBottom,
    rpsRightAndLeft,
    rpsRoundRect,
};
const char* ShapeTypeName(TRpShapeType shape);

// Units of the page set-up: tenths of a millimetre (Native), inches, millimetres.
enum class TRpUnit { Native, Inches, Millimetres };

enum TRpOrientation { rpOrientationPortrait, rpOrientationLandscape };

// A rectangle in pixels, right and bottom exclusive.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

// Tenths of a millimetre per screen pixel as the templates are designed (96 pixels per inch).
constexpr double kTenthsPerPixel = 254.0 / 96.0;

// A table of texts as a sheet holds it: the cells a report's rows come from, for a filter that
// writes them as they are rather than the pages laid out (the workbook). Texts are Windows-1252
// bytes, as the tables keep them.
struct TRpSheet {
    std::string Name;                           // the sheet's tab (see TRpXLSXFilter::SheetName)
    std::string Title;                          // row 1, and the document's title
    std::vector<std::string> Headers;           // row 2, bold; rows 1 and 2 stay frozen
    std::vector<std::vector<std::string>> Rows; // rows 3 on, one per table row
    std::vector<std::string> FooterLines;       // the printed footer, centred, one line each
    std::string Creator;                        // the document's creator
};

} // namespace tracinor
