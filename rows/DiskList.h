#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

class TCellStore;

// One disk of the catalogue: a distinct text of the disk column, byte for byte, the number
// of entries that carry it and the newest of their dates.
struct TDiskRow {
    std::string Disk;
    std::size_t Entries = 0;
    // As the entry holds it; empty when none of them has a date.
    std::string Newest;
};

// Every disk of a cell store's rows, ordered as a sort by the disk column orders them (CD-2
// before CD-10, a capital before its small letter; texts that rank alike in the order they
// first come); the rows with an empty disk text last, as one row of an empty Disk. The newest
// date is the latest by the date order of the sort (TDateKey); where no entry of a disk has a
// date, the text that sorts last among its non-empty ones.
class TDiskList {
public:
    // The stored rows from firstRow up to, not including, endRow.
    static std::vector<TDiskRow> Of(const TCellStore& cells, int diskCol, int dateCol, int firstRow,
                                    int endRow);
    // Only the given stored rows, as a filter shows them.
    static std::vector<TDiskRow> Of(const TCellStore& cells, int diskCol, int dateCol,
                                    std::span<const int> rows);

    // The entries the rows count together.
    static std::size_t Entries(std::span<const TDiskRow> disks) noexcept;
    // The place of the disk's row, or -1.
    static int Find(std::span<const TDiskRow> disks, std::string_view disk) noexcept;
};

} // namespace vcl
