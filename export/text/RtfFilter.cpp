// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/text/RtfFilter.h"

#include <algorithm>
#include <cctype>

#include "platform/Rounding.h"
#include "report_run/Report.h"

namespace tracinor {
namespace {

// Turns a report run into an RTF document of tabbed paragraphs. Start writes the document head
// with its font and colour tables, NewPage lays out empty slots one point high, TextOut files each
// text into the slot nearest its height, and EndPage writes every slot that holds items as one
// paragraph. Start must come before NewPage, which needs the slot count, and NewPage before the
// page's texts, which are dropped while there are no slots. Positions arrive in tenths of a
// millimetre and leave as twips, font sizes as half-points. Finish closes the group that the head
// opened and commits the output.
constexpr double kTwipsPerInch = 1440;
constexpr double kTwipsPerTenth = kTwipsPerInch / 254.0;
// Taken off the space before every paragraph, in twips.
constexpr int kParagraphSpacingAdjustment = 50;
// The paper size code (\psz) written after the paper's height and width in twips, the same
// whatever the report's page.
constexpr int kPrinterPaperSize = 1;

// Indexed by the low three bits of a family's class, so the order matters and there must be eight
// entries.
const char* const kFamilyKeywords[8] = {"\\fnil",    "\\froman", "\\fswiss", "\\fmodern",
                                        "\\fscript", "\\fdecor", "\\ftech",  "\\fbidi"};

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts keep bytes above 0x7F from reaching tolower as negative values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Number(long n) {
    return std::to_string(n);
}

// "\'e9" for the byte 0xE9.
std::string HexEscape(unsigned char byte) {
    static const char kDigits[] = "0123456789abcdef";
    return {'\\', '\'', kDigits[byte >> 4], kDigits[byte & 15]};
}

// A font's name in the font table. The name is the installed font's, anyone's text: it must
// stay one name of the table. Backslashes and braces are escaped as in any text; the semicolon,
// which ends the name, control characters and bytes above 0x7F are written as hexadecimal
// escapes, which a reader takes for characters of the name.
std::string FontName(const std::string& name) {
    std::string escaped;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '{' || c == '}') {
            escaped += '\\';
            escaped += c;
        } else if (byte >= 0x80 || byte < 0x20 || byte == 0x7F || c == ';') {
            escaped += HexEscape(byte);
        } else {
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

// A colour's position here is its number in the written table and in \cf, so the order must stay.
// Entries 15 and 16 repeat 8 and 7; the search in EndPage stops at the first match and so never
// picks them.
const TColor TRpRTFExportFilter::kColorTable[18] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080, 0xC0C0C0,
    0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xC0C0C0, 0x808080, 0xFFFFFF,
};

TRpRTFExportFilter::TRpRTFExportFilter(std::string fileName)
    : TRpExportFilter(std::move(fileName)) {}

TRpRTFExportFilter::~TRpRTFExportFilter() = default;

std::string TRpRTFExportFilter::GetDescription() const {
    return "RTF Export filter";
}
std::string TRpRTFExportFilter::GetExtension() const {
    return "RTF";
}
std::string TRpRTFExportFilter::GetFilterName() const {
    return "RTF File";
}

const std::vector<FontFamily>& TRpRTFExportFilter::FontList() {
    return fonts::InstalledFamilies();
}

std::string TRpRTFExportFilter::Escape(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Unescaped, these three would start a control word or open or close a group.
        if (c == '\\' || c == '{' || c == '}') {
            escaped += '\\';
            escaped += c;
        } else if (c == '\r' || c == '\n') {
            // A reader skips raw line ends: a line end (CR LF as one) breaks the line within
            // the paragraph.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            escaped += "\\line ";
        } else if (c == '\t') {
            escaped += "\\tab ";
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            // An RTF file is 7-bit text: a byte of the code page is written as its hexadecimal
            // escape, which every reader decodes under the document's \ansi code page.
            escaped += HexEscape(static_cast<unsigned char>(c));
        } else if (static_cast<unsigned char>(c) >= 0x20) {
            escaped += c;
        }
        // Other control characters are text to no reader: they are left out.
    }
    return escaped;
}

// The filter keeps its active flag clear: it performs no common start or finish.
void TRpRTFExportFilter::Start(int, int paperHeight, const TRpFont&) {
    if (started_) return;
    started_ = true;

    bool landscape = false;
    if (TCustomReport* report = Owner()) {
        const TRpUnit units = report->Units();
        report->SetUnits(TRpUnit::Inches);
        paperLength_ = report->PageLength() * kTwipsPerInch;
        paperWidth_ = report->PageWidth() * kTwipsPerInch;
        topMargin_ = report->TopMargin() * kTwipsPerInch;
        bottomMargin_ = report->BottomMargin() * kTwipsPerInch;
        leftMargin_ = report->LeftMargin() * kTwipsPerInch;
        rightMargin_ = report->RightMargin() * kTwipsPerInch;
        landscape = report->Orientation() == rpOrientationLandscape;
        report->SetUnits(units);
    } else {
        topMargin_ = bottomMargin_ = leftMargin_ = rightMargin_ = 720;
        paperLength_ = paperWidth_ = 0;
    }

    fontList_ = &FontList();

    file_.OpenFile(FileName(), Output());
    pendingPageBreak_ = false;
    slotHeight_ = 254.0 / 72.0;
    slotCount_ = static_cast<int>(Round(paperHeight / slotHeight_));

    header_ = "{\\rtf1\\ansi\\deff0\\deftab720";
    if (paperLength_ > 0)
        header_ += "\\paperh" + Number(Round(paperLength_)) + "\\paperw" +
                   Number(Round(paperWidth_)) + "\\psz" + Number(kPrinterPaperSize);
    header_ += "\\margl" + Number(Round(leftMargin_)) + "\\margr" + Number(Round(rightMargin_)) +
               "\\margt" + Number(Round(topMargin_)) + "\\margb" + Number(Round(bottomMargin_));
    if (landscape) header_ += "\\landscape";

    fontTable_ = "{\\fonttbl";
    const std::vector<FontFamily>& list = *fontList_;
    for (size_t i = 0; i < list.size(); ++i) {
        const int familyClass = list[i].familyClass & 7;
        fontTable_ += "{\\f" + std::to_string(i) + kFamilyKeywords[familyClass] + " " +
                      FontName(list[i].name) + ";}";
    }
    fontTable_ += "}";

    colorTable_ = "{\\colortbl";
    for (TColor color : kColorTable)
        colorTable_ += "\\red" + Number(RedOf(color)) + "\\green" + Number(GreenOf(color)) +
                       "\\blue" + Number(BlueOf(color)) + ";";
    colorTable_ += "}";
    defaultLanguage_ = "\\deflang1033";

    file_.WriteLine(header_ + fontTable_);
    file_.WriteLine(colorTable_);
    file_.WriteLine(defaultLanguage_);
}

void TRpRTFExportFilter::NewPage() {
    // New slots also discard the previous page's items, which EndPage leaves in place.
    slots_ = std::make_unique<std::vector<TRpRTFLineItem>>(static_cast<size_t>(slotCount_));
}

void TRpRTFExportFilter::TextOut(double x, double y, const TRpFont& font, TColor,
                                 TAlignment alignment, const std::string& text) {
    TRpRTFItem item;
    item.FontColor = font.Color;
    item.FontStyle = font.Style;
    item.FontSize = font.Size * 2;
    const std::vector<FontFamily>& list = *fontList_;
    // The first family of that name wins. With no match the index stays -1 and EndPage writes no
    // \f, which leaves the document's default font.
    for (size_t i = 0; i < list.size(); ++i)
        if (SameIgnoringCase(list[i].name, font.Name)) {
            item.FontIndex = static_cast<int>(i);
            break;
        }
    item.X = x;
    item.Y = y;
    item.Alignment = alignment;
    item.Text = Escape(text);

    // For example, y = 100 gives 100 / 3.528 = 28.3, slot 28.
    const long slot = Round(y / slotHeight_);
    // An item below the paper's bottom edge (or above its top) has no slot and is dropped.
    if (!slots_ || slot < 0 || slot >= slotCount_) return;
    std::vector<TRpRTFItem>& items = (*slots_)[static_cast<size_t>(slot)].Items;
    // Inserts after items with an equal X, so the slot stays in ascending order and ties keep
    // their order of arrival.
    auto at = std::upper_bound(items.begin(), items.end(), item.X,
                               [](double value, const TRpRTFItem& e) { return value < e.X; });
    items.insert(at, std::move(item));
}

void TRpRTFExportFilter::EndPage() {
    // The break is written ahead of the next page rather than after its own, so the document does
    // not end with an empty page. Pages before the first text get none.
    if (pendingPageBreak_) file_.WriteLine("{\\page }");
    if (!slots_) return;

    const double leftTwips = leftMargin_;
    double lastY = topMargin_ * 254.0 / kTwipsPerInch;
    int largestSize = 0; // half-points, kept across paragraphs
    std::string prefix, runs;
    for (const TRpRTFLineItem& slot : *slots_) {
        prefix.clear();
        runs.clear();
        bool first = true;
        for (const TRpRTFItem& item : slot.Items) {
            if (first) {
                first = false;
                prefix = "\\pard\\plain";
                // The gap to the lowest text so far, less the largest font so far (10 twips per
                // half-point) and the adjustment. From 127 to 254 tenths is 720 twips: 670 remain
                // for a page's first paragraph, 430 once a 12-point text (24 half-points) has gone
                // before.
                const long space = Round((item.Y - lastY) * kTwipsPerInch / 254.0) -
                                   largestSize * 10 - kParagraphSpacingAdjustment;
                if (space > 0) prefix += "\\sb" + Number(space);
            }
            largestSize = std::max(largestSize, item.FontSize);
            lastY = std::max(lastY, item.Y);
            // Tab stops count from the left margin, X from the paper's edge: X = 254 with a 720
            // twip margin gives 1440 - 720 + 20 = 740.
            const long tab = Round(item.X * kTwipsPerTenth - leftTwips) + 20;
            switch (item.Alignment) {
            case taLeftJustify:
                prefix += "\\tql";
                break;
            case taRightJustify:
                prefix += "\\tqr";
                break;
            case taCenter:
                prefix += "\\tqc";
                break;
            }
            prefix += "\\tx" + Number(tab);

            // Each item adds one stop to the prefix and one \tab here, in the same order. \plain
            // clears the previous item's formatting, so bold or colour does not carry over.
            runs += "\\tab\\plain";
            if (item.FontIndex >= 0) runs += "\\f" + Number(item.FontIndex);
            runs += "\\fs" + Number(item.FontSize);
            if (item.FontStyle & fsBold) runs += "\\b";
            if (item.FontStyle & fsItalic) runs += "\\i";
            if (item.FontStyle & fsUnderline) runs += "\\ul";
            if (item.FontStyle & fsStrikeOut) runs += "\\strike";
            // Starts at 1 because black, entry 0, needs no \cf after \plain. A colour that equals
            // no entry gets none either.
            for (int k = 1; k < 18; ++k)
                if (item.FontColor == kColorTable[k]) {
                    // The blank that follows ends the control word; a second one would be
                    // read as part of the text.
                    runs += "\\cf" + Number(k);
                    break;
                }
            runs += " " + item.Text;
        }
        // An empty slot writes nothing; its height goes into the \sb of the next paragraph.
        if (!runs.empty()) {
            file_.WriteLine(prefix);
            file_.WriteLine("{\\plain" + runs + "{\\fs1\\par}}");
            pendingPageBreak_ = true;
        }
    }
}

void TRpRTFExportFilter::Finish() {
    // The brace closes the group opened by \rtf1 in the head, so nothing may be written after it.
    file_.WriteLine("\\par }");
    slots_.reset();
    file_.Commit();
}

// Graphics and bands leave no trace in the output; only texts are exported.
void TRpRTFExportFilter::GraphicOut(double, double, const TRpControl&) {}

void TRpRTFExportFilter::BandOut(double, double, double, const TRpCustomBand&) {}

TRpRTFFilter::TRpRTFFilter(std::string name)
    : TRpExportFilterComponent(std::move(name), "TRpRTFExportFilter",
                               FactoryOf<TRpRTFExportFilter>()) {}

} // namespace tracinor
