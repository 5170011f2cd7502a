#pragma once

#include "textfile/TextFile.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace csv {

// Writes entries as a CSV file that spreadsheets in a Russian locale open as they are: UTF-8
// with a byte-order mark, fields separated by ";", lines ending in CR LF, and the header
// "Имя;Диск;Дата" first. The file is written beside the target and takes its name only when
// it is whole and flushed, as every rewrite of the file layer does.
class CsvWriter {
public:
    explicit CsvWriter(std::string name);

    // Creates the new file and writes the header.
    void Rewrite();

    // One line: the entry's name, disk and date, in the code page.
    void WriteRecord(std::string_view name, std::string_view disk, std::string_view date);

    // A row's fields, in the code page.
    struct Record {
        std::string_view name;
        std::string_view disk;
        std::string_view date;
    };
    // Gives a row's fields; called from several threads at once.
    using Rows = std::function<Record(std::size_t row)>;

    // Rows 0 to count - 1, a line each, in their order: many rows are made into lines on
    // several cores while the file takes the lines made before.
    void WriteRecords(std::size_t count, const Rows& rows);

    // Flushes and commits; a failure leaves the target as it was.
    void Close();

    // A field as it stands in a line: in UTF-8, with an apostrophe in front where a
    // spreadsheet would take it for a formula, and quoted where the format needs it.
    static void AppendField(std::string_view field, std::string& line);

    // The most bytes a field of this many code-page bytes takes in a line, with room for the
    // four-byte stores the conversion makes.
    static constexpr std::size_t MostBytes(std::size_t size) noexcept { return 3 * size + 3 + 4; }

    // Writes the field at out as AppendField would append it; returns the end of what it wrote.
    // There must be room for MostBytes(field.size()) bytes.
    static char* PutField(std::string_view field, char* out) noexcept;

private:
    // Hands the whole lines gathered so far to the file.
    void FlushBlock();

    textfile::TextFile file_;
    // Lines go to the file a large block at a time rather than one call each.
    std::unique_ptr<char[]> block_;
    std::size_t used_ = 0;
};

} // namespace csv
