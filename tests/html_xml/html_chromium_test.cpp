// SPDX-License-Identifier: GPL-3.0-or-later
// Saved HTML documents as a browser shows them: headless Chromium renders each table's page with
// its logo loaded from beside the document and every text where the report printed it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>
#include <tuple>

#include "catalog/TableReports.h"
#include "export/html_xml/HtmlFilter.h"
#include "platform/CodePages.h"
#include "platform/Pictures.h"
#include "platform/Rounding.h"
#include "platform/fonts/Fonts.h"
#include "tests/html_xml/HtmlXmlFixture.h"
#include "tests/support/CaseNames.h"

namespace tracinor {
namespace {

using namespace testing_html_xml;

constexpr int kShotWidth = 800;
constexpr int kShotHeight = 2300; // two A4 pages
constexpr double kPagePitch = 297.0 * 480.0 / 127.0;

// A text line, shape or picture of a run, where it puts ink on the first screen of its
// document (pixels).
struct Box {
    int left, top, right, bottom;
    std::string text; // empty for a graphic
};

std::string TrimBlanksOf(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first);
}

// Where a run's calls put ink: text lines, and the shapes and pictures that are not white.
std::vector<Box> InkOf(const std::vector<FilterCall>& calls) {
    std::vector<Box> boxes;
    int pageCounter = 1;
    const auto shift = [&pageCounter](long top) {
        return static_cast<int>(Round(top + (pageCounter - 2) * kPagePitch));
    };
    for (const FilterCall& call : calls) {
        if (call.Kind == FilterCallKind::EndPage) ++pageCounter;
        if (call.Kind == FilterCallKind::TextOut) {
            if (TrimBlanksOf(call.Text).empty()) continue;
            const TRpFont& font = call.Font;
            const int width = fonts::TextExtent(font.Name, font.Size, font.Style, call.Text);
            int left = static_cast<int>(Round(call.X * 96.0 / 254.0));
            if (call.Alignment == taRightJustify) left -= width;
            if (call.Alignment == taCenter) left -= width / 2;
            const int top = shift(Round(call.Y * 96.0 / 254.0));
            boxes.push_back(
                {left, top, left + width, top + CharHeightPixels(font.Size) + 4, call.Text});
        }
        if (call.Kind == FilterCallKind::GraphicOut) {
            if (const std::optional<TRpShape>& shape = call.Shape) {
                const TColor color = shape->Brush.Style == bsSolid && shape->Shape == rpsRectangle
                                         ? shape->Brush.Color
                                         : shape->Pen.Color;
                if (ColorToRGB(color) == clWhite) continue;
            }
            const int left = static_cast<int>(call.X);
            const int top = shift(Round(call.Y));
            boxes.push_back({left, top, left + call.Width, top + call.Height, ""});
        }
    }
    return boxes;
}

struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* At(int x, int y) const {
        return rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
    }
    bool Ink(int x, int y) const {
        const uint8_t* p = At(x, y);
        return std::min({p[0], p[1], p[2]}) < 200;
    }
};

// Headless Chromium's command line, with `profile` as its user data folder.
std::string Chromium(const fs::path& profile) {
    return "timeout 120 chromium --headless --disable-gpu" +
           std::string(geteuid() == 0 ? " --no-sandbox" : "") + " --user-data-dir='" +
           profile.string() + "'";
}

// The page's DOM as headless Chromium builds it.
std::string Dom(const fs::path& page, const fs::path& profile,
                const std::string& extraOptions = "") {
    return RunReader(Chromium(profile) + " " + extraOptions + " --dump-dom 'file://" +
                     page.string() + "' 2>/dev/null")
        .output;
}

// Chromium's screenshot of the page, read back through ImageMagick as a binary PPM.
Screenshot Shoot(const fs::path& page, const fs::path& scratch) {
    const fs::path png = scratch / "shot.png";
    std::ostringstream command;
    command << Chromium(scratch / "profile") << " --hide-scrollbars --window-size=" << kShotWidth
            << "," << kShotHeight << " --screenshot='" << png.string() << "' 'file://"
            << page.string() << "' >/dev/null 2>&1";
    Screenshot shot;
    if (RunReader(command.str()).status != 0) return shot;
    const std::string ppm = RunReader("convert '" + png.string() + "' -depth 8 ppm:-").output;
    std::istringstream in(ppm);
    std::string magic;
    int maxValue = 0;
    in >> magic >> shot.width >> shot.height >> maxValue;
    in.get();
    if (magic != "P6" || maxValue != 255) return Screenshot{};
    shot.rgb.resize(static_cast<size_t>(shot.width) * shot.height * 3);
    in.read(reinterpret_cast<char*>(shot.rgb.data()),
            static_cast<std::streamsize>(shot.rgb.size()));
    return shot;
}

