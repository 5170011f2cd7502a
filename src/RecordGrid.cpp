#include "RecordGrid.h"

#include "RecordFile.h"

#include "vcl/grid/StringGrid.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace {

int EntryRow(std::size_t line) {
    return static_cast<int>(line / LinesPerEntry) + 1;
}

int EntryCol(std::size_t line) {
    return static_cast<int>(line % LinesPerEntry) + 1;
}

} // namespace

void RefillGrid(vcl::TStringGrid& grid, bool cutBack) {
    // Entries go to the rows of their places in the file; NumberRows sorts them again.
    grid.SuspendOrder();
    if (cutBack) {
        grid.SetRowCount(2);
        for (int col = 1; col <= 3; ++col)
            grid.SetCell(col, 1, {});
    }

    textfile::TextFile file(RecordFileName);
    if (!OpenForReading(file))
        return;

    // Line n of the file is the cell of entry n / 3's row, in column n % 3 + 1. A large file's
    // lines come in blocks that fill their rows on several cores at once.
    std::size_t lines = 0;
    grid.FillRows([&](vcl::TCellFill& cells) {
        lines = file.ReadInBlocks(
            LinesPerEntry,
            [&](const textfile::LineBlocks::Block& block) {
                cells.Reserve(EntryRow(block.FirstLine() + block.LineCount() - 1) + 1);
            },
            [&](const textfile::LineBlocks::Block& block) {
                vcl::TCellFill::Writer writer(cells, block.Bytes());
                block.ForEachLine([&writer](std::size_t line, std::string_view text) {
                    writer.Set(EntryCol(line), EntryRow(line), text);
                });
            });
    });
    // An entry cut short by the end of the data has empty texts for the lines it lacks.
    for (std::size_t line = lines; line % LinesPerEntry != 0; ++line)
        grid.SetCell(EntryCol(line), EntryRow(line), {});
    // Closing after reading cannot lose anything, so it never fails.
    file.Close();
}

void NumberRows(vcl::TStringGrid& grid) {
    grid.SuspendOrder();
    grid.SetNumbers(0);
    // The numbers are the places in the file, whatever order the rows are shown in.
    grid.ResumeOrder();
}

void ShowEntry(vcl::TStringGrid& grid, int entry) {
    // The rows are kept in the file's order, so an entry's stored row is its number.
    grid.SetCurrent(grid.Col(), grid.ShownRow(std::clamp(entry, 1, grid.RowCount() - 1)));
}

void DescribeOrder(vcl::TStringGrid& grid) {
    static const char* const kColumns[] = {"", "по имени", "по диску", "по дате"};
    const int col = grid.SortCol();
    if (col < 1 || col > 3) {
        grid.setAccessibleDescription(QString());
        return;
    }
    grid.setAccessibleDescription(
        QString::fromUtf8(kColumns[col]) +
        QString::fromUtf8(grid.SortDescending() ? ", по убыванию" : ", по возрастанию"));
}
