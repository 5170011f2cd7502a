#pragma once

#include <vector>

namespace vcl {

class TCellStore;

// How a column's texts are ordered: as texts (TSortKey), or as dates (TDateKey) before every
// text that is no date.
enum class TSortKind { Text, Date };

// Puts the rows of one column of a cell store in order. Empty texts come last whichever the
// direction; rows whose texts rank alike keep their order, so the sort is stable. Each text is
// read once to build a short key held beside its row, and the rows are sorted by those keys;
// only rows whose short keys tie and go on are read again, for the next bytes of their keys.
class TColumnSort {
public:
    // The rows from first up to, not including, end, in their new order.
    static std::vector<int> Rows(const TCellStore& cells, int col, int first, int end,
                                 TSortKind kind, bool descending);
};

} // namespace vcl