// The share of the logo's coloured pixels that the screenshot shows in the same colour.
double LogoShown(const Screenshot& shot, const Bitmap& logo, int left, int top) {
    int coloured = 0, shown = 0;
    for (int y = 0; y < logo.height; ++y)
        for (int x = 0; x < logo.width; ++x) {
            const uint8_t* p = logo.Pixel(x, y);
            if (std::min({p[0], p[1], p[2]}) > 195) continue;
            ++coloured;
            const uint8_t* q = shot.At(left + x, top + y);
            if (std::abs(p[0] - q[0]) <= 40 && std::abs(p[1] - q[1]) <= 40 &&
                std::abs(p[2] - q[2]) <= 40)
                ++shown;
        }
    return coloured ? static_cast<double>(shown) / coloured : 0;
}

class HtmlInChromium : public ::testing::TestWithParam<int> {};

TEST_P(HtmlInChromium, ShowsTheLogoAndEveryTextAtItsPlace) {
    ASSERT_TRUE(HaveProgram("chromium")) << "headless Chromium is needed (Debian package chromium)";
    ASSERT_TRUE(HaveProgram("convert")) << "ImageMagick's convert is needed (imagemagick)";
    const int page = GetParam();
    TempFolder folder, elsewhere("-cwd");
    CurrentFolder cwd(elsewhere.Path());
    const fs::path document = folder / "tableau.htm";
    TTableReports reports;
    {
        TRpGHTMLDocumentFilter filter(document.string());
        reports.Export(page, filter);
    }
    RecordingFilter<> run;
    reports.Export(page, run);
    const std::vector<Box> ink = InkOf(run.calls);

    const Screenshot shot = Shoot(document, elsewhere.Path());
    ASSERT_EQ(shot.width, kShotWidth) << "Chromium made no screenshot";
    ASSERT_EQ(shot.height, kShotHeight);

    // The logo, loaded from beside the document, at the place of the title band's picture.
    const std::string jpeg = ReadFile(folder / "RpImage4.jpg");
    const Bitmap logo = DecodeJpeg(std::vector<uint8_t>(jpeg.begin(), jpeg.end()));
    EXPECT_GT(LogoShown(shot, logo, 181, 44), 0.95);

    // Every text line has ink in its box, and there is no ink outside the items' boxes.
    std::vector<std::vector<bool>> covered(shot.height, std::vector<bool>(shot.width, false));
    for (const Box& box : ink) {
        if (box.bottom > shot.height) continue;
        int inked = 0;
        // The browser lays glyphs out at fractional advances, the report at whole pixels: a long
        // line may end a few pixels further right.
        const int slack = 3 + (box.right - box.left) / 40;
        for (int y = std::max(0, box.top - 3); y < std::min(shot.height, box.bottom + 3); ++y)
            for (int x = std::max(0, box.left - 3); x < std::min(shot.width, box.right + slack);
                 ++x) {
                covered[y][x] = true;
                inked += shot.Ink(x, y);
            }
        if (!box.text.empty()) {
            EXPECT_GT(inked, 2) << "no ink for \"" << Utf8FromCp1252(box.text) << "\" at "
                                << box.left << "," << box.top;
        }
    }
    int stray = 0;
    std::ostringstream where;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.Ink(x, y) && !covered[y][x] && ++stray <= 10) where << ' ' << x << ',' << y;
    EXPECT_EQ(stray, 0) << "ink outside every item at" << where.str();
}

INSTANTIATE_TEST_SUITE_P(EveryTable, HtmlInChromium, ::testing::Values(1, 2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return test_support::CaseName("table " + std::to_string(info.param));
                         });

TEST(HtmlInChromiumWithoutPicture, LogoAreaStaysBlank) {
    ASSERT_TRUE(HaveProgram("chromium")) << "headless Chromium is needed (Debian package chromium)";
    TempFolder folder;
    const fs::path document = folder / "tableau.htm";
    TTableReports reports;
    {
        TRpGHTMLDocumentFilter filter(document.string());
        reports.Export(2, filter);
    }
    const std::string jpeg = ReadFile(folder / "RpImage4.jpg");
    const Bitmap logo = DecodeJpeg(std::vector<uint8_t>(jpeg.begin(), jpeg.end()));
    fs::remove(folder / "RpImage4.jpg");
    const Screenshot shot = Shoot(document, folder.Path());
    ASSERT_EQ(shot.width, kShotWidth) << "Chromium made no screenshot";
    EXPECT_LT(LogoShown(shot, logo, 181, 44), 0.05);
}

