#include "csv/OrderedBatches.h"

#include "textfile/WorkerPool.h"
#include "textfile/io/Io.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <vector>

namespace csv {

void OrderedBatches::Bytes::Grow(std::size_t most) {
    const std::size_t capacity = std::max(size_ + most, 2 * capacity_);
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ != 0)
        std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
}

namespace {

// Two batches a thread: one being made, one made and waiting for its turn.
constexpr std::size_t kSlotsPerThread = 2;
// Past a few cores the making waits for memory, and the taking for the file.
constexpr unsigned kMostThreads = 4;

class Batches {
public:
    Batches(std::size_t count, unsigned threads, const OrderedBatches::Make& make,
            const OrderedBatches::Take& take)
        : count_(count), make_(make), take_(take), slots_(kSlotsPerThread * threads) {}

    // On the pool's threads: makes batches as long as there are any to make.
    void Make() noexcept {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (stopping_ || claimed_ == count_)
                return;
            if (Slot* const slot = Claim())
                MakeIn(*slot, lock);
            else
                changed_.wait(lock);
        }
    }

    // On the calling thread: takes the batches in turn, and makes one itself while the next
    // to take is not ready, so that no thread sits idle.
    void Take() noexcept {
        std::unique_lock lock(mutex_);
        for (std::size_t next = 0; next < count_; ++next) {
            Slot& slot = slots_[next % slots_.size()];
            while (!(slot.made && slot.batch == next)) {
                if (stopping_)
                    return;
                if (Slot* const mine = Claim())
                    MakeIn(*mine, lock);
                else
                    changed_.wait(lock);
            }
            lock.unlock();
            try {
                take_(slot.bytes.View());
            } catch (...) {
                lock.lock();
                Fail(std::current_exception());
                return;
            }
            lock.lock();
            slot.made = false;
            slot.free = true;
            changed_.notify_all();
        }
    }

    void RaiseFailure() const {
        if (failure_)
            std::rethrow_exception(failure_);
    }

private:
    struct Slot {
        OrderedBatches::Bytes bytes;
        std::size_t batch = 0;
        bool free = true;
        bool made = false;
    };

    // The slot of the next batch to make, claimed for it, or nullptr while it still holds a
    // batch not taken yet. Under the lock.
    Slot* Claim() noexcept {
        if (stopping_ || claimed_ == count_)
            return nullptr;
        Slot& slot = slots_[claimed_ % slots_.size()];
        if (!slot.free)
            return nullptr;
        slot.free = false;
        slot.batch = claimed_++;
        return &slot;
    }

    // Makes the slot's batch with the lock let go meanwhile.
    void MakeIn(Slot& slot, std::unique_lock<std::mutex>& lock) noexcept {
        lock.unlock();
        try {
            slot.bytes.Clear();
            make_(slot.batch, slot.bytes);
        } catch (...) {
            lock.lock();
            Fail(std::current_exception());
            return;
        }
        lock.lock();
        slot.made = true;
        changed_.notify_all();
    }

    // Under the lock.
    void Fail(std::exception_ptr failure) noexcept {
        if (!failure_)
            failure_ = std::move(failure);
        stopping_ = true;
        changed_.notify_all();
    }

    const std::size_t count_;
    const OrderedBatches::Make& make_;
    const OrderedBatches::Take& take_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t claimed_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;
};

} // namespace

void OrderedBatches::Run(std::size_t count, unsigned threads, const Make& make, const Take& take) {
    if (threads == 0)
        threads = std::clamp(textfile::io::UsableCores(), 1U, kMostThreads);
    threads =
        static_cast<unsigned>(std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(count, 1)));
    if (threads > 1) {
        Batches batches(count, threads, make, take);
        const std::vector<std::function<void()>> tasks(threads - 1, [&batches] { batches.Make(); });
        if (textfile::WorkerPool::Process().Run(tasks, [&batches] { batches.Take(); })) {
            batches.RaiseFailure();
            return;
        }
    }
    Bytes bytes;
    for (std::size_t batch = 0; batch < count; ++batch) {
        bytes.Clear();
        make(batch, bytes);
        take(bytes.View());
    }
}

} // namespace csv
