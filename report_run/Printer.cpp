// SPDX-License-Identifier: GPL-3.0-or-later
#include "report_run/Printer.h"

#include "platform/fonts/Fonts.h"

namespace tracinor {

// Gives every canvas drawing steps that do nothing, so one that only measures overrides just the
// two text measures. The screen canvas passes these to the font services, and a printer measures
// on its own screen canvas unless handed another.
void TRpCanvas::FillRect(const TRect&, TColor) {}
void TRpCanvas::DrawTextLine(int, int, TAlignment, const TRpFont&, const std::string&) {}
void TRpCanvas::DrawShape(TRpShapeType, const TRect&, const TRpPen&, const TRpBrush&) {}
void TRpCanvas::DrawPicture(const Picture&, const TRect&, const TRect&) {}

int TRpScreenCanvas::TextWidth(const TRpFont& font, const std::string& text) {
    return fonts::TextExtent(font.Name, font.Size, font.Style, text);
}

int TRpScreenCanvas::TextHeight(const TRpFont& font) {
    return fonts::TextHeight(font.Name, font.Size, font.Style);
}

TRpPrinter::TRpPrinter() : canvas_(&screen_) {}
// Keeps only the address: the canvas must outlive the printer.
TRpPrinter::TRpPrinter(TRpCanvas& canvas) : canvas_(&canvas) {}

} // namespace tracinor
