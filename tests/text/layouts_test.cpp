// SPDX-License-Identifier: GPL-3.0-or-later
// The CSV and Excel filters on pages the templates never make (long tables, holes, several
// items in one cell, positions within the latitude of each other, positions at 0 and below),
// against a plain reading of the numbering rules: one pass over every entry for each position,
// each lookup and each cell, as the rules state them.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "TextFixture.h"
#include "platform/RegionalSettings.h"
#include "platform/Rounding.h"
#include "tests/support/CaseNames.h"

namespace tracinor {
namespace {

using namespace testing_text;

struct Item {
    double X, Y;
    std::string Text;
};

// The position list, entry by entry.
struct PlainPositions {
    struct Entry {
        double Exact;
        int Number = 0;
    };
    std::vector<Entry> entries;
    double latitude;

    PlainPositions(const std::vector<double>& xs, double lat) : latitude(lat) {
        for (double x : xs) {
            bool merged = false;
            for (const Entry& e : entries)
                merged = merged || Round(e.Exact) == Round(x);
            if (!merged) entries.push_back({x});
        }
        std::vector<bool> numbered(entries.size(), false);
        int next = 0;
        for (size_t pass = 0; pass < entries.size(); ++pass) {
            long smallest = -1;
            for (size_t i = 0; i < entries.size(); ++i)
                if (!numbered[i] && entries[i].Exact > 0 &&
                    (smallest < 0 || entries[i].Exact < entries[smallest].Exact))
                    smallest = static_cast<long>(i);
            if (smallest < 0) break;
            entries[smallest].Number = ++next;
            numbered[smallest] = true;
        }
    }
    int Get(double x) const {
        for (const Entry& e : entries)
            if (std::fabs(x - e.Exact) <= latitude) return e.Number;
        for (const Entry& e : entries)
            if (Round(e.Exact) == Round(x)) return e.Number;
        return 0;
    }
};

// A page numbered by the rules: the items with their column and line numbers.
struct PlainPage {
    std::vector<Item> items;
    int columns = 0, lines = 0;

