#include "textfile/bytes/ByteSink.h"

#include "textfile/fingerprint/FollowingFingerprint.h"
#include "textfile/io/Io.h"

#include <cstring>

namespace textfile {

namespace {

constexpr std::size_t kBuffer = std::size_t{256} << 10;

} // namespace

ByteSink::ByteSink(NativeHandle fd, FollowingFingerprint* following)
    : fd_(fd), following_(following), buffer_(std::make_unique_for_overwrite<char[]>(kBuffer)) {}

void ByteSink::Put(std::string_view bytes) {
    put_ += static_cast<FileOffset>(bytes.size());
    if (buffered_ + bytes.size() > kBuffer) {
        Flush();
        // A large piece goes out as it is, without a copy.
        if (bytes.size() >= kBuffer) {
            Write(bytes);
            return;
        }
    }
    if (!bytes.empty())
        std::memcpy(buffer_.get() + buffered_, bytes.data(), bytes.size());
    buffered_ += bytes.size();
}

void ByteSink::Flush() {
    if (buffered_ == 0)
        return;
    const std::size_t buffered = buffered_;
    buffered_ = 0;
    Write(std::string_view(buffer_.get(), buffered));
}

void ByteSink::Write(std::string_view bytes) {
    io::WriteAll(fd_, bytes);
    // They start for the disk at once, so that the flush at the end finds little left to
    // write.
    io::StartWriteBack(fd_, written_, bytes.size());
    written_ += static_cast<FileOffset>(bytes.size());
    if (following_ != nullptr)
        following_->Written(written_);
}

} // namespace textfile
