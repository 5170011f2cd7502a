#pragma once

#include <vector>

namespace vcl {

class TCellStore;

// A filter that is a question put to the rows as a whole, not a text looked for in each: its
// rows are found at once, and found anew after every change of the store. The grid shows
// only them (TGridOrder), one filter at a time.
class TRowQuery {
public:
    virtual ~TRowQuery() = default;

    // The stored rows from firstRow on that the query shows: in its own order when Ordered,
    // else in any order.
    virtual std::vector<int> Rows(const TCellStore& cells, int firstRow) const = 0;
    // Whether the rows come in an order of their own, which the grid shows until it is sorted
    // by a column.
    virtual bool Ordered() const noexcept { return false; }
};

} // namespace vcl
