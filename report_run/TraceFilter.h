// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A filter that writes one line per call it receives, for inspecting a run.
#include <ostream>

#include "report_run/ExportFilter.h"

namespace tracinor {

class TRpTraceFilter : public TRpExportFilter {
public:
    // Lines go to `out` in UTF-8.
    explicit TRpTraceFilter(std::ostream& out);

    void Start(int paperWidth, int paperHeight, const TRpFont& font) override;
    void EndPage() override;
    void Finish() override;
    void NewPage() override;
    void GraphicOut(double x, double y, const TRpControl& control) override;
    void BandOut(double x, double y, double expandedHeight, const TRpCustomBand& band) override;
    void TextOut(double x, double y, const TRpFont& font, TColor backColor, TAlignment alignment,
                 const std::string& text) override;

private:
    std::ostream& out_;
};

} // namespace tracinor
