/*
 * Fills a ring of slots with a file's blocks on one thread and hands them out in file order
 * through Next. Run and Next share the counts read_ and taken_ under mutex_ and signal changes on
 * changed_. The read itself runs with the mutex free, so a block already read can be taken
 * meanwhile.
 */
#include "csv/BlockReadAhead.h"

namespace csv {

BlockReadAhead::BlockReadAhead(textfile::ByteReader& file, textfile::FileOffset offset,
                               std::size_t blockSize, std::size_t front)
    : file_(file), offset_(offset), blockSize_(blockSize), front_(front),
      memory_(std::make_unique_for_overwrite<unsigned char[]>(kSlots * (front + blockSize))),
      thread_([this] { Run(); }) {}

BlockReadAhead::~BlockReadAhead() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // A read under way is finished first, as stopping_ is looked at only between blocks.
    thread_.join();
}

void BlockReadAhead::Run() noexcept {
    for (std::size_t block = 0;; ++block) {
        {
            std::unique_lock lock(mutex_);
            // The reader's block and the ones waiting for it fill the other slots.
            changed_.wait(lock, [&] { return stopping_ || block < taken_ + kSlots - 1; });
            if (stopping_)
                return;
        }
        const std::size_t slot = block % kSlots;
        unsigned char* const bytes = memory_.get() + slot * (front_ + blockSize_) + front_;
        std::size_t got = 0;
        std::exception_ptr failure;
        try {
            got = file_.ReadAt(reinterpret_cast<char*>(bytes), blockSize_, offset_);
        } catch (...) {
            failure = std::current_exception();
        }
        offset_ += static_cast<textfile::FileOffset>(got);
        // A file that ends on a block boundary gives one more block, of size 0.
        const bool last = failure != nullptr || got < blockSize_;
        {
            const std::lock_guard lock(mutex_);
            sizes_[slot] = got;
            failure_ = failure;
            read_ = block + 1;
            finished_ = last;
        }
        changed_.notify_all();
        if (last)
            return;
    }
}

BlockReadAhead::Block BlockReadAhead::Next() {
    std::unique_lock lock(mutex_);
    if (finished_ && taken_ >= read_) {
        // Asked again after the end: nothing more.
        if (failure_)
            std::rethrow_exception(failure_);
        return {memory_.get(), 0};
    }
    // Counting before the wait frees the slot held so far: at taken_ 1 the thread waits with block
    // 3, and at 2 it may overwrite slot 0.
    const std::size_t block = taken_++;
    changed_.notify_all();
    changed_.wait(lock, [&] { return read_ > block; });
    // The failure belongs to the last block read; good blocks before it are still handed out.
    if (failure_ && read_ == block + 1)
        std::rethrow_exception(failure_);
    const std::size_t slot = block % kSlots;
    return {memory_.get() + slot * (front_ + blockSize_), sizes_[slot]};
}

} // namespace csv
