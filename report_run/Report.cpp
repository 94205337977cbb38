// SPDX-License-Identifier: GPL-3.0-or-later
#include "report_run/Report.h"

#include <algorithm>
#include <new>

#include "platform/Errors.h"
#include "platform/Rounding.h"
#include "platform/fonts/Fonts.h"
#include "report_run/PageOutput.h"
#include "report_run/TextLayout.h"

namespace tracinor {

// Lays a report's bands out on pages and sends each drawing step to an output, which is an export
// filter or a print device. ExportToFilter and Print put a printer object for the run in place,
// let a Generation do the layout, and put the report's own printer back, on an error too.
// Generation asks for rows one at a time, opens and closes pages as the bands fill them, and
// counts its place in tenths of a millimetre, which the printer object turns into pixels.
int64_t TRpFormulaEnvironment::GetConstant(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end()) throw Error("Unknown identifier: " + name);
    return it->second;
}

TCustomReport::TCustomReport() = default;
TCustomReport::~TCustomReport() = default;

// An inch is 254 tenths of a millimetre, so 2540 gives 10 inches or 254 millimetres. During a run
// the unit is Native and the value passes through unchanged.
double TCustomReport::FromNative(double tenths) const {
    switch (units_) {
    case TRpUnit::Native:
        return tenths;
    case TRpUnit::Inches:
        return tenths / 254.0;
    case TRpUnit::Millimetres:
        return tenths / 10.0;
    }
    return tenths;
}

void TCustomReport::SetPageMillimetres(double width, double length, double top, double bottom,
                                       double left, double right) {
    paperWidth_ = width * 10;
    paperLength_ = length * 10;
    topMargin_ = top * 10;
    bottomMargin_ = bottom * 10;
    leftMargin_ = left * 10;
    rightMargin_ = right * 10;
}

TRpCustomBand* TCustomReport::AddBand(std::string name, TRpBandType type, int width, int height) {
    // One band per type, so Band(type) has a single answer. The returned pointer stays good when
    // more bands are added, since the vector moves only the owning pointers.
    if (Band(type)) throw Error("The report has a " + std::string(BandTypeName(type)) + " band");
    bands_.push_back(std::make_unique<TRpCustomBand>(std::move(name), type, width, height));
    return bands_.back().get();
}

TRpCustomBand* TCustomReport::Band(TRpBandType type) const {
    for (const auto& band : bands_)
        if (band->BandType == type) return band.get();
    return nullptr;
}

void TCustomReport::AddComponent(std::unique_ptr<TRpExportFilterComponent> component) {
    components_.push_back(std::move(component));
}

// One generation of the report, into a filter (export run) or onto a print device (print run):
// the run lays the bands out and its output says what each drawing step means there.
class TCustomReport::Generation {
public:
    // Takes the printer from the report, so the caller must have set the run's printer before
    // constructing this.
    Generation(TCustomReport& report, TRpPageOutput& output)
        : report_(report), output_(output), printer_(*report.printer_),
          streaming_(output.Streaming()) {}

    void Run() {
        // Row callbacks during the run see native units; the saved unit comes back when Run is
        // left, by an exception too.
        UnitsScope native(report_);
        printer_.DocumentTitle = report_.ReportTitle;
        report_.pageNumber_ = 0;
        output_.Start(static_cast<int>(Round(report_.paperWidth_)),
                      static_cast<int>(Round(report_.paperLength_)), report_.Font);

        // The first row is fetched before any band is printed, to know whether the report is
        // empty. An empty one without PrintIfEmpty opens no page, yet the output still gets Start
        // and Finish.
        bool hasRow = NeedData();
        if (hasRow || report_.PrintIfEmpty) {
            if (auto* title = report_.Band(btTitle)) PrintBand(*title);
            if (auto* header = report_.Band(btColumnHeader)) PrintBand(*header);
            if (auto* detail = report_.Band(btDetail)) {
                while (hasRow) {
                    PrintBand(*detail);
                    report_.ProcessMessages();
                    hasRow = NeedData();
                }
            }
        }
        if (pageOpen_) ClosePage(true);
        output_.Finish();
    }

private:
    struct UnitsScope {
        explicit UnitsScope(TCustomReport& r) : report(r), saved(r.units_) {
            r.units_ = TRpUnit::Native;
        }
        ~UnitsScope() { report.units_ = saved; }
        TCustomReport& report;
        TRpUnit saved;
    };

