// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/text/AbstractExportFilter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/Errors.h"
#include "platform/Rounding.h"

namespace tracinor {

bool TRpPositions::AddPosition(double x) {
    if (!collecting_) return false;
    // An open-addressing table of entry indices (plus one; 0 is a free slot), at most half full,
    // finds the entry a position rounds into.
    if (slots_.empty() || 2 * (entries_.size() + 1) > slots_.size()) {
        std::vector<uint32_t> grown(std::max<size_t>(64, 2 * slots_.size()), 0);
        for (size_t i = 0; i < entries_.size(); ++i) {
            size_t at = Hash(Round(entries_[i].Exact)) & (grown.size() - 1);
            while (grown[at] != 0)
                at = (at + 1) & (grown.size() - 1);
            grown[at] = static_cast<uint32_t>(i + 1);
        }
        slots_.swap(grown);
    }
    const long rounded = Round(x);
    size_t at = Hash(rounded) & (slots_.size() - 1);
    for (; slots_[at] != 0; at = (at + 1) & (slots_.size() - 1))
        if (Round(entries_[slots_[at] - 1].Exact) == rounded) return false;
    if (entries_.size() >= std::numeric_limits<uint32_t>::max() - 1)
        throw Error("Too many distinct positions on one page");
    entries_.push_back({x, 0, false});
    slots_[at] = static_cast<uint32_t>(entries_.size());
    return true;
}

size_t TRpPositions::Hash(long rounded) {
    return static_cast<size_t>((static_cast<uint64_t>(rounded) * 0x9E3779B97F4A7C15ull) >> 20);
}

void TRpPositions::EndUpdate() {
    collecting_ = false;
    std::vector<uint32_t>().swap(slots_);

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
    keptPages_.clear();
    documentColumnPositions_ = TRpPositions();
    documentColumnPositions_.Latitude = positionLatitude_;
    documentColumnPositions_.BeginUpdate();
    BaseStart();
}

void TRpAbstractExportFilter::EndPage() {
    if (documentColumns_) {
        for (const TTextEntry& entry : entries_)
            documentColumnPositions_.AddPosition(entry.X);
        keptPages_.push_back({std::move(entries_), std::move(texts_)});
    } else {
        ProcessPage();
    }
    ClearPage();
}

void TRpAbstractExportFilter::Finish() {
    if (documentColumns_) {
        documentColumnPositions_.EndUpdate();
        for (TKeptPage& page : keptPages_) {
            ClearPage();
            entries_ = std::move(page.Entries);
            texts_ = std::move(page.Texts);
            // The lines as TextOut gathered them, in the same order.
            for (const TTextEntry& entry : entries_)
                if (lines_.AddPosition(entry.Y) && entry.Y > 0) ++linePositions_;
            ProcessPage();
        }
        std::vector<TKeptPage>().swap(keptPages_);
    }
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
    if (lines_.AddPosition(y) && y > 0) ++linePositions_;
}

void TRpAbstractExportFilter::OpenStream(const std::string& fileName) {
    stream_.OpenFile(fileName, Output());
}

void TRpAbstractExportFilter::CloseStream() {
    stream_.Commit();
}

void TRpAbstractExportFilter::ProcessPage() {
    if (documentColumns_) {
        NumberAndWritePage(documentColumnPositions_);
        return;
    }
    TRpPositions columns;
    columns.Latitude = positionLatitude_;
    columns.BeginUpdate();
    for (const TTextEntry& entry : entries_)
        columns.AddPosition(entry.X);
    columns.EndUpdate();
    NumberAndWritePage(columns);
}

void TRpAbstractExportFilter::NumberAndWritePage(const TRpPositions& columns) {
    // With the document's columns, a page has as many columns as the document.
    columnCount_ = 0;
    if (documentColumns_)
        for (const TRpPositionEntry& position : columns.Entries())
            columnCount_ = std::max(columnCount_, position.Number);
    for (TTextEntry& entry : entries_) {
        entry.X = columns.GetPosition(entry.X);
        if (entry.X > columnCount_) columnCount_ = static_cast<int>(entry.X);
    }
    // The lines, gathered with the texts in the same order, keep a latitude of 1.0 whatever the
    // filter's.
    lines_.EndUpdate();
    lineCount_ = 0;
    for (TTextEntry& entry : entries_) {
        entry.Y = lines_.GetPosition(entry.Y);
        if (entry.Y > lineCount_) lineCount_ = static_cast<int>(entry.Y);
    }
    lines_ = TRpPositions();

    // The cells, by line and then by column, each entry after those received before it: two
    // stable counting sorts, by column and then by line. The first entry of a cell stands for it.
    const auto stableByNumber = [this](std::vector<uint32_t>& order, int count,
                                       double TTextEntry::*number) {
        std::vector<size_t> start(static_cast<size_t>(count) + 2, 0);
        for (uint32_t i : order)
            ++start[static_cast<size_t>(entries_[i].*number) + 1];
        for (size_t n = 1; n < start.size(); ++n)
            start[n] += start[n - 1];
        std::vector<uint32_t> sorted(order.size());
        for (uint32_t i : order)
            sorted[start[static_cast<size_t>(entries_[i].*number)]++] = i;
        order.swap(sorted);
    };
    cells_.clear();
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].X > 0 && entries_[i].Y > 0) cells_.push_back(static_cast<uint32_t>(i));
    stableByNumber(cells_, columnCount_, &TTextEntry::X);
    stableByNumber(cells_, lineCount_, &TTextEntry::Y);
    const auto first = std::unique(cells_.begin(), cells_.end(), [this](uint32_t a, uint32_t b) {
        return entries_[a].X == entries_[b].X && entries_[a].Y == entries_[b].Y;
    });
    cells_.erase(first, cells_.end());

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
    lines_ = TRpPositions();
    lines_.BeginUpdate();
    linePositions_ = 0;
}

} // namespace tracinor
