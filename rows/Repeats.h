#pragma once

#include "rows/RowQuery.h"

#include <string_view>
#include <vector>

namespace vcl {

// The entries whose file name is in the catalogue on two or more different disks, or on one
// disk only, however often it stands there. The file name is the name's last part, after the
// last "/" or "\", compared as the find compares texts (CaseFolding: capital and small alike,
// Ё and ё alike); disks are compared byte for byte. An empty file name is never counted. The
// rows come ordered by file name as the sort orders names (TSortKey), then by disk as it
// orders disks, then by their place in the store, so that the copies stand together.
//
// The rows are spread over several cores by their file names' hashes: each thread finds the
// names of its share and orders them, and the shares' orders are merged.
class TRepeats final : public TRowQuery {
public:
    enum class TKind { SeveralDisks, OneDisk };

    TRepeats(TKind kind, int nameCol, int diskCol) noexcept
        : kind_(kind), nameCol_(nameCol), diskCol_(diskCol) {}

    TKind Kind() const noexcept { return kind_; }

    std::vector<int> Rows(const TCellStore& cells, int firstRow) const override;
    bool Ordered() const noexcept override { return true; }

    // The part of a name after its last "/" or "\": the whole name without either.
    static std::string_view FileName(std::string_view name) noexcept;

    // As Rows, on this many threads and shares (0: as many as the process's cores and the
    // rows suit), the same rows whatever the number.
    std::vector<int> Rows(const TCellStore& cells, int firstRow, unsigned threads) const;

private:
    TKind kind_;
    int nameCol_;
    int diskCol_;
};

} // namespace vcl
