#include "csv/BlockBuffer.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

namespace csv {

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;
// The most a reader ever looks ahead: a character of four bytes.
constexpr std::size_t kAhead = 8;
// The blocks read ahead are smaller: three of them wait at a time.
constexpr std::size_t kAheadBlock = std::size_t{256} << 10;

} // namespace

BlockBuffer::BlockBuffer(std::string name)
    : file_(std::move(name)), own_(std::make_unique<unsigned char[]>(kBlock + kAhead)),
      data_(own_.get()) {}

BlockBuffer::BlockBuffer() : file_(std::string()), inMemory_(true) {
    ended_ = true;
}

BlockBuffer::~BlockBuffer() = default;

BlockBuffer::BlockBuffer(Text text)
    : file_(std::string()), text_(std::move(text.bytes)), inMemory_(true), knownUtf8_(text.utf8),
      own_(std::make_unique<unsigned char[]>(kBlock + kAhead)), data_(own_.get()) {}

int BlockBuffer::Open() noexcept {
    Rewind();
    return inMemory_ ? 0 : file_.Open();
}

void BlockBuffer::Rewind(textfile::FileOffset offset) {
    ahead_.reset();
    data_ = own_.get();
    at_ = end_ = 0;
    next_ = offset;
    ended_ = false;
    blocksRead_ = 0;
}

void BlockBuffer::View(const unsigned char* bytes, std::size_t size) noexcept {
    ahead_.reset();
    data_ = bytes;
    at_ = 0;
    end_ = size;
    next_ = static_cast<textfile::FileOffset>(size);
    ended_ = true;
}

void BlockBuffer::TakeAhead(std::size_t kept) {
    // Out of the block in use first: taking the next one gives it back to the thread.
    unsigned char carried[kAhead];
    std::memcpy(carried, data_ + at_, kept);
    const BlockReadAhead::Block block = ahead_->Next();
    std::memcpy(block.start + kAhead - kept, carried, kept);
    data_ = block.start;
    at_ = kAhead - kept;
    end_ = kAhead + block.size;
    next_ += static_cast<textfile::FileOffset>(block.size);
    if (block.size < kAheadBlock)
        ended_ = true;
}

bool BlockBuffer::Refill(std::size_t count) {
    while (end_ - at_ < count && !ended_) {
        const std::size_t kept = end_ - at_;
        // A file of more than a block: the rest is read ahead while this block is parsed.
        if (!ahead_ && !inMemory_ && blocksRead_ > 0) {
            try {
                ahead_ = std::make_unique<BlockReadAhead>(file_, next_, kAheadBlock, kAhead);
            } catch (const std::system_error&) {
                // No thread to be had: read here, which is only slower.
            }
        }
        if (ahead_) {
            TakeAhead(kept);
            continue;
        }
        std::memmove(own_.get(), data_ + at_, kept);
        data_ = own_.get();
        at_ = 0;
        end_ = kept;
        const std::size_t got = ReadAt(own_.get() + end_, kBlock, next_);
        if (got < kBlock)
            ended_ = true;
        end_ += got;
        next_ += static_cast<textfile::FileOffset>(got);
        ++blocksRead_;
    }
    return end_ - at_ >= count;
}

std::size_t BlockBuffer::ReadAt(unsigned char* to, std::size_t size, textfile::FileOffset offset) {
    if (!inMemory_)
        return file_.ReadAt(reinterpret_cast<char*>(to), size, offset);
    const auto at = static_cast<std::size_t>(offset);
    const std::size_t got = at < text_.size() ? std::min(size, text_.size() - at) : 0;
    std::memcpy(to, text_.data() + at, got);
    return got;
}

} // namespace csv