    // Without a handler the report has no rows.
    bool NeedData() { return report_.OnNeedData ? report_.OnNeedData() : false; }

    double FooterHeight() const {
        auto* footer = report_.Band(btPageFooter);
        return footer ? footer->SizeY() : 0.0;
    }

    void PrintBand(TRpCustomBand& band) {
        if (!pageOpen_) {
            OpenPage();
        } else {
            const TCustomReport& r = report_;
            // Room left above the footer and bottom margin. With a length of 2970, a margin of
            // 100, no footer and the place at 2700, 170 is left, so a band of 200 goes to a new
            // page. The footer's room is kept on the last page too, even if no footer is printed
            // there.
            long space = streaming_
                             ? Round(r.paperLength_)
                             : Round(r.paperLength_ - r.bottomMargin_ - FooterHeight() - currentY_);
            // A band taller than the paper between its margins would not fit on a fresh page
            // either, so it is printed where it stands.
            bool tooTall = band.SizeY() > r.paperLength_ - r.topMargin_ - r.bottomMargin_;
            if (space < Round(band.SizeY()) && !tooTall) OpenPage();
        }
        EmitBand(band);
    }

    // Prints the page footer of the open page and ends it; the last page has its footer only
    // with the LastPageFooter option.
    void ClosePage(bool last) {
        const TCustomReport& r = report_;
        currentX_ = static_cast<double>(Round(r.leftMargin_));
        double bottom =
            static_cast<double>(Round(r.paperLength_ - r.bottomMargin_ - FooterHeight()));
        // A streaming run has one endless page: its footer follows the last band.
        currentY_ = streaming_ ? std::max(bottom, currentY_) : bottom;
        // Emitted directly: PrintBand could find no room for it and open another page.
        if (auto* footer = report_.Band(btPageFooter); footer && (!last || r.LastPageFooter))
            EmitBand(*footer);
        pageOpen_ = false;
        output_.EndPage();
    }

    // Ends the open page, or the empty page before the first one, and begins the next.
    void OpenPage() {
        // An output gets one EndPage before its first NewPage, so a filter must accept that call
        // with no page begun.
        if (pageOpen_)
            ClosePage(false);
        else
            output_.EndPage();
        output_.NewPage(report_.pageNumber_ == 0);
        // Counted before the headers are printed, so the tests below see 1 on the first page.
        report_.pageNumber_++;
        pageOpen_ = true;
        currentX_ = static_cast<double>(Round(report_.leftMargin_));
        currentY_ = static_cast<double>(Round(report_.topMargin_));
        if (auto* header = report_.Band(btPageHeader);
            header && (report_.pageNumber_ > 1 || report_.FirstPageHeader))
            EmitBand(*header);
        // On the first page Run prints the column header itself, after the title; printing it here
        // as well would repeat it.
        if (report_.pageNumber_ > 1)
            if (auto* header = report_.Band(btColumnHeader)) EmitBand(*header);
    }

    // --- one band and its controls ---

