#include "csv/BlockBuffer.h"

#include <cstring>
#include <utility>

namespace csv {

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;
// The most a reader ever looks ahead: a character of four bytes.
constexpr std::size_t kAhead = 8;

} // namespace

BlockBuffer::BlockBuffer(std::string name)
    : file_(std::move(name)), data_(std::make_unique<unsigned char[]>(kBlock + kAhead)) {}

int BlockBuffer::Open() noexcept {
    at_ = end_ = 0;
    next_ = 0;
    ended_ = false;
    return file_.Open();
}

void BlockBuffer::Rewind() {
    at_ = end_ = 0;
    next_ = 0;
    ended_ = false;
}

bool BlockBuffer::Refill(std::size_t count) {
    if (ended_)
        return false;
    const std::size_t kept = end_ - at_;
    std::memmove(data_.get(), data_.get() + at_, kept);
    at_ = 0;
    end_ = kept;
    while (end_ < count && !ended_) {
        const std::size_t got =
            file_.ReadAt(reinterpret_cast<char*>(data_.get() + end_), kBlock, next_);
        if (got < kBlock)
            ended_ = true;
        end_ += got;
        next_ += static_cast<textfile::FileOffset>(got);
    }
    return end_ >= count;
}

} // namespace csv
