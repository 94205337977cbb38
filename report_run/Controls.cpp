// SPDX-License-Identifier: GPL-3.0-or-later
#include "report_run/Controls.h"

namespace tracinor {

// Builds a band from its name, type and designed size, its other fields keeping their defaults,
// and gives band types readable names.
TRpCustomBand::TRpCustomBand(std::string name, TRpBandType type, int width, int height)
    : Name(std::move(name)), BandType(type), Width(width), Height(height) {}

const char* BandTypeName(TRpBandType type) {
    switch (type) {
    case btTitle:
        return "title";
    case btPageHeader:
        return "page header";
    case btColumnHeader:
        return "column header";
    case btDetail:
        return "detail";
    case btPageFooter:
        return "page footer";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

} // namespace tracinor
