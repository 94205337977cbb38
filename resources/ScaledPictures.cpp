// SPDX-License-Identifier: GPL-3.0-or-later
// The table of the window's pictures drawn at the higher device pixel ratios.
#include "resources/Resources.h"

namespace tracinor {

// Builds by macro the table of window pictures for three pixel ratios. One pair of macros declares
// the data and size symbols, a second pair makes a table row from the same names, and
// ScaledWindowPictureSets returns a span over the rows. The names must be spelled alike in both
// pairs and where the data is defined.
#define TRACINOR_SCALED_PICTURE(symbol)                                                            \
    extern const unsigned char symbol##Data[];                                                     \
    extern const std::size_t symbol##Size;
// With tag 2, the first line forms kStripLeft2xPng, which declares kStripLeft2xPngData and
// kStripLeft2xPngSize.
#define TRACINOR_SCALED_SET(tag)                                                                   \
    TRACINOR_SCALED_PICTURE(kStripLeft##tag##xPng)                                                 \
    TRACINOR_SCALED_PICTURE(kStripRight##tag##xPng)                                                \
    TRACINOR_SCALED_PICTURE(kBanner##tag##xPng)                                                    \
    TRACINOR_SCALED_PICTURE(kEcgDiagram##tag##xPng)                                                \
    TRACINOR_SCALED_PICTURE(kAboutWatermark##tag##xPng)
// The tag is 1_5 because an identifier cannot hold a dot. These lines stay outside the unnamed
// namespace, which would give the symbols internal linkage.
TRACINOR_SCALED_SET(1_5)
TRACINOR_SCALED_SET(2)
TRACINOR_SCALED_SET(3)

namespace {

#define TRACINOR_PICTURE_DATA(symbol)                                                              \
    PictureData {                                                                                  \
        symbol##Data, symbol##Size                                                                 \
    }
// Fields are filled by position, so the pictures must keep the member order of
// ScaledWindowPictures.
#define TRACINOR_SCALED_ENTRY(ratio, tag)                                                          \
    ScaledWindowPictures {                                                                         \
        ratio, TRACINOR_PICTURE_DATA(kStripLeft##tag##xPng),                                       \
            TRACINOR_PICTURE_DATA(kStripRight##tag##xPng),                                         \
            TRACINOR_PICTURE_DATA(kBanner##tag##xPng),                                             \
            TRACINOR_PICTURE_DATA(kEcgDiagram##tag##xPng),                                         \
            TRACINOR_PICTURE_DATA(kAboutWatermark##tag##xPng)                                      \
    }

} // namespace

// Made at the first call: the sizes are constants of other files.
std::span<const ScaledWindowPictures> ScaledWindowPictureSets() {
    // Ratio and tag are separate arguments, so each pair must be kept in step.
    static const ScaledWindowPictures table[] = {TRACINOR_SCALED_ENTRY(1.5, 1_5),
                                                 TRACINOR_SCALED_ENTRY(2.0, 2),
                                                 TRACINOR_SCALED_ENTRY(3.0, 3)};
    // The span points into the static table, so it stays valid after the return.
    return table;
}

} // namespace tracinor
