#include "csv/CsvWriter.h"

#include "csv/CsvFormat.h"
#include "csv/OrderedBatches.h"
#include "csv/Utf8Table.h"

#include "textfile/AnsiString.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

namespace csv {

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;
// About 150 KiB of lines a batch: the batches in flight, two a thread, stay a small part of
// the export's memory. Fewer rows than one batch are not worth a thread.
constexpr std::size_t kRowsPerBatch = 2048;

// Each code-page byte in one word: its UTF-8 bytes (three at most) in the low bytes, stored at
// once, how many of them count in the fourth, and whether the byte makes the field quoted
// wherever it stands (the separator, the quote, a line break: only quotes keep them in the
// field) above that.
constexpr unsigned kLengthShift = 24;
constexpr std::uint32_t kQuotesBit = std::uint32_t{1} << 28;

std::array<std::uint32_t, 256> MakeWords() {
    std::array<std::uint32_t, 256> words{};
    const Utf8Table::Sequence* utf8 = Utf8Table::ToUtf8();
    for (std::size_t byte = 0; byte < 256; ++byte) {
        unsigned char bytes[4] = {};
        for (std::size_t i = 0; i < utf8[byte].length; ++i)
            bytes[i] = static_cast<unsigned char>(utf8[byte].bytes[i]);
        // The word is stored as it lies in memory, so the length goes in after the copy.
        std::uint32_t word = 0;
        std::memcpy(&word, bytes, sizeof word);
        std::uint32_t length = static_cast<std::uint32_t>(utf8[byte].length) << kLengthShift;
        word |= length;
        words[byte] = word;
    }
    for (const char c : {';', '"', '\r', '\n'})
        words[static_cast<unsigned char>(c)] |= kQuotesBit;
    return words;
}

// An entry's three fields with the separators between them; returns where they end.
char* PutFields(std::string_view name, std::string_view disk, std::string_view date, char* out) {
    out = CsvWriter::PutField(name, out);
    *out++ = format::kSeparator;
    out = CsvWriter::PutField(disk, out);
    *out++ = format::kSeparator;
    return CsvWriter::PutField(date, out);
}

const std::array<std::uint32_t, 256>& Words() {
    static const std::array<std::uint32_t, 256> words = MakeWords();
    return words;
}

} // namespace

CsvWriter::CsvWriter(std::string name)
    : file_(std::move(name)), block_(std::make_unique_for_overwrite<char[]>(kBlock)) {}

void CsvWriter::Rewrite() {
    file_.Rewrite();
    used_ = 0;
    std::string header(format::kByteOrderMark);
    header += "Имя;Диск;Дата";
    file_.WriteLn(header);
}

void CsvWriter::WriteRecord(std::string_view name, std::string_view disk, std::string_view date) {
    const std::size_t most =
        MostBytes(name.size()) + MostBytes(disk.size()) + MostBytes(date.size()) + 4;
    if (used_ + most > kBlock) {
        FlushBlock();
        // A line longer than the block goes out on its own.
        if (most > kBlock) {
            std::string line;
            line.resize(most);
            char* const out = PutFields(name, disk, date, line.data());
            file_.WriteLn(
                std::string_view(line.data(), static_cast<std::size_t>(out - line.data())));
            return;
        }
    }
    char* const start = block_.get() + used_;
    char* out = PutFields(name, disk, date, start);
    *out++ = '\r';
    *out++ = '\n';
    used_ += static_cast<std::size_t>(out - start);
}

void CsvWriter::WriteRecords(std::size_t count, const Rows& rows) {
    if (count <= kRowsPerBatch) {
        for (std::size_t row = 0; row < count; ++row) {
            const Record record = rows(row);
            WriteRecord(record.name, record.disk, record.date);
        }
        return;
    }
    // The lines before go first.
    FlushBlock();
    const std::size_t batches = (count + kRowsPerBatch - 1) / kRowsPerBatch;
    OrderedBatches::Run(
        batches, 0,
        [&rows, count](std::size_t batch, OrderedBatches::Bytes& bytes) {
            const std::size_t end = std::min(count, (batch + 1) * kRowsPerBatch);
            for (std::size_t row = batch * kRowsPerBatch; row < end; ++row) {
                const Record record = rows(row);
                char* out =
                    bytes.Room(MostBytes(record.name.size()) + MostBytes(record.disk.size()) +
                               MostBytes(record.date.size()) + 4);
                out = PutFields(record.name, record.disk, record.date, out);
                *out++ = '\r';
                *out++ = '\n';
                bytes.MadeTo(out);
            }
        },
        // Without the batch's last CR LF, which the file adds; no line begins with a Ctrl-Z.
        [this](std::string_view lines) { file_.WriteLn(lines.substr(0, lines.size() - 2)); });
}

void CsvWriter::FlushBlock() {
    if (used_ == 0)
        return;
    // The file ends each text with CR LF of its own, so the block goes without its last one.
    // It checks only the block's first byte for a Ctrl-Z, and no line begins with one: such a
    // field is quoted.
    file_.WriteLn(std::string_view(block_.get(), used_ - 2));
    used_ = 0;
}

void CsvWriter::Close() {
    FlushBlock();
    file_.Close();
}

void CsvWriter::AppendField(std::string_view field, std::string& line) {
    const std::size_t start = line.size();
    line.resize(start + MostBytes(field.size()));
    char* const out = PutField(field, line.data() + start);
    line.resize(static_cast<std::size_t>(out - line.data()));
}

char* CsvWriter::PutField(std::string_view field, char* out) noexcept {
    const bool apostrophe = format::NeedsApostrophe(field);
    // Quoted for their ends: a space at either end, which some readers drop, and a Ctrl-Z in
    // front, which the file layer would otherwise guard with a CR of its own at the start of a
    // line.
    const bool ends =
        !field.empty() &&
        (field.back() == ' ' ||
         (!apostrophe && (field.front() == ' ' || field.front() == textfile::kCtrlZ)));
    const std::array<std::uint32_t, 256>& words = Words();
    if (!ends) {
        // Unquoted as long as no byte asks for quotes; the rare field that does is written
        // again over what was written.
        char* at = out;
        if (apostrophe)
            *at++ = format::kApostrophe;
        std::uint32_t seen = 0;
        for (const char c : field) {
            const std::uint32_t word = words[static_cast<unsigned char>(c)];
            // The fourth byte lands past what counts; the next store or the room left takes it.
            std::memcpy(at, &word, 4);
            at += (word >> kLengthShift) & 0x7u;
            seen |= word;
        }
        if ((seen & kQuotesBit) == 0)
            return at;
    }
    *out++ = format::kQuote;
    if (apostrophe)
        *out++ = format::kApostrophe;
    for (const char c : field) {
        const std::uint32_t word = words[static_cast<unsigned char>(c)];
        if (c == format::kQuote)
            *out++ = format::kQuote;
        std::memcpy(out, &word, 4);
        out += (word >> kLengthShift) & 0x7u;
    }
    *out++ = format::kQuote;
    return out;
}

} // namespace csv
