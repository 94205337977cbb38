#pragma once
// The two-column template of the dictionary.
#include "reports/Impressions.h"

namespace tracinor {

class TReportFichesBis : public TTableTemplate {
public:
    TReportFichesBis();

    TRpLabel* RpLabel3;
    TRpLabel* RpLabel4;
    TRpLabel* RpLabel2;
    TRpLabel* RpLabel9;
};

} // namespace tracinor