TEST(HtmlInChromiumDom, TextsDecodeFromTheDocumentsBytes) {
    ASSERT_TRUE(HaveProgram("chromium")) << "headless Chromium is needed (Debian package chromium)";
    TempFolder folder;
    const fs::path document = folder / "tableau.htm";
    TTableReports reports;
    {
        TRpGHTMLDocumentFilter filter(document.string());
        reports.Export(2, filter);
    }
    const std::string dom = Dom(document, folder / "profile");
    EXPECT_NE(dom.find("Param\xC3\xA8tres"), std::string::npos);
    EXPECT_NE(dom.find("&lt;&nbsp;10&nbsp;%"), std::string::npos);
    EXPECT_NE(dom.find("<img src=\"RpImage4.jpg\" width=\"433\" height=\"66\">"),
              std::string::npos);
}

// The page's DOM as headless Chromium builds it, with a profile whose default encoding (the one
// a page that declares none falls back to) is set to UTF-8.
std::string DomUnderUtf8Default(const fs::path& page, const fs::path& scratch,
                                const std::string& extraOptions = "") {
    const fs::path profile = scratch / "utf8-profile";
    fs::create_directories(profile / "Default");
    WriteFile(profile / "Default" / "Preferences", "{\"intl\":{\"charset_default\":\"UTF-8\"}}");
    return Dom(page, profile, extraOptions);
}

// The page declares its code page: Chromium with its profile's default encoding set to UTF-8
// shows its accents. Chromium also guesses the code page of a page it shows that declares none, and
// would guess right here; a page that a script loads as a document is decoded from its declaration
// alone, UTF-8 without one: there the declaration is seen to decide.
TEST(HtmlInChromiumDom, AccentsShowUnderAUtf8Default) {
    ASSERT_TRUE(HaveProgram("chromium")) << "headless Chromium is needed (Debian package chromium)";
    TempFolder folder;
    const fs::path document = folder / "tableau.htm";
    TTableReports reports;
    {
        TRpGHTMLDocumentFilter filter(document.string());
        reports.Export(2, filter);
    }
    const std::string replacement = "\xEF\xBF\xBD";

    const std::string shown = DomUnderUtf8Default(document, folder.Path());
    EXPECT_NE(shown.find("Param\xC3\xA8tres"), std::string::npos);
    EXPECT_NE(shown.find("Fr\xC3\xA9quence"), std::string::npos);
    EXPECT_EQ(shown.find(replacement), std::string::npos);

    // The saved page and the same page without its declaration, each loaded by a script.
    std::string undeclared = ReadFile(document);
    const std::string meta =
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">\r\n";
    const size_t at = undeclared.find(meta);
    ASSERT_EQ(at, std::string("<html>\r\n<head>\r\n").size());
    undeclared.erase(at, meta.size());
    WriteFile(folder / "undeclared.htm", undeclared);
    for (const auto& [page, charset, text] :
         {std::tuple{"tableau.htm", "windows-1252", std::string("Param\xC3\xA8tres")},
          std::tuple{"undeclared.htm", "UTF-8", "Param" + replacement + "tres"}}) {
        SCOPED_TRACE(page);
        WriteFile(folder / "load.htm",
                  std::string("<html><head><meta charset=\"utf-8\"></head><body><pre id=\"out\">"
                              "</pre><script>const x = new XMLHttpRequest(); x.open('GET', '") +
                      page +
                      "'); x.responseType = 'document'; x.onloadend = () => { "
                      "document.getElementById('out').textContent = x.response ? "
                      "x.response.characterSet + ' ' + x.response.body.textContent : 'no "
                      "document'; }; x.send();</script></body></html>");
        const std::string dom =
            DomUnderUtf8Default(folder / "load.htm", folder.Path(),
                                "--allow-file-access-from-files --virtual-time-budget=10000");
        EXPECT_NE(dom.find(std::string("<pre id=\"out\">") + charset + " "), std::string::npos)
            << dom.substr(0, 300);
        EXPECT_NE(dom.find(text), std::string::npos);
    }
}

// Tabs and line ends come back in the text as they were sent, the controls an HTML document
// cannot hold are gone.
TEST(HtmlInChromiumDom, TabsAndLineEndsReadBackUnchanged) {
    ASSERT_TRUE(HaveProgram("chromium")) << "headless Chromium is needed (Debian package chromium)";
    TempFolder folder;
    const fs::path document = folder / "controls.htm";
    {
        TRpGHTMLDocumentFilter filter(document.string());
        TRpFont font;
        filter.Start(2100, 2970, font);
        filter.EndPage();
        filter.NewPage();
        filter.TextOut(100, 100, font, clWhite, taLeftJustify,
                       std::string("[a\tb\r\nc\rd\ne\0\x01\x1B\x7F\x81<&]", 19));
        filter.EndPage();
        filter.Finish();
    }
    const std::string dom = Dom(document, folder / "profile");
    EXPECT_NE(dom.find("[a\tb\r\nc\rd\ne&lt;&amp;]"), std::string::npos) << dom;
}

} // namespace
} // namespace tracinor
