// SPDX-License-Identifier: GPL-3.0-or-later
#include "report_run/Types.h"

namespace tracinor {
namespace {

constexpr TColor Rgb(int r, int g, int b) {
    return r | (g << 8) | (b << 16);
}

// The system colours, by index: the standard light scheme.
constexpr TColor kSystemColors[] = {
    Rgb(200, 200, 200), // scroll bar
    Rgb(0, 0, 0),       // desktop
    Rgb(153, 180, 209), // active caption
    Rgb(191, 205, 219), // inactive caption
    Rgb(240, 240, 240), // menu
    Rgb(255, 255, 255), // window
    Rgb(100, 100, 100), // window frame
    Rgb(0, 0, 0),       // menu text
    Rgb(0, 0, 0),       // window text
    Rgb(0, 0, 0),       // caption text
    Rgb(180, 180, 180), // active border
    Rgb(244, 247, 252), // inactive border
    Rgb(171, 171, 171), // application workspace
    Rgb(0, 120, 215),   // highlight
    Rgb(255, 255, 255), // highlight text
    Rgb(240, 240, 240), // button face
    Rgb(160, 160, 160), // button shadow
    Rgb(109, 109, 109), // grey text
    Rgb(0, 0, 0),       // button text
    Rgb(0, 0, 0),       // inactive caption text
    Rgb(255, 255, 255), // button highlight
    Rgb(105, 105, 105), // 3D dark shadow
    Rgb(227, 227, 227), // 3D light
    Rgb(0, 0, 0),       // tooltip text
    Rgb(255, 255, 225), // tooltip background
};

} // namespace

bool IsSystemColor(TColor color) {
    return (static_cast<uint32_t>(color) & 0xFF000000u) == 0xFF000000u;
}

TColor ColorToRGB(TColor color) {
    if (!IsSystemColor(color)) return color & 0xFFFFFF;
    unsigned index = static_cast<uint32_t>(color) & 0xFF;
    if (index < std::size(kSystemColors)) return kSystemColors[index];
    return clBlack;
}

const char* AlignmentName(TAlignment alignment) {
    switch (alignment) {
    case taLeftJustify:
        return "taLeftJustify";
    case taRightJustify:
        return "taRightJustify";
    case taCenter:
        return "taCenter";
    }
    return "?";
}

const char* PenStyleName(TPenStyle style) {
    static const char* const names[] = {"psSolid",      "psDash",  "psDot",        "psDashDot",
                                        "psDashDotDot", "psClear", "psInsideFrame"};
    return names[style];
}

const char* BrushStyleName(TBrushStyle style) {
    static const char* const names[] = {"bsSolid",    "bsClear",     "bsHorizontal",
                                        "bsVertical", "bsFDiagonal", "bsBDiagonal",
                                        "bsCross",    "bsDiagCross"};
    return names[style];
}

const char* ShapeTypeName(TRpShapeType shape) {
    static const char* const names[] = {"rpsRectangle", "rpsCircle",       "rpsVertLine",
                                        "rpsHorLine",   "rpsTopAndBottom", "rpsRightAndLeft",
                                        "rpsRoundRect"};
    return names[shape];
}

} // namespace tracinor
