#pragma once

#include <string_view>
#include <vector>

namespace vcl {

class TCellStore;

// The entries of one disk, as the disks window counts them: the rows whose disk cell holds
// exactly the disk's bytes, case and spaces as they are ("CD-7" and "cd-7" are two disks).
class TDiskEntries {
public:
    // How many of the rows from `from` up to, not including, `to` hold the text in column col.
    static int Count(const TCellStore& cells, int col, int from, int to,
                     std::string_view disk) noexcept;
    // Those rows, in increasing order.
    static std::vector<int> Rows(const TCellStore& cells, int col, int from, int to,
                                 std::string_view disk);
};

} // namespace vcl
