// SPDX-License-Identifier: GPL-3.0-or-later
#include "report_run/TraceFilter.h"

#include <cmath>
#include <cstdio>

#include "platform/CodePages.h"
#include "platform/Numbers.h"

namespace tracinor {
namespace {

// Turns the calls a report run makes on its filter into lines of text. Small helpers give each
// kind of value a fixed form, and names and texts are converted from Windows-1252 to UTF-8 on the
// way out. Start and Finish go through the base filter before they write their line. The class
// adds no state but the output stream, held by reference, so the stream must outlive the filter.
std::string Whole(double v) {
    return std::to_string(std::lround(v));
}

std::string Fixed4(double v) {
    return FormatFixed(v, 4);
}

// System colours are resolved first, and the digits come out red first although a TColor holds red
// in its lowest byte: clMaroon, 0x000080, gives 800000. Each part is masked to 8 bits, so six
// digits and the terminator fit the buffer.
std::string Hex(TColor color) {
    TColor rgb = ColorToRGB(color);
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X", RedOf(rgb), GreenOf(rgb), BlueOf(rgb));
    return buffer;
}

// Letters keep the order B, I, U, S, so bold with underline gives BU. No style gives a dash, which
// keeps the field from being empty.
std::string StyleLetters(unsigned style) {
    std::string letters;
    if (style & fsBold) letters += 'B';
    if (style & fsItalic) letters += 'I';
    if (style & fsUnderline) letters += 'U';
    if (style & fsStrikeOut) letters += 'S';
    return letters.empty() ? "-" : letters;
}

} // namespace

TRpTraceFilter::TRpTraceFilter(std::ostream& out) : TRpExportFilter(""), out_(out) {}

void TRpTraceFilter::Start(int paperWidth, int paperHeight, const TRpFont& font) {
    TRpExportFilter::Start(paperWidth, paperHeight, font);
    out_ << "Start " << paperWidth << ' ' << paperHeight << ' ' << Utf8FromCp1252(font.Name) << ' '
         << font.Size << '\n';
}

void TRpTraceFilter::EndPage() {
    out_ << "EndPage\n";
}

void TRpTraceFilter::Finish() {
    TRpExportFilter::Finish();
    out_ << "Finish\n";
}

void TRpTraceFilter::NewPage() {
    out_ << "NewPage\n";
}

void TRpTraceFilter::GraphicOut(double x, double y, const TRpControl& control) {
    out_ << "GraphicOut " << Whole(x) << ' ' << Whole(y) << ' ';
    // The control's runtime type picks the form of the line; what is neither shape nor image still
    // gets its size.
    if (auto* shape = dynamic_cast<const TRpShape*>(&control)) {
        out_ << "shape " << ShapeTypeName(shape->Shape) << ' ' << shape->Width << 'x'
             << shape->Height << " brush=" << BrushStyleName(shape->Brush.Style) << ':'
             << Hex(shape->Brush.Color) << " pen=" << PenStyleName(shape->Pen.Style) << ':'
             << Hex(shape->Pen.Color) << ':' << shape->Pen.Width;
    } else if (dynamic_cast<const TRpImage*>(&control)) {
        out_ << "image " << control.Width << 'x' << control.Height;
    } else {
        out_ << "control " << control.Width << 'x' << control.Height;
    }
    out_ << " name=" << (control.Name.empty() ? "-" : Utf8FromCp1252(control.Name)) << '\n';
}

void TRpTraceFilter::BandOut(double x, double y, double expandedHeight, const TRpCustomBand& band) {
    out_ << "BandOut " << Whole(x) << ' ' << Whole(y) << ' ' << Whole(expandedHeight) << ' '
         << Utf8FromCp1252(band.Name) << '\n';
}

// Positions keep four decimals here, while GraphicOut and BandOut round to whole numbers. The
// background colour is not written.
void TRpTraceFilter::TextOut(double x, double y, const TRpFont& font, TColor, TAlignment alignment,
                             const std::string& text) {
    out_ << "TextOut " << Fixed4(x) << ' ' << Fixed4(y) << ' ' << AlignmentName(alignment) << ' '
         << Utf8FromCp1252(font.Name) << ' ' << font.Size << ' ' << StyleLetters(font.Style) << ' '
         << Hex(font.Color) << " \"" << Utf8FromCp1252(text) << "\"\n";
}

} // namespace tracinor
