#include "report_run/Report.h"

#include <algorithm>

#include "platform/Errors.h"
#include "platform/Fonts.h"
#include "platform/Rounding.h"
#include "report_run/TextLayout.h"

namespace tracinor {

int64_t TRpFormulaEnvironment::GetConstant(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end()) throw Error("Unknown identifier: " + name);
    return it->second;
}

TCustomReport::TCustomReport() = default;
TCustomReport::~TCustomReport() = default;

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

// One generation of the report, into a filter (export run) or onto a print device (print run).
class TCustomReport::Generation {
public:
    Generation(TCustomReport& report, TRpExportFilter* filter, TRpPrintDevice* device)
        : report_(report), filter_(filter), device_(device), printer_(*report.printer_),
          streaming_(filter && filter->GetStreaming()) {}

    void Run() {
        UnitsScope native(report_);
        printer_.DocumentTitle = report_.ReportTitle;
        report_.pageNumber_ = 0;
        if (filter_ && !filter_->Active())
            filter_->Start(static_cast<int>(Round(report_.paperWidth_)),
                           static_cast<int>(Round(report_.paperLength_)), report_.Font);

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
        if (filter_) filter_->Finish();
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
            long space = streaming_
                             ? Round(r.paperLength_)
                             : Round(r.paperLength_ - r.bottomMargin_ - FooterHeight() - currentY_);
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
        if (auto* footer = report_.Band(btPageFooter); footer && (!last || r.LastPageFooter))
            EmitBand(*footer);
        pageOpen_ = false;
        if (filter_) filter_->EndPage();
    }

    void OpenPage() {
        if (pageOpen_) {
            ClosePage(false);
        } else if (filter_) {
            filter_->EndPage();
        }
        if (filter_)
            filter_->NewPage();
        else if (device_ && report_.pageNumber_ > 0)
            device_->NewPage();
        report_.pageNumber_++;
        pageOpen_ = true;
        currentX_ = static_cast<double>(Round(report_.leftMargin_));
        currentY_ = static_cast<double>(Round(report_.topMargin_));
        if (auto* header = report_.Band(btPageHeader);
            header && (report_.pageNumber_ > 1 || report_.FirstPageHeader))
            EmitBand(*header);
        if (report_.pageNumber_ > 1)
            if (auto* header = report_.Band(btColumnHeader)) EmitBand(*header);
    }

    // --- one band and its controls ---

    void EmitBand(TRpCustomBand& band) {
        const double x = currentX_, y = currentY_;
        if (!band.TransparentBand && band.Enabled) {
            TRect rect{printer_.XPos(x), printer_.YPos(y), printer_.XPos(x + band.SizeX()),
                       printer_.YPos(y + band.SizeY())};
            if (filter_) {
                TRpShape background = FillShape(band.Color, rect);
                filter_->GraphicOut(rect.Left, rect.Top, background);
            } else {
                printer_.Canvas().FillRect(rect, band.Color);
            }
        }
        if (band.Height > 0 && band.Enabled) {
            for (const auto& control : band.Controls()) {
                if (!control->Enabled) continue;
                if (auto* label = dynamic_cast<const TRpCustomLabel*>(control.get()))
                    EmitLabel(*label);
                else if (auto* shape = dynamic_cast<const TRpShape*>(control.get()))
                    EmitShape(*shape);
                else if (auto* image = dynamic_cast<const TRpImage*>(control.get()))
                    EmitImage(*image);
            }
        }
        if (band.Frame.Any()) {
            TRect rect{printer_.XPos(x), printer_.YPos(y), printer_.XPos(x + band.SizeX()),
                       printer_.YPos(y + band.SizeY() + 1)};
            EmitFrame(band.Frame, rect);
        }
        if (filter_) filter_->BandOut(x, y, 0, band);
        currentY_ += static_cast<double>(Round(band.SizeY()));
    }

    static TRpShape FillShape(TColor color, const TRect& rect) {
        TRpShape shape;
        shape.Shape = rpsRectangle;
        shape.Brush = {bsSolid, color};
        shape.Pen.Style = psClear;
        shape.Width = rect.Width();
        shape.Height = rect.Height();
        return shape;
    }

