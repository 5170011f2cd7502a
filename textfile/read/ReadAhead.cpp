#include "textfile/read/ReadAhead.h"

#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"

namespace textfile {

ReadAhead::ReadAhead(NativeHandle fd, std::size_t chunkSize) : fd_(fd), ended_(0) {
    slots_.reserve(kSlots);
    for (std::size_t i = 0; i < kSlots; ++i)
        slots_.push_back({LineChunk(chunkSize)});
    thread_ = std::thread([this] { Run(); });
}

ReadAhead::~ReadAhead() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ReadAhead::Run() noexcept {
    for (std::size_t chunk = 0;; ++chunk) {
        {
            std::unique_lock lock(mutex_);
            // The reader's own chunk and the waiting ones fill the other slots.
            changed_.wait(lock, [&] { return stopping_ || chunk + 1 < handed_ + kSlots; });
            // Stopped only as this object goes: no one waits for another chunk.
            if (stopping_)
                return;
        }
        Slot& slot = slots_[chunk % kSlots];
        int error = 0;
        try {
            slot.chunk.Load(fd_);
        } catch (const EInOutError& failure) {
            error = failure.ErrorCode();
        } catch (...) {
            error = ErrorNumber::NotEnoughMemory;
        }
        const bool last = error != 0 || slot.chunk.Size() == 0;
        {
            const std::lock_guard lock(mutex_);
            slot.error = error;
            read_ = chunk + 1;
            finished_ = last;
        }
        changed_.notify_all();
        if (last)
            return;
    }
}

const LineChunk& ReadAhead::Next() {
    std::unique_lock lock(mutex_);
    if (handed_ >= read_ && finished_) {
        // Asked again after the end or a failure: the same answer. The last chunk's slot is
        // never read into again.
        if (const int error = slots_[(read_ - 1) % kSlots].error; error != 0)
            throw EInOutError(error);
        return ended_;
    }
    // Taking the next chunk gives the one before back, which frees a slot for the thread.
    const std::size_t chunk = handed_++;
    lock.unlock();
    changed_.notify_all();
    lock.lock();
    changed_.wait(lock, [&] { return read_ > chunk; });
    const Slot& slot = slots_[chunk % kSlots];
    if (slot.error != 0)
        throw EInOutError(slot.error);
    return slot.chunk;
}

} // namespace textfile
