// SPDX-License-Identifier: GPL-3.0-or-later
#include "report_run/PageOutput.h"

#include "platform/Rounding.h"
#include "platform/fonts/Fonts.h"

namespace tracinor {
namespace {

// A solid rectangle of `color` without outline, of the size of `rect`.
TRpShape FillShape(TColor color, const TRect& rect) {
    TRpShape shape;
    shape.Shape = rpsRectangle;
    shape.Brush = {bsSolid, color};
    shape.Pen.Style = psClear;
    shape.Width = rect.Width();
    shape.Height = rect.Height();
    return shape;
}

// An unfilled outline of `color`: a frame drawn as one rectangle, or one of its sides.
TRpShape OutlineShape(TRpShapeType type, TColor color, int penWidth, int width, int height) {
    TRpShape shape;
    shape.Shape = type;
    shape.Brush = {bsClear, clWhite};
    shape.Pen = {psSolid, color, penWidth};
    shape.Width = width;
    shape.Height = height;
    return shape;
}

} // namespace

// --- export run ---

bool TRpFilterPageOutput::Streaming() const {
    return filter_.GetStreaming();
}

void TRpFilterPageOutput::Start(int paperWidth, int paperLength, const TRpFont& font) {
    if (!filter_.Active()) filter_.Start(paperWidth, paperLength, font);
}

void TRpFilterPageOutput::Finish() {
    filter_.Finish();
}

void TRpFilterPageOutput::EndPage() {
    filter_.EndPage();
}

void TRpFilterPageOutput::NewPage(bool) {
    filter_.NewPage();
}

void TRpFilterPageOutput::BandBackground(const TRect& rect, TColor color) {
    TRpShape background = FillShape(color, rect);
    filter_.GraphicOut(rect.Left, rect.Top, background);
}

// A white label sends no background of its own: the page is white.
void TRpFilterPageOutput::LabelBackground(double left, double top, double width, double height,
                                          TColor color) {
    if (color == clWhite) return;
    TRpShape background = FillShape(color, {});
    background.Width = printer_.XPos(width);
    background.Height = printer_.YPos(height);
    filter_.GraphicOut(printer_.XPos(left), printer_.YPos(top), background);
}

void TRpFilterPageOutput::FramedLabelBackground(const TRect& frameRect, TColor color) {
    TRpShape fill = FillShape(color, frameRect);
    filter_.GraphicOut(frameRect.Left, frameRect.Top, fill);
}

void TRpFilterPageOutput::TextLine(double x, double y, const TRpFont& font, TColor backColor,
                                   TAlignment alignment, const std::string& text) {
    filter_.TextOut(x, y, font, backColor, alignment, text);
}

// A frame of four sides is one outlined rectangle; other frames are one line per side.
void TRpFilterPageOutput::Frame(const TRpFrame& frame, const TRect& rect,
                                const TRpFrameLineWidths& lw) {
    if (frame.All()) {
        const TRpShape outline =
            OutlineShape(rpsRectangle, frame.Color, lw.vertical, rect.Width(), rect.Height());
        filter_.GraphicOut(rect.Left, rect.Top, outline);
        return;
    }
    auto side = [&](TRpShapeType type, int x, int y, int w, int h, int penWidth) {
        const TRpShape line = OutlineShape(type, frame.Color, penWidth, w, h);
        filter_.GraphicOut(x, y, line);
    };
    if (frame.TopSide)
        side(rpsHorLine, rect.Left, rect.Top, rect.Width(), lw.vertical, lw.vertical);
    if (frame.BottomSide)
        side(rpsHorLine, rect.Left, rect.Bottom - lw.vertical, rect.Width(), lw.vertical,
             lw.vertical);
    if (frame.LeftSide)
        side(rpsVertLine, rect.Left, rect.Top, lw.horizontal, rect.Height(), lw.horizontal);
    if (frame.RightSide)
        side(rpsVertLine, rect.Right - lw.horizontal, rect.Top, lw.horizontal, rect.Height(),
             lw.horizontal);
}

void TRpFilterPageOutput::Shape(const TRpShape& shape, const TRect& box) {
    filter_.GraphicOut(box.Left, box.Top, shape);
}

void TRpFilterPageOutput::Image(const TRpImage& image, const TRect& box) {
    filter_.GraphicOut(box.Left, box.Top, image);
}

void TRpFilterPageOutput::BandEnd(double x, double y, const TRpCustomBand& band) {
    filter_.BandOut(x, y, 0, band);
}

// --- print run ---

// The device's document begins with its first page.
void TRpCanvasPageOutput::NewPage(bool first) {
    if (!first) device_.NewPage();
}

void TRpCanvasPageOutput::BandBackground(const TRect& rect, TColor color) {
    printer_.Canvas().FillRect(rect, color);
}

void TRpCanvasPageOutput::LabelBackground(double left, double top, double width, double height,
                                          TColor color) {
    printer_.Canvas().FillRect({printer_.XPos(left), printer_.YPos(top),
                                printer_.XPos(left + width), printer_.YPos(top + height)},
                               color);
}

// An empty line draws nothing.
void TRpCanvasPageOutput::TextLine(double x, double y, const TRpFont& font, TColor,
                                   TAlignment alignment, const std::string& text) {
    if (text.empty()) return;
    printer_.Canvas().DrawTextLine(printer_.XPos(x), printer_.YPos(y), alignment, font, text);
}

// Each side is a filled strip inside the rectangle.
void TRpCanvasPageOutput::Frame(const TRpFrame& frame, const TRect& r,
                                const TRpFrameLineWidths& lw) {
    TRpCanvas& canvas = printer_.Canvas();
    if (frame.TopSide) canvas.FillRect({r.Left, r.Top, r.Right, r.Top + lw.vertical}, frame.Color);
    if (frame.LeftSide)
        canvas.FillRect({r.Left, r.Top, r.Left + lw.horizontal, r.Bottom}, frame.Color);
    if (frame.RightSide)
        canvas.FillRect({r.Right - lw.horizontal, r.Top, r.Right, r.Bottom}, frame.Color);
    if (frame.BottomSide)
        canvas.FillRect({r.Left, r.Bottom - lw.vertical, r.Right, r.Bottom}, frame.Color);
}

void TRpCanvasPageOutput::Shape(const TRpShape& shape, const TRect& box) {
    printer_.Canvas().DrawShape(shape.Shape, box, shape.Pen, shape.Brush);
}

// A stretched picture fills its box; any other is drawn at its physical size (screen pixels at
// 96 per inch), from the box's corner or centred in it, and clipped to the box.
void TRpCanvasPageOutput::Image(const TRpImage& image, const TRect& box) {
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

} // namespace tracinor
