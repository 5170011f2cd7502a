/*
 * Translates texts between single bytes and Unicode characters by table. Bytes below 0x80 are
 * ASCII and pass through unchanged both ways; the upper 128 go through one shared, read-only table
 * that Current hands out. Decoding indexes that table directly, while encoding does a binary
 * search in a copy sorted by character. The string conversions apply the single-character ones to
 * each element, so a text keeps its length in both directions.
 */
#include "textfile/CodePage.h"

#if defined(_WIN32)
#include "textfile/io/win32/SystemCodePage.h"
#endif

#include <algorithm>
#include <array>
#include <utility>

namespace textfile {

namespace {

// Windows-1251 from 0x80 on; below that the bytes are ASCII. The one byte the code page leaves
// undefined, 0x98, stands for U+0098, so that the table stays a bijection.
constexpr std::array<char16_t, 128> kWindows1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

struct ReverseEntry {
    char16_t character;
    unsigned char byte;
};

struct Table {
    std::array<char16_t, 128> upperHalf;
    // The same pairs sorted by character, for the way back.
    std::array<ReverseEntry, 128> reverse;
};

constexpr Table MakeTable(const std::array<char16_t, 128>& upperHalf) {
    Table table{upperHalf, {}};
    // The byte is stored beside its character because sorting loses the position: index 0x40 of
    // Windows-1251 becomes the pair U+0410 and 0xC0.
    for (std::size_t i = 0; i < table.reverse.size(); ++i)
        table.reverse[i] = {upperHalf[i], static_cast<unsigned char>(0x80 + i)};
    std::sort(
        table.reverse.begin(), table.reverse.end(),
        [](const ReverseEntry& a, const ReverseEntry& b) { return a.character < b.character; });
    return table;
}

#if defined(_WIN32)
// The system's ANSI code page, read once. Where that is no single-byte code page, no table
// can give every byte a character of its own, and the catalogue's own code page stands in.
const Table& Current() {
    // Built on the first call and kept from then on; the language makes this initialization safe
    // when several threads arrive at once.
    static const Table table = [] {
        std::array<char16_t, 128> upperHalf{};
        return MakeTable(win32::SystemUpperHalf(upperHalf) ? upperHalf : kWindows1251);
    }();
    return table;
}
#else
// Sorted at compile time, so no lookup on this platform waits for a table to be built.
constexpr Table kTable = MakeTable(kWindows1251);

constexpr const Table& Current() noexcept {
    return kTable;
}
#endif

} // namespace

char32_t CodePage::ToUnicode(unsigned char byte) noexcept {
    return byte < 0x80 ? char32_t{byte} : char32_t{Current().upperHalf[byte - 0x80u]};
}

bool CodePage::FromUnicode(char32_t character, unsigned char& byte) noexcept {
    if (character < 0x80) {
        byte = static_cast<unsigned char>(character);
        return true;
    }
    // This must come before the narrowing to 16 bits: U+10410 would be cut to U+0410 and wrongly
    // found as byte 0xC0.
    if (character > 0xFFFF)
        return false;
    const auto wanted = static_cast<char16_t>(character);
    const auto& reverse = Current().reverse;
    const auto found = std::lower_bound(
        reverse.begin(), reverse.end(), wanted,
        [](const ReverseEntry& entry, char16_t value) { return entry.character < value; });
    // The search gives the first entry not below the wanted character, which may be a different
    // one: in Windows-1251, U+0100 lands on U+0401. On failure byte is left untouched, and Encode
    // relies on that.
    if (found == reverse.end() || found->character != wanted)
        return false;
    byte = found->byte;
    return true;
}

bool CodePage::CanEncode(char32_t character) noexcept {
    unsigned char byte = 0;
    return FromUnicode(character, byte);
}

std::u32string CodePage::Decode(std::string_view bytes) {
    std::u32string text(bytes.size(), U'\0');
    std::transform(bytes.begin(), bytes.end(), text.begin(),
                   [](char byte) { return ToUnicode(static_cast<unsigned char>(byte)); });
    return text;
}

std::string CodePage::Encode(std::u32string_view text) {
    std::string bytes(text.size(), '\0');
    std::transform(text.begin(), text.end(), bytes.begin(), [](char32_t character) {
        // Stays '?' when FromUnicode finds no byte, which is why its result can be ignored here.
        unsigned char byte = '?';
        FromUnicode(character, byte);
        return static_cast<char>(byte);
    });
    return bytes;
}

} // namespace textfile
