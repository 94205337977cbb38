// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The base of the CSV and Excel filters: it gathers a page's text items, numbers their
// positions into columns and lines, and hands the numbered page to the concrete filter.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/OutputSink.h"
#include "report_run/ExportFilter.h"

namespace tracinor {

// One text item of the current page. X and Y hold tenths of a millimetre as received until the
// page is processed, then the column and line numbers (0 when none was found). The text itself
// lives in the page's text pool, from the previous entry's end to TextEnd.
struct TTextEntry {
    size_t TextEnd = 0;
    double X = 0;
    double Y = 0;
};

struct TRpPositionEntry {
    double Exact = 0; // the first value that created the entry
    int Number = 0;
    bool Numbered = false;
};

// Clusters positions that round to the same whole tenth of a millimetre and numbers the
// distinct positions in ascending order, in time proportional to the number of positions (and
// the logarithm of the number of entries).
class TRpPositions {
public:
    double Latitude = 1.0;

    void BeginUpdate() { collecting_ = true; }
    // True when x made a new entry.
    bool AddPosition(double x);
    void EndUpdate();
    // The number of the first entry (in list order) within the latitude of x. When none is, the
    // entry whose position rounds as x does gives its number, so no collected position is left
    // without one; 0 when no entry is within the latitude or rounds as x does.
    int GetPosition(double x) const;

    const std::vector<TRpPositionEntry>& Entries() const { return entries_; }

private:
    std::vector<TRpPositionEntry> entries_;
    static size_t Hash(long rounded);
    std::vector<uint32_t> slots_;      // while collecting: the entries by their rounded position
    std::vector<uint32_t> byPosition_; // entries by exact position, then list order
    bool collecting_ = false;
};

class TRpAbstractExportFilter : public TRpExportFilter {
public:
    explicit TRpAbstractExportFilter(std::string fileName);
    ~TRpAbstractExportFilter() override;

    std::string GetDescription() const override;
    std::string GetExtension() const override;
    std::string GetFilterName() const override;
    bool GetStreaming() const override;
    void Start(int paperWidth, int paperHeight, const TRpFont& font) override;
    void EndPage() override;
    void Finish() override;
    void NewPage() override;
    void GraphicOut(double x, double y, const TRpControl& control) override;
    void BandOut(double x, double y, double expandedHeight, const TRpCustomBand& band) override;
    void TextOut(double x, double y, const TRpFont& font, TColor backColor, TAlignment alignment,
                 const std::string& text) override;

    // The steps of a page and of the output, which the concrete filters override.
    virtual void OpenStream(const std::string& fileName);
    virtual void CloseStream();
    virtual void ProcessPage();
    virtual void WritePage();

    int LineCount() const { return lineCount_; }
    int ColumnCount() const { return columnCount_; }
    double PositionLatitude() const { return positionLatitude_; }
    const std::vector<TTextEntry>& Entries() const { return entries_; }
    std::string_view EntryText(size_t entry) const;

protected:
    void WriteString(std::string_view s);
    void WriteLine(std::string_view s);
    // The text of the first entry at (column, line), numbers from 1; empty when none.
    std::string_view GetText(int column, int line) const;
    // After processing: for every occupied cell, the first entry in it, by line and then by
    // column. Entries whose column or line is 0 occupy no cell.
    const std::vector<uint32_t>& CellEntries() const { return cells_; }
    // The distinct line positions above 0 received so far on the page: each is a line of its
    // own unless it lies within 1.0 of an earlier one.
    size_t LinePositions() const { return linePositions_; }

    double positionLatitude_ = 0;
    // Whether the columns are numbered over the whole document rather than page by page: the
    // pages are then kept as they come and numbered and written at Finish, so that a column
    // missing from one page (the title's, on a page without the title) still counts there and
    // every text stays in the column of its position on every page. Set before the run starts.
    bool documentColumns_ = false;

private:
    void ClearPage();
    // Numbers the page's columns, lines and cells, the columns by `columns`, and writes it.
    void NumberAndWritePage(const TRpPositions& columns);

    // With documentColumns_: the pages received, each its items and texts as they came, and
    // the column positions of all of them.
    struct TKeptPage {
        std::vector<TTextEntry> Entries;
        std::string Texts;
    };
    std::vector<TKeptPage> keptPages_;
    TRpPositions documentColumnPositions_;

    std::vector<TTextEntry> entries_;
    std::string texts_; // the page's texts, one after the other
    std::vector<uint32_t> cells_;
    TRpPositions lines_; // the page's line positions, gathered as the texts come
    size_t linePositions_ = 0;
    OutputSink stream_;
    int lineCount_ = 0;
    int columnCount_ = 0;
};

} // namespace tracinor