    void EmitBand(TRpCustomBand& band) {
        const double x = currentX_, y = currentY_;
        // A disabled band loses its background and controls, but its frame is still drawn, BandEnd
        // is still called and its height is still used up.
        if (!band.TransparentBand && band.Enabled)
            output_.BandBackground({printer_.XPos(x), printer_.YPos(y),
                                    printer_.XPos(x + band.SizeX()),
                                    printer_.YPos(y + band.SizeY())},
                                   band.Color);
        if (band.Height > 0 && band.Enabled) {
            for (const auto& control : band.Controls()) {
                if (!control->Enabled) continue;
                // Controls are drawn in their order in the band, so later ones lie over earlier
                // ones. A control of any other type is skipped without an error.
                if (auto* label = dynamic_cast<const TRpCustomLabel*>(control.get()))
                    EmitLabel(*label);
                else if (auto* shape = dynamic_cast<const TRpShape*>(control.get()))
                    output_.Shape(*shape, ControlBox(*shape));
                else if (auto* image = dynamic_cast<const TRpImage*>(control.get()))
                    output_.Image(*image, ControlBox(*image));
            }
        }
        if (band.Frame.Any()) {
            TRect rect{printer_.XPos(x), printer_.YPos(y), printer_.XPos(x + band.SizeX()),
                       printer_.YPos(y + band.SizeY() + 1)};
            EmitFrame(band.Frame, rect);
        }
        output_.BandEnd(x, y, band);
        // Moves by whole tenths, rounded as in the room test of PrintBand: a height of 52.9 takes
        // 53.
        currentY_ += static_cast<double>(Round(band.SizeY()));
    }

    void EmitLabel(const TRpCustomLabel& label) {
        double left = currentX_ + label.PosX();
        double top = currentY_ + label.PosY();
        const double width = label.SizeX();
        const double height = label.SizeY();
        const bool framed = label.Frame.Any();

        // A framed label that is not transparent gets this call and FramedLabelBackground below.
        // The filter output handles both, the canvas output only this one.
        if (!label.Transparent) output_.LabelBackground(left, top, width, height, label.Color);

        // A frame's top and left sides push the text in by the frame's width.
        const double s = static_cast<double>(Round(label.Frame.Width * 254.0 / 72.0));
        TRect frameRect;
        if (framed) {
            if (label.Frame.TopSide) top += s;
            if (label.Frame.LeftSide) left += s;
            // With s at 4, a label from 100 to 300 that has a left side now has its text at 104
            // and a rectangle from 100 to 304.
            frameRect = {printer_.XPos(left - s), printer_.YPos(top - s),
                         printer_.XPos(left + width), printer_.YPos(top + height)};
            if (!label.Transparent) output_.FramedLabelBackground(frameRect, label.Color);
        }

        // The x that the text is aligned to: for a label from 100 to 300 it is 100 for left, 300
        // for right and 200 for centre.
        double anchor = left;
        if (label.Alignment == taRightJustify) anchor = left + width;
        if (label.Alignment == taCenter) anchor = left + width / 2;

        // Line height comes from the run's own canvas, in its pixels, and is turned back into
        // tenths.
        const double lineHeight = printer_.Canvas().TextHeight(label.Font) / printer_.YFactor;
        const TRpFont& font = label.Font;
        auto lines =
            FormatLines(label.Caption, label.Width, label.AutoSize, label.WordWrap,
                        [&font](const std::string& text) {
                            // Wrapping is measured in screen pixels because label.Width is in
                            // screen pixels, so a print run breaks lines where an export does.
                            return fonts::TextExtent(font.Name, font.Size, font.Style, text);
                        });
        double y = top;
        for (const std::string& line : lines) {
            // Lines that do not fit the height are dropped, with one tenth of slack. At a height
            // of 100 and lines of 42.3, the second ends at 84.6 and is kept; the third would end
            // at 126.9 and stops the loop.
            if (y + lineHeight > top + height + 1) break;
            output_.TextLine(anchor, y, label.Font, label.Color, label.Alignment, line);
            y += lineHeight;
        }

        if (framed) EmitFrame(label.Frame, frameRect);
    }

    TRpFrameLineWidths FrameLineWidths(int frameWidth) const {
        auto widthFor = [frameWidth](double factor) {
            // A frame of 1 point gives 1.33, so 1 pixel, at 96 per inch, and 8.33, so 8, at 600.
            int w = static_cast<int>(Round(factor * 254.0 / 72.0 * frameWidth));
            // A hairline is one pixel at any resolution, and a frame with a positive width never
            // rounds away to nothing.
            if ((frameWidth > 0 && w <= 0) || frameWidth == -1) w = 1;
            return w;
        };
        return {widthFor(printer_.YFactor), widthFor(printer_.XFactor)};
    }

