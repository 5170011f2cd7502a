#include "textfile/LineReader.h"

#include "textfile/ErrorNumber.h"
#include "textfile/Io.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace textfile {

namespace {

// Small enough that a chunk is still in the cache when its lines are copied out of it, and
// that every offset in it fits in 32 bits.
constexpr std::size_t kMaxChunk = std::size_t{64} << 10;
constexpr std::size_t kMinChunk = std::size_t{4} << 10;
// The index reads whole blocks of this many bytes, so it may read this far past the chunk.
constexpr std::size_t kBlock = 64;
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

// Appends the bytes but every CR among them.
void AppendWithoutCr(AnsiString& text, const char* begin, const char* end) {
    while (begin < end) {
        const auto* cr = static_cast<const char*>(
            std::memchr(begin, '\r', static_cast<std::size_t>(end - begin)));
        const char* stop = cr != nullptr ? cr : end;
        text.append(begin, static_cast<std::size_t>(stop - begin));
        begin = stop + 1;
    }
}

} // namespace

LineReader::LineReader(LockedFile file)
    : file_(std::move(file)),
      // A small file is read whole by the first read; the +1 lets that read see the end.
      capacity_(std::clamp(static_cast<std::size_t>(file_.Size()) + 1, kMinChunk, kMaxChunk)),
      // Zeroed, so that what the index reads past the chunk is never uninitialised.
      buffer_(std::make_unique<char[]>(capacity_ + kBlock)),
      lineEnds_(std::make_unique_for_overwrite<std::uint32_t[]>(capacity_ + kSpareEnds)) {
    buffer_[0] = '\n';
    cursor_.chunk_ = buffer_.get();
    cursor_.ends_ = lineEnds_.get();
}

int LineReader::Open(const std::string& name, std::unique_ptr<LineReader>& reader) noexcept {
    LockedFile file;
    if (const int error =
            LockedFile::Open(kCurrentFolder, name, O_RDONLY, LockedFile::Lock::Shared, file);
        error != 0)
        return error;
    try {
        reader = std::make_unique<LineReader>(std::move(file));
    } catch (const std::bad_alloc&) {
        return ErrorNumber::NotEnoughMemory;
    }
    return 0;
}

bool LineReader::Fill() {
    if (fileEnded_)
        return false;
    end_ = io::Read(file_.Fd(), buffer_.get(), capacity_);
    buffer_[end_] = '\n';
    fileEnded_ = end_ == 0;
    loneCrs_.clear();
    nextLoneCr_ = 0;
    endCount_ = IndexLines(buffer_.get(), end_, lineEnds_.get(), loneCrs_);
    cursor_.position_ = 0;
    cursor_.dataEnd_ = end_;
    cursor_.next_ = 0;
    CountOrdinaryLines();
    return !fileEnded_;
}

void LineReader::CountOrdinaryLines() {
    while (nextLoneCr_ < loneCrs_.size() && loneCrs_[nextLoneCr_] < cursor_.position_)
        ++nextLoneCr_;
    const std::uint32_t* const ends = lineEnds_.get();
    cursor_.ordinaryLines_ =
        nextLoneCr_ == loneCrs_.size()
            ? endCount_
            : static_cast<std::size_t>(
                  std::lower_bound(ends + cursor_.next_, ends + endCount_, loneCrs_[nextLoneCr_]) -
                  ends);
}

bool LineReader::Eof() {
    if (dataEnded_)
        return true;
    if (cursor_.position_ == end_ && !Fill())
        return true;
    dataEnded_ = buffer_[cursor_.position_] == LineCursor::kCtrlZ;
    if (dataEnded_) {
        // From here on every line is the reader's, and empty.
        cursor_.ordinaryLines_ = cursor_.next_;
        cursor_.dataEnd_ = cursor_.position_;
    }
    return dataEnded_;
}

void LineReader::ReadLn(AnsiString& text) {
    if (!cursor_.Next(text))
        ReadRest(text);
}

void LineReader::ReadRest(AnsiString& text) {
    text.clear();
    if (dataEnded_)
        return;
    // The line ends at the next LF, in this chunk or a later one, or at the end of the file.
    // Every CR in it is dropped, a CR LF split between chunks as well.
    std::size_t& position = cursor_.position_;
    while (position < end_ || Fill()) {
        const char* const start = buffer_.get() + position;
        const auto* lf = static_cast<const char*>(std::memchr(start, '\n', end_ - position));
        const char* const stop = lf != nullptr ? lf : buffer_.get() + end_;
        AppendWithoutCr(text, start, stop);
        position = static_cast<std::size_t>(stop - buffer_.get());
        if (lf != nullptr) {
            ++position;
            break;
        }
    }
    // Back in step with the index of the chunk the line ended in.
    while (cursor_.next_ < endCount_ && lineEnds_[cursor_.next_] < position)
        ++cursor_.next_;
    CountOrdinaryLines();
}

} // namespace textfile
