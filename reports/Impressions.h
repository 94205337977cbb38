#pragma once
// The four-column template of tables 1 to 3, and what both templates share.
#include "report_run/ReportRun.h"

namespace tracinor {

// Page set-up, report font and options common to both templates, and their title band with
// the logo and the title label.
class TTableTemplate : public TCustomReport {
public:
    TRpCustomBand* PageHeaderBand1;
    TRpCustomBand* ColumnHeaderBand1;
    TRpCustomBand* DetailBand1;
    TRpCustomBand* PageFooterBand1;
    TRpImage* RpImage4;
    TRpLabel* RpLabel1;
    TRpShape* RpShape1 = nullptr;
    TRpShape* RpShape2 = nullptr;
    TRpLabel* RpLabel11 = nullptr;
    TRpLabel* RpLabel13 = nullptr;

protected:
    TTableTemplate();
    // The column header's rule, added where the column header band lists it.
    void AddColumnRule();
    // The page footer band: its rule and the two credit lines.
    void AddPageFooter();
    static TRpLabel* AddLabel(TRpCustomBand* band, const char* name, int left, int top, int width,
                              int height, int points, TAlignment alignment,
                              const std::string& caption);
};

// Credit and version lines of the page footer.
extern const char* const kReportCreditLine;
extern const char* const kReportVersionLine;

class TReportFiches : public TTableTemplate {
public:
    TReportFiches();

    TRpLabel* RpLabel3;
    TRpLabel* RpLabel7;
    TRpLabel* RpLabel8;
    TRpLabel* RpLabel4;
    TRpLabel* RpLabel2;
    TRpLabel* RpLabel9;
    TRpLabel* RpLabel10;
    TRpLabel* RpLabel12;
};

} // namespace tracinor
