// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/text/AsciiFilter.h"

#include "platform/Errors.h"
#include "platform/Rounding.h"

namespace tracinor {
namespace {

// Character cells are narrower than an em: this many cells per em across the line.
constexpr double kCellsPerEm = 1.7;

} // namespace

TRpAsciiExportFilter::TRpAsciiExportFilter(std::string fileName)
    : TRpExportFilter(std::move(fileName)) {}

TRpAsciiExportFilter::~TRpAsciiExportFilter() = default;

std::string TRpAsciiExportFilter::GetDescription() const {
    return "Text export (ASCII) filter";
}
std::string TRpAsciiExportFilter::GetExtension() const {
    return "TXT";
}
std::string TRpAsciiExportFilter::GetFilterName() const {
    return "Text file";
}

// The filter keeps its active flag clear: it performs no common start or finish.
void TRpAsciiExportFilter::Start(int, int paperHeight, const TRpFont& font) {
    if (lineCount_ == 0) file_.OpenFile(FileName(), Output());
    charWidth_ = font.Size * 254.0 / 72.0;
    charHeight_ = charWidth_;
    lineCount_ = static_cast<int>(Round(paperHeight / charHeight_));
}

void TRpAsciiExportFilter::TextOut(double x, double y, const TRpFont&, TColor, TAlignment alignment,
                                   const std::string& text) {
    double col = x / charWidth_ * kCellsPerEm;
    const double length = static_cast<double>(text.size());
    if (alignment == taRightJustify) col -= length;
    // A centred text is centred on its anchor.
    if (alignment == taCenter) col -= length / 2;
    const long row = Round(y / charHeight_);
    if (row < 0 || row >= kLineBuffers) throw Error("Range check error");

    std::string& line = lines_[static_cast<size_t>(row)];
    std::vector<Span>& spans = spans_[static_cast<size_t>(row)];
    const long cell = Round(col);
    size_t begin = cell < 1 ? 0 : static_cast<size_t>(cell - 1);
    // A text never covers an earlier text of its line: it moves on to one blank after the
    // earlier text it would reach into.
    if (!text.empty()) {
        for (bool moved = true; moved;) {
            moved = false;
            for (const Span& span : spans)
                if (begin < span.end && span.begin < begin + text.size()) {
                    begin = span.end + 1;
                    moved = true;
                }
        }
    }
    if (line.size() < begin) line.resize(begin, ' ');
    line.replace(begin, text.size(), text);
    if (!text.empty()) spans.push_back({begin, begin + text.size()});
}

void TRpAsciiExportFilter::EndPage() {
    if (lineCount_ > kLineBuffers) throw Error("Range check error");
    for (int i = 0; i < lineCount_; ++i) {
        const std::string& line = lines_[static_cast<size_t>(i)];
        if (line.empty()) continue;
        file_.WriteLine(line);
    }
}

void TRpAsciiExportFilter::NewPage() {
    for (std::string& line : lines_)
        line.clear();
    for (std::vector<Span>& spans : spans_)
        spans.clear();
}

void TRpAsciiExportFilter::Finish() {
    file_.Commit();
}

void TRpAsciiExportFilter::GraphicOut(double, double, const TRpControl&) {}

void TRpAsciiExportFilter::BandOut(double, double, double, const TRpCustomBand&) {}

TRpTextFilter::TRpTextFilter(std::string name)
    : TRpExportFilterComponent(std::move(name), "TRpAsciiExportFilter",
                               FactoryOf<TRpAsciiExportFilter>()) {}

} // namespace tracinor
