/*
 * Serves a range of a file through one reused block: callers alternate Peek and Skip, and the next
 * read happens only once every byte of the block is taken.
 */
#include "textfile/bytes/ByteSource.h"

#include "textfile/io/Io.h"

#include <algorithm>

namespace textfile {

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;

} // namespace

ByteSource::ByteSource(NativeHandle fd, FileOffset end, FileOffset from)
    : fd_(fd), end_(end), buffer_(std::make_unique_for_overwrite<char[]>(kBlock)), start_(from) {}

std::string_view ByteSource::Peek() {
    if (at_ == filled_) {
        start_ += static_cast<FileOffset>(filled_);
        at_ = 0;
        filled_ = 0;
        const FileOffset left = end_ - start_;
        // At or past end_, filled_ stays 0 and the view is empty.
        if (left > 0)
            filled_ =
                io::ReadAt(fd_, buffer_.get(),
                           static_cast<std::size_t>(std::min(left, FileOffset{kBlock})), start_);
    }
    return {buffer_.get() + at_, filled_ - at_};
}

} // namespace textfile
