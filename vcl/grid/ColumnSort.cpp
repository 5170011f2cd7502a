#include "vcl/grid/ColumnSort.h"

#include "vcl/CellStore.h"
#include "vcl/grid/DateKey.h"
#include "vcl/grid/SortKey.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace vcl {

namespace {

struct Item {
    std::uint64_t high;
    std::uint64_t low;
    int row;
    // The whole key is in high and low.
    bool whole;
};

bool Before(const Item& a, const Item& b) noexcept {
    if (a.high != b.high)
        return a.high < b.high;
    if (a.low != b.low)
        return a.low < b.low;
    return a.row < b.row;
}

// Items whose short keys are equal but cut short are put in order by their whole keys.
void SortTies(const TCellStore& cells, int col, bool descending, std::vector<Item>& items) {
    struct Tie {
        std::string key;
        int row;
    };
    std::vector<Tie> ties;
    for (std::size_t first = 0; first < items.size();) {
        std::size_t end = first + 1;
        bool whole = items[first].whole;
        while (end < items.size() && items[end].high == items[first].high &&
               items[end].low == items[first].low) {
            whole = whole && items[end].whole;
            ++end;
        }
        if (end - first > 1 && !whole) {
            ties.resize(end - first);
            for (std::size_t i = first; i < end; ++i) {
                Tie& tie = ties[i - first];
                tie.row = items[i].row;
                TSortKey::Build(cells.Get(col, tie.row), descending, tie.key);
            }
            std::sort(ties.begin(), ties.end(), [](const Tie& a, const Tie& b) {
                const int order = a.key.compare(b.key);
                return order != 0 ? order < 0 : a.row < b.row;
            });
            for (std::size_t i = first; i < end; ++i)
                items[i].row = ties[i - first].row;
        }
        first = end;
    }
}

void Sort(const TCellStore& cells, int col, bool descending, std::vector<Item>& items) {
    std::sort(items.begin(), items.end(), Before);
    SortTies(cells, col, descending, items);
}

} // namespace

std::vector<int> TColumnSort::Rows(const TCellStore& cells, int col, int first, int end,
                                   TSortKind kind, bool descending) {
    std::vector<int> rows;
    if (end <= first)
        return rows;
    const auto count = static_cast<std::size_t>(end - first);
    std::vector<Item> dates;
    std::vector<Item> texts;
    texts.reserve(count);
    std::vector<int> empty;
    for (int row = first; row < end; ++row) {
        const std::string_view text = cells.Get(col, row);
        if (text.empty()) {
            empty.push_back(row);
            continue;
        }
        std::uint32_t date = 0;
        if (kind == TSortKind::Date && TDateKey::Parse(text, date)) {
            dates.push_back({descending ? ~std::uint64_t{date} : date, 0, row, true});
            continue;
        }
        Item item{0, 0, row, false};
        item.whole = TSortKey::Prefix(text, descending, item.high, item.low);
        texts.push_back(item);
    }
    // Dates before other texts, and empty texts last, in both directions.
    Sort(cells, col, descending, dates);
    Sort(cells, col, descending, texts);
    rows.reserve(count);
    for (const Item& item : dates)
        rows.push_back(item.row);
    for (const Item& item : texts)
        rows.push_back(item.row);
    rows.insert(rows.end(), empty.begin(), empty.end());
    return rows;
}

} // namespace vcl
