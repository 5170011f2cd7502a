/*
 * Finds the end of a run of plain bytes, and sorts blocks of sixteen bytes into bit masks. The
 * constructor fills a lookup table for the bytewise path and, with SSE2, vectors of the same three
 * bytes, so both paths stop at the same place.
 */
#include "csv/FieldScan.h"

#include <bit>

namespace csv {

FieldScan::FieldScan(unsigned char first, unsigned char second, unsigned char third) noexcept
    : firstByte_(first), secondByte_(second), thirdByte_(third)
#ifdef CSV_FIELDSCAN_SSE2
      ,
      first_(_mm_set1_epi8(static_cast<char>(first))),
      second_(_mm_set1_epi8(static_cast<char>(second))),
      third_(_mm_set1_epi8(static_cast<char>(third)))
#endif
{
    for (std::size_t byte = 0x80; byte < stops_.size(); ++byte)
        stops_[byte] = true;
    stops_[first] = stops_[second] = stops_[third] = true;
}

std::size_t FieldScan::Vector(const unsigned char* at, std::size_t size) const noexcept {
    std::size_t done = 0;
#ifdef CSV_FIELDSCAN_SSE2
    // done grows only while sixteen bytes remain, so the subtraction cannot wrap and no load
    // passes the end.
    while (size - done >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + done));
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(block, first_), _mm_cmpeq_epi8(block, second_)),
            _mm_cmpeq_epi8(block, third_));
        // The top bit of each byte is its own hit: a byte of 0x80 and above.
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(hits, block)));
        // The lowest set bit is the earliest stop: a mask of 0x48 has bits 3 and 6 set, so the run
        // is done + 3 bytes long.
        if (mask != 0)
            return done + static_cast<std::size_t>(std::countr_zero(mask));
        done += 16;
    }
#endif
    // Fewer than sixteen bytes are left after the vector loop, or all of them without SSE2.
    return done + Plain(at + done, size - done);
}

std::size_t FieldScan::Plain(const unsigned char* at, std::size_t size) const noexcept {
    std::size_t done = 0;
    while (done < size && !stops_[at[done]])
        ++done;
    return done;
}

FieldScan::Classes FieldScan::ClassifyPlain(const unsigned char* at) const noexcept {
    Classes classes{0, 0, 0, 0};
    for (std::size_t i = 0; i < kBlock; ++i) {
        const unsigned char byte = at[i];
        const unsigned bit = 1u << i;
        // Compared with the three bytes themselves, since stops_ is also true for 0x80 and above,
        // which belong in high.
        if (byte == firstByte_ || byte == secondByte_ || byte == thirdByte_)
            classes.stops |= bit;
        if (byte >= 0x80)
            classes.high |= bit;
        // C0 and C1 are left out because they could only begin overlong forms, which UTF-8
        // forbids.
        if (byte >= 0xC2 && byte <= 0xDF)
            classes.lead |= bit;
        if (byte >= 0x80 && byte <= 0xBF)
            classes.following |= bit;
    }
    return classes;
}

} // namespace csv
