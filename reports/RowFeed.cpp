#include "reports/RowFeed.h"

#include "platform/Errors.h"

namespace tracinor {

const char* ReportTitleOfPage(int page) {
    switch (page) {
    case 1:
        return "Les d\xE9"
               "flexions";
    case 2:
        return "Les intervalles";
    case 3:
        return "Les indices";
    default:
        return "";
    }
}

TRowFeed::TRowFeed(TReportFiches& fiches, TReportFichesBis& fichesBis)
    : fiches_(fiches), fichesBis_(fichesBis) {}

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

bool TRowFeed::FeedReportRow() {
    const int p = Page;
    if (p < 1 || p > 4) return false;
    const ReferenceTable& grid = Table(p);
    int& cursor = CursorOfPage(p);
    if (cursor > grid.RowCount() - 1) {
        cursor = 0;
        return false;
    }
    if (p <= 3) {
        fiches_.RpLabel1->Caption = ReportTitleOfPage(p);
        fiches_.RpLabel2->Caption = grid.Cell(0, cursor);
        fiches_.RpLabel9->Caption = grid.Cell(1, cursor);
        fiches_.RpLabel10->Caption = grid.Cell(2, cursor);
        fiches_.RpLabel12->Caption = grid.Cell(3, cursor);
    } else {
        fichesBis_.RpLabel2->Caption = grid.Cell(0, cursor);
        fichesBis_.RpLabel9->Caption = grid.Cell(1, cursor);
    }
    cursor++;
    return true;
}

TTableReports::TTableReports() : Feed(ReportFiches, ReportFichesBis) {
    ReportFiches.OnNeedData = [this] { return Feed.FeedReportRow(); };
    ReportFichesBis.OnNeedData = [this] { return Feed.FeedReportRow(); };
}

TCustomReport& TTableReports::TemplateOfPage(int page) {
    if (page >= 1 && page <= 3) return ReportFiches;
    if (page == 4) return ReportFichesBis;
    throw Error("No table on page " + std::to_string(page));
}

void TTableReports::BeginRun(int page) {
    TemplateOfPage(page);
    Feed.Page = page;
    Feed.CursorOfPage(page) = 1;
}

void TTableReports::Export(int page, TRpExportFilter& filter) {
    BeginRun(page);
    TemplateOfPage(page).ExportToFilter(filter);
}

void TTableReports::Print(int page, TRpPrintDevice& device) {
    BeginRun(page);
    TemplateOfPage(page).Print(device);
}

} // namespace tracinor
