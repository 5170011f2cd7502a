#pragma once

#include "rows/ColumnSort.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

class TCellStore;
class TRowQuery;
class TTextFinder;

// The order a grid shows its rows in: the stored order, or sorted by one column; and which of
// them it shows: every row, or only those a filter found, in that order. A filter is a text
// searched for (TRowFilter) or a query (TRowQuery), one at a time; a query with an order of
// its own shows its rows in that order until a sort replaces it. Rows are
// kept where they are stored; the order maps each shown row to its stored one and back, so
// that finding either way costs one look-up, and a filter keeps only the list of the rows it
// shows, which it searches to find a stored row's place. The fixed rows stay where they are.
class TGridOrder {
public:
    // The column sorted by, or -1 in the stored order.
    int Col() const noexcept { return col_; }
    bool Descending() const noexcept { return descending_; }
    // The stored row a shown row shows: -1 for the one empty row of a filter that found
    // nothing, which reads as empty.
    int Stored(int row) const noexcept {
        if (Filtered())
            return static_cast<std::size_t>(row) < view_.size()
                       ? view_[static_cast<std::size_t>(row)]
                       : -1;
        return Sorted(row);
    }
    // The shown row of a stored one; of a row the filter hides, the shown row after the place
    // it would have, which may be one past the last.
    int Shown(int row) const noexcept { return Filtered() ? ViewPlace(row) : Place(row); }
    // Whether a stored row is shown.
    bool Hides(int row) const noexcept {
        if (!Filtered())
            return false;
        const int at = ViewPlace(row);
        return static_cast<std::size_t>(at) >= view_.size() ||
               view_[static_cast<std::size_t>(at)] != row;
    }
    // True while shown rows are sorted stored rows.
    bool Mapped() const noexcept { return !stored_.empty(); }
    // How many rows are shown of a store of this many: with a filter, the fixed rows and those
    // it found, or one empty row when it found none.
    int ShownRows(int storedRows) const noexcept {
        return Filtered() ? std::max(static_cast<int>(view_.size()), viewFirstRow_ + 1)
                          : storedRows;
    }

    // The filter's text: empty without a filter. While suspended it is the text to filter by
    // again on resuming.
    const std::string& FilterText() const noexcept { return filterText_; }
    // The query whose rows are shown, or none. While suspended it is the query to ask again on
    // resuming.
    const TRowQuery* Query() const noexcept { return query_.get(); }
    // True while the rows are shown in the query's own order, which no sort has replaced.
    bool QueryOrdered() const noexcept { return query_ && ownOrder_; }
    // True while only the rows a filter found are shown.
    bool Filtered() const noexcept { return (!filterText_.empty() || query_) && !suspended_; }
    // The data rows the filter shows, none for its empty row.
    int FilteredRows() const noexcept {
        return Filtered() ? static_cast<int>(view_.size()) - viewFirstRow_ : 0;
    }
    // Shows only the stored rows set in `found` (one bit a row, as TRowFilter keeps them) from
    // firstRow on, in the order; the rows before firstRow stay shown. The text becomes
    // FilterText, and a query ends.
    void ShowFound(std::string_view text, const std::vector<std::uint64_t>& found, int firstRow);
    // Shows only the stored rows the query gives from firstRow on, in its own order when it
    // has one (no column is sorted by then), else in the order; a text filter ends. While
    // suspended, the query is only kept for Resume to ask.
    void ShowQuery(std::shared_ptr<const TRowQuery> query, const TCellStore& cells, int firstRow);
    // Every row again, the text and the query gone.
    void ShowAll() noexcept;
    // The stored rows the filter shows, in the order shown: what a longer text searches.
    std::vector<int> FilteredList() const;

    TSortKind Kind(int col) const noexcept;
    void SetKind(int col, TSortKind kind);

    // Sorts the rows from firstRow on by the column; a negative column is the stored order.
    void Sort(const TCellStore& cells, int col, bool descending, int firstRow);
    // Shows every row in the stored order but keeps the column and the filter's text, for
    // Resume to sort and filter by again; a text given is the filter's from now on.
    void Suspend() noexcept;
    void Suspend(std::string_view filterText);
    bool Suspended() const noexcept { return suspended_; }
    // Sorts again, and filters the rows anew, searching columns firstCol to lastCol or asking
    // the query again.
    void Resume(const TCellStore& cells, int firstRow, int firstCol, int lastCol);
    // The store now has this many rows: new ones are shown last, dropped ones go. A filter
    // shows none of the new ones.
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
    int Sorted(int row) const noexcept {
        return static_cast<std::size_t>(row) < stored_.size()
                   ? stored_[static_cast<std::size_t>(row)]
                   : row;
    }
    // A stored row's place in the sorted order, filter or none.
    int Place(int row) const noexcept {
        return static_cast<std::size_t>(row) < shown_.size() ? shown_[static_cast<std::size_t>(row)]
                                                             : row;
    }
    // The first shown row whose place is not before the stored row's.
    int ViewPlace(int row) const noexcept;
    void Map(std::vector<int> stored);
    // The filter's rows put in the order anew after a sort.
    void Refilter();
    // Shows the found rows from firstRow on in the order, the filter itself unchanged.
    void ShowRows(const std::vector<std::uint64_t>& found, int firstRow);
    // Asks the query and shows its rows.
    void RunQuery(const TCellStore& cells, int firstRow);
    // The query gone, and its own order with it.
    void DropQuery() noexcept;

    int col_ = -1;
    bool descending_ = false;
    bool suspended_ = false;
    std::vector<int> stored_;
    std::vector<int> shown_;
    std::vector<TSortKind> kinds_;
    std::string filterText_;
    std::shared_ptr<const TRowQuery> query_;
    bool ownOrder_ = false;
    // The shown rows' stored rows while filtered, the fixed ones first; empty otherwise.
    std::vector<int> view_;
    int viewFirstRow_ = 0;
};

} // namespace vcl
