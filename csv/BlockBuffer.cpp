#include "csv/BlockBuffer.h"

#include <algorithm>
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

BlockBuffer::BlockBuffer(Text text)
    : file_(std::string()), text_(std::move(text.bytes)), inMemory_(true),
      data_(std::make_unique<unsigned char[]>(kBlock + kAhead)) {}

int BlockBuffer::Open() noexcept {
    at_ = end_ = 0;
    next_ = 0;
    ended_ = false;
    return inMemory_ ? 0 : file_.Open();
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
        const std::size_t got = ReadBlock(data_.get() + end_, kBlock);
        if (got < kBlock)
            ended_ = true;
        end_ += got;
        next_ += static_cast<textfile::FileOffset>(got);
    }
    return end_ >= count;
}

std::size_t BlockBuffer::ReadBlock(unsigned char* to, std::size_t size) {
    if (!inMemory_)
        return file_.ReadAt(reinterpret_cast<char*>(to), size, next_);
    const auto at = static_cast<std::size_t>(next_);
    const std::size_t got = at < text_.size() ? std::min(size, text_.size() - at) : 0;
    std::memcpy(to, text_.data() + at, got);
    return got;
}

} // namespace csv
