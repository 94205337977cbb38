// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing program of the pictures: what it draws is what is committed in resources/, byte for
// byte, at the pictures' own size (which the saves and the window at a scale of 1 show) and at
// the higher device pixel ratios.
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>

#include "tests/support/Programs.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using tracinor::test_support::ReadBytes;

std::set<std::string> PicturesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (extension == ".jpg" || extension == ".png") names.insert(entry.path().filename());
    }
    return names;
}

TEST(DrawPictures, DrawsThePicturesAsCommitted) {
    const tracinor::test_support::TempFolder drawn;
    const auto run = tracinor::test_support::RunProgram("'" TRACINOR_DRAW_PICTURES_EXE "' '" +
                                                            drawn.Path().string() + "'",
                                                        tracinor::test_support::Errors::Joined);
    ASSERT_EQ(run.status, 0) << run.output;
    const fs::path committed = fs::path(TRACINOR_SOURCE_DIR) / "resources";
    const std::set<std::string> names = PicturesIn(committed);
    EXPECT_EQ(PicturesIn(drawn.Path()), names);
    for (const char* ratio : {"", "@1.5x", "@2x", "@3x"})
        EXPECT_TRUE(names.count(std::string("Banner") + ratio + ".png")) << ratio;
    for (const std::string& name : names)
        EXPECT_TRUE(ReadBytes(drawn.Path() / name) == ReadBytes(committed / name)) << name;
}

} // namespace
