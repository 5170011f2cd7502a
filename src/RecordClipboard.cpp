#include "RecordClipboard.h"

#include "csv/ClipboardTable.h"
#include "vcl/Clipboard.h"
#include "vcl/grid/StringGrid.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <utility>

namespace {

using csv::ClipboardTable;

constexpr int kFirstCol = 1;
constexpr int kLastCol = 3;

// The cells of one shown row, from the first column to the last.
std::size_t RowCells(const vcl::TStringGrid& grid, int row, int first, int last,
                     std::array<std::string_view, 3>& cells) {
    std::size_t bytes = 0;
    for (int col = first; col <= last; ++col) {
        cells[static_cast<std::size_t>(col - first)] = grid.CellView(col, row);
        bytes += cells[static_cast<std::size_t>(col - first)].size();
    }
    return bytes;
}

// Both forms a row at a time, straight into the bytes the clipboard keeps. Each gets room for
// the most its rows can take: what is never written is never touched, and so costs no memory,
// and the room left over goes when it is done.
template <class Put>
QByteArray Build(const vcl::TStringGrid& grid, const vcl::TGridRect& cells, int first, int last,
                 std::string_view start, std::string_view end,
                 std::size_t (*most)(std::size_t, std::size_t), Put put) {
    const std::size_t width = static_cast<std::size_t>(last - first + 1);
    std::array<std::string_view, 3> row{};
    std::size_t room = start.size() + end.size();
    for (int r = cells.Top; r <= cells.Bottom; ++r)
        room += most(RowCells(grid, r, first, last, row), width);

    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(room));
    char* out = bytes.data();
    out = std::copy(start.begin(), start.end(), out);
    for (int r = cells.Top; r <= cells.Bottom; ++r) {
        RowCells(grid, r, first, last, row);
        out = put(std::span<const std::string_view>(row.data(), width), out);
    }
    out = std::copy(end.begin(), end.end(), out);
    bytes.resize(out - bytes.data());
    bytes.squeeze();
    return bytes;
}

} // namespace

void CopyCells(const vcl::TStringGrid& grid, const vcl::TGridRect& cells) {
    const int first = std::max(cells.Left, kFirstCol);
    const int last = std::min(cells.Right, kLastCol);
    if (first > last || cells.Top > cells.Bottom)
        return;
    QByteArray text = Build(grid, cells, first, last, {}, {}, &ClipboardTable::MostTextBytes,
                            &ClipboardTable::PutTextRow);
    QByteArray html =
        Build(grid, cells, first, last, ClipboardTable::kHtmlStart, ClipboardTable::kHtmlEnd,
              &ClipboardTable::MostHtmlBytes, &ClipboardTable::PutHtmlRow);
    vcl::TClipboard::SetTextAndHtml(std::move(text), std::move(html));
}
