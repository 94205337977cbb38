// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/Impressionsbis.h"

namespace tracinor {

// Lays out a two-column report template: headings in the column header band and, at the same left
// edges and widths, empty detail labels for a row feed to fill.
TReportFichesBis::TReportFichesBis() {
    Title->Caption = "Le dictionnaire";
    TermHeading = AddLabel(ColumnHeaderBand1, "RpLabel3", 36, 14, 213, 23, 14, taLeftJustify,
                           "Param\xE8tres");
    AddColumnRule();
    MeaningHeading = AddLabel(ColumnHeaderBand1, "RpLabel4", 264, 14, 418, 23, 14, taLeftJustify,
                              "Interpr\xE9tation");
    TermCell = AddLabel(DetailBand1, "RpLabel2", 36, 2, 213, 17, 9, taLeftJustify, "");
    MeaningCell = AddLabel(DetailBand1, "RpLabel9", 264, 2, 418, 17, 9, taLeftJustify, "");
    // This order is the column order: TRowFeed writes table column 0 to the first label.
    DetailCells = {TermCell, MeaningCell};
    AddPageFooter();
}

} // namespace tracinor
