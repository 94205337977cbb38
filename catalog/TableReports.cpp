// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/TableReports.h"

#include "catalog/TableSheet.h"

namespace tracinor {

TTableReports::TTableReports() {
    ReportFiches.OnNeedData = [this] { return Feed.FeedReportRow(); };
    ReportFichesBis.OnNeedData = [this] { return Feed.FeedReportRow(); };
    // The four-column template shows the title its table's rows bring; the dictionary's
    // template carries its own.
    for (const TableDescriptor& table : TableDescriptors())
        Feed.SetSource(
            table.Number,
            {&table.Cells(), &TemplateOfPage(table.Number),
             table.Template == TTemplateKind::FourColumns ? table.ReportTitle : nullptr});
}

TTableTemplate& TTableReports::TemplateOfPage(int page) {
    switch (TableOfPage(page).Template) {
    case TTemplateKind::FourColumns:
        return ReportFiches;
    case TTemplateKind::Dictionary:
        return ReportFichesBis;
    }
    return ReportFiches;
}

TTableTemplate& TTableReports::BeginRun(int page) {
    TTableTemplate& report = TemplateOfPage(page);
    Feed.Page = page;
    Feed.CursorOfPage(page) = 1;
    return report;
}

void TTableReports::Export(int page, TRpExportFilter& filter) {
    TTableTemplate& report = BeginRun(page);
    // The table's cells, for a filter that writes them rather than the pages (the workbook).
    report.Sheet.reset();
    if (!filter.GetWritesPages()) report.Sheet = TableSheet(TableOfPage(page));
    report.ExportToFilter(filter);
}

void TTableReports::Print(int page, TRpPrintDevice& device) {
    BeginRun(page).Print(device);
}

} // namespace tracinor
