// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The row feed of the templates: on each row request of a run it copies the next row of the
// table being run into its template's detail labels.
#include <array>
#include <string>

#include "reports/Impressions.h"

namespace tracinor {

// A table as the feed reads it: cells addressed by (column, row), row 0 the header row.
class TFeedTable {
public:
    virtual int RowCount() const = 0;
    virtual const std::string& Cell(int column, int row) const = 0;

protected:
    ~TFeedTable() = default;
};

// What the requests of a page read and fill.
struct TFeedSource {
    const TFeedTable* Table = nullptr;
    TTableTemplate* Template = nullptr;
    // Set on the template's title label with every row; null leaves the template's own title.
    const char* Title = nullptr;
};

class TRowFeed {
public:
    // Grid rows the next request delivers, per table.
    int RowCursor1 = 0;
    int RowCursor2 = 0;
    int RowCursor3 = 0;
    int RowCursor4 = 0;

    // The page whose table the requests read (0 to 5); fixed for the length of a run.
    int Page = 0;

    // The cursor of a table page (1 to 4); raises Error for any other page.
    int& CursorOfPage(int page);
    // The table and template of a table page (1 to 4).
    void SetSource(int page, const TFeedSource& source);
    // Loads the next row of the page's table into its template's detail labels; false at the
    // end of the table (the cursor then goes back to 0) and on a page without a table.
    bool FeedReportRow();

private:
    std::array<TFeedSource, 5> sources_{};
};

} // namespace tracinor
