// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/html_xml/DocumentFilterBase.h"

#include "platform/Rounding.h"

namespace tracinor {

// Supplies the text helpers and run state that document filters build on. Start opens the stream
// and takes its measures from the font and paper, NewPage and EndPage clear and set the page-done
// flag, and Finish drops the fonts and commits the stream. The stream and page-done steps are
// virtual, so a derived filter can change one and keep the sequence.
std::string ColorText(TColor color) {
    // Written digit by digit: a page's shapes and texts ask for thousands of these, and a
    // formatted print takes a hundred times as long.
    constexpr char kDigits[] = "0123456789ABCDEF";
    const TColor rgb = ColorToRGB(color);
    std::string text = "#000000";
    int at = 1;
    for (const int part : {RedOf(rgb), GreenOf(rgb), BlueOf(rgb)}) {
        // High nibble first: 165 gives 10 and 5, written "A5".
        text[at++] = kDigits[(part >> 4) & 0xF];
        text[at++] = kDigits[part & 0xF];
    }
    return text;
}

std::string TrimBlanks(std::string_view text) {
    size_t first = 0, last = text.size();
    // Without the unsigned cast, bytes from 0x80 up could compare as negative and be trimmed as
    // blanks.
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
        --last;
    return std::string(text.substr(first, last - first));
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    // An empty pattern matches everywhere without advancing, so the loop below would never end.
    if (from.empty()) return text;
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    // The search resumes behind the match in the source, so inserted text is not searched again
    // and "&" can become "&amp;".
    for (size_t hit; (hit = text.find(from, pos)) != std::string::npos; pos = hit + from.size())
        out.append(text, pos, hit - pos).append(to);
    out.append(text, pos, std::string::npos);
    return out;
}

// ---------------------------------------------------------------------------------------------
// TRpDocumentFilterBase

TRpDocumentFilterBase::TRpDocumentFilterBase(std::string fileName)
    : TRpExportFilter(std::move(fileName)) {}
TRpDocumentFilterBase::~TRpDocumentFilterBase() = default;

std::string TRpDocumentFilterBase::GetDescription() const {
    return "";
}
std::string TRpDocumentFilterBase::GetExtension() const {
    return "";
}
std::string TRpDocumentFilterBase::GetFilterName() const {
    return "RpAbstract";
}

void TRpDocumentFilterBase::Start(int paperWidth, int paperHeight, const TRpFont& font) {
    OpenStream(FileName());
    baseFont_ = font;
    activeFont_ = TRpFont{};
    // Points to tenths of a millimetre, 254/72 each: size 12 gives about 42.3.
    charWidth_ = font.Size * 127.0 / 36.0;
    charHeight_ = charWidth_;
    paperWidth_ = paperWidth;
    paperHeight_ = paperHeight;
    // A height of 2970 at size 12 gives 70 lines; a zero font size gives none.
    lineCount_ = charHeight_ > 0 ? static_cast<int>(Round(paperHeight_ / charHeight_)) : 0;
    pageDone_ = false;
    TRpExportFilter::Start(paperWidth, paperHeight, font);
}

void TRpDocumentFilterBase::EndPage() {
    MarkPageDone();
    TRpExportFilter::EndPage();
}

void TRpDocumentFilterBase::NewPage() {
    pageDone_ = false;
    // Back to a default font, not an empty optional; only Finish empties it.
    activeFont_ = TRpFont{};
    TRpExportFilter::NewPage();
}

void TRpDocumentFilterBase::Finish() {
    baseFont_.reset();
    activeFont_.reset();
    CloseStream();
    TRpExportFilter::Finish();
}

void TRpDocumentFilterBase::OpenStream(const std::string& name) {
    stream_.Open(name, Output());
}
void TRpDocumentFilterBase::CloseStream() {
    stream_.Commit();
}
void TRpDocumentFilterBase::MarkPageDone() {
    pageDone_ = true;
}
void TRpDocumentFilterBase::PageDoneHook() {}

} // namespace tracinor
