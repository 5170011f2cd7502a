/*
 * Scans a range of rows in one column and compares each cell with the disk's text, either counting
 * the matches or listing them.
 */
#include "rows/DiskEntries.h"

#include "rows/CellStore.h"

#include <algorithm>

namespace vcl {

int TDiskEntries::Count(const TCellStore& cells, int col, int from, int to,
                        std::string_view disk) noexcept {
    // A column the store does not have holds no disk, though its cells read as empty.
    if (col < 0 || col >= cells.ColCount())
        return 0;
    // A range that is empty or reversed after this gives 0.
    from = std::max(from, 0);
    to = std::min(to, cells.RowCount());
    int count = 0;
    for (int row = from; row < to; ++row)
        count += static_cast<int>(cells.Get(col, row) == disk);
    return count;
}

// Keeps the same limits as Count, so both agree on the same arguments.
std::vector<int> TDiskEntries::Rows(const TCellStore& cells, int col, int from, int to,
                                    std::string_view disk) {
    if (col < 0 || col >= cells.ColCount())
        return {};
    from = std::max(from, 0);
    to = std::min(to, cells.RowCount());
    std::vector<int> rows;
    for (int row = from; row < to; ++row)
        if (cells.Get(col, row) == disk)
            rows.push_back(row);
    return rows;
}

} // namespace vcl
