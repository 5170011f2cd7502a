/*
 * Look's callback gathers a verdict and a count during a rewrite, and All reads them afterwards.
 */
#include "RowsAsShown.h"

#include "RecordGrid.h"

textfile::EntryRewrite::Look RowsAsShown::Look(const vcl::TStringGrid& grid) {
    same_ = true;
    looked_ = 0;
    return [this, &grid](std::size_t entry, std::span<const std::string_view> lines) {
        ++looked_;
        same_ = same_ && RowShows(grid, entry, lines);
    };
}

bool RowsAsShown::All(const vcl::TStringGrid& grid) const {
    // Two matching entries against three stored rows give false.
    return same_ && looked_ == StoredRows(grid);
}
