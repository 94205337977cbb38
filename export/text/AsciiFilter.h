// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plain-text filter: the page's texts laid on a grid of character cells.
#include <array>
#include <string>
#include <vector>

#include "platform/files/OutputSink.h"
#include "report_run/ExportFilter.h"

namespace tracinor {

class TRpAsciiExportFilter : public TRpExportFilter {
public:
    static constexpr int kLineBuffers = 201;

    explicit TRpAsciiExportFilter(std::string fileName);
    ~TRpAsciiExportFilter() override;

    std::string GetDescription() const override;
    std::string GetExtension() const override;
    std::string GetFilterName() const override;
    void Start(int paperWidth, int paperHeight, const TRpFont& font) override;
    void EndPage() override;
    void Finish() override;
    void NewPage() override;
    void GraphicOut(double x, double y, const TRpControl& control) override;
    void BandOut(double x, double y, double expandedHeight, const TRpCustomBand& band) override;
    void TextOut(double x, double y, const TRpFont& font, TColor backColor, TAlignment alignment,
                 const std::string& text) override;

    int LineCount() const { return lineCount_; }
    double CharWidth() const { return charWidth_; }
    double CharHeight() const { return charHeight_; }
    const std::string& LineBuffer(int index) const { return lines_.at(static_cast<size_t>(index)); }

private:
    // Where a text of a line lies: first character and one past its last, counted from 0.
    struct Span {
        size_t begin, end;
    };

    int lineCount_ = 0;
    std::array<std::string, kLineBuffers> lines_;
    std::array<std::vector<Span>, kLineBuffers> spans_;
    OutputSink file_;
    double charWidth_ = 0;
    double charHeight_ = 0;
};

// The registration component of the plain-text filter: keeps its class in the filter list while
// it exists (no template holds one).
class TRpTextFilter : public TRpExportFilterComponent {
public:
    explicit TRpTextFilter(std::string name = "RpTextFilter1");
};

} // namespace tracinor
