#include "textfile/LineReader.h"

#include "textfile/ByteScan.h"
#include "textfile/ErrorNumber.h"
#include "textfile/Io.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <utility>

namespace textfile {

namespace {

constexpr std::size_t kMaxChunk = std::size_t{1} << 20;
constexpr std::size_t kMinChunk = std::size_t{4} << 10;
constexpr char kCtrlZ = 26;

} // namespace

LineReader::LineReader(LockedFile file)
    : file_(std::move(file)),
      // A small file is read whole by the first read; the +1 lets that read see the end.
      capacity_(std::clamp(static_cast<std::size_t>(file_.Size()) + 1, kMinChunk, kMaxChunk)),
      buffer_(std::make_unique_for_overwrite<char[]>(capacity_)) {}

int LineReader::Open(const std::string& name, std::unique_ptr<LineReader>& reader) noexcept {
    LockedFile file;
    if (const int error =
            LockedFile::Open(AT_FDCWD, name, O_RDONLY, LockedFile::Lock::Shared, file);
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
    fileEnded_ = end_ == 0;
    loneCr_ = ByteScan::HasLoneCr(buffer_.get(), end_);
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
    if (dataEnded_ || (position_ == end_ && !Fill())) {
        text.clear();
        return;
    }
    const char* start = buffer_.get() + position_;
    std::size_t available = end_ - position_;
    if (const void* lf = std::memchr(start, '\n', available)) {
        auto length = static_cast<std::size_t>(static_cast<const char*>(lf) - start);
        position_ += length + 1;
        // The usual line ends in CR LF; any other CR is dropped as well, but a chunk with
        // none need not be searched for them.
        if (length > 0 && start[length - 1] == '\r')
            --length;
        text.assign(start, length);
        if (loneCr_ && std::memchr(start, '\r', length) != nullptr)
            std::erase(text, '\r');
        return;
    }

    // The line goes on past this chunk; a CR LF may even be split between two chunks.
    text.assign(start, available);
    position_ = end_;
    while (Fill()) {
        start = buffer_.get();
        available = end_;
        if (const void* lf = std::memchr(start, '\n', available)) {
            const auto length = static_cast<std::size_t>(static_cast<const char*>(lf) - start);
            text.append(start, length);
            position_ = length + 1;
            break;
        }
        text.append(start, available);
        position_ = end_;
    }
    std::erase(text, '\r');
}

} // namespace textfile
