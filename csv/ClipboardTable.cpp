#include "csv/ClipboardTable.h"

#include "csv/CsvFormat.h"
#include "csv/OrderedBatches.h"
#include "csv/Utf8Table.h"

#include "textfile/AnsiString.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace csv {

namespace {

// Each code-page byte as one word, as the CSV writer keeps them: its UTF-8 bytes (three at
// most) in the low bytes, stored at once, how many of them count in the fourth, and above that
// whether the byte makes a text cell quoted wherever it stands.
constexpr unsigned kLengthShift = 24;
constexpr std::uint32_t kQuotesBit = std::uint32_t{1} << 28;
// In the HTML: whether the byte is written as an entity.
constexpr std::uint32_t kEntityBit = std::uint32_t{1} << 29;

struct Words {
    std::array<std::uint32_t, 256> word{};
};

Words MakeWords() {
    Words words;
    const Utf8Table::Sequence* utf8 = Utf8Table::ToUtf8();
    for (std::size_t byte = 0; byte < 256; ++byte) {
        unsigned char bytes[4] = {};
        for (std::size_t i = 0; i < utf8[byte].length; ++i)
            bytes[i] = static_cast<unsigned char>(utf8[byte].bytes[i]);
        std::uint32_t word = 0;
        std::memcpy(&word, bytes, sizeof word);
        words.word[byte] = word | static_cast<std::uint32_t>(utf8[byte].length) << kLengthShift;
    }
    // The tab between cells, the quote, the line breaks; and ";" and ",", which the reader
    // of pasted text takes for the separator when the first row has no tab (a single column).
    for (const char c : {'\t', '"', '\r', '\n', ';', ','})
        words.word[static_cast<unsigned char>(c)] |= kQuotesBit;
    for (const char c : {'&', '<', '>', '"'})
        words.word[static_cast<unsigned char>(c)] |= kEntityBit;
    return words;
}

const Words& TheWords() {
    static const Words words = MakeWords();
    return words;
}

char* PutUtf8(std::uint32_t word, char* out) noexcept {
    // The fourth byte lands past what counts; the next store or the room left takes it.
    std::memcpy(out, &word, 4);
    return out + ((word >> kLengthShift) & 0x7u);
}

char* PutText(std::string_view text, char* out) noexcept {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

char* PutTextCell(std::string_view cell, bool alone, char* out) noexcept {
    const auto& words = TheWords().word;
    const bool apostrophe = format::NeedsApostrophe(cell);
    // Quoted for its ends as the export quotes them: a space, which a spreadsheet may drop,
    // and a Ctrl-Z in front. A cell alone in its row and empty is quoted too, or its row would
    // be a blank line, which the reader skips.
    const bool ends =
        cell.empty()
            ? alone
            : cell.back() == ' ' ||
                  (!apostrophe && (cell.front() == ' ' || cell.front() == textfile::kCtrlZ));
    if (!ends) {
        char* at = out;
        if (apostrophe)
            *at++ = format::kApostrophe;
        std::uint32_t seen = 0;
        for (const char c : cell) {
            const std::uint32_t word = words[static_cast<unsigned char>(c)];
            at = PutUtf8(word, at);
            seen |= word;
        }
        if ((seen & kQuotesBit) == 0)
            return at;
    }
    *out++ = format::kQuote;
    if (apostrophe)
        *out++ = format::kApostrophe;
    for (const char c : cell) {
        if (c == format::kQuote)
            *out++ = format::kQuote;
        out = PutUtf8(words[static_cast<unsigned char>(c)], out);
    }
    *out++ = format::kQuote;
    return out;
}

char* PutHtmlCell(std::string_view cell, char* out) noexcept {
    const auto& words = TheWords().word;
    out = PutText("<td>", out);
    if (format::NeedsApostrophe(cell))
        *out++ = format::kApostrophe;
    for (const char c : cell) {
        const std::uint32_t word = words[static_cast<unsigned char>(c)];
        if ((word & kEntityBit) == 0) {
            out = PutUtf8(word, out);
            continue;
        }
        switch (c) {
        case '&':
            out = PutText("&amp;", out);
            break;
        case '<':
            out = PutText("&lt;", out);
            break;
        case '>':
            out = PutText("&gt;", out);
            break;
        default:
            out = PutText("&quot;", out);
            break;
        }
    }
    return PutText("</td>", out);
}

} // namespace

char* ClipboardTable::PutTextRow(std::span<const std::string_view> cells, char* out) noexcept {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            *out++ = '\t';
        out = PutTextCell(cells[i], cells.size() == 1, out);
    }
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

char* ClipboardTable::PutHtmlRow(std::span<const std::string_view> cells, char* out) noexcept {
    out = PutText("<tr>", out);
    for (const std::string_view cell : cells)
        out = PutHtmlCell(cell, out);
    return PutText("</tr>\r\n", out);
}

void ClipboardTable::PutRows(std::size_t count, std::size_t width, const Cells& cells, char*& text,
                             char*& html) {
    constexpr std::size_t kRowsPerBatch = 2048;
    width = std::min<std::size_t>(width, 3);
    const std::size_t batches = (count + kRowsPerBatch - 1) / kRowsPerBatch;
    // One form after the other, each made in batches beside the others and copied in turn.
    const auto put = [&](char*& at, std::size_t (*most)(std::size_t, std::size_t),
                         char* (*putRow)(std::span<const std::string_view>, char*)) {
        OrderedBatches::Run(
            batches, 0,
            [&](std::size_t batch, OrderedBatches::Bytes& bytes) {
                std::array<std::string_view, 3> row{};
                const std::span<std::string_view> shown(row.data(), width);
                const std::size_t end = std::min(count, (batch + 1) * kRowsPerBatch);
                for (std::size_t r = batch * kRowsPerBatch; r < end; ++r) {
                    cells(r, shown);
                    std::size_t size = 0;
                    for (const std::string_view cell : shown)
                        size += cell.size();
                    bytes.MadeTo(putRow(shown, bytes.Room(most(size, width))));
                }
            },
            [&at](std::string_view made) {
                std::memcpy(at, made.data(), made.size());
                at += made.size();
            });
    };
    put(text, &MostTextBytes, &PutTextRow);
    put(html, &MostHtmlBytes, &PutHtmlRow);
}

} // namespace csv
