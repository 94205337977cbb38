// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Excel filter: the streaming run's single page as a one-sheet workbook of binary records
// (beginning of file, code page, font, cell format, dimensions, one cell per non-empty text, end
// of file).
#include <optional>
#include <string>

#include "export/text/AbstractExportFilter.h"
#include "platform/RegionalSettings.h"

namespace tracinor {

class TRpXLSFilter : public TRpAbstractExportFilter {
public:
    // The formula-environment constant that holds the next free row.
    static constexpr const char* kRowConstant = "___XLGlobRow";
    enum CellKind { kNumberCell = 2, kLabelCell = 3 };
    static constexpr size_t kMaxLabel = 255;
    // The rows of a sheet.
    static constexpr long kMaxRows = 65536;

    explicit TRpXLSFilter(std::string fileName);

    std::string GetDescription() const override;
    std::string GetExtension() const override;
    std::string GetFilterName() const override;
    bool GetStreaming() const override;
    void OpenStream(const std::string& fileName) override;
    void CloseStream() override;
    void NewPage() override;
    void TextOut(double x, double y, const TRpFont& font, TColor backColor, TAlignment alignment,
                 const std::string& text) override;
    void WritePage() override;
    // One number cell (kind 2, `text` read under the regional decimal separator) or one label
    // cell (kind 3, its first 255 characters).
    virtual void WriteCell(int kind, int row, int column, const std::string& text);

    // `text` as a number under the regional decimal separator, when the whole of it is one:
    // an optional sign, digits with at most one decimal separator, an optional exponent.
    static std::optional<double> ReadNumber(const std::string& text,
                                            const RegionalSettings& settings);

private:
    void WriteWorkbookFormats();
    void WriteRecord(int identifier, const std::string& data);
    // The next free row kept in the owner's formulas; 0 without an owner or a readable value.
    long RunningRow() const;
    static std::string RowLimitMessage();

    long firstRow_ = 0; // the running row when the page began
};

// The registration component of the Excel filter: keeps its class in the filter list while it
// exists (no template holds one).
class TRpExcelFilter : public TRpExportFilterComponent {
public:
    explicit TRpExcelFilter(std::string name = "RpExcelFilter1");
};

} // namespace tracinor
