#include "RecordGrid.h"

#include "RecordFile.h"

#include "vcl/grid/IntToStr.h"
#include "vcl/grid/StringGrid.h"

#include <algorithm>

void RefillGrid(vcl::TStringGrid& grid, bool cutBack) {
    if (cutBack) {
        grid.SetRowCount(2);
        for (int col = 1; col <= 3; ++col)
            grid.SetCell(col, 1, {});
    }

    textfile::TextFile file(RecordFileName);
    if (!OpenForReading(file))
        return;

    textfile::AnsiString name;
    textfile::AnsiString disk;
    textfile::AnsiString date;
    for (int row = 1; !file.Eof(); ++row) {
        if (row >= grid.RowCount())
            grid.SetRowCount(grid.RowCount() + 1);
        file.ReadLn(name);
        file.ReadLn(disk);
        file.ReadLn(date);
        grid.SetCell(1, row, name);
        grid.SetCell(2, row, disk);
        grid.SetCell(3, row, date);
    }
    // Closing after reading cannot lose anything, so it never fails.
    file.Close();
}

void NumberRows(vcl::TStringGrid& grid) {
    for (int row = 1; row < grid.RowCount(); ++row)
        grid.SetCell(0, row, vcl::IntToStr(row));
}

void ShowEntry(vcl::TStringGrid& grid, int entry) {
    // The rows stand in the file's order, so an entry's row is its number.
    grid.SetCurrent(grid.Col(), std::clamp(entry, 1, grid.RowCount() - 1));
}
