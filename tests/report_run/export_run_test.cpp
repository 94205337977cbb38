// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "report_run/ReportRun.h"
#include "tests/support/FailingFilter.h"
#include "tests/support/RecordingFilter.h"

namespace tracinor {
namespace {

using test_support::CallName;
using test_support::FailingFilter;
using test_support::FilterCall;
using test_support::FilterCallKind;
using test_support::RecordingFilter;

// Records every call, and fails at the call a test chooses.
using Recorder = RecordingFilter<FailingFilter<>>;

// A call as a short line: "Start 2100 2970 Arial", "TextOut 123 text", "BandOut detail 568", ...
std::string Short(const FilterCall& call) {
    const std::string name = CallName(call.Kind);
    switch (call.Kind) {
    case FilterCallKind::Start:
        return name + " " + std::to_string(call.PaperWidth) + " " +
               std::to_string(call.PaperHeight) + " " + call.Font.Name;
    case FilterCallKind::TextOut:
        // Positions are fractional, so they are rounded to whole units to give stable text: 409.29
        // becomes 409.
        return name + " " + std::to_string(std::lround(call.Y)) + " " + call.Text;
    case FilterCallKind::GraphicOut:
        return name + " " + call.Name;
    case FilterCallKind::BandOut:
        return name + " " + call.Name + " " + std::to_string(std::lround(call.Y));
    default:
        return name;
    }
}

// Every call of the run as a short line.
std::vector<std::string> Calls(const Recorder& filter) {
    std::vector<std::string> calls;
    for (const FilterCall& call : filter.calls)
        calls.push_back(Short(call));
    return calls;
}

// The calls whose short line begins with `prefix`.
int Count(const std::vector<std::string>& calls, const std::string& prefix) {
    // Searching backwards from position 0 can match only at the very start, which makes rfind a
    // begins-with test.
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [&](const auto& c) { return c.rfind(prefix, 0) == 0; }));
}

// A small report: title, detail and footer bands with one label each; `rows` detail rows.
class SmallReport : public TCustomReport {
public:
    // Bands and labels are sized in pixels at 96 to the inch, while the run places them in tenths
    // of a millimetre. The title's 115 pixels become about 304, a detail band's 25 about 66 and
    // the footer's 72 exactly 190.5; the positions expected in the tests follow from these.
    explicit SmallReport(int rowCount) : rows(rowCount) {
        SetPageMillimetres(210, 297, 10, 10, 10, 10);
        auto* title = AddBand("title", btTitle, 718, 115);
        title->Add<TRpLabel>("heading")->SetBounds(0, 0, 400, 30);
        detail = AddBand("detail", btDetail, 718, 25);
        cell = detail->Add<TRpLabel>("cell");
        cell->SetBounds(0, 2, 300, 17);
        cell->Font.Size = 9;
        auto* footer = AddBand("footer", btPageFooter, 718, 72);
        footer->Add<TRpLabel>("credit")->SetBounds(0, 30, 400, 19);
        // The run asks for a row before printing it, and false ends the data. With three rows the
        // captions are "row 1" to "row 3" and the fourth request is refused. The callback holds a
        // pointer to this report, so the report must stay where it was built.
        OnNeedData = [this] {
            if (fed >= rows) return false;
            cell->Caption = "row " + std::to_string(++fed);
            return true;
        };
    }
    // A finished run leaves the counter at the last row, so a second run of the same report prints
    // no detail until it is rewound.
    void Rewind() { fed = 0; }
    int rows;
    int fed = 0;
    TRpCustomBand* detail;
    TRpLabel* cell;
};

// Keeps only the calls that open and close the run and its pages, cut at the first blank, so
// "Start 2100 2970 Arial" becomes "Start".
std::vector<std::string> Frame(const std::vector<std::string>& calls) {
    std::vector<std::string> frame;
    for (const auto& c : calls)
        if (c.rfind("Start", 0) == 0 || c == "EndPage" || c == "NewPage" || c == "Finish")
            frame.push_back(c.substr(0, c.find(' ')));
    return frame;
}

TEST(ExportRun, OnePageRunFramesItsItemsWithALeadingEndPage) {
    SmallReport report(3);
    Recorder filter;
    report.ExportToFilter(filter);
    const std::vector<std::string> calls = Calls(filter);
    EXPECT_EQ(Frame(calls),
              (std::vector<std::string>{"Start", "EndPage", "NewPage", "EndPage", "Finish"}));
    EXPECT_EQ(calls[0], "Start 2100 2970 Arial");
    EXPECT_EQ(calls[1], "EndPage") << "no item before the first EndPage";
    EXPECT_EQ(Count(calls, "BandOut detail"), 3);
    // The footer prints at the page bottom: 2970 - 100 - 190.5 rounds (half to even) to 2680.
    EXPECT_EQ(calls[calls.size() - 3], "BandOut footer 2680");
    EXPECT_FALSE(filter.Active());
}

