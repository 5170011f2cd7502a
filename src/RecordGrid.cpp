#include "RecordGrid.h"

#include "RecordFile.h"

#include "rows/DiskQuery.h"
#include "rows/Repeats.h"
#include "vcl/CodePageText.h"
#include "vcl/grid/StringGrid.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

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
                // The lines come in turn: each cell is the one after the last.
                int col = EntryCol(block.FirstLine());
                int row = EntryRow(block.FirstLine());
                block.ForEachLine([&](std::size_t, std::string_view text) {
                    writer.Set(col, row, text);
                    if (++col > LinesPerEntry) {
                        col = 1;
                        ++row;
                    }
                });
            },
            std::nullopt,
            // A small file is read straight into the cells' arena, and its texts stay there.
            [&cells](std::size_t bytes) { return cells.TakeRoom(bytes); });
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

bool DropDeletedRows(vcl::TStringGrid& grid, std::span<const std::size_t> entries) {
    // A filter shows some rows only: a refill searches them anew.
    if (grid.Filtered() || grid.Filtering())
        return false;
    const std::size_t rows = StoredRows(grid);
    if (entries.empty() || entries.size() >= rows || entries.back() > rows)
        return false;
    textfile::TextFile file(RecordFileName);
    if (!OpenForReading(file))
        return false;
    // Read as RefillGrid reads it, and compared with the rows the grid would keep.
    textfile::AnsiString name;
    textfile::AnsiString disk;
    textfile::AnsiString date;
    bool same = true;
    std::size_t next = 0;
    for (std::size_t entry = 1; entry <= rows && same; ++entry) {
        if (next < entries.size() && entries[next] == entry) {
            ++next;
            continue;
        }
        if (file.Eof()) {
            same = false;
            break;
        }
        file.ReadLn(name);
        file.ReadLn(disk);
        file.ReadLn(date);
        // The rows are kept in the file's order: an entry's stored row is its number.
        const int row = static_cast<int>(entry);
        same = grid.DataCellView(1, row) == name && grid.DataCellView(2, row) == disk &&
               grid.DataCellView(3, row) == date;
    }
    same = same && file.Eof();
    file.Close();
    return same && DropRows(grid, entries);
}

bool RowShows(const vcl::TStringGrid& grid, std::size_t entry,
              std::span<const std::string_view> lines) {
    if (entry == 0 || entry > StoredRows(grid))
        return false;
    // The rows are kept in the file's order: an entry's stored row is its number.
    const int row = static_cast<int>(entry);
    for (std::size_t line = 0; line < static_cast<std::size_t>(LinesPerEntry); ++line)
        if (grid.DataCellView(EntryCol(line), row) !=
            (line < lines.size() ? lines[line] : std::string_view()))
            return false;
    return true;
}

std::size_t StoredRows(const vcl::TStringGrid& grid) {
    return static_cast<std::size_t>(std::max(0, grid.DataRowCount() - grid.FixedRows()));
}

bool DropRows(vcl::TStringGrid& grid, std::span<const std::size_t> entries) {
    if (grid.Filtered() || grid.Filtering())
        return false;
    const std::size_t rows = StoredRows(grid);
    if (entries.empty() || entries.size() >= rows || entries.back() > rows)
        return false;
    const std::vector<int> dataRows(entries.begin(), entries.end());
    grid.DeleteRows(dataRows);
    // The rows after the first one gone are numbered anew, each its place in the file.
    grid.SetNumbers(0, dataRows.front());
    return true;
}

bool SetCells(vcl::TStringGrid& grid, int col, std::span<const std::size_t> entries,
              std::string_view text) {
    if (entries.empty() || entries.back() > StoredRows(grid))
        return false;
    grid.SuspendOrder();
    // The rows are kept in the file's order: an entry's stored row is its number.
    for (const std::size_t entry : entries)
        grid.SetDataCell(col, static_cast<int>(entry), text);
    grid.ResumeOrder();
    return true;
}

int EntryOf(const vcl::TStringGrid& grid, int row) {
    const std::string_view number = grid.CellView(0, row);
    int entry = 0;
    std::from_chars(number.data(), number.data() + number.size(), entry);
    return entry;
}

void ShowEntry(vcl::TStringGrid& grid, int entry) {
    // The rows are kept in the file's order, so an entry's stored row is its number. One a
    // filter hides shows the row after its place.
    grid.SetCurrent(grid.Col(), grid.ShownRow(std::clamp(entry, 1, grid.DataRowCount() - 1)));
}

void DescribeOrder(vcl::TStringGrid& grid) {
    static const char* const kColumns[] = {"", "по имени", "по диску", "по дате"};
    QStringList parts;
    if (const int col = grid.SortCol(); col >= 1 && col <= 3)
        parts << QString::fromUtf8(kColumns[col]) + QString::fromUtf8(grid.SortDescending()
                                                                          ? ", по убыванию"
                                                                          : ", по возрастанию");
    if (grid.Filtered()) {
        // The find window's text, the repeats, or one disk's whole text.
        const vcl::TRowQuery* query = grid.Query();
        const auto* repeats = dynamic_cast<const vcl::TRepeats*>(query);
        const auto* disk = dynamic_cast<const vcl::TDiskQuery*>(query);
        QString filter =
            QString::fromUtf8(" «%1»").arg(vcl::CodePageText::ToQString(grid.ShownFilterText()));
        if (repeats)
            filter = repeats->Kind() == vcl::TRepeats::TKind::SeveralDisks
                         ? QString::fromUtf8(": на нескольких дисках")
                         : QString::fromUtf8(": только на одном диске");
        else if (disk)
            filter = disk->Disk().empty() ? QString::fromUtf8(": без диска")
                                          : QString::fromUtf8(": диск «%1»")
                                                .arg(vcl::CodePageText::ToQString(disk->Disk()));
        parts << QString::fromUtf8("отбор%1: %2 из %3")
                     .arg(filter)
                     .arg(grid.FilteredRows())
                     .arg(EntryCount(grid));
    }
    grid.setAccessibleDescription(parts.join(QStringLiteral("; ")));
}

int EntryCount(const vcl::TStringGrid& grid) {
    const int rows = grid.DataRowCount() - grid.FixedRows();
    // One row of three empty texts is what an empty file shows. The count does not ask the
    // file, which may be held by another program just then, so a file of one such entry
    // counts as none.
    if (rows == 1 && grid.DataCellView(1, 1).empty() && grid.DataCellView(2, 1).empty() &&
        grid.DataCellView(3, 1).empty())
        return 0;
    return rows;
}
