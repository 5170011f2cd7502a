#pragma once

#include "rows/RowQuery.h"

#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// The entries of one disk: the rows whose disk cell is the text, byte for byte ("CD-7" and
// "cd-7" are two disks); the empty text gives the entries without a disk.
class TDiskQuery final : public TRowQuery {
public:
    TDiskQuery(std::string_view disk, int diskCol) : disk_(disk), diskCol_(diskCol) {}

    const std::string& Disk() const noexcept { return disk_; }

    std::vector<int> Rows(const TCellStore& cells, int firstRow) const override;

private:
    std::string disk_;
    int diskCol_;
};

} // namespace vcl
