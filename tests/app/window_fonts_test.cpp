// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFontInfo>
#include <gtest/gtest.h>
#include <string>

#include "app/StringAlignGrid.h"
#include "app/WindowFonts.h"
#include "tests/support/CaseNames.h"

namespace tracinor {
namespace {

struct Face {
    const char* asked;
    const char* drawn;
};

class WindowFaces : public ::testing::TestWithParam<Face> {};

// The faces of the test machine's fonts (fonts-dejavu-core, fonts-liberation2), whatever
// fontconfig's aliases would pick; a family installed or unknown stays as it is.
TEST_P(WindowFaces, ResolveByTheWindowsOwnList) {
    EXPECT_EQ(WindowFamily(QString::fromUtf8(GetParam().asked)).toStdString(), GetParam().drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Families, WindowFaces,
    ::testing::Values(Face{"MS Sans Serif", "DejaVu Sans"}, Face{"ms sans serif", "DejaVu Sans"},
                      Face{"Sans Serif", "DejaVu Sans"}, Face{"sans-serif", "DejaVu Sans"},
                      Face{"Arial", "Liberation Sans"}, Face{"Times New Roman", "Liberation Serif"},
                      Face{"Courier New", "Liberation Mono"},
                      Face{"Liberation Mono", "Liberation Mono"},
                      Face{"No Such Face", "No Such Face"}),
    [](const auto& info) { return test_support::CaseName(info.param.asked); });

// What Qt then draws the grids in ("MS Sans Serif" by name): the face itself, at 11 pixels.
TEST(WindowFaces, TheGridsAreDrawnInDejaVuSans) {
    const TStringAlignGrid grid(1);
    const QFontInfo drawn(grid.font());
    EXPECT_EQ(drawn.family().toStdString(), "DejaVu Sans");
    EXPECT_EQ(drawn.pixelSize(), 11);
    EXPECT_FALSE(drawn.fixedPitch());
}

} // namespace
} // namespace tracinor
