#include "reports/Impressionsbis.h"

namespace tracinor {

TReportFichesBis::TReportFichesBis() {
    RpLabel1->Caption = "Le dictionnaire";
    RpLabel3 = AddLabel(ColumnHeaderBand1, "RpLabel3", 36, 14, 213, 23, 14, taLeftJustify,
                        "Param\xE8tres");
    AddColumnRule();
    RpLabel4 = AddLabel(ColumnHeaderBand1, "RpLabel4", 264, 14, 418, 23, 14, taLeftJustify,
                        "Interpr\xE9tation");
    RpLabel2 = AddLabel(DetailBand1, "RpLabel2", 36, 2, 213, 17, 9, taLeftJustify, "");
    RpLabel9 = AddLabel(DetailBand1, "RpLabel9", 264, 2, 418, 17, 9, taLeftJustify, "");
    AddPageFooter();
}

} // namespace tracinor
