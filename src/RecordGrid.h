#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace vcl {
class TStringGrid;
}

// Fills the grid's data rows from the record file, one entry a row. With cutBack the grid is
// first cut back to its one empty data row, so no row the file no longer holds stays shown.
void RefillGrid(vcl::TStringGrid& grid, bool cutBack);

// Writes every data row's number, its entry's place in the file counted from 1, into the
// fixed column, and shows the rows in the order the user chose.
void NumberRows(vcl::TStringGrid& grid);

// The number of the entry a row shows, its place in the file from 1, read from the row's
// number cell; 0 for a row without one.
int EntryOf(const vcl::TStringGrid& grid, int row);

// Makes the row that shows the entry numbered `entry` (its place in the file, from 1) current,
// in the current column, and scrolls it into view. Past the last row it is the last row.
void ShowEntry(vcl::TStringGrid& grid, int entry);

// After the entries at these places (increasing) were deleted from the file: when the file
// holds exactly the grid's other rows, their rows go from the grid, which keeps its order, and
// the rows after them are numbered anew; true then. Otherwise (another program changed the
// file meanwhile, or no row would be left) the grid is left as it was, to be filled anew.
bool DropDeletedRows(vcl::TStringGrid& grid, std::span<const std::size_t> entries);

// Whether the grid's row of the entry numbered `entry` shows its lines as reading gives them
// (lines it lacks as empty texts), whatever order the rows are shown in.
bool RowShows(const vcl::TStringGrid& grid, std::size_t entry,
              std::span<const std::string_view> lines);

// The rows the grid stores, one an entry, shown or not.
std::size_t StoredRows(const vcl::TStringGrid& grid);

// After the entries at these places (increasing) were deleted from a file known to have held
// just the grid's rows: their rows go as DropDeletedRows lets them go, without the file read
// again; false, and the grid as it was, where that cannot be (a filter, no row left).
bool DropRows(vcl::TStringGrid& grid, std::span<const std::size_t> entries);

// After the entries at these places (increasing) were written with this text in one column,
// in a file known to have held just the grid's rows: their rows show it, without the file read
// again, in the order the user chose and under the filter, both applied anew; false, and the
// grid as it was, where a place has no row.
bool SetCells(vcl::TStringGrid& grid, int col, std::span<const std::size_t> entries,
              std::string_view text);

// Tells a screen reader the order the rows are shown in: "по имени, по возрастанию" and the
// like, nothing in the file's order; and then the filter, "отбор «текст»: 23 из 1000000",
// "отбор: на нескольких дисках: 4 из 8".
void DescribeOrder(vcl::TStringGrid& grid);

// The entries the grid was filled with, shown or not: none for the one empty row of an empty
// file (or of a file whose one entry is three empty texts, which looks the same).
int EntryCount(const vcl::TStringGrid& grid);