    // The sides of a frame, after the lines of its control. An error here does not stop the
    // run, except an error of the output file or a want of memory: the save cannot succeed once
    // a write failed, and the user is to read that error, not a later one.
    void EmitFrame(const TRpFrame& frame, const TRect& rect) {
        try {
            output_.Frame(frame, rect, FrameLineWidths(frame.Width));
        } catch (const FileError&) {
            throw;
        } catch (const std::bad_alloc&) {
            throw;
        } catch (...) {
        }
    }

    TRect ControlBox(const TRpControl& control) const {
        double left = currentX_ + control.PosX();
        double top = currentY_ + control.PosY();
        // Each edge is rounded from its own position instead of adding a rounded size, so controls
        // that share an edge in the design share it in pixels.
        return {printer_.XPos(left), printer_.YPos(top), printer_.XPos(left + control.SizeX()),
                printer_.YPos(top + control.SizeY())};
    }

    TCustomReport& report_;
    TRpPageOutput& output_;
    TRpPrinter& printer_;
    const bool streaming_;
    bool pageOpen_ = false;
    // Where the next band begins, in tenths of a millimetre from the paper's corner.
    double currentX_ = 0;
    double currentY_ = 0;
};

void TCustomReport::ExportToFilter(TRpExportFilter& filter) {
    exportFilter_ = &filter;
    exporting_ = true;
    filter.owner_ = this;
    filter.previousPrinter_ = printer_;
    canvasDrawing_ = false;

    TRpPrinter runPrinter;
    printer_ = &runPrinter;
    // The run's printer is a local object, so printer_ must be set back before this function is
    // left by either way out.
    auto restore = [this] {
        printer_ = &ownPrinter_;
        exportFilter_ = nullptr;
        exporting_ = false;
        canvasDrawing_ = true;
    };
    try {
        if (filter.GetWritesPages()) {
            TRpFilterPageOutput output(filter, runPrinter);
            Generation(*this, output).Run();
        } else {
            // Started and finished as a run would, with nothing laid out between.
            filter.Start(static_cast<int>(Round(paperWidth_)),
                         static_cast<int>(Round(paperLength_)), Font);
            filter.Finish();
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TCustomReport::Print(TRpPrintDevice& device) {
    if (!device.Available()) return;
    TRpPrinter runPrinter(device.Canvas());
    // At 600 dots per inch this gives 2.36 pixels per tenth. A result under 0.1, such as from a
    // device reporting 0, is replaced by the screen's factor.
    auto factor = [](double dpi) {
        double f = dpi / 254.0;
        return f < 0.1 ? 96.0 / 254.0 : f;
    };
    runPrinter.XFactor = factor(device.LogicalDpiX());
    runPrinter.YFactor = factor(device.LogicalDpiY());
    // Guards the division. An offset of 100 pixels at 600 per inch is 42 tenths, which XPos
    // subtracts because positions count from the paper's edge and the canvas from the printable
    // area.
    if (device.LogicalDpiX() > 0)
        runPrinter.LeftWaste =
            static_cast<double>(Round(device.PhysicalOffsetX() / device.LogicalDpiX() * 254));
    if (device.LogicalDpiY() > 0)
        runPrinter.TopWaste =
            static_cast<double>(Round(device.PhysicalOffsetY() / device.LogicalDpiY() * 254));

    printer_ = &runPrinter;
    auto restore = [this] { printer_ = &ownPrinter_; };
    try {
        // Inside the try block, so a failure to begin the document also ends in Abort.
        device.BeginDoc(ReportTitle, Copies);
        TRpCanvasPageOutput output(device, runPrinter);
        Generation(*this, output).Run();
        device.EndDoc();
    } catch (...) {
        // Comes before Abort, so the report has its own printer back even if Abort throws.
        restore();
        device.Abort();
        throw;
    }
    restore();
}

} // namespace tracinor
