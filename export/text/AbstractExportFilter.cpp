#include "export/text/AbstractExportFilter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/Errors.h"
#include "platform/Rounding.h"

namespace tracinor {

void TRpPositions::AddPosition(double x) {
    if (collecting_) pending_.push_back(x);
}

void TRpPositions::EndUpdate() {
    collecting_ = false;
    // Merging: of the positions that round alike, the first in list order (an entry of an earlier
    // update before any position of this one) makes the entry; the new entries follow in the
    // order their positions came.
    const size_t existing = entries_.size();
    std::vector<std::pair<long, size_t>> keys;
    keys.reserve(existing + pending_.size());
    for (size_t i = 0; i < existing; ++i)
        keys.emplace_back(Round(entries_[i].Exact), i);
    for (size_t i = 0; i < pending_.size(); ++i)
        keys.emplace_back(Round(pending_[i]), existing + i);
    std::sort(keys.begin(), keys.end());
    std::vector<size_t> created;
    for (size_t k = 0; k < keys.size(); ++k)
        if ((k == 0 || keys[k].first != keys[k - 1].first) && keys[k].second >= existing)
            created.push_back(keys[k].second - existing);
    std::sort(created.begin(), created.end());
    for (size_t i : created)
        entries_.push_back({pending_[i], 0, false});
    pending_.clear();
    pending_.shrink_to_fit();
    if (entries_.size() > std::numeric_limits<uint32_t>::max())
        throw Error("Too many distinct positions on one page");

    // Numbering: the entries not numbered yet whose position is above 0, in ascending order of
    // position, the first in list order among equal positions.
    std::vector<uint32_t> order;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].Numbered && entries_[i].Exact > 0)
            order.push_back(static_cast<uint32_t>(i));
    auto byExact = [this](uint32_t a, uint32_t b) {
        return entries_[a].Exact < entries_[b].Exact ||
               (entries_[a].Exact == entries_[b].Exact && a < b);
    };
    std::sort(order.begin(), order.end(), byExact);
    int next = 0;
    for (uint32_t i : order) {
        entries_[i].Number = ++next;
        entries_[i].Numbered = true;
    }

    // The lookup order: every entry that can lie within a latitude (a position that is not a
    // number never does).
    byPosition_.clear();
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!std::isnan(entries_[i].Exact)) byPosition_.push_back(static_cast<uint32_t>(i));
    std::sort(byPosition_.begin(), byPosition_.end(), byExact);
}

int TRpPositions::GetPosition(double x) const {
    // The entries within the latitude of x are neighbours in position order: the distance grows
    // on either side of x. Of those, the first in list order gives the number.
    auto within = [&](uint32_t i) { return std::fabs(x - entries_[i].Exact) <= Latitude; };
    const auto at =
        std::lower_bound(byPosition_.begin(), byPosition_.end(), x,
                         [this](uint32_t i, double v) { return entries_[i].Exact < v; });
    uint32_t first = std::numeric_limits<uint32_t>::max();
    for (auto it = at; it != byPosition_.begin() && within(*(it - 1)); --it)
        first = std::min(first, *(it - 1));
    for (auto it = at; it != byPosition_.end() && within(*it); ++it)
        first = std::min(first, *it);
    if (first != std::numeric_limits<uint32_t>::max()) return entries_[first].Number;
    // With a latitude below the rounding step a merged position lies outside it: it belongs to
    // the entry it was merged into (positions round in their order, and no two entries alike).
    const long rounded = Round(x);
    const auto merged =
        std::lower_bound(byPosition_.begin(), byPosition_.end(), rounded,
                         [this](uint32_t i, long r) { return Round(entries_[i].Exact) < r; });
    if (merged != byPosition_.end() && Round(entries_[*merged].Exact) == rounded)
        return entries_[*merged].Number;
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
    ClearPage();
    BaseStart();
}

void TRpAbstractExportFilter::EndPage() {
    ProcessPage();
    ClearPage();
}

void TRpAbstractExportFilter::Finish() {
    ClearPage();
    entries_.shrink_to_fit();
    texts_.shrink_to_fit();
    cells_.shrink_to_fit();
    CloseStream();
    BaseFinish();
}

void TRpAbstractExportFilter::NewPage() {
    ClearPage();
}

void TRpAbstractExportFilter::GraphicOut(double, double, const TRpControl&) {}

void TRpAbstractExportFilter::BandOut(double, double, double, const TRpCustomBand&) {}

void TRpAbstractExportFilter::TextOut(double x, double y, const TRpFont&, TColor, TAlignment,
                                      const std::string& text) {
    if (entries_.size() >= std::numeric_limits<uint32_t>::max())
        throw Error("Too many text items on one page");
    texts_ += text;
    entries_.push_back({texts_.size(), x, y});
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

    // The cells, by line and then by column, each entry after those received before it: two
    // stable counting sorts, by column and then by line. The first entry of a cell stands for it.
    const auto stableByNumber = [this](const std::vector<uint32_t>& from, int count,
                                       double TTextEntry::*number) {
        std::vector<size_t> start(static_cast<size_t>(count) + 2, 0);
        for (uint32_t i : from)
            ++start[static_cast<size_t>(entries_[i].*number) + 1];
        for (size_t n = 1; n < start.size(); ++n)
            start[n] += start[n - 1];
        std::vector<uint32_t> to(from.size());
        for (uint32_t i : from)
            to[start[static_cast<size_t>(entries_[i].*number)]++] = i;
        return to;
    };
    std::vector<uint32_t> placed;
    placed.reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].X > 0 && entries_[i].Y > 0) placed.push_back(static_cast<uint32_t>(i));
    placed = stableByNumber(stableByNumber(placed, columnCount_, &TTextEntry::X), lineCount_,
                            &TTextEntry::Y);
    cells_.clear();
    for (uint32_t i : placed)
        if (cells_.empty() || entries_[cells_.back()].X != entries_[i].X ||
            entries_[cells_.back()].Y != entries_[i].Y)
            cells_.push_back(i);

    WritePage();
}

void TRpAbstractExportFilter::WritePage() {}

void TRpAbstractExportFilter::WriteString(std::string_view s) {
    stream_.Write(s);
}

void TRpAbstractExportFilter::WriteLine(std::string_view s) {
    stream_.WriteLine(s);
}

std::string_view TRpAbstractExportFilter::EntryText(size_t entry) const {
    const size_t start = entry == 0 ? 0 : entries_[entry - 1].TextEnd;
    return std::string_view(texts_).substr(start, entries_[entry].TextEnd - start);
}

std::string_view TRpAbstractExportFilter::GetText(int column, int line) const {
    const auto at =
        std::lower_bound(cells_.begin(), cells_.end(), std::make_pair(line, column),
                         [this](uint32_t i, const std::pair<int, int>& cell) {
                             return std::make_pair(static_cast<int>(entries_[i].Y),
                                                   static_cast<int>(entries_[i].X)) < cell;
                         });
    if (at == cells_.end() || entries_[*at].Y != line || entries_[*at].X != column) return {};
    return EntryText(*at);
}

void TRpAbstractExportFilter::ClearPage() {
    entries_.clear();
    texts_.clear();
    cells_.clear();
}

} // namespace tracinor
