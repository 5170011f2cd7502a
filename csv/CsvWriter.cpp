#include "csv/CsvWriter.h"

#include "csv/CsvFormat.h"
#include "csv/Utf8Table.h"

#include "textfile/AnsiString.h"

#include <array>
#include <utility>

namespace csv {

namespace {

// Bytes that make a field quoted wherever they stand: the separator, the quote, and a line
// break, which only quotes keep in the field. The code page's lower half is ASCII, so they are
// looked for in its bytes.
constexpr std::array<bool, 256> kQuoted = [] {
    std::array<bool, 256> quoted{};
    for (const char c : {';', '"', '\r', '\n'})
        quoted[static_cast<unsigned char>(c)] = true;
    return quoted;
}();

// Quoted too: a space at either end, which some readers drop, and a Ctrl-Z in front, which the
// file layer would otherwise guard with a CR of its own at the start of a line.
bool NeedsQuotes(std::string_view field, bool apostrophe) {
    if (field.empty())
        return false;
    if (field.back() == ' ' ||
        (!apostrophe && (field.front() == ' ' || field.front() == textfile::kCtrlZ)))
        return true;
    for (const char c : field)
        if (kQuoted[static_cast<unsigned char>(c)])
            return true;
    return false;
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
    const bool apostrophe = format::NeedsApostrophe(field);
    const bool quotes = NeedsQuotes(field, apostrophe);
    // At most three bytes a character, a quote doubled, and the quotes and apostrophe around.
    const std::size_t start = line.size();
    line.resize(start + 3 * field.size() + 3);
    char* out = line.data() + start;
    if (quotes)
        *out++ = format::kQuote;
    if (apostrophe)
        *out++ = format::kApostrophe;
    const Utf8Table::Sequence* utf8 = Utf8Table::ToUtf8();
    for (const char c : field) {
        const Utf8Table::Sequence& sequence = utf8[static_cast<unsigned char>(c)];
        if (c == format::kQuote)
            *out++ = format::kQuote;
        *out++ = sequence.bytes[0];
        for (std::size_t i = 1; i < sequence.length; ++i)
            *out++ = sequence.bytes[i];
    }
    if (quotes)
        *out++ = format::kQuote;
    line.resize(static_cast<std::size_t>(out - line.data()));
}

} // namespace csv
