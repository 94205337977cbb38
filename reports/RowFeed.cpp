// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/RowFeed.h"

#include "platform/Errors.h"

namespace tracinor {

// Delivers a table one row per request: SetSource binds a page to its table and template, then
// FeedReportRow copies the row at that page's cursor into the detail labels and advances the
// cursor.
int& TRowFeed::CursorOfPage(int page) {
    switch (page) {
    case 1:
        return RowCursor1;
    case 2:
        return RowCursor2;
    case 3:
        return RowCursor3;
    case 4:
        return RowCursor4;
    default:
        throw Error("No table on page " + std::to_string(page));
    }
}

void TRowFeed::SetSource(int page, const TFeedSource& source) {
    // Called only for its check: it throws for a page outside 1 to 4 before the array is indexed.
    CursorOfPage(page);
    sources_[static_cast<size_t>(page)] = source;
}

bool TRowFeed::FeedReportRow() {
    const int p = Page;
    if (p < 1 || p > 4) return false;
    const TFeedSource& source = sources_[static_cast<size_t>(p)];
    if (!source.Table || !source.Template) return false;
    int& cursor = CursorOfPage(p);
    // With 3 rows, cursors 0 to 2 deliver and 3 ends the run; an empty table ends at once.
    if (cursor > source.Table->RowCount() - 1) {
        cursor = 0;
        return false;
    }
    if (source.Title) source.Template->Title->Caption = source.Title;
    const std::vector<TRpLabel*>& cells = source.Template->DetailCells;
    for (size_t column = 0; column < cells.size(); ++column)
        cells[column]->Caption = source.Table->Cell(static_cast<int>(column), cursor);
    cursor++;
    return true;
}

} // namespace tracinor
