#include "csv/CsvWriter.h"

#include "csv/CsvFormat.h"
#include "csv/Utf8Table.h"

#include "textfile/AnsiString.h"

#include <utility>

namespace csv {

namespace {

// Quoted: a separator or a quote inside, a space at either end (which some readers drop),
// a line break (which only quotes keep in the field), and a Ctrl-Z in front, which the file
// layer would otherwise guard with a CR of its own at the start of a line.
bool NeedsQuotes(std::string_view utf8) {
    if (utf8.empty())
        return false;
    if (utf8.front() == ' ' || utf8.back() == ' ' || utf8.front() == textfile::kCtrlZ)
        return true;
    return utf8.find_first_of(";\"\r\n") != std::string_view::npos;
}

} // namespace

CsvWriter::CsvWriter(std::string name) : file_(std::move(name)) {}

void CsvWriter::Rewrite() {
    file_.Rewrite();
    std::string header(format::kByteOrderMark);
    header += "Имя;Диск;Дата";
    file_.WriteLn(header);
}

void CsvWriter::WriteRecord(std::string_view name, std::string_view disk, std::string_view date) {
    line_.clear();
    AppendField(name, line_);
    line_.push_back(format::kSeparator);
    AppendField(disk, line_);
    line_.push_back(format::kSeparator);
    AppendField(date, line_);
    file_.WriteLn(line_);
}

void CsvWriter::Close() {
    file_.Close();
}

void CsvWriter::AppendField(std::string_view field, std::string& line) {
    const std::size_t start = line.size();
    if (format::NeedsApostrophe(field))
        line.push_back(format::kApostrophe);
    for (const char byte : field)
        Utf8Table::Append(static_cast<unsigned char>(byte), line);
    if (!NeedsQuotes(std::string_view(line).substr(start)))
        return;
    std::string quoted(1, format::kQuote);
    for (std::size_t at = start; at < line.size(); ++at) {
        if (line[at] == format::kQuote)
            quoted.push_back(format::kQuote);
        quoted.push_back(line[at]);
    }
    quoted.push_back(format::kQuote);
    line.replace(start, std::string::npos, quoted);
}

} // namespace csv
