#pragma once

#include <array>

namespace vcl {

// Letters of the code page without regard to case: every letter whose other case the code
// page also holds is paired with it (in Windows-1251 Latin A-Z and the Cyrillic letters, Ё and
// ё among them). Every other byte stands only for itself.
class CaseFolding {
public:
    // The lower-case byte of each byte's pair, or the byte itself.
    static const std::array<unsigned char, 256>& Lower() noexcept;
    // The other byte of each byte's pair, or the byte itself.
    static const std::array<unsigned char, 256>& Other() noexcept;
};

} // namespace vcl
