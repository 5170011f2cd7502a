#pragma once

#include "textfile/write/EntryRewrite.h"

#include <cstddef>

namespace vcl {
class TStringGrid;
}

// Whether the record file held just the grid's stored rows, each as its row shows it: looked
// at beside a rewrite of the file, on a thread of the rewrite's, so that afterwards the grid
// can be changed in place of being filled from the file once more.
class RowsAsShown {
public:
    // What the rewrite calls with every entry of the old file. The grid is only read, as the
    // rewrite's own checks read it meanwhile; this object must outlive the rewrite.
    [[nodiscard]] textfile::EntryRewrite::Look Look(const vcl::TStringGrid& grid);

    // After the rewrite: every stored row was met, showing its entry's lines.
    [[nodiscard]] bool All(const vcl::TStringGrid& grid) const;

private:
    bool same_ = true;
    std::size_t looked_ = 0;
};
