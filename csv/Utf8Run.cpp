#include "csv/Utf8Run.h"

#include "csv/Utf8Table.h"

#include <bit>
#include <cstring>

namespace csv {

namespace {

// One character of 0x80 and above at at, of at most size bytes, converted: its length, or 0
// when it is not one this run takes.
std::size_t StepOne(const unsigned char* at, std::size_t size, char* out) noexcept {
    const unsigned char c = at[0];
    if (c >= 0xC2 && c <= 0xDF) {
        if (size < 2 || (at[1] & 0xC0u) != 0x80)
            return 0;
        const unsigned short byte = Utf8Table::TwoByte()[((c & 0x1Fu) << 6) | (at[1] & 0x3Fu)];
        if (byte == 0)
            return 0;
        *out = static_cast<char>(byte - 1);
        return 2;
    }
    if (c != 0xE2 || size < 3 || (at[1] & 0xC0u) != 0x80 || (at[2] & 0xC0u) != 0x80)
        return 0;
    const unsigned char byte = Utf8Table::ThreeByteE2()[((at[1] & 0x3Fu) << 6) | (at[2] & 0x3Fu)];
    if (byte == 0)
        return 0;
    *out = static_cast<char>(byte);
    return 3;
}

} // namespace

Utf8Run::Done Utf8Run::Vector(const FieldScan& scan, const unsigned char* at, std::size_t size,
                              char* out) noexcept {
    constexpr std::size_t kBlock = FieldScan::kBlock;
    // The lead bytes at even places from the block's start, their following bytes at odd ones.
    constexpr unsigned kEven = 0x5555;
    constexpr unsigned kOdd = 0xAAAA;
    constexpr unsigned kPast = 1u << kBlock;
    std::size_t read = 0;
    std::size_t written = 0;
    while (size - read >= kBlock) {
        const unsigned char* const block = at + read;
        const FieldScan::Classes classes = scan.Classify(block);
        if ((classes.high & 1u) == 0) {
            // ASCII up to the first byte that stops or is not ASCII; all sixteen go out, and
            // what follows that byte is written over.
            const auto plain =
                static_cast<std::size_t>(std::countr_zero(classes.stops | classes.high | kPast));
            std::memcpy(out + written, block, kBlock);
            read += plain;
            written += plain;
            if (plain < kBlock)
                if (((classes.stops >> plain) & 1u) != 0)
                    return {read, written};
            continue;
        }
        // Pairs of a lead byte and a following one from the block's start: their count from
        // the first place that breaks the pattern.
        const unsigned paired = (classes.lead & kEven) | (classes.following & kOdd);
        const auto pairs = static_cast<std::size_t>(std::countr_zero(~paired | kPast)) / 2;
        std::size_t done = 0;
#ifdef CSV_FIELDSCAN_SSE2
        // The letters U+0410 to U+044F, the alphabet's own, are the code page's C0 to FF in
        // order: eight at once by arithmetic, when every pair in the run is one of them.
        {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
            const __m128i leads = _mm_and_si128(bytes, _mm_set1_epi16(0x1F));
            const __m128i followings =
                _mm_and_si128(_mm_srli_epi16(bytes, 8), _mm_set1_epi16(0x3F));
            const __m128i characters = _mm_or_si128(_mm_slli_epi16(leads, 6), followings);
            const __m128i letters =
                _mm_and_si128(_mm_cmpgt_epi16(characters, _mm_set1_epi16(0x40F)),
                              _mm_cmplt_epi16(characters, _mm_set1_epi16(0x450)));
            const auto lettersMask = static_cast<unsigned>(_mm_movemask_epi8(letters));
            const unsigned needed = (1u << (2 * pairs)) - 1u;
            if ((lettersMask & needed) == needed) {
                const __m128i converted = _mm_sub_epi16(characters, _mm_set1_epi16(0x350));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(out + written),
                                 _mm_packus_epi16(converted, converted));
                done = pairs;
            }
        }
#endif
        const unsigned short* twoByte = done < pairs ? Utf8Table::TwoByte() : nullptr;
        for (; done < pairs; ++done) {
            const unsigned char lead = block[2 * done];
            const unsigned char following = block[2 * done + 1];
            const unsigned short byte = twoByte[((lead & 0x1Fu) << 6) | (following & 0x3Fu)];
            if (byte == 0)
                break;
            out[written + done] = static_cast<char>(byte - 1);
        }
        read += 2 * done;
        written += done;
        if (done != 0)
            continue;
        // Not a character of two bytes in the code page: one of three, or the end of the run.
        const std::size_t length = StepOne(block, size - read, out + written);
        if (length == 0)
            return {read, written};
        read += length;
        ++written;
    }
    const Done rest = Plain(scan, at + read, size - read, out + written);
    return {read + rest.read, written + rest.written};
}

Utf8Run::Done Utf8Run::Plain(const FieldScan& scan, const unsigned char* at, std::size_t size,
                             char* out) noexcept {
    std::size_t read = 0;
    std::size_t written = 0;
    while (read < size) {
        const unsigned char c = at[read];
        if (c < 0x80) {
            if (scan.Stops(c))
                break;
            out[written++] = static_cast<char>(c);
            ++read;
            continue;
        }
        const std::size_t length = StepOne(at + read, size - read, out + written);
        if (length == 0)
            break;
        read += length;
        ++written;
    }
    return {read, written};
}

} // namespace csv
