// SPDX-License-Identifier: GPL-3.0-or-later
// The snapping arithmetic of the window's dragging.
#include <gtest/gtest.h>

#include "app/Magnetic.h"
#include "tests/support/CaseNames.h"

namespace tracinor {
namespace {

// Table-driven and single tests pin where a dragged window's top-left corner ends up, given the
// proposed corner, the window's size, the screen and an optional taskbar. The table keeps an 800 x
// 600 window and this screen fixed and varies only the drag and the taskbar. Later tests move or
// shrink the screen, then check how the taskbar's strip is derived from a screen and its available
// area. Right and bottom are exclusive here, so this screen's last pixel column is 1279.
const TSnapRect kScreen{0, 0, 1280, 1024};
const TSnapRect kBottomTaskbar{0, 984, 1280, 1024}; // 40 pixels high

struct SnapCase {
    const char* what;
    // Top-left corner of the window, not the mouse; right and bottom edges follow by adding 800
    // and 600.
    QPoint proposed;
    std::optional<TSnapRect> taskbar;
    QPoint expected;
};

class MagneticPositions : public ::testing::TestWithParam<SnapCase> {};

TEST_P(MagneticPositions, LandsWhereTheRulesSay) {
    const SnapCase& c = GetParam();
    // The snapping distance is passed explicitly and is exclusive: 9 pixels away snaps, 10 stays.
    // With the bottom taskbar, y = 375 puts the window's bottom at 975, 9 short of 984, so y
    // becomes 984 - 600 = 384.
    EXPECT_EQ(MagneticPosition(c.proposed, 800, 600, kScreen, c.taskbar, 10), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Window800x600, MagneticPositions,
    ::testing::Values(
        SnapCase{"free in the middle", {200, 150}, std::nullopt, {200, 150}},
        SnapCase{"9 pixels from the left edge snaps to 0", {9, 150}, std::nullopt, {0, 150}},
        SnapCase{"10 pixels from the left edge stays", {10, 150}, std::nullopt, {10, 150}},
        SnapCase{
            "dragged past the left edge stays on the screen", {-250, 150}, std::nullopt, {0, 150}},
        SnapCase{"near the right edge snaps to it", {475, 150}, std::nullopt, {480, 150}},
        SnapCase{"past the right edge stays on the screen", {700, 150}, std::nullopt, {480, 150}},
        SnapCase{"10 from the right edge stays", {470, 150}, std::nullopt, {470, 150}},
        SnapCase{"near the top snaps", {200, 5}, std::nullopt, {200, 0}},
        SnapCase{"past the bottom stays on the screen", {200, 900}, std::nullopt, {200, 424}},
        SnapCase{
            "bottom 9 above the taskbar's top lands on it", {200, 375}, kBottomTaskbar, {200, 384}},
        SnapCase{
            "bottom 9 below the taskbar's top lands on it", {200, 393}, kBottomTaskbar, {200, 384}},
        SnapCase{"bottom 10 from the taskbar stays", {200, 374}, kBottomTaskbar, {200, 374}},
        SnapCase{
            "near a left taskbar's right edge", {64, 150}, TSnapRect{0, 0, 60, 1024}, {60, 150}},
        SnapCase{"right side near a right taskbar's left edge",
                 {425, 150},
                 TSnapRect{1220, 0, 1280, 1024},
                 {420, 150}},
        SnapCase{"top near a top taskbar's bottom edge",
                 {200, 35},
                 TSnapRect{0, 0, 1280, 30},
                 {200, 30}}),
    [](const ::testing::TestParamInfo<SnapCase>& info) {
        // GoogleTest requires unique test names without spaces or punctuation, so the descriptions
        // cannot serve as they are.
        return test_support::CaseName(info.param.what);
    });

TEST(MagneticScreens, ASecondScreenSnapsToItsOwnEdges) {
    const TSnapRect right{1280, 0, 2560, 1024};
    EXPECT_EQ(MagneticPosition({1285, 300}, 800, 600, right, std::nullopt), QPoint(1280, 300));
    // Past the right edge, the corner is held at 2560 - 800 = 1760.
    EXPECT_EQ(MagneticPosition({2000, 300}, 800, 600, right, std::nullopt), QPoint(1760, 300));
}

// At a scale of 2 a 1280 x 1024 screen is 640 x 512 of the window's pixels: the window cannot be
// wholly on it, and its top-left stays on the screen's wherever it is dragged.
TEST(MagneticScreens, AWindowLargerThanTheScreenKeepsItsTopLeftOnTheScreens) {
    const TSnapRect scaled{0, 0, 640, 512};
    // Aligning the right and bottom edges would give 640 - 800 = -160 and 512 - 600 = -88, so
    // (-144, -44) checks that the corner is not left between those limits and 0.
    for (QPoint proposed : {QPoint(-144, -44), QPoint(-5, 3), QPoint(60, 40), QPoint(500, 400)})
        EXPECT_EQ(MagneticPosition(proposed, 800, 600, scaled, std::nullopt), QPoint(0, 0))
            << proposed.x() << "," << proposed.y();
    const TSnapRect second{640, 0, 1280, 512};
    EXPECT_EQ(MagneticPosition({300, -20}, 800, 600, second, std::nullopt), QPoint(640, 0));
    // Only the axis that does not fit: a screen wide enough but too low.
    EXPECT_EQ(MagneticPosition({200, -20}, 800, 600, {0, 0, 1280, 512}, std::nullopt),
              QPoint(200, 0));
    // Resting on this taskbar would need y = 472 - 600 = -128; the top edge takes precedence.
    EXPECT_EQ(
        MagneticPosition({200, 300}, 800, 600, {0, 0, 1280, 512}, TSnapRect{0, 472, 1280, 512}),
        QPoint(200, 0));
}

TEST(MagneticTaskbar, IsTheScreenOutsideTheAvailableArea) {
    const QRect screen(0, 0, 1280, 1024);
    EXPECT_FALSE(TaskbarOf(screen, screen).has_value());
    // QRect takes width and height, so 984 leaves a strip 40 pixels high at the bottom.
    const auto bottom = TaskbarOf(screen, QRect(0, 0, 1280, 984));
    ASSERT_TRUE(bottom.has_value());
    EXPECT_EQ(bottom->Top, 984);
    EXPECT_EQ(bottom->Bottom, 1024);
    EXPECT_EQ(bottom->Left, 0);
    EXPECT_EQ(bottom->Right, 1280);
    const auto left = TaskbarOf(screen, QRect(48, 0, 1232, 1024));
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(left->Right, 48);
    EXPECT_EQ(left->Left, 0);
}

} // namespace
} // namespace tracinor
