// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "report_run/TextLayout.h"
#include "tests/support/CaseNames.h"

namespace tracinor {
namespace {

// One pixel a character: a line of n characters measures n + 1 with the run's margin pixel.
int OnePixelEach(const std::string& text) {
    return static_cast<int>(text.size());
}

using Lines = std::vector<std::string>;

struct WrapCase {
    const char* caption;
    int width;
    bool autoSize;
    bool wordWrap;
    Lines expected;
};

class FormatLinesTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(FormatLinesTest, Lines) {
    const WrapCase& c = GetParam();
    EXPECT_EQ(FormatLines(c.caption, c.width, c.autoSize, c.wordWrap, OnePixelEach), c.expected);
}

// The case's caption (line breaks and hyphens spelled out), its width, and its flags where they
// differ from word wrap alone: "ab\r\ncd ef" in 5 gives "ab_CR_LF_cd_ef_width_5".
std::string WrapCaseName(const ::testing::TestParamInfo<WrapCase>& info) {
    const WrapCase& c = info.param;
    std::string words;
    for (const char* p = c.caption; *p; ++p) {
        if (*p == '\r')
            words += " CR ";
        else if (*p == '\n')
            words += " LF ";
        else if (*p == '-')
            words += " hyphen ";
        else
            words += *p;
    }
    if (test_support::CaseName(words).empty()) words = words.empty() ? "empty" : "blank";
    words += " width " + std::to_string(c.width);
    if (c.autoSize) words += " auto size";
    if (!c.wordWrap) words += " no word wrap";
    return test_support::CaseName(words);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatLinesTest,
    ::testing::Values(
        // A wrapped line keeps the blank at which it was broken.
        WrapCase{"onde P en DII", 9, false, true, {"onde P ", "en DII"}},
        // ... and the hyphen.
        WrapCase{"60 - 100 ms", 6, false, true, {"60 - ", "100 ", "ms"}},
        WrapCase{"porte-plume", 8, false, true, {"porte-", "plume"}},
        // Line feeds are dropped, carriage returns split paragraphs, each wrapped on its own.
        WrapCase{"ab\r\ncd ef", 5, false, true, {"ab", "cd ", "ef"}},
        WrapCase{"a\nb", 10, false, true, {"ab"}},
        // A word wider than the control keeps the characters that fit; the rest is dropped.
        WrapCase{"abcdefgh ij", 5, false, true, {"abcd", "ij"}},
        // Without word wrap only the first line remains; with AutoSize a paragraph is a line.
        WrapCase{"aa bb cc", 4, false, false, {"aa "}},
        WrapCase{"aa bb cc\rdd", 4, true, true, {"aa bb cc", "dd"}},
        // An empty caption is one empty line; a single blank stays a blank.
        WrapCase{"", 10, false, true, {""}}, WrapCase{" ", 10, false, true, {" "}},
        // A text that fits exactly (width = extent + 1) is not wrapped.
        WrapCase{"abc", 4, false, true, {"abc"}}),
    WrapCaseName);

} // namespace
} // namespace tracinor
