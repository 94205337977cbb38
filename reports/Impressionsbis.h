// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two-column template of the dictionary.
#include "reports/Impressions.h"

namespace tracinor {

class TReportFichesBis : public TTableTemplate {
public:
    TReportFichesBis();

    TRpLabel* TermHeading;    // RpLabel3
    TRpLabel* MeaningHeading; // RpLabel4
    TRpLabel* TermCell;       // RpLabel2
    TRpLabel* MeaningCell;    // RpLabel9
};

} // namespace tracinor
