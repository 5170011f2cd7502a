#pragma once

#include "textfile/TextFile.h"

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

    // Flushes and commits; a failure leaves the target as it was.
    void Close();

    // A field as it stands in a line: in UTF-8, with an apostrophe in front where a
    // spreadsheet would take it for a formula, and quoted where the format needs it.
    static void AppendField(std::string_view field, std::string& line);

private:
    textfile::TextFile file_;
    std::string line_;
};

} // namespace csv
