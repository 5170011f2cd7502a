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

namespace textfile {

namespace {

// Small enough that a chunk is still in the cache when its lines are copied out of it.
constexpr std::size_t kMaxChunk = std::size_t{64} << 10;
constexpr std::size_t kMinChunk = std::size_t{4} << 10;
// The search reads whole blocks of this many bytes, so it may read this far past its stop.
constexpr std::size_t kBlock = 16;
constexpr char kCtrlZ = 26;

// The first CR or LF from at on. There is always one: the LF placed after the chunk.
const char* FindCrOrLf(const char* at) noexcept {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (;; at += kBlock) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const auto found = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf))));
        if (found != 0)
            return at + std::countr_zero(found);
    }
#else
    while (*at != '\r' && *at != '\n')
        ++at;
    return at;
#endif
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
      // Zeroed, so that what the search reads past the chunk is never uninitialised.
      buffer_(std::make_unique<char[]>(capacity_ + kBlock)) {
    buffer_[0] = '\n';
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
    position_ = 0;
    end_ = io::Read(file_.Fd(), buffer_.get(), capacity_);
    buffer_[end_] = '\n';
    fileEnded_ = end_ == 0;
    return !fileEnded_;
}

bool LineReader::Eof() {
    if (dataEnded_)
        return true;
    if (position_ == end_ && !Fill())
        return true;
    dataEnded_ = buffer_[position_] == kCtrlZ;
    return dataEnded_;
}

void LineReader::ReadLn(AnsiString& text) {
    // The usual line: inside the chunk, ended by LF or CR LF, with no other CR.
    const char* const start = buffer_.get() + position_;
    const char* const end = buffer_.get() + end_;
    const char* const stop = FindCrOrLf(start);
    if (stop < end && !dataEnded_) {
        const auto length = static_cast<std::size_t>(stop - start);
        if (*stop == '\n') {
            text.assign(start, length);
            position_ += length + 1;
            return;
        }
        if (stop + 1 < end && stop[1] == '\n') {
            text.assign(start, length);
            position_ += length + 2;
            return;
        }
    }
    ReadRest(text);
}

void LineReader::ReadRest(AnsiString& text) {
    text.clear();
    if (dataEnded_)
        return;
    // The line ends at the next LF, in this chunk or a later one, or at the end of the file.
    // Every CR in it is dropped, a CR LF split between chunks as well.
    while (position_ < end_ || Fill()) {
        const char* const start = buffer_.get() + position_;
        const auto* lf = static_cast<const char*>(std::memchr(start, '\n', end_ - position_));
        const char* const stop = lf != nullptr ? lf : buffer_.get() + end_;
        AppendWithoutCr(text, start, stop);
        position_ = static_cast<std::size_t>(stop - buffer_.get());
        if (lf != nullptr) {
            ++position_;
            return;
        }
    }
}

} // namespace textfile
