/*
 * Serves the first bytes of a file block by block from one reused buffer, which Peek refills only
 * once Skip has taken all of it, so a view from Peek holds until that refill.
 */
#include "textfile/ByteSource.h"

#include "textfile/Io.h"

#include <algorithm>

namespace textfile {

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;

} // namespace

ByteSource::ByteSource(NativeHandle fd, FileOffset size)
    : fd_(fd), size_(size), buffer_(std::make_unique_for_overwrite<char[]>(kBlock)) {}

std::string_view ByteSource::Peek() {
    if (at_ == end_) {
        // Moves on by what was really read, not by kBlock, so a short read skips nothing.
        start_ += static_cast<FileOffset>(end_);
        at_ = 0;
        end_ = 0;
        const FileOffset left = size_ - start_;
        if (left > 0)
            end_ = io::ReadAt(fd_, buffer_.get(),
                              static_cast<std::size_t>(std::min(left, FileOffset{kBlock})), start_);
    }
    return {buffer_.get() + at_, end_ - at_};
}

} // namespace textfile
