// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>

#include "catalog/TableReports.h"

namespace tracinor {
namespace {

// A 600-dot printer whose printable area starts 0.25 inch (150 dots) from the paper's edge.
class FakePrinter : public TRpPrintDevice, public TRpCanvas {
public:
    // Returned by Available(); a test clears it before printing to play a machine without a
    // printer.
    bool installed = true;
    std::vector<std::string> log;
    std::vector<TRect> fills;
    std::vector<std::string> texts;
    std::vector<TRect> pictures;
    int pages = 0;

    bool Available() override { return installed; }
    double LogicalDpiX() override { return 600; }
    double LogicalDpiY() override { return 600; }
    double PhysicalOffsetX() override { return 150; }
    double PhysicalOffsetY() override { return 150; }
    void BeginDoc(const std::string& title, int copies) override {
        // No separator is added before the title: the blank in the expected "BeginDoc Aper..."
        // belongs to the title itself.
        log.push_back("BeginDoc" + title + "/" + std::to_string(copies));
        // The document opens on its first page, so NewPage is counted only for the pages after it.
        pages = 1;
    }
    void NewPage() override { ++pages; }
    void EndDoc() override { log.push_back("EndDoc"); }
    void Abort() override { log.push_back("Abort"); }
    // The device is its own canvas, so job calls and drawing calls are recorded in one object.
    TRpCanvas& Canvas() override { return *this; }

    int TextWidth(const TRpFont& font, const std::string& text) override {
        // A fixed width per character keeps layout independent of installed fonts: 10 characters
        // at size 9 measure 360 dots.
        return static_cast<int>(text.size()) * font.Size * 4;
    }
    int TextHeight(const TRpFont& font) override { return font.Size * 9; } // about 1.3 em
    void FillRect(const TRect& r, TColor) override { fills.push_back(r); }
    void DrawTextLine(int x, int y, TAlignment, const TRpFont&, const std::string& text) override {
        // The first blank in an entry always separates position from text, which the searches in
        // the test rely on.
        texts.push_back(std::to_string(x) + "," + std::to_string(y) + " " + text);
    }
    void DrawPicture(const Picture&, const TRect& dest, const TRect&) override {
        pictures.push_back(dest);
    }
};

TEST(PrintRun, DrawsEveryPageAtPrinterPositions) {
    TTableReports reports;
    FakePrinter printer;
    reports.Print(1, printer);
    EXPECT_EQ(printer.log,
              (std::vector<std::string>{"BeginDoc Aper\xE7u avant impression/1", "EndDoc"}));
    // Two pages mean a single NewPage call after BeginDoc.
    EXPECT_EQ(printer.pages, 2);
    // The logo at 433 x 66 screen pixels' physical size, from its box's corner:
    // left = round((100 + 143 * 254 / 96 - 63.5 -> 64) * 600 / 254).
    ASSERT_EQ(printer.pictures.size(), 1u);
    const TRect logo = printer.pictures[0];
    EXPECT_EQ(logo.Left, 979);
    // 433 pixels * 600 / 96 = 2706.25 dots, rounded to 2706.
    EXPECT_EQ(logo.Width(), 2706);
    EXPECT_EQ(logo.Height(), 412); // 412.5, half to even
    // Every cell draws its line; the ten blank cells of the children's column draw a blank.
    auto drawn = [&](const std::string& suffix) {
        return std::count_if(printer.texts.begin(), printer.texts.end(), [&](const auto& t) {
            return t.size() >= suffix.size() &&
                   t.compare(t.size() - suffix.size(), suffix.size(), suffix) == 0;
        });
    };
    EXPECT_EQ(drawn(" Amplitude de l' onde R en VF"), 1);
    // Drops everything through the separator; a blank cell leaves exactly one blank.
    EXPECT_EQ(std::count_if(printer.texts.begin(), printer.texts.end(),
                            [](const auto& t) { return t.substr(t.find(' ') + 1) == " "; }),
              10);
    // The literal is split because the f would otherwise be read as another hexadecimal digit of
    // the escape.
    EXPECT_EQ(drawn(" Les d\xE9"
                    "flexions"),
              1);
    // Frame sides are strips 8 dots wide at 600 dots per inch.
    EXPECT_NE(std::find_if(printer.fills.begin(), printer.fills.end(),
                           [](const TRect& r) { return r.Width() == 8 && r.Height() > 40; }),
              printer.fills.end());
    // 96 pixels per 254 tenths of a millimetre is the screen's scale, so the 600-dot factor must
    // not outlast the run.
    EXPECT_EQ(reports.ReportFiches.Printer()->XFactor, 96.0 / 254.0) << "own printer restored";
}

TEST(PrintRun, NoPrinterInstalledDoesNothing) {
    TTableReports reports;
    FakePrinter printer;
    printer.installed = false;
    reports.Print(2, printer);
    EXPECT_TRUE(printer.log.empty());
    EXPECT_TRUE(printer.fills.empty());
}

} // namespace
} // namespace tracinor
