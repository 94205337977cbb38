// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The four reference tables, as plain data: cells addressed by (column, row), row 0 the header
// row. Texts are Windows-1252 bytes, blanks included.
#include <string>
#include <vector>

#include "reports/RowFeed.h"

namespace tracinor {

// The row feed of the templates reads a table through its `TFeedTable` face.
class ReferenceTable : public TFeedTable {
public:
    ReferenceTable(int number, int columns, int rows, const char* const* cells);

    int Number() const { return number_; } // 1 deflections, 2 intervals, 3 indices, 4 dictionary
    int ColCount() const { return columns_; }
    int RowCount() const override { return rows_; }
    // Raises Error outside the table.
    const std::string& Cell(int column, int row) const override;

private:
    int number_;
    int columns_;
    int rows_;
    std::vector<std::string> cells_;
};

// Table 1 to 4; raises Error for any other number.
const ReferenceTable& Table(int number);

} // namespace tracinor
