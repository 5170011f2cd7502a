/*
 * Finds the offset at which appended lines go by reading the file in chunks from its start to the
 * given size. Find hands each chunk to Scan, which picks the widest vector loop the processor can
 * run and returns the count of LFs and whether a Ctrl-Z occurs. A chunk without one is settled by
 * that count alone; one that has it is walked line by line, because only a Ctrl-Z at the start of
 * an entry ends the data. The line count and the entry-start flag carry over from chunk to chunk,
 * so lines and entries may straddle the boundaries.
 */
#include "textfile/write/AppendPoint.h"

#include "textfile/AnsiString.h"
#include "textfile/io/Io.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace textfile {

namespace {

// Large enough that the calls to read cost little beside the copying, small enough to stay in
// the cache between the read and the count.
constexpr std::size_t kChunk = std::size_t{256} << 10;

// What one chunk contributes. hasCtrlZ tells that the byte occurs somewhere in it, not that it
// stands where an entry begins; Find decides that.
struct ChunkScan {
    std::uint64_t lineEnds = 0;
    bool hasCtrlZ = false;
};

// The tail of a chunk that fills no whole step, and a chunk on a machine without vector code.
void ScanBytes(const char* bytes, std::size_t size, ChunkScan& scan) noexcept {
    for (std::size_t i = 0; i < size; ++i) {
        scan.lineEnds += bytes[i] == '\n' ? 1 : 0;
        // Both fields are added to, not overwritten, so the vector scans can pass in what they
        // have already found.
        scan.hasCtrlZ = scan.hasCtrlZ || bytes[i] == kCtrlZ;
    }
}

#if defined(__SSE2__)
// A byte of a counter takes up to 4 a step, so the counters are emptied before they can pass
// 255.
constexpr std::size_t kStepsPerSum = 63;

__m128i Load(const char* at) noexcept {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// Counts the LFs of a chunk and notes whether it holds a Ctrl-Z, in one pass.
ChunkScan ScanSse2(const char* bytes, std::size_t size) noexcept {
    constexpr std::size_t kStep = 64;
    ChunkScan scan;
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i ctrlZ = _mm_set1_epi8(kCtrlZ);
    const __m128i zero = _mm_setzero_si128();
    __m128i seenCtrlZ = zero;
    std::size_t i = 0;
    while (i + kStep <= size) {
        __m128i counts = zero;
        // Ends at the last whole step or after 63 steps, whichever comes first. With 10000 bytes
        // the rounds stop at 4032, 8064 and 9984, and ScanBytes takes the last 16.
        const std::size_t stop = std::min(i + (size - i) / kStep * kStep, i + kStepsPerSum * kStep);
        for (; i < stop; i += kStep) {
            const __m128i a = Load(bytes + i);
            const __m128i b = Load(bytes + i + 16);
            const __m128i c = Load(bytes + i + 32);
            const __m128i d = Load(bytes + i + 48);
            // A match is -1: subtracting the matches counts them up.
            const __m128i ab = _mm_add_epi8(_mm_cmpeq_epi8(a, lf), _mm_cmpeq_epi8(b, lf));
            const __m128i cd = _mm_add_epi8(_mm_cmpeq_epi8(c, lf), _mm_cmpeq_epi8(d, lf));
            counts = _mm_sub_epi8(counts, _mm_add_epi8(ab, cd));
            seenCtrlZ = _mm_or_si128(
                seenCtrlZ,
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(a, ctrlZ), _mm_cmpeq_epi8(b, ctrlZ)),
                             _mm_or_si128(_mm_cmpeq_epi8(c, ctrlZ), _mm_cmpeq_epi8(d, ctrlZ))));
        }
        // Adds the sixteen byte counters into two 64-bit sums, one for each half of the register,
        // which are then added together.
        const __m128i sums = _mm_sad_epu8(counts, zero);
        scan.lineEnds +=
            static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
            static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
    // This assignment has to come before ScanBytes, which would otherwise have its finding in the
    // tail overwritten.
    scan.hasCtrlZ = _mm_movemask_epi8(seenCtrlZ) != 0;
    ScanBytes(bytes + i, size - i, scan);
    return scan;
}
#endif

#if defined(__GNUC__) && defined(__x86_64__)
#define KARTOTEKA_SCAN_AVX2 1
// The same with twice the bytes a step, for the processors that have the wider registers.
__attribute__((target("avx2"))) ChunkScan ScanAvx2(const char* bytes, std::size_t size) noexcept {
    constexpr std::size_t kStep = 128;
    ChunkScan scan;
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i ctrlZ = _mm256_set1_epi8(kCtrlZ);
    const __m256i zero = _mm256_setzero_si256();
    __m256i seenCtrlZ = zero;
    std::size_t i = 0;
    while (i + kStep <= size) {
        __m256i counts = zero;
        // A step is 128 bytes over 32 counters, so each counter still gains at most 4 a step and
        // the same limit of 63 holds: 252 at most.
        const std::size_t stop = std::min(i + (size - i) / kStep * kStep, i + kStepsPerSum * kStep);
        for (; i < stop; i += kStep) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i + 32));
            const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i + 64));
            const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i + 96));
            const __m256i ab = _mm256_add_epi8(_mm256_cmpeq_epi8(a, lf), _mm256_cmpeq_epi8(b, lf));
            const __m256i cd = _mm256_add_epi8(_mm256_cmpeq_epi8(c, lf), _mm256_cmpeq_epi8(d, lf));
            counts = _mm256_sub_epi8(counts, _mm256_add_epi8(ab, cd));
            seenCtrlZ = _mm256_or_si256(
                seenCtrlZ,
                _mm256_or_si256(
                    _mm256_or_si256(_mm256_cmpeq_epi8(a, ctrlZ), _mm256_cmpeq_epi8(b, ctrlZ)),
                    _mm256_or_si256(_mm256_cmpeq_epi8(c, ctrlZ), _mm256_cmpeq_epi8(d, ctrlZ))));
        }
        const __m256i sums = _mm256_sad_epu8(counts, zero);
        // The sum of absolute differences leaves four 64-bit sums here; folding the upper two onto
        // the lower two leaves a pair to add.
        const __m128i halves =
            _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
        scan.lineEnds +=
            static_cast<std::uint64_t>(_mm_cvtsi128_si64(halves)) +
            static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves)));
    }
    scan.hasCtrlZ = _mm256_movemask_epi8(seenCtrlZ) != 0;
    ScanBytes(bytes + i, size - i, scan);
    return scan;
}
#endif

