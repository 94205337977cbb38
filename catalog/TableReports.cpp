#include "catalog/TableReports.h"

namespace tracinor {

// A reference table as the row feed reads it.
class TTableReports::Rows : public TFeedTable {
public:
    explicit Rows(const ReferenceTable& table) : table_(table) {}
    int RowCount() const override { return table_.RowCount(); }
    const std::string& Cell(int column, int row) const override { return table_.Cell(column, row); }

private:
    const ReferenceTable& table_;
};

TTableReports::TTableReports() {
    ReportFiches.OnNeedData = [this] { return Feed.FeedReportRow(); };
    ReportFichesBis.OnNeedData = [this] { return Feed.FeedReportRow(); };
    for (const TableDescriptor& table : TableDescriptors()) {
        rows_.push_back(std::make_unique<Rows>(table.Cells()));
        Feed.SetSource(table.Number, {rows_.back().get(), &TemplateOfPage(table.Number),
                                      table.FeedSetsTitle ? table.ReportTitle : nullptr});
    }
}

TTableReports::~TTableReports() = default;

TTableTemplate& TTableReports::TemplateOfPage(int page) {
    switch (TableOfPage(page).Template) {
    case TTemplateKind::FourColumns:
        return ReportFiches;
    case TTemplateKind::Dictionary:
        return ReportFichesBis;
    }
    return ReportFiches;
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
