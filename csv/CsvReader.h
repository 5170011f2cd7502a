#pragma once

#include "csv/BlockBuffer.h"
#include "csv/EntryBlock.h"
#include "csv/FieldScan.h"

#include "textfile/AnsiString.h"

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace csv {

// Reads a CSV file as entries. The file is UTF-8 when it begins with the byte-order mark or is
// valid UTF-8 throughout, and otherwise in the code page; its separator is ";", a tab or ","
// (in that order), whichever its first record has outside quotes, ";" when it has none. Fields
// may be quoted as RFC 4180 has it; lines end in CR LF, LF or CR. A first record that names
// the three fields is a header and skipped, a blank line is skipped, and every other record
// is an entry of one to three fields, the missing ones empty.
class CsvReader {
public:
    enum class Encoding { Utf8, CodePage };
    using Entry = std::array<textfile::AnsiString, 3>;

    explicit CsvReader(std::string name);
    // Reads a text held in memory, as a spreadsheet puts its cells on the clipboard, by the
    // same rules, except that a tab comes first among the separators: a tab, then ";", then
    // ",", a tab when the first record has none.
    explicit CsvReader(BlockBuffer::Text text);

    // Opens the file and reads it through once for its encoding and separator. A failure to
    // open or read raises EInOutError; a file in UTF-16 is refused with ERefusal.
    void Open();

    [[nodiscard]] Encoding GetEncoding() const noexcept { return encoding_; }
    [[nodiscard]] char Separator() const noexcept { return separator_; }
    // The bytes of the file, once open, or of the text.
    [[nodiscard]] std::size_t Size() const noexcept { return buffer_.Size(); }

    // The next entry, its texts in the code page; false after the last one. What cannot
    // become an entry raises ERefusal, naming its line.
    bool Next(Entry& entry);

    // The line, from 1, that the last record read began on.
    [[nodiscard]] long long Line() const noexcept { return recordLine_; }

    // Right after Open: every entry, as Next gives them, handed to visit on this thread a
    // block at a time in the file's order, three lines an entry. Data of more than a chunk is
    // read in chunks of whole lines that up to threads other threads parse side by side
    // (0: as many as the machine has cores for, at most three) while visit takes the blocks
    // before. Raises as Next does, once every entry before the one it names is visited.
    using Visit = std::function<void(std::span<const std::string_view> lines)>;
    static constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
    void ReadInBlocks(const Visit& visit, std::size_t chunkBytes = kChunkBytes, int threads = 0);

private:
    struct ChunkOnly {
        explicit ChunkOnly() = default;
    };

public:
    // A reader with the encoding and separator of settings, for chunks of its data; only
    // the reader itself can name ChunkOnly.
    CsvReader(const CsvReader& settings, ChunkOnly);

private:
    void Inspect();
    // Reads the records of a chunk of whole lines that begins with a record into block;
    // false when one of them cannot be an entry, or runs past the chunk's end.
    bool ReadChunk(std::span<const unsigned char> bytes, EntryBlock& block);
    // The entries from the position on, in blocks, here.
    void ReadHere(const Visit& visit);
    // One record's fields; false at the end of the file.
    bool ReadRecord();
    void ReadField(std::string& field);
    // Reads characters into the field until a byte that stops the scan's runs and is no
    // character's start, or the end of the file.
    void ReadRun(std::string& field, const FieldScan& scan);
    // Moves past a line end the position is at.
    void SkipLineEnd();
    // Moves past one character and appends its code-page byte.
    void Take(std::string& field);
    [[nodiscard]] bool IsHeader() const;

    BlockBuffer buffer_;
    Encoding encoding_ = Encoding::Utf8;
    bool marked_ = false;
    char separator_ = ';';
    bool tabFirst_ = false;
    // The bytes that end a run of characters outside quotes and inside them.
    FieldScan unquotedScan_{';', '\r', '\n'};
    FieldScan quotedScan_{'"', '\r', '\n'};
    bool first_ = true;
    long long line_ = 1;
    long long recordLine_ = 0;
    // The record's fields; from the fourth on only whether one is not empty counts.
    std::array<std::string, 4> fields_;
    std::size_t used_ = 0;
    // A run's characters in the code page, before they go into their field at once, with room
    // for the vector path's last block.
    static constexpr std::size_t kRunBytes = 4096;
    char converted_[kRunBytes + FieldScan::kBlock] = {};
};

} // namespace csv
