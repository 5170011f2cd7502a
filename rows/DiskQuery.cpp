/*
 * Finds a disk's rows by one scan to the store's end, so they come in increasing order.
 */
#include "rows/DiskQuery.h"

#include "rows/CellStore.h"

#include <algorithm>

namespace vcl {

std::vector<int> TDiskQuery::Rows(const TCellStore& cells, int firstRow) const {
    std::vector<int> rows;
    if (diskCol_ < 0 || diskCol_ >= cells.ColCount())
        return rows;
    // A negative firstRow starts at 0.
    for (int row = std::max(firstRow, 0); row < cells.RowCount(); ++row)
        if (cells.Get(diskCol_, row) == disk_)
            rows.push_back(row);
    return rows;
}

} // namespace vcl
