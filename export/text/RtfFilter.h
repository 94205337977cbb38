// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The RTF filter (also saved under the .doc name): one paragraph per occupied point of the
// page, its items separated by tab stops at their positions.
#include <memory>
#include <string>
#include <vector>

#include "platform/files/OutputSink.h"
#include "platform/fonts/FontFamilies.h"
#include "report_run/ExportFilter.h"

namespace tracinor {

struct TRpRTFItem {
    TColor FontColor = clBlack; // as the font holds it, system colours unresolved
    unsigned FontStyle = 0;     // FontStyleBits
    int FontSize = 0;           // half-points
    int FontIndex = -1;         // position in the font list, -1 when not installed
    double X = 0, Y = 0;        // tenths of a millimetre
    TAlignment Alignment = taLeftJustify;
    std::string Text; // escaped
};

// The items of one point of the page, in ascending X order.
struct TRpRTFLineItem {
    std::vector<TRpRTFItem> Items;
};

class TRpRTFExportFilter : public TRpExportFilter {
public:
    explicit TRpRTFExportFilter(std::string fileName);
    ~TRpRTFExportFilter() override;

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

    // The installed font families the font table lists (listed once per process).
    static const std::vector<FontFamily>& FontList();
    // The 18 colours of the colour table, platform colour values (red in the lowest byte).
    static const TColor kColorTable[18];
    // "\" "{" "}" each preceded by a backslash, a line end as "\line", a tab as "\tab", a byte
    // above 0x7F as "\'hh" (lower-case hexadecimal); the other control characters left out;
    // every other byte unchanged.
    static std::string Escape(const std::string& text);

    int SlotCount() const { return slotCount_; }
    double SlotHeight() const { return slotHeight_; }
    const std::string& Header() const { return header_; }
    const std::string& FontTable() const { return fontTable_; }
    const std::string& ColorTable() const { return colorTable_; }

private:
    int slotCount_ = 0;
    std::unique_ptr<std::vector<TRpRTFLineItem>> slots_;
    OutputSink file_;
    // The font list the run's font table was made from; none before Start.
    const std::vector<FontFamily>* fontList_ = &kNoFonts;
    static inline const std::vector<FontFamily> kNoFonts;
    double slotHeight_ = 254.0 / 72.0;
    std::string header_, fontTable_, colorTable_, defaultLanguage_;
    bool pendingPageBreak_ = false;
    bool started_ = false;
    double topMargin_ = 720, bottomMargin_ = 720, leftMargin_ = 720, rightMargin_ = 720;
    double paperLength_ = 0, paperWidth_ = 0; // twips
};

// The registration component of the RTF filter: keeps its class in the filter list while it
// exists (no template holds one).
class TRpRTFFilter : public TRpExportFilterComponent {
public:
    explicit TRpRTFFilter(std::string name = "RpRTFFilter1");
};

} // namespace tracinor
