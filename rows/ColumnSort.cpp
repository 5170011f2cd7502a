#include "rows/ColumnSort.h"

#include "rows/CellStore.h"
#include "rows/DateKey.h"
#include "rows/SortKey.h"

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

bool SameKey(const Item& a, const Item& b) noexcept {
    return a.high == b.high && a.low == b.low;
}

// Whether the items all hold the same text, which leaves them in order as they are, by row.
bool SameTexts(const TCellStore& cells, int col, const Item* items, std::size_t count) {
    const std::string_view first = cells.Get(col, items[0].row);
    for (std::size_t i = 1; i < count; ++i)
        if (cells.Get(col, items[i].row) != first)
            return false;
    return true;
}

void SortTies(const TCellStore& cells, int col, bool descending, Item* items, std::size_t count,
              std::size_t skip);

// Slices of the keys this deep are read again for ties; past them the whole keys are built,
// so a tie between two huge texts costs their length once, not once for every slice.
constexpr std::size_t kMostSlices = 4;

// Items that tie on their keys up to `skip` bytes, in row order, put in order by the rest.
void SortRun(const TCellStore& cells, int col, bool descending, Item* items, std::size_t count,
             std::size_t skip) {
    if (count < 2 || SameTexts(cells, col, items, count))
        return;
    if (skip >= kMostSlices * TSortKey::kPrefixBytes) {
        struct Tie {
            std::string key;
            int row;
        };
        std::vector<Tie> ties(count);
        for (std::size_t i = 0; i < count; ++i) {
            ties[i].row = items[i].row;
            TSortKey::Build(cells.Get(col, items[i].row), descending, ties[i].key);
        }
        std::sort(ties.begin(), ties.end(), [](const Tie& a, const Tie& b) {
            const int order = a.key.compare(b.key);
            return order != 0 ? order < 0 : a.row < b.row;
        });
        for (std::size_t i = 0; i < count; ++i)
            items[i].row = ties[i].row;
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        items[i].whole = TSortKey::Slice(cells.Get(col, items[i].row), descending, skip,
                                         items[i].high, items[i].low);
    std::sort(items, items + count, Before);
    SortTies(cells, col, descending, items, count, skip + TSortKey::kPrefixBytes);
}

// Items in order of their keys' slices from `skip` on; those that tie and go on past them
// are put in order by what follows.
void SortTies(const TCellStore& cells, int col, bool descending, Item* items, std::size_t count,
              std::size_t skip) {
    for (std::size_t first = 0; first < count;) {
        std::size_t end = first + 1;
        bool whole = items[first].whole;
        while (end < count && SameKey(items[end], items[first])) {
            whole = whole && items[end].whole;
            ++end;
        }
        if (end - first > 1 && !whole)
            SortRun(cells, col, descending, items + first, end - first, skip);
        first = end;
    }
}

void Sort(const TCellStore& cells, int col, bool descending, std::vector<Item>& items) {
    std::sort(items.begin(), items.end(), Before);
    SortTies(cells, col, descending, items.data(), items.size(), TSortKey::kPrefixBytes);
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
        item.whole = TSortKey::Slice(text, descending, 0, item.high, item.low);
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
