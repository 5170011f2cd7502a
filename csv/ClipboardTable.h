#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

namespace csv {

// A block of cells as spreadsheets take it from the clipboard, in two forms at once: text with
// a tab between the cells of a row and CR LF after each row, and an HTML table. Both are UTF-8
// and give every cell as the CSV export would, an apostrophe in front of what a spreadsheet
// would run as a formula. In the text a cell is quoted where the reader of pasted text would
// otherwise split or lose it, so that the cells read back the same. The caller owns the
// buffers and makes room for the most a row can take, so that a million rows are written
// without a copy.
class ClipboardTable {
public:
    // The most bytes a row takes in the text and in the HTML, for cells of this many code-page
    // bytes in all, with room for the four-byte stores the conversion makes.
    static constexpr std::size_t MostTextBytes(std::size_t bytes, std::size_t cells) noexcept {
        return 3 * bytes + 4 * cells + 2 + 4;
    }
    static constexpr std::size_t MostHtmlBytes(std::size_t bytes, std::size_t cells) noexcept {
        return 6 * bytes + 12 * cells + 10 + 4;
    }

    // What the HTML begins and ends with, around its rows.
    static constexpr std::string_view kHtmlStart =
        "<html><head><meta charset=\"utf-8\"></head><body><table>\r\n";
    static constexpr std::string_view kHtmlEnd = "</table></body></html>\r\n";

    // Write one row at out and return the end of what they wrote.
    static char* PutTextRow(std::span<const std::string_view> cells, char* out) noexcept;
    static char* PutHtmlRow(std::span<const std::string_view> cells, char* out) noexcept;

    // Gives a row's cells, as many as the span holds; called from several threads at once.
    using Cells = std::function<void(std::size_t row, std::span<std::string_view> cells)>;
    // Writes rows 0 to count - 1 of width cells each (three at most, an entry's fields) in both
    // forms, at text and at html, and moves them to the ends of what was written. Many rows
    // are made on several cores.
    static void PutRows(std::size_t count, std::size_t width, const Cells& cells, char*& text,
                        char*& html);
};

} // namespace csv
