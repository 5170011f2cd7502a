#pragma once

#include <array>
#include <cstddef>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define CSV_FIELDSCAN_SSE2 1
#endif

namespace csv {

// Finds where a stretch of a field's bytes that need nothing but copying ends: at one of three
// bytes that stop the field (the separator or the quote, CR, LF), or at a byte of 0x80 and
// above, which begins a character of several bytes or is a code-page letter.
class FieldScan {
public:
    FieldScan(unsigned char first, unsigned char second, unsigned char third) noexcept;

    // How many bytes from at on, of at most size, come before the first that stops.
    [[nodiscard]] std::size_t Run(const unsigned char* at, std::size_t size) const noexcept {
#ifdef CSV_FIELDSCAN_SSE2
        return Vector(at, size);
#else
        return Plain(at, size);
#endif
    }

    // The same, sixteen bytes at a time where the target has SSE2, the rest a byte at a time.
    [[nodiscard]] std::size_t Vector(const unsigned char* at, std::size_t size) const noexcept;

    // The same, a byte at a time: the rule the vector path must always agree with.
    [[nodiscard]] std::size_t Plain(const unsigned char* at, std::size_t size) const noexcept;

    // Whether the byte stops a run.
    [[nodiscard]] bool Stops(unsigned char byte) const noexcept {
        return stops_[byte];
    }

private:
    std::array<bool, 256> stops_{};
#ifdef CSV_FIELDSCAN_SSE2
    __m128i first_;
    __m128i second_;
    __m128i third_;
#endif
};

} // namespace csv
