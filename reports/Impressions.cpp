// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/Impressions.h"

#include "resources/Resources.h"

namespace tracinor {

// Builds the table reports in code: page set-up, bands, and the labels, image and rules placed on
// them. The base constructor makes the page, four bands, logo and title; the derived constructor
// then adds column headings, detail cells and the footer to those bands, so the bands must exist
// first. Positions are pixels within a band, and accented text is written as Windows-1252 bytes.
const char* const kReportCreditLine = "Tracinor : valeurs normales de l'\xE9lectrocardiogramme";
// The literal is split after \xE9 because the following f is a hex digit and would be read as part
// of the escape.
const char* const kReportVersionLine = "Version 1.0 - valeurs de r\xE9"
                                       "f\xE9rence, sans substitut au jugement clinique";

namespace {

constexpr TColor kTitleColor = 4802889; // RGB(73, 73, 73)

// The templates' logo (RpImage4): one picture for every template of the process, which keeps
// the forms the filters make of it.
const Picture& LogoPicture() {
    // The static is built on the first call and reused by later templates; the JPEG bytes are
    // copied into a vector for that one call.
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
    // With AutoSize off, wrapping breaks the caption at blanks and hyphens to stay within width;
    // AutoSize would leave each paragraph on one line.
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

    // Despite its name this band has type btTitle, so a lookup by type must use that. The width of
    // 718 is the printable width: 210 - 10 - 10 = 190 mm, or 1900 tenths / (254 / 96) = 718
    // pixels.
    PageHeaderBand1 = AddBand("PageHeaderBand1", btTitle, 718, 115);
    ColumnHeaderBand1 = AddBand("ColumnHeaderBand1", btColumnHeader, 718, 62);
    DetailBand1 = AddBand("DetailBand1", btDetail, 718, 25);
    PageFooterBand1 = AddBand("PageFooterBand1", btPageFooter, 718, 72);

    Logo = PageHeaderBand1->Add<TRpImage>("RpImage4");
    Logo->SetBounds(143, 6, 433, 66);
    Logo->Picture = LogoPicture();
    Logo->AutoSize = true;
    Logo->Stretch = false;
    Logo->Center = false;

    Title = AddLabel(PageHeaderBand1, "RpLabel1", 115, 80, 489, 34, 22, taCenter, "Tracinor");
    // Set after AddLabel, which gives every label the window text colour.
    Title->Font.Color = kTitleColor;
}

void TTableTemplate::AddColumnRule() {
    ColumnRule = ColumnHeaderBand1->Add<TRpShape>("RpShape2");
    ColumnRule->SetBounds(34, 44, 650, 2);
    ColumnRule->Shape = rpsRectangle;
    ColumnRule->Brush = {bsSolid, clGray};
    ColumnRule->Pen = {psSolid, clBlack, 1};
}

void TTableTemplate::AddPageFooter() {
    FooterRule = PageFooterBand1->Add<TRpShape>("RpShape1");
    FooterRule->SetBounds(34, 12, 650, 2);
    FooterRule->Shape = rpsRectangle;
    FooterRule->Brush = {bsSolid, clGray};
    FooterRule->Pen = {psSolid, clBlack, 1};
    CreditLine =
        AddLabel(PageFooterBand1, "RpLabel11", 102, 30, 513, 19, 12, taCenter, kReportCreditLine);
    VersionLine =
        AddLabel(PageFooterBand1, "RpLabel13", 102, 49, 513, 19, 12, taCenter, kReportVersionLine);
}

TReportFiches::TReportFiches() {
    // Only the first column draws a left side; the others rely on the right side of the column
    // before, so one line separates neighbours.
    auto framed = [](TRpLabel* label, bool leftSide) {
        label->Frame.LeftSide = leftSide;
        label->Frame.RightSide = true;
        label->Frame.Width = 1;
        return label;
    };
    ParameterHeading = framed(
        AddLabel(ColumnHeaderBand1, "RpLabel3", 36, 14, 247, 23, 14, taCenter, "Param\xE8tres"),
        true);
    AddColumnRule();
    ChildrenHeading = framed(
        AddLabel(ColumnHeaderBand1, "RpLabel7", 292, 14, 125, 23, 14, taCenter, "Enfants"), false);
    MenHeading = framed(
        AddLabel(ColumnHeaderBand1, "RpLabel8", 425, 14, 125, 23, 14, taCenter, "Hommes"), false);
    WomenHeading = framed(
        AddLabel(ColumnHeaderBand1, "RpLabel4", 558, 14, 125, 23, 14, taCenter, "Femmes"), false);

    // Cells repeat the left and width of their headings (36/247, 292/125, 425/125, 558/125) so
    // that the vertical lines meet; change both together. Captions stay empty until a row is
    // loaded.
    ParameterCell =
        framed(AddLabel(DetailBand1, "RpLabel2", 36, 2, 247, 17, 9, taCenter, ""), true);
    ChildrenCell =
        framed(AddLabel(DetailBand1, "RpLabel9", 292, 2, 125, 17, 9, taCenter, ""), false);
    MenCell = framed(AddLabel(DetailBand1, "RpLabel10", 425, 2, 125, 17, 9, taCenter, ""), false);
    WomenCell = framed(AddLabel(DetailBand1, "RpLabel12", 558, 2, 125, 17, 9, taCenter, ""), false);
    // Listed left to right, in the order of the headings.
    DetailCells = {ParameterCell, ChildrenCell, MenCell, WomenCell};

    AddPageFooter();
}

} // namespace tracinor
