// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The four-column template of tables 1 to 3, and what both templates share.
#include <vector>

#include "report_run/Report.h"

namespace tracinor {

// Page set-up, report font and options common to both templates, and their title band with
// the logo and the title label.
// The controls keep their designed names ("RpLabel1", "RpImage4", ...): the filters and the trace
// see them.
class TTableTemplate : public TCustomReport {
public:
    TRpCustomBand* PageHeaderBand1;
    TRpCustomBand* ColumnHeaderBand1;
    TRpCustomBand* DetailBand1;
    TRpCustomBand* PageFooterBand1;
    TRpImage* Logo;                  // RpImage4
    TRpLabel* Title;                 // RpLabel1
    TRpShape* FooterRule = nullptr;  // RpShape1
    TRpShape* ColumnRule = nullptr;  // RpShape2
    TRpLabel* CreditLine = nullptr;  // RpLabel11
    TRpLabel* VersionLine = nullptr; // RpLabel13
    // The detail band's labels in column order: the row feed copies column i into the i-th.
    std::vector<TRpLabel*> DetailCells;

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

    TRpLabel* ParameterHeading; // RpLabel3
    TRpLabel* ChildrenHeading;  // RpLabel7
    TRpLabel* MenHeading;       // RpLabel8
    TRpLabel* WomenHeading;     // RpLabel4
    TRpLabel* ParameterCell;    // RpLabel2
    TRpLabel* ChildrenCell;     // RpLabel9
    TRpLabel* MenCell;          // RpLabel10
    TRpLabel* WomenCell;        // RpLabel12
};

} // namespace tracinor