    void EmitLabel(const TRpCustomLabel& label) {
        double left = currentX_ + label.PosX();
        double top = currentY_ + label.PosY();
        const double width = label.SizeX();
        const double height = label.SizeY();
        const bool framed = label.Frame.Any();

        if (!label.Transparent) {
            if (filter_) {
                if (label.Color != clWhite) {
                    TRpShape background = FillShape(label.Color, {});
                    background.Width = printer_.XPos(width);
                    background.Height = printer_.YPos(height);
                    filter_->GraphicOut(printer_.XPos(left), printer_.YPos(top), background);
                }
            } else {
                printer_.Canvas().FillRect({printer_.XPos(left), printer_.YPos(top),
                                            printer_.XPos(left + width),
                                            printer_.YPos(top + height)},
                                           label.Color);
            }
        }

        const double s = static_cast<double>(Round(label.Frame.Width * 254.0 / 72.0));
        TRect frameRect;
        if (framed) {
            if (label.Frame.TopSide) top += s;
            if (label.Frame.LeftSide) left += s;
            frameRect = {printer_.XPos(left - s), printer_.YPos(top - s),
                         printer_.XPos(left + width), printer_.YPos(top + height)};
            if (filter_ && !label.Transparent) {
                TRpShape fill = FillShape(label.Color, frameRect);
                filter_->GraphicOut(frameRect.Left, frameRect.Top, fill);
            }
        }

        double anchor = left;
        if (label.Alignment == taRightJustify) anchor = left + width;
        if (label.Alignment == taCenter) anchor = left + width / 2;

        const double lineHeight = printer_.Canvas().TextHeight(label.Font) / printer_.YFactor;
        const TRpFont& font = label.Font;
        auto lines =
            FormatLines(label.Caption, label.Width, label.AutoSize, label.WordWrap,
                        [&font](const std::string& text) {
                            return fonts::TextExtent(font.Name, font.Size, font.Style, text);
                        });
        double y = top;
        for (const std::string& line : lines) {
            if (y + lineHeight > top + height + 1) break;
            if (filter_)
                filter_->TextOut(anchor, y, label.Font, label.Color, label.Alignment, line);
            else if (!line.empty())
                printer_.Canvas().DrawTextLine(printer_.XPos(anchor), printer_.YPos(y),
                                               label.Alignment, label.Font, line);
            y += lineHeight;
        }

        if (framed) EmitFrame(label.Frame, frameRect);
    }

    struct LineWidths {
        int vertical;   // thickness of horizontal lines, measured vertically
        int horizontal; // thickness of vertical lines, measured horizontally
    };

    LineWidths FrameLineWidths(int frameWidth) const {
        auto widthFor = [frameWidth](double factor) {
            int w = static_cast<int>(Round(factor * 254.0 / 72.0 * frameWidth));
            if ((frameWidth > 0 && w <= 0) || frameWidth == -1) w = 1;
            return w;
        };
        return {widthFor(printer_.YFactor), widthFor(printer_.XFactor)};
    }

    // The sides of a frame, after the lines of its control. An error here does not stop the
    // run, except an error of the output file: the save cannot succeed once a write failed, and
    // the user is to read that error, not a later one.
    void EmitFrame(const TRpFrame& frame, const TRect& rect) {
        try {
            const LineWidths lw = FrameLineWidths(frame.Width);
            if (!filter_) {
                DrawFrameStrips(frame, rect, lw);
                return;
            }
            if (frame.All()) {
                TRpShape outline;
                outline.Shape = rpsRectangle;
                outline.Brush = {bsClear, clWhite};
                outline.Pen = {psSolid, frame.Color, lw.vertical};
                outline.Width = rect.Width();
                outline.Height = rect.Height();
                filter_->GraphicOut(rect.Left, rect.Top, outline);
                return;
            }
            auto side = [&](TRpShapeType type, int x, int y, int w, int h, int penWidth) {
                TRpShape line;
                line.Shape = type;
                line.Brush = {bsClear, clWhite};
                line.Pen = {psSolid, frame.Color, penWidth};
                line.Width = w;
                line.Height = h;
                filter_->GraphicOut(x, y, line);
            };
            if (frame.TopSide)
                side(rpsHorLine, rect.Left, rect.Top, rect.Width(), lw.vertical, lw.vertical);
            if (frame.BottomSide)
                side(rpsHorLine, rect.Left, rect.Bottom - lw.vertical, rect.Width(), lw.vertical,
                     lw.vertical);
            if (frame.LeftSide)
                side(rpsVertLine, rect.Left, rect.Top, lw.horizontal, rect.Height(), lw.horizontal);
            if (frame.RightSide)
                side(rpsVertLine, rect.Right - lw.horizontal, rect.Top, lw.horizontal,
                     rect.Height(), lw.horizontal);
        } catch (const FileError&) {
            throw;
        } catch (...) {
        }
    }