TEST(ExportRun, PagesBreakWhereTheBandsNoLongerFit) {
    SmallReport report(40);
    Recorder filter;
    report.ExportToFilter(filter);
    const std::vector<std::string> calls = Calls(filter);
    EXPECT_EQ(Count(calls, "NewPage"), 2);
    EXPECT_EQ(Count(calls, "EndPage"), 3);
    // Page 1: the title band (304) then details from 404 every 66 while they fit above 2680.
    auto secondPage = std::find(calls.begin() + 3, calls.end(), std::string("NewPage"));
    ASSERT_NE(secondPage, calls.end());
    // After the 34th band the position is 2648, and another 66 would reach 2714, past the footer's
    // top at 2680.
    int firstPageDetails =
        static_cast<int>(std::count_if(calls.begin(), secondPage, [](const auto& c) {
            return c.rfind("BandOut detail", 0) == 0;
        }));
    EXPECT_EQ(firstPageDetails, 34); // 404 + 33 * 66 = 2582 is the last that fits
    // The title is not repeated, so the second page's details begin right at the top margin of 10
    // mm, which is 100.
    EXPECT_NE(std::find(secondPage, calls.end(), "BandOut detail 100"), calls.end());
    EXPECT_EQ(Count(calls, "BandOut footer 2680"), 2);
}

TEST(ExportRun, LastPageFooterOptionDecidesTheFooterOfTheLastPageOnly) {
    SmallReport report(40);
    report.LastPageFooter = false;
    Recorder filter;
    report.ExportToFilter(filter);
    const std::vector<std::string> calls = Calls(filter);
    EXPECT_EQ(Count(calls, "BandOut footer"), 1) << "page 1 keeps its footer";
    // The run ends with the last band, EndPage and Finish, so the third call from the end shows
    // which band closed the page.
    EXPECT_EQ(calls[calls.size() - 3].rfind("BandOut detail", 0), 0u);
}

TEST(ExportRun, StreamingFilterGetsOnePageWithTheFooterAfterTheLastRow) {
    SmallReport report(60);
    Recorder filter;
    // A streaming filter has no page height to respect: 60 rows, which would overflow a page that
    // holds 34, stay on a single one.
    filter.streaming = true;
    report.ExportToFilter(filter);
    const std::vector<std::string> calls = Calls(filter);
    EXPECT_EQ(Count(calls, "NewPage"), 1);
    EXPECT_EQ(Count(calls, "BandOut detail"), 60);
    // The last detail band starts at 404 + 59 * 66 = 4298; the footer follows it, last.
    std::vector<std::string> bands;
    for (const auto& c : calls)
        if (c.rfind("BandOut", 0) == 0) bands.push_back(c);
    ASSERT_GE(bands.size(), 2u);
    EXPECT_EQ(bands[bands.size() - 2], "BandOut detail 4298");
    // The footer starts where the last detail band ends, 4298 + 66 = 4364, instead of at the page
    // bottom.
    EXPECT_EQ(bands.back(), "BandOut footer 4364");
    EXPECT_EQ(calls[calls.size() - 2], "EndPage");
}

TEST(ExportRun, ActiveFilterGetsNoSecondStart) {
    SmallReport report(2);
    Recorder filter;
    // The qualified name calls the base class directly, past the recorder's override, so the
    // filter becomes active without a Start being recorded.
    filter.TRpExportFilter::Start(0, 0, TRpFont{});
    ASSERT_TRUE(filter.Active());
    report.ExportToFilter(filter);
    const std::vector<std::string> calls = Calls(filter);
    EXPECT_EQ(Count(calls, "Start"), 0);
    EXPECT_EQ(calls.front(), "EndPage");
}

