#include "RecordClipboard.h"

#include "csv/ClipboardTable.h"
#include "textfile/io/Io.h"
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

// The room each form needs for the most its rows can take: what is never written is never
// touched, and so costs no memory, and the room left over goes when it is done.
QByteArray Room(std::size_t bytes) {
    QByteArray room;
    room.resize(static_cast<qsizetype>(bytes));
    // A copy of many rows fills hundreds of megabytes: a fault a huge page instead of one a
    // small page.
    textfile::io::PreferLargePages(room.data(), bytes);
    return room;
}

void Finish(QByteArray& bytes, const char* end) {
    bytes.resize(end - bytes.data());
    bytes.squeeze();
}

} // namespace

void CopyCells(const vcl::TStringGrid& grid, const vcl::TGridRect& cells) {
    const int first = std::max(cells.Left, kFirstCol);
    const int last = std::min(cells.Right, kLastCol);
    if (first > last || cells.Top > cells.Bottom)
        return;
    const auto width = static_cast<std::size_t>(last - first + 1);
    const auto rows = static_cast<std::size_t>(cells.Bottom - cells.Top + 1);
    std::array<std::string_view, 3> row{};
    // The most a row takes in either form grows by the same for each byte, so the rows' sum
    // needs only the sum of their bytes.
    std::size_t bytes = 0;
    for (int r = cells.Top; r <= cells.Bottom; ++r)
        bytes += RowCells(grid, r, first, last, row);
    const auto most = [bytes, width, rows](std::size_t (*perRow)(std::size_t, std::size_t)) {
        return perRow(bytes, width) + (rows - 1) * perRow(0, width);
    };
    const std::string_view start = ClipboardTable::kHtmlStart;
    const std::string_view end = ClipboardTable::kHtmlEnd;
    QByteArray text = Room(most(&ClipboardTable::MostTextBytes));
    QByteArray html = Room(start.size() + end.size() + most(&ClipboardTable::MostHtmlBytes));
    char* textAt = text.data();
    char* htmlAt = std::copy(start.begin(), start.end(), html.data());
    ClipboardTable::PutRows(
        rows, width,
        [&grid, &cells, first, last](std::size_t index, std::span<std::string_view> shown) {
            const int r = cells.Top + static_cast<int>(index);
            for (int col = first; col <= last; ++col)
                shown[static_cast<std::size_t>(col - first)] = grid.CellView(col, r);
        },
        textAt, htmlAt);
    htmlAt = std::copy(end.begin(), end.end(), htmlAt);
    Finish(text, textAt);
    Finish(html, htmlAt);
    vcl::TClipboard::SetTextAndHtml(std::move(text), std::move(html));
}
