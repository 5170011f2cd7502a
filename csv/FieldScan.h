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

    // Sixteen bytes sorted by kind: a bit for each, the first byte's lowest.
    struct Classes {
        unsigned stops;     // the three bytes that stop a field
        unsigned high;      // 0x80 and above
        unsigned lead;      // the first byte of a two-byte UTF-8 character, C2 to DF
        unsigned following; // a byte that continues a UTF-8 character, 80 to BF
    };
    static constexpr std::size_t kBlock = 16;

    // The classes of the kBlock bytes from at on, all at once where the target has SSE2.
    [[nodiscard]] Classes Classify(const unsigned char* at) const noexcept {
#ifdef CSV_FIELDSCAN_SSE2
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i stops = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(block, first_), _mm_cmpeq_epi8(block, second_)),
            _mm_cmpeq_epi8(block, third_));
        // Signed, C2 to DF is -62 to -33 and 80 to BF is -128 to -65.
        const __m128i lead = _mm_and_si128(_mm_cmpgt_epi8(block, _mm_set1_epi8(-63)),
                                           _mm_cmplt_epi8(block, _mm_set1_epi8(-32)));
        const __m128i following = _mm_cmplt_epi8(block, _mm_set1_epi8(-64));
        return {static_cast<unsigned>(_mm_movemask_epi8(stops)),
                static_cast<unsigned>(_mm_movemask_epi8(block)),
                static_cast<unsigned>(_mm_movemask_epi8(lead)),
                static_cast<unsigned>(_mm_movemask_epi8(following))};
#else
        return ClassifyPlain(at);
#endif
    }

    // The same, a byte at a time.
    [[nodiscard]] Classes ClassifyPlain(const unsigned char* at) const noexcept;

    // Whether the byte stops a run.
    [[nodiscard]] bool Stops(unsigned char byte) const noexcept {
        return stops_[byte];
    }

private:
    std::array<bool, 256> stops_{};
    unsigned char firstByte_;
    unsigned char secondByte_;
    unsigned char thirdByte_;
#ifdef CSV_FIELDSCAN_SSE2
    __m128i first_;
    __m128i second_;
    __m128i third_;
#endif
};

} // namespace csv
