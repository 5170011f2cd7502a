#pragma once

#include <cstddef>
#include <string>

namespace csv {

// The code page against UTF-8, both ways, by tables made once from the code page itself, so
// that a million entries convert without a search per character.
class Utf8Table {
public:
    struct Sequence {
        char bytes[4];
        std::size_t length;
    };

    // The UTF-8 bytes of each code-page byte.
    static const Sequence* ToUtf8() noexcept { return Get().toUtf8_; }

    // The code-page byte of a character; false when the code page has none.
    static bool FromCodePoint(char32_t character, unsigned char& byte) noexcept;

    // For each character below U+0800: its code-page byte plus one, or 0 when there is none.
    static const unsigned short* TwoByte() noexcept { return Get().fromTwoByte_; }

    // For each character from U+2000 to U+2FFF, the ones of three bytes that begin with E2, by
    // their second and third bytes' low six bits: its code-page byte, or 0 when there is none
    // (no such character is in the code page's ASCII half).
    static const unsigned char* ThreeByteE2() noexcept { return Get().fromE2_; }

private:
    Utf8Table();
    static const Utf8Table& Get();

    Sequence toUtf8_[256];
    // For the characters below U+0800, the ones of two bytes at most: the byte plus one, or 0.
    unsigned short fromTwoByte_[0x800];
    unsigned char fromE2_[0x1000];
};

// Appends a character's UTF-8 bytes.
void AppendUtf8(char32_t character, std::string& utf8);

} // namespace csv
