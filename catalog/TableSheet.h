// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sheet a workbook save writes: a table's own cells, not the pages of its template.
#include <string>

#include "catalog/TableCatalog.h"
#include "export/sheet/XlsxFilter.h"
#include "reports/RowFeed.h"

namespace tracinor {

// `columns` cells of every row of `cells` (row 0 the column headers), as the grid shows them and
// Copier puts them on the clipboard; `title` names the sheet and heads it; the four-column
// template's credit and version lines are its printed footer.
TRpSheet SheetOfCells(const TFeedTable& cells, int columns, const std::string& title);

// The sheet of a table: its cells under its saved title.
TRpSheet TableSheet(const TableDescriptor& table);

} // namespace tracinor
