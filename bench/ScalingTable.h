// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A synthetic four-column table of any length, saved through the four-column template the way a
// save of a reference table runs: the template's data event asks the row feed for every detail
// row. Shared by the scaling benchmark and the one-save program that measures memory.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalog/SaveFormats.h"
#include "reports/Impressions.h"
#include "reports/RowFeed.h"

namespace tracinor::bench {

// Rows in the manner of the reference tables: a parameter name, then values, ranges and units
// under the French regional format; some cells long enough to wrap, some empty.
// The cells are made as the feed reads them, so the table itself takes no memory that grows
// with its rows.
class SyntheticTable : public TFeedTable {
public:
    explicit SyntheticTable(int rows) : rows_(rows) {}
    int RowCount() const override { return rows_ + 1; }
    const std::string& Cell(int column, int row) const override {
        std::string& cell = cells_[static_cast<size_t>(column) % 4];
        static const char* const headings[] = {"Param\xE8tre", "Enfants", "Hommes", "Femmes"};
        const std::string n = std::to_string(row);
        if (row == 0)
            cell = headings[column % 4];
        else if (column == 0)
            cell = row % 9 == 0 ? "Amplitude de l' onde R en D1, d\xE9rivation " + n
                                : "Intervalle " + n;
        else if (column == 1)
            cell = row % 5 == 0 ? "" : std::to_string(row % 90) + ",5";
        else if (column == 2)
            cell = std::to_string(60 + row % 40) + " - " + std::to_string(100 + row % 20) + " ms";
        else
            cell = row % 3 == 0 ? "< 2,5 mm" : "1 " + std::to_string(100 + row % 900);
        return cell;
    }

private:
    int rows_;
    mutable std::string cells_[4];
};

// One save of the table in the format with the given extension ("csv" ... "xml") into `path`;
// the size of the file written.
inline uintmax_t SaveRows(const SyntheticTable& table, const std::string& extension,
                          const std::filesystem::path& path) {
    const SaveFileType* type = FindFileType(TableFileTypes(), extension);
    if (!type) throw std::invalid_argument("no format " + extension);
    TReportFiches report;
    TRowFeed feed;
    feed.SetSource(1, {&table, &report, "Table synth\xE9tique"});
    report.OnNeedData = [&feed] { return feed.FeedReportRow(); };
    feed.Page = 1;
    feed.RowCursor1 = 1;
    {
        const std::unique_ptr<TRpExportFilter> filter = type->Create(path.string());
        report.ExportToFilter(*filter);
    }
    return std::filesystem::file_size(path);
}

inline const char* const kFormats[] = {"csv", "doc", "htm", "pdf", "rtf", "txt", "xls", "xml"};

} // namespace tracinor::bench
