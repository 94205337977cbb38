// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/TableSheet.h"

#include "reports/Impressions.h"

namespace tracinor {

// Copies a table's cells row by row into a workbook sheet, then adds the footer lines and creator
// around them.
TRpSheet SheetOfCells(const TFeedTable& cells, int columns, const std::string& title) {
    TRpSheet sheet;
    sheet.Name = title;
    sheet.Title = title;
    for (int row = 0; row < cells.RowCount(); ++row) {
        // Row 0 fills Headers; each later row first appends an empty entry, so row 3 lands in
        // Rows[2].
        std::vector<std::string>& target = row == 0 ? sheet.Headers : sheet.Rows.emplace_back();
        for (int column = 0; column < columns; ++column)
            target.push_back(cells.Cell(column, row));
    }
    sheet.FooterLines = {kReportCreditLine, kReportVersionLine};
    sheet.Creator = "Tracinor";
    return sheet;
}

TRpSheet TableSheet(const TableDescriptor& table) {
    return SheetOfCells(table.Cells(), table.Cells().ColCount(), table.ReportTitle);
}

} // namespace tracinor
