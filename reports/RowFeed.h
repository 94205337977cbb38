#pragma once
// The row feed of the templates, and the two templates kept together for the commands.
#include "app/tables/ReferenceTables.h"
#include "reports/Impressions.h"
#include "reports/Impressionsbis.h"

namespace tracinor {

// Report titles of the four-column tables, by page.
const char* ReportTitleOfPage(int page);

class TRowFeed {
public:
    TRowFeed(TReportFiches& fiches, TReportFichesBis& fichesBis);

    // Grid rows the next request delivers, per table.
    int RowCursor1 = 0;
    int RowCursor2 = 0;
    int RowCursor3 = 0;
    int RowCursor4 = 0;

    // The page whose table the requests read (0 to 5); fixed for the length of a run.
    int Page = 0;

    int& CursorOfPage(int page);
    // Loads the next row of the page's table into its template's detail labels; false at the
    // end of the table (the cursor then goes back to 0).
    bool FeedReportRow();

private:
    TReportFiches& fiches_;
    TReportFichesBis& fichesBis_;
};

// Both templates, their row feed, and the runs the table commands start.
class TTableReports {
public:
    TTableReports();
    TTableReports(const TTableReports&) = delete;
    TTableReports& operator=(const TTableReports&) = delete;

    TReportFiches ReportFiches;
    TReportFichesBis ReportFichesBis;
    TRowFeed Feed;

    static bool HasTable(int page) { return page >= 1 && page <= 4; }
    // The template of a table page (1 to 3: four columns, 4: dictionary).
    TCustomReport& TemplateOfPage(int page);
    // One save or print of the page's table: the cursor goes to 1 and the page stays fixed for
    // the whole run.
    void Export(int page, TRpExportFilter& filter);
    void Print(int page, TRpPrintDevice& device);

private:
    void BeginRun(int page);
};

} // namespace tracinor
