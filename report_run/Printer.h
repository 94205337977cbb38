// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The run's printer object, its page canvas, and the device a print run draws on.
#include <string>

#include "platform/Pictures.h"
#include "platform/Rounding.h"
#include "report_run/Types.h"

namespace tracinor {

// A drawing surface in pixels of its own resolution. Export runs measure on a screen canvas and
// draw nothing; print runs draw on the printer's page.
class TRpCanvas {
public:
    virtual ~TRpCanvas() = default;

    // Text extent of `text` in this canvas's pixels.
    virtual int TextWidth(const TRpFont& font, const std::string& text) = 0;
    // Pixel height of "W" in `font` on this canvas.
    virtual int TextHeight(const TRpFont& font) = 0;

    // Drawing, used by print runs only.
    virtual void FillRect(const TRect& rect, TColor color);
    // One line of text; (x, y) is the top of the line and, by alignment, its left end, right
    // end or centre. Transparent background, not clipped.
    virtual void DrawTextLine(int x, int y, TAlignment alignment, const TRpFont& font,
                              const std::string& text);
    // A shape with its pen and brush in the box.
    virtual void DrawShape(TRpShapeType shape, const TRect& box, const TRpPen& pen,
                           const TRpBrush& brush);
    // A picture drawn into `dest` (stretched when dest differs from its size), clipped to `clip`.
    virtual void DrawPicture(const Picture& picture, const TRect& dest, const TRect& clip);
};

// Measures with the installed fonts at 96 pixels per inch; draws nothing.
class TRpScreenCanvas : public TRpCanvas {
public:
    int TextWidth(const TRpFont& font, const std::string& text) override;
    int TextHeight(const TRpFont& font) override;
};

class TRpPrinter {
public:
    TRpPrinter();
    explicit TRpPrinter(TRpCanvas& canvas);
    // The canvas may be the printer's own screen canvas: a copy would point into the original.
    TRpPrinter(const TRpPrinter&) = delete;
    TRpPrinter& operator=(const TRpPrinter&) = delete;

    double XFactor = 96.0 / 254.0; // pixels per tenth of a millimetre
    double YFactor = 96.0 / 254.0;
    double LeftWaste = 0; // tenths of a millimetre
    double TopWaste = 0;
    int Progress = 0; // percent
    std::string DocumentTitle;

    int XPos(double x) const { return static_cast<int>(Round((x - LeftWaste) * XFactor)); }
    int YPos(double y) const { return static_cast<int>(Round((y - TopWaste) * YFactor)); }

    TRpCanvas& Canvas() { return *canvas_; }

private:
    TRpScreenCanvas screen_;
    TRpCanvas* canvas_;
};

// The system's current printer as a print run uses it.
class TRpPrintDevice {
public:
    virtual ~TRpPrintDevice() = default;
    // False when the system has no printer installed: the run then does nothing.
    virtual bool Available() = 0;
    virtual double LogicalDpiX() = 0;
    virtual double LogicalDpiY() = 0;
    // Physical offsets of the printable area from the paper's edge, in printer pixels.
    virtual double PhysicalOffsetX() = 0;
    virtual double PhysicalOffsetY() = 0;
    // Begins the document (A4 portrait, `copies` copies) and its first page.
    virtual void BeginDoc(const std::string& title, int copies) = 0;
    virtual void NewPage() = 0;
    virtual void EndDoc() = 0;
    virtual void Abort() = 0;
    virtual TRpCanvas& Canvas() = 0;
};

} // namespace tracinor
