#pragma once

#include "vcl/grid/ColumnSort.h"

#include <span>
#include <vector>

namespace vcl {

class TCellStore;
class TTextFinder;

// The order a grid shows its rows in: the stored order, or sorted by one column. Rows are
// kept where they are stored; the order maps each shown row to its stored one and back, so
// that finding either way costs one look-up. The fixed rows stay where they are.
class TGridOrder {
public:
    // The column sorted by, or -1 in the stored order.
    int Col() const noexcept { return col_; }
    bool Descending() const noexcept { return descending_; }
    // The stored row a shown row shows, and the shown row of a stored one.
    int Stored(int row) const noexcept {
        return static_cast<std::size_t>(row) < stored_.size()
                   ? stored_[static_cast<std::size_t>(row)]
                   : row;
    }
    int Shown(int row) const noexcept {
        return static_cast<std::size_t>(row) < shown_.size() ? shown_[static_cast<std::size_t>(row)]
                                                             : row;
    }
    // True while shown rows are not stored rows.
    bool Mapped() const noexcept { return !stored_.empty(); }

    TSortKind Kind(int col) const noexcept;
    void SetKind(int col, TSortKind kind);

    // Sorts the rows from firstRow on by the column; a negative column is the stored order.
    void Sort(const TCellStore& cells, int col, bool descending, int firstRow);
    // Shows the stored order but keeps the column, for Resume to sort by again.
    void Suspend() noexcept;
    bool Suspended() const noexcept { return suspended_; }
    void Resume(const TCellStore& cells, int firstRow);
    // The store now has this many rows: new ones are shown last, dropped ones go.
    void Resize(int rows);
    // These stored rows (increasing) are gone from the store and the rows after them moved
    // up: the others are shown in the order they were.
    void RemoveStored(std::span<const int> rows);

    // The first shown row from `from` up to, not including, `to` one of whose cells in
    // columns firstCol to lastCol holds the text, or -1; stored rows before firstRow are
    // never shown elsewhere.
    int FindRow(const TCellStore& cells, const TTextFinder& text, int firstCol, int lastCol,
                int firstRow, int from, int to) const noexcept;

private:
    void Map(std::vector<int> stored);

    int col_ = -1;
    bool descending_ = false;
    bool suspended_ = false;
    std::vector<int> stored_;
    std::vector<int> shown_;
    std::vector<TSortKind> kinds_;
};

} // namespace vcl
