// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Both templates and their row feed, kept together for the commands: one save or print of a
// table page.
#include "catalog/TableCatalog.h"
#include "reports/Impressions.h"
#include "reports/Impressionsbis.h"
#include "reports/RowFeed.h"

namespace tracinor {

class TTableReports {
public:
    TTableReports();
    TTableReports(const TTableReports&) = delete;
    TTableReports& operator=(const TTableReports&) = delete;

    TReportFiches ReportFiches;
    TReportFichesBis ReportFichesBis;
    TRowFeed Feed;

    // The template a table page is laid out with; raises Error for a page without a table.
    TTableTemplate& TemplateOfPage(int page);
    // One save or print of the page's table: the cursor goes to 1 and the page stays fixed for
    // the whole run. A workbook filter (TRpXLSXFilter) is given the table's sheet first.
    void Export(int page, TRpExportFilter& filter);
    void Print(int page, TRpPrintDevice& device);

private:
    // Sets the page's cursor to 1 and fixes the page; the page's template.
    TTableTemplate& BeginRun(int page);
};

} // namespace tracinor
