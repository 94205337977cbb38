#include "export/text/AbstractExportFilter.h"

#include <cmath>

#include "platform/Rounding.h"

namespace tracinor {

void TRpPositions::AddPosition(double x) {
    if (!collecting_) return;
    const long rounded = Round(x);
    for (const TRpPositionEntry& entry : entries_)
        if (Round(entry.Exact) == rounded) return;
    entries_.push_back({x, 0, false});
}

void TRpPositions::EndUpdate() {
    collecting_ = false;
    int next = 0;
    for (size_t pass = 0; pass < entries_.size(); ++pass) {
        TRpPositionEntry* smallest = nullptr;
        for (TRpPositionEntry& entry : entries_)
            if (!entry.Numbered && entry.Exact > 0 && (!smallest || entry.Exact < smallest->Exact))
                smallest = &entry;
        if (!smallest) break;
        smallest->Number = ++next;
        smallest->Numbered = true;
    }
}

int TRpPositions::GetPosition(double x) const {
    for (const TRpPositionEntry& entry : entries_)
        if (std::fabs(x - entry.Exact) <= Latitude) return entry.Number;
    // With a latitude below the rounding step a merged position lies outside it: it belongs to
    // the entry it was merged into.
    const long rounded = Round(x);
    for (const TRpPositionEntry& entry : entries_)
        if (Round(entry.Exact) == rounded) return entry.Number;
    return 0;
}

TRpAbstractExportFilter::TRpAbstractExportFilter(std::string fileName)
    : TRpExportFilter(std::move(fileName)) {}

TRpAbstractExportFilter::~TRpAbstractExportFilter() = default;

std::string TRpAbstractExportFilter::GetDescription() const {
    return "";
}
std::string TRpAbstractExportFilter::GetExtension() const {
    return "";
}
std::string TRpAbstractExportFilter::GetFilterName() const {
    return "RpAbstract";
}
bool TRpAbstractExportFilter::GetStreaming() const {
    return false;
}

void TRpAbstractExportFilter::Start(int, int, const TRpFont&) {
    OpenStream(FileName());
    entries_.clear();
    BaseStart();
}

void TRpAbstractExportFilter::EndPage() {
    ProcessPage();
    entries_.clear();
}

void TRpAbstractExportFilter::Finish() {
    entries_.clear();
    CloseStream();
    BaseFinish();
}

void TRpAbstractExportFilter::NewPage() {
    entries_.clear();
}

void TRpAbstractExportFilter::GraphicOut(double, double, const TRpControl&) {}

void TRpAbstractExportFilter::BandOut(double, double, double, const TRpCustomBand&) {}

void TRpAbstractExportFilter::TextOut(double x, double y, const TRpFont&, TColor, TAlignment,
                                      const std::string& text) {
    entries_.push_back({text, x, y});
}

void TRpAbstractExportFilter::OpenStream(const std::string& fileName) {
    stream_.OpenFile(fileName);
}

void TRpAbstractExportFilter::CloseStream() {
    stream_.Commit();
}

void TRpAbstractExportFilter::ProcessPage() {
    TRpPositions columns;
    columns.Latitude = positionLatitude_;
    columns.BeginUpdate();
    for (const TTextEntry& entry : entries_)
        columns.AddPosition(entry.X);
    columns.EndUpdate();
    columnCount_ = 0;
    for (TTextEntry& entry : entries_) {
        entry.X = columns.GetPosition(entry.X);
        if (entry.X > columnCount_) columnCount_ = static_cast<int>(entry.X);
    }

    TRpPositions lines; // lines keep a latitude of 1.0 whatever the filter's
    lines.BeginUpdate();
    for (const TTextEntry& entry : entries_)
        lines.AddPosition(entry.Y);
    lines.EndUpdate();
    lineCount_ = 0;
    for (TTextEntry& entry : entries_) {
        entry.Y = lines.GetPosition(entry.Y);
        if (entry.Y > lineCount_) lineCount_ = static_cast<int>(entry.Y);
    }

    WritePage();
}

void TRpAbstractExportFilter::WritePage() {}

void TRpAbstractExportFilter::WriteString(std::string_view s) {
    stream_.Write(s);
}

void TRpAbstractExportFilter::WriteLine(std::string_view s) {
    stream_.WriteLine(s);
}

const std::string& TRpAbstractExportFilter::GetText(int column, int line) const {
    static const std::string empty;
    for (const TTextEntry& entry : entries_)
        if (entry.X == column && entry.Y == line) return entry.Text;
    return empty;
}

} // namespace tracinor
