#include "textfile/read/LineChunk.h"

#include "textfile/AnsiString.h"
#include "textfile/io/Io.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace textfile {

namespace {

// The index reads whole blocks of this many bytes, so it may read this far past the chunk.
constexpr std::size_t kBlock = LineChunk::kPadding;
// The index writes this many line ends past the last one it found.
constexpr std::size_t kSpareEnds = 8;

// One bit for every byte of the block at at that equals c, lowest bit first.
struct PlainMatches {
    static std::uint64_t Of(const char* at, char c) noexcept {
#if defined(__SSE2__)
        const __m128i wanted = _mm_set1_epi8(c);
        std::uint64_t bits = 0;
        for (int part = 0; part < 4; ++part) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
            bits |= std::uint64_t{static_cast<std::uint32_t>(
                        _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)))}
                    << (16 * part);
        }
        return bits;
#else
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < kBlock; ++i)
            bits |= std::uint64_t{at[i] == c} << i;
        return bits;
#endif
    }
};

// Writes the offsets of the LFs among the first size bytes of chunk to ends (and up to
// kSpareEnds more past them), those of the CRs that stand before no LF to loneCrs, and
// returns how many LFs there are. Inlined into each processor's own version.
template <typename Matches>
[[gnu::always_inline]] inline std::size_t IndexLinesWith(const char* chunk, std::size_t size,
                                                         std::uint32_t* ends,
                                                         std::vector<std::uint32_t>& loneCrs) {
    std::size_t count = 0;
    // A CR at the end of the block before, which is lone unless this block starts with LF.
    std::uint64_t crBefore = 0;
    for (std::size_t base = 0; base < size; base += kBlock) {
        std::uint64_t lfs = Matches::Of(chunk + base, '\n');
        std::uint64_t crs = Matches::Of(chunk + base, '\r');
        if (size - base < kBlock) {
            const std::uint64_t inChunk = (std::uint64_t{1} << (size - base)) - 1;
            lfs &= inChunk;
            crs &= inChunk;
        }
        const auto offset = static_cast<std::uint32_t>(base);
        if (crBefore != 0 && (lfs & 1) == 0)
            loneCrs.push_back(offset - 1);
        std::uint64_t lone = crs & ~(lfs >> 1);
        crBefore = lone >> 63;
        lone &= ~(std::uint64_t{1} << 63);
        for (; lone != 0; lone &= lone - 1)
            loneCrs.push_back(offset + static_cast<std::uint32_t>(std::countr_zero(lone)));
        // A block seldom holds more than eight lines: those are written without a branch.
        const auto found = static_cast<std::size_t>(std::popcount(lfs));
        std::uint32_t* out = ends + count;
        for (std::size_t i = 0; i < kSpareEnds; ++i) {
            out[i] = offset + static_cast<std::uint32_t>(std::countr_zero(lfs));
            lfs &= lfs - 1;
        }
        for (out += kSpareEnds; lfs != 0; lfs &= lfs - 1)
            *out++ = offset + static_cast<std::uint32_t>(std::countr_zero(lfs));
        count += found;
    }
    return count;
}

std::size_t IndexLinesPlain(const char* chunk, std::size_t size, std::uint32_t* ends,
                            std::vector<std::uint32_t>& loneCrs) {
    return IndexLinesWith<PlainMatches>(chunk, size, ends, loneCrs);
}

#if defined(__GNUC__) && defined(__x86_64__)
#define TEXTFILE_INDEX_AVX2 1
// Processors with AVX2 compare 32 bytes at once, and count bits and find the lowest one in an
// instruction each.
struct WideMatches {
    __attribute__((target("avx2"))) static std::uint64_t Of(const char* at, char c) noexcept {
        const __m256i wanted = _mm256_set1_epi8(c);
        const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), wanted)));
        const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32)), wanted)));
        return std::uint64_t{low} | (std::uint64_t{high} << 32);
    }
};

__attribute__((target("avx2,bmi,popcnt"))) std::size_t
IndexLinesWide(const char* chunk, std::size_t size, std::uint32_t* ends,
               std::vector<std::uint32_t>& loneCrs) {
    return IndexLinesWith<WideMatches>(chunk, size, ends, loneCrs);
}
#endif

std::size_t IndexLines(const char* chunk, std::size_t size, std::uint32_t* ends,
                       std::vector<std::uint32_t>& loneCrs) {
#if defined(TEXTFILE_INDEX_AVX2)
    static const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                             __builtin_cpu_supports("popcnt");
    if (wide)
        return IndexLinesWide(chunk, size, ends, loneCrs);
#endif
    return IndexLinesPlain(chunk, size, ends, loneCrs);
}

