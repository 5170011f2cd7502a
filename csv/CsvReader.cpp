#include "csv/CsvReader.h"

#include "csv/ChunkRead.h"
#include "csv/CsvFormat.h"
#include "csv/ERefusal.h"
#include "csv/Utf8Run.h"
#include "csv/Utf8Table.h"

#include "textfile/CodePage.h"
#include "textfile/InOutError.h"
#include "textfile/io/Io.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

namespace csv {

namespace {

constexpr unsigned char kCr = '\r';
constexpr unsigned char kLf = '\n';
constexpr unsigned char kQuote = '"';

// One UTF-8 character at p, of at most available bytes: its length, or 0 when the bytes are
// no UTF-8 (a stray continuation, an overlong form, a surrogate, past U+10FFFF, cut short).
std::size_t DecodeUtf8(const unsigned char* p, std::size_t available, char32_t& character) {
    const unsigned char lead = p[0];
    if (lead < 0x80) {
        character = lead;
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (available < length || p[1] < low || p[1] > high)
        return 0;
    char32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (i > 1 && (p[i] < 0x80 || p[i] > 0xBF))
            return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    character = value;
    return length;
}

// The small letters of the two alphabets a header may be written in.
char32_t Lower(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0x0410 && c <= 0x042F))
        return c + 0x20;
    if (c == 0x0401)
        return 0x0451;
    return c;
}

bool SameWord(const std::string& field, std::u32string_view word) {
    const std::u32string text = textfile::CodePage::Decode(field);
    if (text.size() != word.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (Lower(text[i]) != Lower(word[i]))
            return false;
    return true;
}

} // namespace

CsvReader::CsvReader(std::string name) : buffer_(std::move(name)) {}

CsvReader::CsvReader(BlockBuffer::Text text) : buffer_(std::move(text)), tabFirst_(true) {}

CsvReader::CsvReader(const CsvReader& settings, ChunkOnly)
    : encoding_(settings.encoding_), marked_(settings.marked_), separator_(settings.separator_),
      tabFirst_(settings.tabFirst_), unquotedScan_(settings.unquotedScan_),
      quotedScan_(settings.quotedScan_) {}

void CsvReader::Open() {
    if (const int error = buffer_.Open(); error != 0)
        throw textfile::EInOutError(error);
    Inspect();
}

void CsvReader::Inspect() {
    buffer_.Ensure(4);
    const unsigned char* start = buffer_.Here();
    const std::size_t size = buffer_.Available();
    if (size >= 2 &&
        ((start[0] == 0xFF && start[1] == 0xFE) || (start[0] == 0xFE && start[1] == 0xFF)))
        throw ERefusal(ERefusal::Reason::Utf16, 1);
    marked_ = size >= 3 && std::memcmp(start, format::kByteOrderMark.data(), 3) == 0;
    if (marked_)
        buffer_.Skip(3);

    // The separator from the first record that is not blank; the encoding from the whole file,
    // unless the mark has told it, or the text is known to be UTF-8.
    const bool told = marked_ || buffer_.KnownUtf8();
    bool valid = true;
    bool inRecord = false;
    bool inQuotes = false;
    bool recordDone = false;
    bool semicolon = false;
    bool tab = false;
    bool comma = false;
    while (buffer_.Ensure(1)) {
        if (recordDone && (told || !valid))
            break;
        const unsigned char* p = buffer_.Here();
        const std::size_t available = buffer_.Available();
        if (recordDone) {
            // Only the encoding is left to find: sixteen bytes at a time where they are ASCII
            // and characters of two bytes wholly inside them (each lead byte followed by one
            // that continues it, and nothing else above ASCII), the rest a character at a time,
            // and only what is neither through the full decoding.
            const unsigned char* q = p;
            const unsigned char* end = p + available;
            while (q < end) {
                if (static_cast<std::size_t>(end - q) >= FieldScan::kBlock) {
                    const FieldScan::Classes classes = unquotedScan_.Classify(q);
                    if (classes.high == 0 || (classes.high == (classes.lead | classes.following) &&
                                              (classes.lead << 1) == classes.following)) {
                        q += FieldScan::kBlock;
                        continue;
                    }
                }
                const unsigned char c = *q;
                if (c < 0x80) {
                    ++q;
                } else if (c >= 0xC2 && c <= 0xDF && end - q >= 2) {
                    if ((q[1] & 0xC0) != 0x80)
                        break;
                    q += 2;
                } else {
                    break;
                }
            }
            buffer_.Skip(static_cast<std::size_t>(q - p));
            if (q == end)
                continue;
        } else {
            const unsigned char c = p[0];
            if (c == kQuote)
                inQuotes = !inQuotes;
            if (!inQuotes) {
                if (c == kCr || c == kLf) {
                    recordDone = inRecord;
                } else {
                    inRecord = true;
                    semicolon = semicolon || c == ';';
                    tab = tab || c == '\t';
                    comma = comma || c == ',';
                }
            } else {
                inRecord = true;
            }
        }
        if (*buffer_.Here() < 0x80 || !valid) {
            buffer_.Skip(1);
            continue;
        }
        buffer_.Ensure(4);
        char32_t character = 0;
        const std::size_t length = DecodeUtf8(buffer_.Here(), buffer_.Available(), character);
        if (length == 0) {
            valid = false;
            buffer_.Skip(1);
        } else {
            buffer_.Skip(length);
        }
    }
    if (tabFirst_)
        separator_ = tab ? '\t' : semicolon ? ';' : comma ? ',' : '\t';
    else
        separator_ = semicolon ? ';' : tab ? '\t' : comma ? ',' : ';';
    encoding_ = told || valid ? Encoding::Utf8 : Encoding::CodePage;
    unquotedScan_ = FieldScan(static_cast<unsigned char>(separator_), kCr, kLf);

    buffer_.Rewind();
    if (marked_) {
        buffer_.Ensure(3);
        buffer_.Skip(3);
    }
}

bool CsvReader::Next(Entry& entry) {
    for (;;) {
        if (!ReadRecord())
            return false;
        const bool first = std::exchange(first_, false);
        if (first && IsHeader())
            continue;
        for (std::size_t i = 0; i < entry.size(); ++i) {
            // Copied rather than swapped: both keep their room, and a short text's swap costs
            // more than its copy.
            if (i < used_)
                entry[i].assign(fields_[i]);
            else
                entry[i].clear();
        }
        return true;
    }
}

void CsvReader::ReadInBlocks(const Visit& visit, std::size_t chunkBytes, int threads) {
    if (!buffer_.Ensure(1))
        return;
    if (threads <= 0) {
        // The calling thread appends what the others parse.
        const int cores = static_cast<int>(textfile::io::UsableCores());
        threads = std::clamp(cores - 1, 1, 3);
    }
    if (buffer_.Ended() && buffer_.Available() <= chunkBytes) {
        ReadHere(visit);
        return;
    }
    std::optional<ChunkRead> chunks;
    try {
        chunks.emplace(
            [this](unsigned char* to, std::size_t size, textfile::FileOffset offset) {
                return buffer_.ReadAt(to, size, offset);
            },
            buffer_.Offset(), chunkBytes, threads,
            [this]() -> ChunkRead::Parse {
                auto reader = std::make_shared<CsvReader>(*this, ChunkOnly{});
                return [reader](std::span<const unsigned char> bytes, EntryBlock& block) {
                    return reader->ReadChunk(bytes, block);
                };
            });
    } catch (const std::system_error&) {
        // No thread to be had: all of it here, which is only slower.
        ReadHere(visit);
        return;
    }
    ChunkRead::Chunk chunk;
    while (chunks->Next(chunk)) {
        if (!chunk.parsed) {
            // The chunk's first record begins at its first byte, on line_: read on from there
            // as Next reads, to name what is refused.
            chunks.reset();
            buffer_.Rewind(chunk.offset);
            ReadHere(visit);
            return;
        }
        EntryBlock& block = *chunk.block;
        line_ += block.LineEnds();
        if (block.Entries() == 0)
            continue;
        if (std::exchange(first_, false) && block.HeaderFirst())
            block.DropFirst();
        if (block.Entries() > 0)
            visit(block.Lines());
    }
}

void CsvReader::ReadHere(const Visit& visit) {
    EntryBlock block;
    constexpr std::size_t kEntries = 1024;
    try {
        while (ReadRecord()) {
            if (std::exchange(first_, false) && IsHeader())
                continue;
            block.Add(fields_, used_);
            if (block.Entries() == kEntries) {
                visit(block.Lines());
                block.Clear();
            }
        }
    } catch (const ERefusal&) {
        // Every entry before the one refused is handed over first, as Next gives them.
        if (block.Entries() > 0)
            visit(block.Lines());
        throw;
    }
    if (block.Entries() > 0)
        visit(block.Lines());
}

bool CsvReader::ReadChunk(std::span<const unsigned char> bytes, EntryBlock& block) {
    buffer_.View(bytes.data(), bytes.size());
    block.Clear();
    line_ = 1;
    first_ = true;
    try {
        while (ReadRecord()) {
            if (std::exchange(first_, false))
                block.SetHeaderFirst(IsHeader());
            block.Add(fields_, used_);
        }
    } catch (const ERefusal&) {
        return false;
    }
    block.SetLineEnds(line_ - 1);
    return true;
}

bool CsvReader::IsHeader() const {
    if (used_ != 3)
        return false;
    return (SameWord(fields_[0], U"Имя") && SameWord(fields_[1], U"Диск") &&
            SameWord(fields_[2], U"Дата")) ||
           (SameWord(fields_[0], U"Name") && SameWord(fields_[1], U"Disk") &&
            SameWord(fields_[2], U"Date"));
}

bool CsvReader::ReadRecord() {
    // Blank lines are no records.
    for (;;) {
        if (!buffer_.Ensure(1))
            return false;
        const unsigned char c = *buffer_.Here();
        if (c != kCr && c != kLf)
            break;
        SkipLineEnd();
    }
    recordLine_ = line_;
    used_ = 0;
    for (std::size_t count = 1;; ++count) {
        std::string& field = fields_[std::min(count, fields_.size()) - 1];
        field.clear();
        ReadField(field);
        if (format::HasApostrophe(field))
            field.erase(0, 1);
        if (!field.empty()) {
            used_ = count;
            if (used_ > 3)
                throw ERefusal(ERefusal::Reason::TooManyFields, recordLine_);
        }
        if (!buffer_.Ensure(1))
            return true;
        if (*buffer_.Here() == static_cast<unsigned char>(separator_)) {
            buffer_.Skip(1);
            continue;
        }
        SkipLineEnd();
        return true;
    }
}

void CsvReader::ReadField(std::string& field) {
    if (buffer_.Ensure(1) && *buffer_.Here() == kQuote) {
        buffer_.Skip(1);
        const long long opened = line_;
        bool broken = false;
        for (;;) {
            ReadRun(field, quotedScan_);
            if (!buffer_.Ensure(1))
                throw ERefusal(ERefusal::Reason::UnclosedQuote, opened);
            const unsigned char c = *buffer_.Here();
            if (c == kQuote) {
                if (buffer_.Ensure(2) && buffer_.Here()[1] == kQuote) {
                    field.push_back(format::kQuote);
                    buffer_.Skip(2);
                    continue;
                }
                buffer_.Skip(1);
                break;
            }
            // Read on to the closing quote: a quote never closed is the fault to name.
            broken = true;
            SkipLineEnd();
        }
        if (broken)
            throw ERefusal(ERefusal::Reason::LineBreakInField, recordLine_);
    }
    // Unquoted, or what follows the closing quote: taken as it stands, as spreadsheets do.
    ReadRun(field, unquotedScan_);
}

void CsvReader::ReadRun(std::string& field, const FieldScan& scan) {
    while (buffer_.Ensure(1)) {
        const unsigned char* const start = buffer_.Here();
        const unsigned char* const limit = start + std::min(buffer_.Available(), kRunBytes);
        const unsigned char* at = start;
        if (encoding_ == Encoding::CodePage) {
            // Every byte of 0x80 and above is a letter here.
            for (;;) {
                at += scan.Run(at, static_cast<std::size_t>(limit - at));
                if (at == limit || *at < 0x80)
                    break;
                ++at;
            }
            field.append(reinterpret_cast<const char*>(start),
                         static_cast<std::size_t>(at - start));
        } else {
            // ASCII, the characters of two bytes and those of three that begin with E2 (the
            // code page's punctuation) here; the rest, what the limit cuts, and what is no
            // UTF-8 at all is left to Take.
            const Utf8Run::Done done =
                Utf8Run::Vector(scan, start, static_cast<std::size_t>(limit - start), converted_);
            at = start + done.read;
            field.append(converted_, done.written);
        }
        buffer_.Skip(static_cast<std::size_t>(at - start));
        if (at == limit)
            continue;
        if (*at < 0x80 && scan.Stops(*at))
            return;
        Take(field);
    }
}

void CsvReader::SkipLineEnd() {
    const unsigned char c = *buffer_.Here();
    buffer_.Skip(1);
    if (c == kCr && buffer_.Ensure(1) && *buffer_.Here() == kLf)
        buffer_.Skip(1);
    ++line_;
}

void CsvReader::Take(std::string& field) {
    const unsigned char c = *buffer_.Here();
    if (c < 0x80 || encoding_ == Encoding::CodePage) {
        field.push_back(static_cast<char>(c));
        buffer_.Skip(1);
        return;
    }
    buffer_.Ensure(4);
    char32_t character = 0;
    const std::size_t length = DecodeUtf8(buffer_.Here(), buffer_.Available(), character);
    if (length == 0)
        throw ERefusal(ERefusal::Reason::InvalidUtf8, line_);
    unsigned char byte = 0;
    if (!Utf8Table::FromCodePoint(character, byte))
        throw ERefusal(ERefusal::Reason::NotInCodePage, line_, character);
    field.push_back(static_cast<char>(byte));
    buffer_.Skip(length);
}

} // namespace csv
