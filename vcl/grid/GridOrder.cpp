/*
 * Keeps a permutation of row numbers and its inverse, so a column can be sorted without moving any
 * cell. Sort builds both through Map, while Resize and RemoveStored patch them as the store
 * changes, without comparing cells again. Empty vectors stand for the stored order, which is how
 * both an unsorted and a suspended grid are held. The two vectors must stay the same size and
 * inverse to each other, as look-ups index them directly.
 */
#include "vcl/grid/GridOrder.h"

#include "vcl/grid/CellStore.h"

#include <algorithm>
#include <utility>

namespace vcl {

namespace {

// Rows this close after the start are looked at one by one, so a common text is found
// without a pass over every row.
constexpr int kNearRows = 1024;

} // namespace

// A negative column turns into a huge unsigned index, so it gets Text like a column never set.
TSortKind TGridOrder::Kind(int col) const noexcept {
    return static_cast<std::size_t>(col) < kinds_.size() ? kinds_[static_cast<std::size_t>(col)]
                                                         : TSortKind::Text;
}

void TGridOrder::SetKind(int col, TSortKind kind) {
    if (col < 0)
        return;
    if (kinds_.size() <= static_cast<std::size_t>(col))
        kinds_.resize(static_cast<std::size_t>(col) + 1, TSortKind::Text);
    // Only Sort reads the kind, so an order already built stays as it is until the next Sort or
    // Resume.
    kinds_[static_cast<std::size_t>(col)] = kind;
}

void TGridOrder::Sort(const TCellStore& cells, int col, bool descending, int firstRow) {
    suspended_ = false;
    if (col < 0 || col >= cells.ColCount()) {
        col_ = -1;
        descending_ = false;
        stored_ = {};
        shown_ = {};
        return;
    }
    col_ = col;
    descending_ = descending;
    const int rows = cells.RowCount();
    firstRow = std::clamp(firstRow, 0, rows);
    // The rows before firstRow map to themselves. With firstRow 1 and sorted rows 3, 1, 4, 2,
    // stored_ becomes 0, 3, 1, 4, 2 and shown_ becomes 0, 2, 4, 1, 3.
    std::vector<int> stored(static_cast<std::size_t>(firstRow));
    for (int row = 0; row < firstRow; ++row)
        stored[static_cast<std::size_t>(row)] = row;
    const std::vector<int> sorted =
        TColumnSort::Rows(cells, col, firstRow, rows, Kind(col), descending);
    stored.insert(stored.end(), sorted.begin(), sorted.end());
    Map(std::move(stored));
}

void TGridOrder::Suspend() noexcept {
    if (col_ < 0)
        return;
    suspended_ = true;
    // The column and direction stay set, since Resume sorts by them.
    stored_ = {};
    shown_ = {};
}

void TGridOrder::Resume(const TCellStore& cells, int firstRow) {
    if (col_ >= 0)
        Sort(cells, col_, descending_, firstRow);
}

void TGridOrder::Resize(int rows) {
    if (!Mapped())
        return;
    const auto count = static_cast<std::size_t>(std::max(rows, 0));
    if (count < stored_.size()) {
        // Dropping the highest numbers leaves each remaining one exactly once, so shown_ can be
        // refilled in place.
        std::erase_if(stored_, [rows](int row) { return row >= rows; });
        shown_.resize(count);
        for (std::size_t at = 0; at < count; ++at)
            shown_[static_cast<std::size_t>(stored_[at])] = static_cast<int>(at);
        return;
    }
    for (std::size_t row = stored_.size(); row < count; ++row) {
        stored_.push_back(static_cast<int>(row));
        shown_.push_back(static_cast<int>(row));
    }
}

void TGridOrder::RemoveStored(std::span<const int> rows) {
    if (!Mapped() || rows.empty())
        return;
    // Each stored row's new number: less by the removed ones before it, -1 for a removed one.
    std::vector<int> moved(stored_.size());
    // Counts the removed rows passed so far. It advances only on a match, so the list must be
    // increasing and without duplicates. Removing 1 and 3 from the order 0, 3, 1, 4, 2 leaves 0,
    // 2, 1.
    std::size_t next = 0;
    for (std::size_t row = 0; row < moved.size(); ++row) {
        if (next < rows.size() && static_cast<std::size_t>(rows[next]) == row) {
            ++next;
            moved[row] = -1;
            continue;
        }
        moved[row] = static_cast<int>(row - next);
    }
    std::vector<int> stored;
    stored.reserve(stored_.size() - next);
    for (const int row : stored_)
        if (moved[static_cast<std::size_t>(row)] >= 0)
            stored.push_back(moved[static_cast<std::size_t>(row)]);
    stored_ = std::move(stored);
    shown_.resize(stored_.size());
    for (std::size_t at = 0; at < stored_.size(); ++at)
        shown_[static_cast<std::size_t>(stored_[at])] = static_cast<int>(at);
}

int TGridOrder::FindRow(const TCellStore& cells, const TTextFinder& text, int firstCol, int lastCol,
                        int firstRow, int from, int to) const noexcept {
    if (!Mapped())
        return cells.FindRow(text, firstCol, lastCol, from, to);
    from = std::max(from, 0);
    to = std::min(to, cells.RowCount());
    const int near = std::min(to, from + kNearRows);
    for (int row = from; row < near; ++row) {
        const int stored = Stored(row);
        if (cells.FindRow(text, firstCol, lastCol, stored, stored + 1) >= 0)
            return row;
    }
    if (near >= to)
        return -1;
    // Farther off, every stored row that holds the text, for the first of them shown.
    const int rows = cells.RowCount();
    int best = -1;
    for (int stored = cells.FindRow(text, firstCol, lastCol, firstRow, rows); stored >= 0;
         stored = cells.FindRow(text, firstCol, lastCol, stored + 1, rows)) {
        const int row = Shown(stored);
        // Stored order says nothing about shown order, so the scan can't stop at its first match:
        // hits shown at 4000 and then 2000 must give 2000. Rows before near were already tried.
        if (row >= near && row < to && (best < 0 || row < best))
            best = row;
    }
    return best;
}

void TGridOrder::Map(std::vector<int> stored) {
    // The input must hold each number from 0 to its size less one once. The inverse is filled
    // before the move empties the input.
    shown_.assign(stored.size(), 0);
    for (std::size_t at = 0; at < stored.size(); ++at)
        shown_[static_cast<std::size_t>(stored[at])] = static_cast<int>(at);
    stored_ = std::move(stored);
}

} // namespace vcl
