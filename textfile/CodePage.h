#pragma once

#include <string>
#include <string_view>

namespace textfile {

// The single-byte code page of the record file's texts: Windows-1251 on Linux, the system's
// ANSI code page on Windows. The table is a bijection over all 256 byte values, so every byte
// survives being shown and stored again.
class CodePage {
public:
    static char32_t ToUnicode(unsigned char byte) noexcept;
    // False when the code page has no byte for the character.
    static bool FromUnicode(char32_t character, unsigned char& byte) noexcept;
    static bool CanEncode(char32_t character) noexcept;

    static std::u32string Decode(std::string_view bytes);
    // Characters the code page cannot hold become '?'; callers that must not lose anything
    // check CanEncode first.
    static std::string Encode(std::u32string_view text);
};

} // namespace textfile