ChunkScan Scan(const char* bytes, std::size_t size) noexcept {
#if defined(KARTOTEKA_SCAN_AVX2)
    // ScanAvx2 is built with AVX2 instructions whatever the rest of the program targets, so it may
    // run only after this check. The answer is kept, and the processor is asked once.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return ScanAvx2(bytes, size);
#endif
#if defined(__SSE2__)
    return ScanSse2(bytes, size);
#else
    ChunkScan scan;
    ScanBytes(bytes, size, scan);
    return scan;
#endif
}

} // namespace

AppendPoint AppendPoint::Find(NativeHandle fd, FileOffset size, int linesPerEntry) {
    // A count below 1 is taken as 1, which keeps the remainders below from dividing by zero.
    const auto perEntry = static_cast<std::uint64_t>(std::max(linesPerEntry, 1));
    AppendPoint point;
    if (size <= 0)
        return point;

    const auto chunkSize = std::min(static_cast<std::size_t>(size), kChunk);
    const auto buffer = std::make_unique_for_overwrite<char[]>(chunkSize);
    char* const chunk = buffer.get();
    std::uint64_t lineEnds = 0;
    // Offset 0 is where the first entry begins.
    bool atEntryStart = true;
    // Starts as LF so that a file whose first read gives nothing gets no mend.
    char last = '\n';
    FileOffset offset = 0;
    while (offset < size) {
        const auto wanted =
            static_cast<std::size_t>(std::min(size - offset, static_cast<FileOffset>(chunkSize)));
        const std::size_t got = io::ReadAt(fd, chunk, wanted, offset);
        // The file ended before size; the append point is then the end of what was really read.
        if (got == 0)
            break;
        const char* const begin = chunk;
        const char* const end = begin + got;
        if (const ChunkScan scan = Scan(begin, got); !scan.hasCtrlZ) {
            // The usual chunk: no Ctrl-Z, so only the number of lines matters.
            lineEnds += scan.lineEnds;
            // A chunk that ends inside a line leaves the next one starting mid-entry, even if the
            // count so far is a multiple of perEntry.
            atEntryStart = end[-1] == '\n' && lineEnds % perEntry == 0;
        } else {
            // The lines are counted again from the start of the chunk, since the scan's total was
            // not added and each entry start must be looked at.
            const char* p = begin;
            for (;;) {
                // When the chunk's last byte completes an entry, p equals end and the flag stays
                // set, so the next chunk's first byte is tested.
                if (atEntryStart && p < end) {
                    if (*p == kCtrlZ) {
                        point.offset_ = offset + (p - begin);
                        point.insideFile_ = true;
                        return point;
                    }
                    atEntryStart = false;
                }
                const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
                if (lf == nullptr)
                    break;
                p = static_cast<const char*>(lf) + 1;
                ++lineEnds;
                atEntryStart = lineEnds % perEntry == 0;
            }
        }
        last = end[-1];
        offset += static_cast<FileOffset>(got);
    }

    point.offset_ = offset;
    std::uint64_t lines = lineEnds;
    if (last != '\n') {
        // A lone CR at the very end only needs its LF.
        point.mend_ = last == '\r' ? "\n" : "\r\n";
        ++lines;
    }
    // Empty lines fill up the last entry. With 3 lines an entry and a file of "a\r\nb", one LF was
    // counted, the unended "b" makes two lines and one more is added: the mend is "\r\n\r\n".
    for (; lines % perEntry != 0; ++lines)
        point.mend_ += "\r\n";
    return point;
}

} // namespace textfile
