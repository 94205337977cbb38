#include "reports/Impressions.h"

#include "resources/Resources.h"

namespace tracinor {

const char* const kReportCreditLine = "Tracinor : valeurs normales de l'\xE9lectrocardiogramme";
const char* const kReportVersionLine = "Version 1.0 - valeurs de r\xE9"
                                       "f\xE9rence, sans substitut au jugement clinique";

namespace {

constexpr TColor kTitleColor = 4802889; // RGB(73, 73, 73)

const Picture& Logo() {
    static const Picture logo = Picture::FromJpeg(
        std::vector<uint8_t>(kRpImage4JpegData, kRpImage4JpegData + kRpImage4JpegSize));
    return logo;
}

} // namespace

TRpLabel* TTableTemplate::AddLabel(TRpCustomBand* band, const char* name, int left, int top,
                                   int width, int height, int points, TAlignment alignment,
                                   const std::string& caption) {
    TRpLabel* label = band->Add<TRpLabel>(name);
    label->SetBounds(left, top, width, height);
    label->Font.Name = "Arial";
    label->Font.Size = points;
    label->Font.Color = clWindowText;
    label->Alignment = alignment;
    label->Caption = caption;
    label->Color = clWhite;
    label->Transparent = false;
    label->AutoSize = false;
    label->AutoStretch = false;
    label->WordWrap = true;
    label->Frame.Color = clBlack;
    return label;
}

TTableTemplate::TTableTemplate() {
    SetPageMillimetres(210, 297, 10, 10, 10, 10);
    Font.Name = "Arial";
    Font.Size = 10;
    Font.Color = clWindowText;
    FirstPageHeader = true;
    LastPageFooter = true;
    PrintIfEmpty = true;
    ShowProgress = false;
    ReportTitle = " Aper\xE7u avant impression";
    Copies = 1;

    PageHeaderBand1 = AddBand("PageHeaderBand1", btTitle, 718, 115);
    ColumnHeaderBand1 = AddBand("ColumnHeaderBand1", btColumnHeader, 718, 62);
    DetailBand1 = AddBand("DetailBand1", btDetail, 718, 25);
    PageFooterBand1 = AddBand("PageFooterBand1", btPageFooter, 718, 72);

    RpImage4 = PageHeaderBand1->Add<TRpImage>("RpImage4");
    RpImage4->SetBounds(143, 6, 433, 66);
    RpImage4->Picture = Logo();
    RpImage4->AutoSize = true;
    RpImage4->Stretch = false;
    RpImage4->Center = false;

    RpLabel1 = AddLabel(PageHeaderBand1, "RpLabel1", 115, 80, 489, 34, 22, taCenter, "Tracinor");
    RpLabel1->Font.Color = kTitleColor;
}

void TTableTemplate::AddColumnRule() {
    RpShape2 = ColumnHeaderBand1->Add<TRpShape>("RpShape2");
    RpShape2->SetBounds(34, 44, 650, 2);
    RpShape2->Shape = rpsRectangle;
    RpShape2->Brush = {bsSolid, clGray};
    RpShape2->Pen = {psSolid, clBlack, 1};
}

void TTableTemplate::AddPageFooter() {
    RpShape1 = PageFooterBand1->Add<TRpShape>("RpShape1");
    RpShape1->SetBounds(34, 12, 650, 2);
    RpShape1->Shape = rpsRectangle;
    RpShape1->Brush = {bsSolid, clGray};
    RpShape1->Pen = {psSolid, clBlack, 1};
    RpLabel11 =
        AddLabel(PageFooterBand1, "RpLabel11", 102, 30, 513, 19, 12, taCenter, kReportCreditLine);
    RpLabel13 =
        AddLabel(PageFooterBand1, "RpLabel13", 102, 49, 513, 19, 12, taCenter, kReportVersionLine);
}

TReportFiches::TReportFiches() {
    auto framed = [](TRpLabel* label, bool leftSide) {
        label->Frame.LeftSide = leftSide;
        label->Frame.RightSide = true;
        label->Frame.Width = 1;
        return label;
    };
    RpLabel3 = framed(
        AddLabel(ColumnHeaderBand1, "RpLabel3", 36, 14, 247, 23, 14, taCenter, "Param\xE8tres"),
        true);
    AddColumnRule();
    RpLabel7 = framed(
        AddLabel(ColumnHeaderBand1, "RpLabel7", 292, 14, 125, 23, 14, taCenter, "Enfants"), false);
    RpLabel8 = framed(
        AddLabel(ColumnHeaderBand1, "RpLabel8", 425, 14, 125, 23, 14, taCenter, "Hommes"), false);
    RpLabel4 = framed(
        AddLabel(ColumnHeaderBand1, "RpLabel4", 558, 14, 125, 23, 14, taCenter, "Femmes"), false);

    RpLabel2 = framed(AddLabel(DetailBand1, "RpLabel2", 36, 2, 247, 17, 9, taCenter, ""), true);
    RpLabel9 = framed(AddLabel(DetailBand1, "RpLabel9", 292, 2, 125, 17, 9, taCenter, ""), false);
    RpLabel10 = framed(AddLabel(DetailBand1, "RpLabel10", 425, 2, 125, 17, 9, taCenter, ""), false);
    RpLabel12 = framed(AddLabel(DetailBand1, "RpLabel12", 558, 2, 125, 17, 9, taCenter, ""), false);

    AddPageFooter();
}

} // namespace tracinor
