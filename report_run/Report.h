// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A report: page set-up, bands, formula environment, and the two runs (export and print).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "report_run/Controls.h"
#include "report_run/ExportFilter.h"
#include "report_run/Printer.h"
#include "report_run/Types.h"

namespace tracinor {

// Named constants of the report's expressions; filters may define, read and set them.
class TRpFormulaEnvironment {
public:
    bool HasConstant(const std::string& name) const { return values_.count(name) != 0; }
    int64_t GetConstant(const std::string& name) const; // raises Error when undefined
    void SetConstant(const std::string& name, int64_t value) { values_[name] = value; }
    void Clear() { values_.clear(); }

private:
    std::map<std::string, int64_t> values_;
};

class TCustomReport {
public:
    TCustomReport();
    virtual ~TCustomReport();
    TCustomReport(const TCustomReport&) = delete;
    TCustomReport& operator=(const TCustomReport&) = delete;

    // Page set-up, read in the current unit.
    TRpUnit Units() const { return units_; }
    void SetUnits(TRpUnit units) { units_ = units; }
    double PageWidth() const { return FromNative(paperWidth_); }
    double PageLength() const { return FromNative(paperLength_); }
    double TopMargin() const { return FromNative(topMargin_); }
    double BottomMargin() const { return FromNative(bottomMargin_); }
    double LeftMargin() const { return FromNative(leftMargin_); }
    double RightMargin() const { return FromNative(rightMargin_); }
    double ColumnSpace() const { return FromNative(columnSpace_); }
    TRpOrientation Orientation() const { return orientation_; }
    int PaperSize() const { return paperSize_; } // 9: A4
    // Sets the page in millimetres, as the templates are designed.
    void SetPageMillimetres(double width, double length, double top, double bottom, double left,
                            double right);

    TRpFont Font;
    std::string ReportTitle;
    // The table the rows of the next run come from, as a sheet, given by the caller of the run
    // for a filter that writes the table's cells (TRpExportFilter::GetWritesPages).
    std::optional<TRpSheet> Sheet;
    bool FirstPageHeader = true;
    bool LastPageFooter = true;
    bool PrintIfEmpty = true;
    bool ShowProgress = false;
    int Copies = 1;

    // Bands, created by the template; at most one of each kind, printed in the layout's order.
    TRpCustomBand* AddBand(std::string name, TRpBandType type, int width, int height);
    TRpCustomBand* Band(TRpBandType type) const;
    const std::vector<std::unique_ptr<TRpCustomBand>>& Bands() const { return bands_; }

    // Filter registration components the report keeps for as long as it lives; the templates
    // add none.
    void AddComponent(std::unique_ptr<TRpExportFilterComponent> component);
    const std::vector<std::unique_ptr<TRpExportFilterComponent>>& Components() const {
        return components_;
    }

    TRpFormulaEnvironment& Formulas() { return formulas_; }

    // The row request: true when a detail row was loaded into the detail band's controls.
    std::function<bool()> OnNeedData;
    // Lets the window handle its pending events between detail bands.
    std::function<void()> OnProcessMessages;
    void ProcessMessages() {
        if (OnProcessMessages) OnProcessMessages();
    }

    // The printer object in place: the report's own when idle, the run's during a run.
    TRpPrinter* Printer() const { return printer_; }
    TRpExportFilter* ExportFilter() const { return exportFilter_; }
    bool Exporting() const { return exporting_; }
    bool CanvasDrawing() const { return canvasDrawing_; }
    int PageNumber() const { return pageNumber_; }

    // Runs the whole report into `filter`; returns after its Finish. The caller owns the
    // filter. An error ends the run at once, restores the report and propagates.
    void ExportToFilter(TRpExportFilter& filter);
    // Runs the whole report onto the printer; nothing happens when no printer is installed.
    void Print(TRpPrintDevice& device);

private:
    class Generation;
    double FromNative(double tenths) const;

    TRpUnit units_ = TRpUnit::Millimetres;
    double paperWidth_ = 2100, paperLength_ = 2970;
    double topMargin_ = 100, bottomMargin_ = 100, leftMargin_ = 100, rightMargin_ = 100;
    double columnSpace_ = 0;
    TRpOrientation orientation_ = rpOrientationPortrait;
    int paperSize_ = 9;

    std::vector<std::unique_ptr<TRpCustomBand>> bands_;
    std::vector<std::unique_ptr<TRpExportFilterComponent>> components_;
    TRpFormulaEnvironment formulas_;

    TRpPrinter ownPrinter_;
    TRpPrinter* printer_ = &ownPrinter_;
    TRpExportFilter* exportFilter_ = nullptr;
    bool exporting_ = false;
    bool canvasDrawing_ = true;
    int pageNumber_ = 0;
};

} // namespace tracinor
