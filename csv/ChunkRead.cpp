/*
 * Cuts a stream of bytes into chunks that end at a line end, parses them on several threads and
 * returns them in order. Each thread in Run claims a number and reads its chunk under readMutex_,
 * then parses with that lock free, so reading stays sequential while parsing overlaps. Chunk n
 * lives in slot n modulo the slot count, and Next waits for the slot whose turn it is. The counts
 * and the done flags are guarded by mutex_.
 */
#include "csv/ChunkRead.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace csv {

// At least one byte a chunk: with 0, no read would come up short and ReadChunk would never see the
// end.
ChunkRead::ChunkRead(Read read, textfile::FileOffset offset, std::size_t chunkBytes, int threads,
                     const std::function<Parse()>& makeParse)
    : read_(std::move(read)), chunkBytes_(std::max<std::size_t>(chunkBytes, 1)), offset_(offset),
      slots_(static_cast<std::size_t>(threads) + 2) {
    try {
        for (int i = 0; i < threads; ++i)
            threads_.emplace_back([this, makeParse] { Run(makeParse); });
    } catch (...) {
        // The destructor does not run when a constructor throws, and destroying a thread not yet
        // joined would end the process.
        StopThreads();
        throw;
    }
}

ChunkRead::~ChunkRead() {
    StopThreads();
}

void ChunkRead::StopThreads() noexcept {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void ChunkRead::Grow(Slot& slot, std::size_t size) {
    if (size <= slot.capacity)
        return;
    // Doubling keeps a line much longer than a chunk from being copied anew at each read.
    const std::size_t capacity = std::max(size, slot.capacity * 2);
    auto bytes = std::make_unique_for_overwrite<unsigned char[]>(capacity);
    if (slot.size > 0)
        std::memcpy(bytes.get(), slot.bytes.get(), slot.size);
    slot.bytes = std::move(bytes);
    slot.capacity = capacity;
}

void ChunkRead::ReadChunk(Slot& slot) {
    slot.size = 0;
    // The carried bytes were read already, so the chunk begins that far before offset_.
    slot.offset = offset_ - static_cast<textfile::FileOffset>(carry_.size());
    Grow(slot, carry_.size() + chunkBytes_);
    if (!carry_.empty())
        std::memcpy(slot.bytes.get(), carry_.data(), carry_.size());
    slot.size = carry_.size();
    carry_.clear();
    // The carried bytes hold no LF: read on until the chunk holds one, or the file ends.
    while (!atEnd_) {
        Grow(slot, slot.size + chunkBytes_);
        unsigned char* const start = slot.bytes.get() + slot.size;
        const std::size_t got = read_(start, chunkBytes_, offset_);
        offset_ += static_cast<textfile::FileOffset>(got);
        slot.size += got;
        if (got < chunkBytes_) {
            atEnd_ = true;
            break;
        }
        // With chunks of 8 bytes, "ab\ncd\nef" is cut after its second LF: the slot keeps 6 bytes,
        // "ef" is carried, and the next chunk's offset is 8 - 2 = 6.
        const unsigned char* last = start + got;
        while (last != start && last[-1] != '\n')
            --last;
        if (last != start) {
            const unsigned char* const end = slot.bytes.get() + slot.size;
            carry_.assign(last, end);
            slot.size -= static_cast<std::size_t>(end - last);
            break;
        }
    }
}

void ChunkRead::Run(const std::function<Parse()>& makeParse) noexcept {
    Parse parse;
    try {
        parse = makeParse();
    } catch (...) {
        const std::lock_guard lock(mutex_);
        if (!startFailure_)
            startFailure_ = std::current_exception();
        changed_.notify_all();
        return;
    }
    for (;;) {
        // Taken before the number is claimed and held until the chunk is read, so that numbers
        // follow the file's order; it also guards offset_, carry_ and atEnd_.
        std::unique_lock readLock(readMutex_);
        std::size_t number = 0;
        {
            std::unique_lock lock(mutex_);
            // The caller's chunk and those parsed ahead of it hold the other slots.
            changed_.wait(
                lock, [&] { return stopping_ || ended_ || taken_ < released_ + slots_.size(); });
            if (stopping_ || ended_)
                return;
            if (atEnd_ && carry_.empty()) {
                ended_ = true;
                count_ = taken_;
                changed_.notify_all();
                return;
            }
            number = taken_++;
            // Cleared along with the claim, or Next could take the slot's earlier chunk for this
            // one.
            slots_[number % slots_.size()].done = false;
        }
        Slot& slot = slots_[number % slots_.size()];
        std::exception_ptr failure;
        try {
            ReadChunk(slot);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure || slot.size == 0) {
            const std::lock_guard lock(mutex_);
            slot.failure = failure;
            slot.parsed = false;
            slot.done = true;
            ended_ = true;
            // A failed chunk is counted so that Next reaches it and raises; an empty one is not.
            count_ = failure ? number + 1 : number;
            changed_.notify_all();
            return;
        }
        readLock.unlock();

        bool parsed = false;
        try {
            parsed = parse(std::span<const unsigned char>(slot.bytes.get(), slot.size), slot.block);
        } catch (...) {
            // Kept in the slot, so it raises only once the chunks before it have been taken.
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            slot.parsed = parsed;
            slot.failure = failure;
            slot.done = true;
        }
        changed_.notify_all();
    }
}

bool ChunkRead::Next(Chunk& chunk) {
    std::unique_lock lock(mutex_);
    if (holding_) {
        // Only now may a thread reuse the slot, so the block last handed out is valid until this
        // call.
        released_ = ++current_;
        holding_ = false;
        changed_.notify_all();
    }
    Slot& slot = slots_[current_ % slots_.size()];
    changed_.wait(lock, [&] {
        return (current_ < taken_ && slot.done) || (ended_ && current_ >= count_) || startFailure_;
    });
    // Comes before any chunk that is ready, as soon as one thread could not make its parse.
    if (startFailure_)
        std::rethrow_exception(startFailure_);
    if (ended_ && current_ >= count_)
        return false;
    if (slot.failure)
        std::rethrow_exception(slot.failure);
    holding_ = true;
    chunk = {slot.offset, slot.parsed, &slot.block};
    return true;
}

} // namespace csv
