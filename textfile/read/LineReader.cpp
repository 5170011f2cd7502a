#include "textfile/read/LineReader.h"

#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <system_error>
#include <utility>

namespace textfile {

namespace {

// Small enough that a chunk is still in the cache when its lines are copied out of it, and
// that every offset in it fits in 32 bits.
constexpr std::size_t kMaxChunk = std::size_t{64} << 10;
constexpr std::size_t kMinChunk = std::size_t{4} << 10;
// A file this large is read ahead, in chunks of this size, larger than the others so that
// handing them over costs little.
constexpr std::size_t kReadAheadFrom = std::size_t{8} << 20;
constexpr std::size_t kReadAheadChunk = std::size_t{256} << 10;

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

LineReader::LineReader(LockedFile file) : file_(std::move(file)) {
    // Nothing is read, and no thread started, before the first line is asked for: the file may
    // yet be read in blocks instead.
    own_ = std::make_unique<LineChunk>(0);
    Use(*own_);
}

LineReader::~LineReader() = default;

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
    chunkStart_ += static_cast<FileOffset>(chunk_->Size());
    try {
        if (std::exchange(fresh_, false)) {
            const auto size = static_cast<std::size_t>(file_.Size());
            if (size >= kReadAheadFrom) {
                try {
                    ahead_ = std::make_unique<ReadAhead>(file_.Fd(), kReadAheadChunk);
                } catch (const std::system_error&) {
                    // No thread to be had: the file is read here, which is only slower.
                }
            }
            // A small file is read whole by the first read; the +1 lets that read see the end.
            if (!ahead_)
                own_ = std::make_unique<LineChunk>(std::clamp(size + 1, kMinChunk, kMaxChunk));
        }
        if (ahead_) {
            chunk_ = &ahead_->Next();
        } else {
            own_->Load(file_.Fd());
            chunk_ = own_.get();
        }
    } catch (...) {
        // The chunk read before is gone either way: nothing stays to be read from it.
        own_->Clear();
        Use(*own_);
        throw;
    }
    fileEnded_ = chunk_->Size() == 0;
    Use(*chunk_);
    return !fileEnded_;
}

void LineReader::Use(const LineChunk& chunk) {
    chunk_ = &chunk;
    nextLoneCr_ = 0;
    cursor_.chunk_ = chunk.Bytes();
    cursor_.ends_ = chunk.LineEnds();
    cursor_.position_ = 0;
    cursor_.dataEnd_ = chunk.Size();
    cursor_.next_ = 0;
    CountOrdinaryLines();
}

void LineReader::CountOrdinaryLines() {
    const std::vector<std::uint32_t>& loneCrs = chunk_->LoneCrs();
    while (nextLoneCr_ < loneCrs.size() && loneCrs[nextLoneCr_] < cursor_.position_)
        ++nextLoneCr_;
    const std::uint32_t* const ends = chunk_->LineEnds();
    const std::size_t count = chunk_->LineEndCount();
    cursor_.ordinaryLines_ =
        nextLoneCr_ == loneCrs.size()
            ? count
            : static_cast<std::size_t>(
                  std::lower_bound(ends + cursor_.next_, ends + count, loneCrs[nextLoneCr_]) -
                  ends);
}

bool LineReader::Eof() {
    if (dataEnded_)
        return true;
    if (cursor_.position_ == chunk_->Size() && !Fill())
        return true;
    dataEnded_ = chunk_->Bytes()[cursor_.position_] == kCtrlZ;
    if (dataEnded_) {
        // From here on every line is the reader's, and empty.
        cursor_.ordinaryLines_ = cursor_.next_;
        cursor_.dataEnd_ = cursor_.position_;
    }
    return dataEnded_;
}

std::size_t LineReader::ReadBlocks(int linesPerEntry, const LineBlocks::Visit& ordered,
                                   const LineBlocks::Visit& each,
                                   const std::optional<LineBlocks::Plan>& plan,
                                   const LineBlocks::Room& room) {
    if (!fresh_)
        throw EInOutError(ErrorNumber::NotOpenForInput);
    fresh_ = false;
    // However it ends, nothing is left to read.
    fileEnded_ = true;
    const LineBlocks::Result result = LineBlocks::Read(
        file_.Fd(), linesPerEntry, plan ? *plan : LineBlocks::Plan::ForSize(file_.Size()), ordered,
        each, room);
    own_->Clear();
    Use(*own_);
    chunkStart_ = result.end;
    dataEnded_ = result.ctrlZ;
    return result.lines;
}

std::optional<FileOffset> LineReader::CtrlZOffset() const noexcept {
    if (!dataEnded_)
        return std::nullopt;
    return chunkStart_ + static_cast<FileOffset>(cursor_.position_);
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
    while (position < chunk_->Size() || Fill()) {
        const char* const bytes = chunk_->Bytes();
        const std::size_t size = chunk_->Size();
        const auto* lf =
            static_cast<const char*>(std::memchr(bytes + position, '\n', size - position));
        const char* const stop = lf != nullptr ? lf : bytes + size;
        AppendWithoutCr(text, bytes + position, stop);
        position = static_cast<std::size_t>(stop - bytes);
        if (lf != nullptr) {
            ++position;
            break;
        }
    }
    // Back in step with the index of the chunk the line ended in.
    const std::uint32_t* const ends = chunk_->LineEnds();
    while (cursor_.next_ < chunk_->LineEndCount() && ends[cursor_.next_] < position)
        ++cursor_.next_;
    CountOrdinaryLines();
}

} // namespace textfile
