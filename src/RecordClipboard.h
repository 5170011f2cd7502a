#pragma once

namespace vcl {
class TStringGrid;
struct TGridRect;
} // namespace vcl

// Puts the cells of the name, disk and date columns that lie in these rows and columns on the
// clipboard, in the order the grid shows them, as a spreadsheet takes them: text with a tab
// between cells and CR LF after each row, and the same cells as an HTML table. The rows'
// numbers never go: they are places in the file, not data.
void CopyCells(const vcl::TStringGrid& grid, const vcl::TGridRect& cells);
