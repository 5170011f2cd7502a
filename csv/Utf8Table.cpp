/*
 * Builds both directions of the conversion in one pass over the code page's 256 bytes: each byte's
 * character comes from CodePage, and its UTF-8 bytes and reverse entries are stored from that. Get
 * makes the one table on first use, and lookups only read it. FromCodePoint uses the table below
 * U+0800 and asks CodePage for the rest.
 */
#include "csv/Utf8Table.h"

#include "textfile/CodePage.h"

namespace csv {

void AppendUtf8(char32_t character, std::string& utf8) {
    const auto c = static_cast<unsigned long>(character);
    if (c < 0x80) {
        utf8.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        utf8.push_back(static_cast<char>(0xC0 | (c >> 6)));
        utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // For U+20AC the three parts are 2, 2 and 2C, which gives E2 82 AC.
        utf8.push_back(static_cast<char>(0xE0 | (c >> 12)));
        utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        utf8.push_back(static_cast<char>(0xF0 | (c >> 18)));
        utf8.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        utf8.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

Utf8Table::Utf8Table() : toUtf8_{}, fromTwoByte_{}, fromE2_{} {
    for (unsigned value = 0; value < 256; ++value) {
        const auto byte = static_cast<unsigned char>(value);
        const char32_t character = textfile::CodePage::ToUnicode(byte);
        std::string bytes;
        AppendUtf8(character, bytes);
        Sequence& sequence = toUtf8_[value];
        sequence.length = bytes.size();
        for (std::size_t i = 0; i < bytes.size(); ++i)
            sequence.bytes[i] = bytes[i];
        // A byte of 255 is stored as 256, which is why the entries are wider than a byte.
        if (character < 0x800)
            fromTwoByte_[character] = static_cast<unsigned short>(value + 1);
        // The offset is the low six bits of the second and third bytes joined: U+2014 is E2 80 94,
        // so its entry is 0x14.
        if (character >= 0x2000 && character < 0x3000)
            fromE2_[character - 0x2000] = byte;
    }
}

const Utf8Table& Utf8Table::Get() {
    static const Utf8Table table;
    return table;
}

bool Utf8Table::FromCodePoint(char32_t character, unsigned char& byte) noexcept {
    if (character < 0x800) {
        const unsigned short entry = Get().fromTwoByte_[character];
        if (entry == 0)
            return false;
        byte = static_cast<unsigned char>(entry - 1);
        return true;
    }
    return textfile::CodePage::FromUnicode(character, byte);
}

} // namespace csv