// The LFs among size bytes, and whether a Ctrl-Z is among them too.
std::size_t CountLfsPlain(const char* bytes, std::size_t size, bool& ctrlZ) noexcept {
    std::size_t count = 0;
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i z = _mm_set1_epi8(kCtrlZ);
    const __m128i zero = _mm_setzero_si128();
    __m128i stops = zero;
    while (size - at >= 16) {
        // Each byte's lane counts its LFs, up to 255 of them, before they are summed.
        __m128i lanes = zero;
        const std::size_t end = at + 16 * std::min<std::size_t>(255, (size - at) / 16);
        for (; at < end; at += 16) {
            const __m128i part = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(part, lf));
            stops = _mm_or_si128(stops, _mm_cmpeq_epi8(part, z));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
    ctrlZ = _mm_movemask_epi8(stops) != 0;
#else
    ctrlZ = false;
#endif
    for (; at < size; ++at) {
        count += bytes[at] == '\n' ? 1 : 0;
        ctrlZ = ctrlZ || bytes[at] == kCtrlZ;
    }
    return count;
}

#if defined(TEXTFILE_INDEX_AVX2)
__attribute__((target("avx2,popcnt"))) std::size_t CountLfsWide(const char* bytes, std::size_t size,
                                                                bool& ctrlZ) noexcept {
    std::size_t count = 0;
    std::size_t at = 0;
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i z = _mm256_set1_epi8(kCtrlZ);
    __m256i stops = _mm256_setzero_si256();
    for (; at + 64 <= size; at += 64) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + 32));
        const auto lows =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, lf)));
        const auto highs =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, lf)));
        count += static_cast<std::size_t>(
            std::popcount(std::uint64_t{lows} | (std::uint64_t{highs} << 32)));
        stops = _mm256_or_si256(
            stops, _mm256_or_si256(_mm256_cmpeq_epi8(low, z), _mm256_cmpeq_epi8(high, z)));
    }
    count += CountLfsPlain(bytes + at, size - at, ctrlZ);
    ctrlZ = ctrlZ || _mm256_movemask_epi8(stops) != 0;
    return count;
}
#endif

std::size_t CountLfs(const char* bytes, std::size_t size, bool& ctrlZ) noexcept {
#if defined(TEXTFILE_INDEX_AVX2)
    static const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    if (wide)
        return CountLfsWide(bytes, size, ctrlZ);
#endif
    return CountLfsPlain(bytes, size, ctrlZ);
}

} // namespace

LineChunk::LineChunk(std::size_t capacity)
    : capacity_(capacity), bytes_(std::make_unique<char[]>(capacity + kBlock)), data_(bytes_.get()),
      lineEnds_(std::make_unique_for_overwrite<std::uint32_t[]>(capacity + kSpareEnds)),
      lineEndsCapacity_(capacity) {
    data_[0] = '\n';
}

void LineChunk::Clear() noexcept {
    size_ = 0;
    lineEndCount_ = 0;
    loneCrs_.clear();
    data_[0] = '\n';
}

void LineChunk::Load(NativeHandle fd) {
    Clear();
    Index(io::Read(fd, data_, capacity_));
}

void LineChunk::Grow(std::size_t capacity, std::size_t keep) {
    if (capacity <= capacity_)
        return;
    // Only the room past the bytes that the index reads needs zeroing, which Index does. The
    // line ends get their room when they are first found.
    auto bytes = std::make_unique_for_overwrite<char[]>(capacity + kBlock);
    std::memcpy(bytes.get(), data_, keep);
    bytes_ = std::move(bytes);
    data_ = bytes_.get();
    capacity_ = capacity;
    size_ = 0;
    lineEndCount_ = 0;
    loneCrs_.clear();
}

void LineChunk::UseRoom(char* room, std::size_t capacity) noexcept {
    data_ = room;
    capacity_ = capacity;
    size_ = 0;
    lineEndCount_ = 0;
    loneCrs_.clear();
}

void LineChunk::LeaveRoom(std::size_t capacity) {
    if (data_ == bytes_.get())
        return;
    bytes_ = std::make_unique_for_overwrite<char[]>(capacity + kBlock);
    data_ = bytes_.get();
    capacity_ = capacity;
    size_ = 0;
    lineEndCount_ = 0;
    loneCrs_.clear();
}

void LineChunk::EndBytes(std::size_t size) noexcept {
    loneCrs_.clear();
    lineEndCount_ = 0;
    size_ = size;
    data_[size_] = '\n';
    std::memset(data_ + size_ + 1, 0, kBlock - 1);
}

void LineChunk::Take(std::size_t size) noexcept {
    EndBytes(size);
}

void LineChunk::Index(std::size_t size) {
    if (lineEndsCapacity_ < size) {
        lineEnds_ = std::make_unique_for_overwrite<std::uint32_t[]>(size + kSpareEnds);
        lineEndsCapacity_ = size;
    }
    EndBytes(size);
    lineEndCount_ = IndexLines(data_, size_, lineEnds_.get(), loneCrs_);
}

std::size_t LineChunk::CountLineEnds(std::size_t from, std::size_t to, bool& ctrlZ) const noexcept {
    return CountLfs(data_ + from, to - from, ctrlZ);
}

} // namespace textfile
