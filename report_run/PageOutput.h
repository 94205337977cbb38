// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a run's pages go: the drawing steps of a band and its controls, each told what it means
// by the destination, an export filter or the print canvas.
#include <string>

#include "report_run/Controls.h"
#include "report_run/ExportFilter.h"
#include "report_run/Printer.h"
#include "report_run/Types.h"

namespace tracinor {

// The thickness of a frame's lines in run pixels.
struct TRpFrameLineWidths {
    int vertical;   // thickness of horizontal lines, measured vertically
    int horizontal; // thickness of vertical lines, measured horizontally
};

// The destination of one run. Positions in tenths of a millimetre are turned into run pixels
// through the run's printer object; rectangles come in run pixels.
class TRpPageOutput {
public:
    explicit TRpPageOutput(TRpPrinter& printer) : printer_(printer) {}
    virtual ~TRpPageOutput() = default;
    TRpPageOutput(const TRpPageOutput&) = delete;
    TRpPageOutput& operator=(const TRpPageOutput&) = delete;

    // Whether the run's page is one endless page (bands never open a new one).
    virtual bool Streaming() const = 0;
    // The start and the end of the run; the page size in tenths of a millimetre.
    virtual void Start(int paperWidth, int paperLength, const TRpFont& font) = 0;
    virtual void Finish() = 0;
    // The end of a page, and the start of the next; `first` for the run's first page.
    virtual void EndPage() = 0;
    virtual void NewPage(bool first) = 0;

    // The background of a band that is not transparent.
    virtual void BandBackground(const TRect& rect, TColor color) = 0;
    // The background of a label that is not transparent, at the label's place and size.
    virtual void LabelBackground(double left, double top, double width, double height,
                                 TColor color) = 0;
    // The background of a framed label that is not transparent, over its frame's rectangle.
    virtual void FramedLabelBackground(const TRect& frameRect, TColor color) = 0;
    // One line of a label's caption, empty lines included: (x, y) is the alignment anchor and
    // the top of the line.
    virtual void TextLine(double x, double y, const TRpFont& font, TColor backColor,
                          TAlignment alignment, const std::string& text) = 0;
    // The sides of a frame around `rect`.
    virtual void Frame(const TRpFrame& frame, const TRect& rect,
                       const TRpFrameLineWidths& widths) = 0;
    virtual void Shape(const TRpShape& shape, const TRect& box) = 0;
    virtual void Image(const TRpImage& image, const TRect& box) = 0;
    // The band is complete; (x, y) is where it began.
    virtual void BandEnd(double x, double y, const TRpCustomBand& band) = 0;

protected:
    TRpPrinter& printer_;
};

// An export run: every step is a call of the filter.
class TRpFilterPageOutput : public TRpPageOutput {
public:
    TRpFilterPageOutput(TRpExportFilter& filter, TRpPrinter& printer)
        : TRpPageOutput(printer), filter_(filter) {}

    bool Streaming() const override;
    void Start(int paperWidth, int paperLength, const TRpFont& font) override;
    void Finish() override;
    void EndPage() override;
    void NewPage(bool first) override;
    void BandBackground(const TRect& rect, TColor color) override;
    void LabelBackground(double left, double top, double width, double height,
                         TColor color) override;
    void FramedLabelBackground(const TRect& frameRect, TColor color) override;
    void TextLine(double x, double y, const TRpFont& font, TColor backColor, TAlignment alignment,
                  const std::string& text) override;
    void Frame(const TRpFrame& frame, const TRect& rect, const TRpFrameLineWidths& widths) override;
    void Shape(const TRpShape& shape, const TRect& box) override;
    void Image(const TRpImage& image, const TRect& box) override;
    void BandEnd(double x, double y, const TRpCustomBand& band) override;

private:
    TRpExportFilter& filter_;
};

// A print run: the steps are drawn on the printer object's canvas, the device's page.
class TRpCanvasPageOutput : public TRpPageOutput {
public:
    TRpCanvasPageOutput(TRpPrintDevice& device, TRpPrinter& printer)
        : TRpPageOutput(printer), device_(device) {}

    bool Streaming() const override { return false; }
    void Start(int, int, const TRpFont&) override {}
    void Finish() override {}
    void EndPage() override {}
    void NewPage(bool first) override;
    void BandBackground(const TRect& rect, TColor color) override;
    void LabelBackground(double left, double top, double width, double height,
                         TColor color) override;
    void FramedLabelBackground(const TRect&, TColor) override {}
    void TextLine(double x, double y, const TRpFont& font, TColor backColor, TAlignment alignment,
                  const std::string& text) override;
    void Frame(const TRpFrame& frame, const TRect& rect, const TRpFrameLineWidths& widths) override;
    void Shape(const TRpShape& shape, const TRect& box) override;
    void Image(const TRpImage& image, const TRect& box) override;
    void BandEnd(double, double, const TRpCustomBand&) override {}

private:
    TRpPrintDevice& device_;
};

} // namespace tracinor