    void DrawFrameStrips(const TRpFrame& frame, const TRect& r, const LineWidths& lw) {
        TRpCanvas& canvas = printer_.Canvas();
        if (frame.TopSide)
            canvas.FillRect({r.Left, r.Top, r.Right, r.Top + lw.vertical}, frame.Color);
        if (frame.LeftSide)
            canvas.FillRect({r.Left, r.Top, r.Left + lw.horizontal, r.Bottom}, frame.Color);
        if (frame.RightSide)
            canvas.FillRect({r.Right - lw.horizontal, r.Top, r.Right, r.Bottom}, frame.Color);
        if (frame.BottomSide)
            canvas.FillRect({r.Left, r.Bottom - lw.vertical, r.Right, r.Bottom}, frame.Color);
    }

    TRect ControlBox(const TRpControl& control) const {
        double left = currentX_ + control.PosX();
        double top = currentY_ + control.PosY();
        return {printer_.XPos(left), printer_.YPos(top), printer_.XPos(left + control.SizeX()),
                printer_.YPos(top + control.SizeY())};
    }

    void EmitShape(const TRpShape& shape) {
        TRect box = ControlBox(shape);
        if (filter_)
            filter_->GraphicOut(box.Left, box.Top, shape);
        else
            printer_.Canvas().DrawShape(shape.Shape, box, shape.Pen, shape.Brush);
    }

    void EmitImage(const TRpImage& image) {
        TRect box = ControlBox(image);
        if (filter_) {
            filter_->GraphicOut(box.Left, box.Top, image);
            return;
        }
        if (image.Picture.Empty()) return;
        if (image.Stretch) {
            printer_.Canvas().DrawPicture(image.Picture, box, box);
            return;
        }
        const double ppi = kScreenPixelsPerInch;
        int w = static_cast<int>(Round(image.Picture.Width() / ppi * 254 * printer_.XFactor));
        int h = static_cast<int>(Round(image.Picture.Height() / ppi * 254 * printer_.YFactor));
        TRect dest{box.Left, box.Top, box.Left + w, box.Top + h};
        if (image.Center) {
            int dx = (box.Width() - w) / 2, dy = (box.Height() - h) / 2;
            dest = {dest.Left + dx, dest.Top + dy, dest.Right + dx, dest.Bottom + dy};
        }
        printer_.Canvas().DrawPicture(image.Picture, dest, box);
    }

    TCustomReport& report_;
    TRpExportFilter* filter_;
    TRpPrintDevice* device_;
    TRpPrinter& printer_;
    const bool streaming_;
    bool pageOpen_ = false;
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
    auto restore = [this] {
        printer_ = &ownPrinter_;
        exportFilter_ = nullptr;
        exporting_ = false;
        canvasDrawing_ = true;
    };
    try {
        Generation(*this, &filter, nullptr).Run();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TCustomReport::Print(TRpPrintDevice& device) {
    if (!device.Available()) return;
    TRpPrinter runPrinter(device.Canvas());
    auto factor = [](double dpi) {
        double f = dpi / 254.0;
        return f < 0.1 ? 96.0 / 254.0 : f;
    };
    runPrinter.XFactor = factor(device.LogicalDpiX());
    runPrinter.YFactor = factor(device.LogicalDpiY());
    if (device.LogicalDpiX() > 0)
        runPrinter.LeftWaste =
            static_cast<double>(Round(device.PhysicalOffsetX() / device.LogicalDpiX() * 254));
    if (device.LogicalDpiY() > 0)
        runPrinter.TopWaste =
            static_cast<double>(Round(device.PhysicalOffsetY() / device.LogicalDpiY() * 254));

    printer_ = &runPrinter;
    auto restore = [this] { printer_ = &ownPrinter_; };
    try {
        device.BeginDoc(ReportTitle, Copies);
        Generation(*this, nullptr, &device).Run();
        device.EndDoc();
    } catch (...) {
        restore();
        device.Abort();
        throw;
    }
    restore();
}

} // namespace tracinor