    PlainPage(std::vector<Item> page, double latitude) : items(std::move(page)) {
        std::vector<double> xs, ys;
        for (const Item& item : items) {
            xs.push_back(item.X);
            ys.push_back(item.Y);
        }
        const PlainPositions byX(xs, latitude), byY(ys, 1.0);
        for (Item& item : items) {
            item.X = byX.Get(item.X);
            item.Y = byY.Get(item.Y);
            columns = std::max(columns, static_cast<int>(item.X));
            lines = std::max(lines, static_cast<int>(item.Y));
        }
    }
    std::string Text(int column, int line) const {
        for (const Item& item : items)
            if (item.X == column && item.Y == line) return item.Text;
        return "";
    }
};

// The CSV file of one page as the rules write it.
std::string PlainCsv(const std::vector<Item>& items) {
    const PlainPage page(items, 0);
    std::string out;
    for (int y = 1; y <= page.lines; ++y) {
        for (int x = 1; x <= page.columns; ++x) {
            out += '"';
            for (char c : page.Text(x, y)) {
                if (c == '"') out += '"';
                out += c;
            }
            out += '"';
            if (x < page.columns) out += ',';
        }
        out += "\r\n";
    }
    return out;
}

// The workbook of one page as the rules write it, its cells written by a filter of its own.
std::string PlainXls(const std::vector<Item>& items, const fs::path& path) {
    const PlainPage page(items, 1.0);
    const RegionalSettings settings = RegionalSettings::Current();
    TRpXLSFilter writer(path.string());
    writer.Start(2100, 2970, TRpFont{});
    for (int i = 0; i < page.lines; ++i)
        for (int j = 0; j < page.columns; ++j) {
            const std::string text = page.Text(j + 1, i + 1);
            if (text.empty()) continue;
            std::string cleaned = text;
            for (size_t at = cleaned.find(settings.thousandSeparator);
                 !settings.thousandSeparator.empty() && at != std::string::npos;
                 at = cleaned.find(settings.thousandSeparator, at))
                cleaned.erase(at, settings.thousandSeparator.size());
            if (TRpXLSFilter::ReadNumber(cleaned, settings))
                writer.WriteCell(TRpXLSFilter::kNumberCell, i, j, cleaned);
            else
                writer.WriteCell(TRpXLSFilter::kLabelCell, i, j, text);
        }
    writer.Finish();
    return ReadFile(path);
}

template <class Filter> std::string Save(const std::vector<Item>& items, const fs::path& path) {
    Filter filter(path.string());
    const TRpFont font;
    filter.Start(2100, 2970, font);
    filter.EndPage();
    filter.NewPage();
    for (const Item& item : items)
        filter.TextOut(item.X, item.Y, font, clWhite, taLeftJustify, item.Text);
    filter.EndPage();
    filter.Finish();
    return ReadFile(path);
}

// A four-column table of `rows` rows as the template places it: title, headers, rows 66 apart,
// the footer lines among the rows; numbers and labels, some cells empty.
std::vector<Item> LongTable(int rows) {
    std::vector<Item> items = {{1051.1771, 311.6667, "Titre"}};
    const double xs[] = {526.0104, 1037.9479, 1389.8438, 1741.7396};
    for (int c = 0; c < 4; ++c)
        items.push_back({xs[c], 441.0417, "En-t\xEAte " + std::to_string(c)});
    for (int r = 0; r < rows; ++r) {
        const double y = 573.2917 + 66 * r;
        items.push_back({xs[0], y, "Ligne " + std::to_string(r)});
        items.push_back({xs[1], y, r % 7 == 0 ? "" : std::to_string(r % 90) + ",5"});
        items.push_back({xs[2], y, "1 " + std::to_string(100 + r % 900) + ",25"});
        items.push_back({xs[3], y, "60 - " + std::to_string(r % 120) + " ms \"x\""});
    }
    items.push_back({1048.53125, 2759.375, "Tracinor"});
    items.push_back({1048.53125, 2809.6458, "Version 1.0"});
    return items;
}

// Positions scattered around a few columns and lines, within and beyond the latitude of each
// other, at halves, at 0 and below, several items in one cell, sent in random order.
std::vector<Item> Scattered(unsigned seed, int count) {
    std::mt19937 rng(seed);
    const double jitter[] = {0, 0, 0.4, -0.6, 0.5, 1.0, -1.0, 1.2, 0.45, 2.5};
    const double columns[] = {300, 301, 302.5, 600, 900.5, 0, -4};
    std::vector<Item> items;
    for (int i = 0; i < count; ++i) {
        const double x = columns[rng() % std::size(columns)] + jitter[rng() % std::size(jitter)];
        const double y = 100.0 * static_cast<int>(rng() % (count / 3 + 1)) +
                         jitter[rng() % std::size(jitter)] - (rng() % 50 == 0 ? 200 : 0);
        items.push_back({x, y, rng() % 5 == 0 ? "" : std::to_string(rng() % 100) + ",1"});
    }
    return items;
}

// Items at the same rows and columns, in the order a first empty one hides a later text.
std::vector<Item> Duplicates() {
    return {{300, 100, ""},      {300, 100, "hidden"}, {600, 100, "a"},
            {600.3, 100.2, "b"}, {600, 100.6, "c"},    {300, 300, "d"},
            {300, 300, "e"},     {901, 300, "\"q\""},  {900.2, 500, "f"}};
}

struct Layout {
    std::string name;
    std::vector<Item> items;
};

class Layouts : public ::testing::TestWithParam<Layout> {};

TEST_P(Layouts, WriteWhatTheRulesWrite) {
    const RegionalSettings saved = RegionalSettings::Current();
    RegionalSettings::SetCurrent(RegionalSettings::French());
    TempFolder folder;
    const std::vector<Item>& items = GetParam().items;
    EXPECT_EQ(Save<TRpCommaSeparatedFilter>(items, folder / "page.csv"), PlainCsv(items));
    const std::string xls = Save<TRpXLSFilter>(items, folder / "page.xls");
    EXPECT_EQ(xls, PlainXls(items, folder / "plain.xls"));
    RegionalSettings::SetCurrent(saved);
}

INSTANTIATE_TEST_SUITE_P(Pages, Layouts,
                         ::testing::Values(Layout{"Table_of_1000_rows", LongTable(1000)},
                                           Layout{"Table_of_40_rows", LongTable(40)},
                                           Layout{"Scattered_300_items", Scattered(7, 300)},
                                           Layout{"Scattered_1200_items", Scattered(11, 1200)},
                                           Layout{"Items_sharing_cells", Duplicates()},
                                           Layout{"Empty_page", {}}),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                             return test_support::CaseName(info.param.name);
                         });

} // namespace
} // namespace tracinor
