#include "textfile/ReadAhead.h"

#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"

namespace textfile {

ReadAhead::ReadAhead(NativeHandle fd, std::size_t chunkSize) : fd_(fd), ended_(0) {
    slots_.reserve(kSlots);
    for (std::size_t i = 0; i < kSlots; ++i)
        slots_.emplace_back(chunkSize);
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
            if (stopping_)
                break;
        }
        LineChunk& slot = slots_[chunk % kSlots];
        int error = 0;
        try {
            slot.Load(fd_);
        } catch (const EInOutError& failure) {
            error = failure.ErrorCode();
        } catch (...) {
            error = ErrorNumber::NotEnoughMemory;
        }
        const bool last = error != 0 || slot.Size() == 0;
        {
            const std::lock_guard lock(mutex_);
            errors_[chunk % kSlots] = error;
            read_ = chunk + 1;
            if (last) {
                finished_ = true;
                finalError_ = error;
            }
        }
        changed_.notify_all();
        if (last)
            return;
    }
    const std::lock_guard lock(mutex_);
    finished_ = true;
}

const LineChunk& ReadAhead::Next() {
    std::unique_lock lock(mutex_);
    if (handed_ >= read_ && finished_) {
        // Asked again after the end or a failure: the same answer.
        if (finalError_ != 0)
            throw EInOutError(finalError_);
        return ended_;
    }
    // Taking the next chunk gives the one before back, which frees a slot for the thread.
    const std::size_t chunk = handed_++;
    lock.unlock();
    changed_.notify_all();
    lock.lock();
    changed_.wait(lock, [&] { return read_ > chunk; });
    if (const int error = errors_[chunk % kSlots]; error != 0)
        throw EInOutError(error);
    return slots_[chunk % kSlots];
}

} // namespace textfile