TEST(ExportRun, OnlyTheLinesThatFitAreSent) {
    SmallReport report(1);
    // Replaces the constructor's callback and feeds one row: fed is 0 at the first request and
    // nonzero from then on. The carriage return makes two lines, but the label is 17 pixels high
    // and a line of 9 points takes at least 12.
    report.OnNeedData = [&report] {
        if (report.fed++) return false;
        report.cell->Caption = "premier\rsecond";
        return true;
    };
    Recorder filter;
    report.ExportToFilter(filter);
    const std::vector<std::string> calls = Calls(filter);
    // The label lies 2 pixels, about 5.3 units, below the top of the band at 404, hence 409.
    EXPECT_EQ(Count(calls, "TextOut 409 premier"), 1);
    EXPECT_EQ(Count(calls, "TextOut") - 3, 0) << "heading, premier, credit: the second is dropped";
}

// `own` must be taken before the run, because the report uses another printer while exporting.
void ExpectRestored(const TCustomReport& report, const TRpPrinter* own) {
    EXPECT_EQ(report.Printer(), own);
    EXPECT_EQ(report.ExportFilter(), nullptr);
    EXPECT_FALSE(report.Exporting());
    EXPECT_TRUE(report.CanvasDrawing());
    EXPECT_EQ(report.Units(), TRpUnit::Millimetres);
}

TEST(ExportRun, AnErrorEndsTheRunAndRestoresTheReport) {
    for (const FilterCallKind failing : {FilterCallKind::Start, FilterCallKind::TextOut,
                                         FilterCallKind::EndPage, FilterCallKind::Finish}) {
        SCOPED_TRACE(CallName(failing));
        SmallReport report(3);
        const TRpPrinter* own = report.Printer();
        Recorder filter;
        filter.FailAt(failing, 1, std::runtime_error("disk full"));
        EXPECT_THROW(report.ExportToFilter(filter), std::runtime_error);
        // The recorder notes a call before it fails, so the failing call itself has to be the last
        // one in the list.
        EXPECT_EQ(Calls(filter).back().rfind(CallName(failing), 0), 0u)
            << "no call after the error";
        ExpectRestored(report, own);

        // The next run works normally.
        report.Rewind();
        Recorder next;
        report.ExportToFilter(next);
        EXPECT_EQ(Count(Calls(next), "BandOut detail"), 3);
        ExpectRestored(report, own);
    }
}

TEST(ExportRun, RunSeesNativeUnitsAndTheRunPrinter) {
    SmallReport report(1);
    struct Probe : RecordingFilter<> {
        // The values are taken in the middle of the run, since the report has its own units and
        // printer back once ExportToFilter returns.
        void NewPage() override {
            units = Owner()->Units();
            length = Owner()->PageLength();
            printerIsOwn = Owner()->Printer() == PreviousPrinter();
            xpos = Owner()->Printer()->XPos(100);
        }
        // The starting values differ from the expected ones, so the checks fail if NewPage is
        // never called.
        TRpUnit units = TRpUnit::Inches;
        double length = 0;
        bool printerIsOwn = true;
        int xpos = 0;
    } probe;
    report.ExportToFilter(probe);
    EXPECT_EQ(probe.units, TRpUnit::Native);
    EXPECT_DOUBLE_EQ(probe.length, 2970);
    EXPECT_FALSE(probe.printerIsOwn);
    // 100 tenths of a millimetre at 96 pixels to the inch are 37.8 pixels, rounded to 38.
    EXPECT_EQ(probe.xpos, 38);
    EXPECT_EQ(probe.Owner(), &report);
}

TEST(FilterLibrary, ComponentsRegisterEachClassOnceAndRemoveByName) {
    struct Named : TRpExportFilter {
        using TRpExportFilter::TRpExportFilter;
        std::string GetFilterName() const override { return "Named"; }
        std::string GetExtension() const override { return "NAM"; }
    };
    auto factory = [](const std::string& file) { return std::make_unique<Named>(file); };
    auto& library = TRpExportFilterLibrary::Instance();
    // The library is one shared instance that may already hold other filters, so the test compares
    // sizes with this starting count.
    size_t before = library.Entries().size();
    {
        // Both components name the class "TNamed", so they share one entry. Leaving the block
        // destroys them in reverse order, and the size must come back to the starting count, not
        // drop below it.
        TRpExportFilterComponent first("RpNamed1", "TNamed", factory);
        TRpExportFilterComponent second("RpNamed2", "TNamed", factory);
        ASSERT_EQ(library.Entries().size(), before + 1);
        // The component is given neither text; both match what the filter class itself returns.
        EXPECT_EQ(library.Entries().back().FilterName, "Named");
        EXPECT_EQ(library.Entries().back().Extension, "NAM");
    }
    EXPECT_EQ(library.Entries().size(), before);
}

} // namespace
} // namespace tracinor
