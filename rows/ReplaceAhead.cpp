#include "rows/ReplaceAhead.h"

#include "textfile/io/Io.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace vcl {

namespace {

// Fewer rows are made faster here than a thread is started.
constexpr std::size_t kRowsPerThread = 16384;
constexpr unsigned kMostThreads = 3;
// The new texts' room a row, taken up front: a disk's or a date's text is shorter.
constexpr std::size_t kFreshPerRow = 32;

} // namespace

unsigned TReplaceAhead::ThreadsFor(std::size_t count) noexcept {
    const unsigned cores = textfile::io::UsableCores();
    if (cores < 2)
        return 0;
    return static_cast<unsigned>(
        std::min<std::size_t>({count / kRowsPerThread, cores - 1, kMostThreads}));
}

TReplaceAhead::TReplaceAhead(const TTextReplacer& replacer, Cell cell, std::size_t count, Row row,
                             int firstCol, int lastCol, unsigned threads)
    : replacer_(replacer), cell_(std::move(cell)), count_(count), row_(std::move(row)),
      firstCol_(firstCol), lastCol_(lastCol), batches_((count + kBatch - 1) / kBatch) {
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, batches_));
    // Two slots a thread: one being made while the other waits to be taken.
    slots_.resize(std::max<std::size_t>(1, 2 * static_cast<std::size_t>(threads)));
    // Their room is taken here, not on the threads, whose own heaps would keep it.
    for (std::size_t slot = 0; slot < slots_.size(); ++slot)
        Reserve(slot);
    try {
        for (unsigned thread = 0; thread < threads; ++thread)
            threads_.emplace_back([this, thread, threads] { Serve(thread, threads); });
    } catch (const std::system_error&) {
        // Fewer threads make the batches: Take makes those that no thread begins.
    }
}

TReplaceAhead::~TReplaceAhead() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    freed_.notify_all();
    threads_.clear();
}

void TReplaceAhead::Reserve(std::size_t slot) {
    TBatch& batch = slots_[slot];
    batch.number = slot;
    batch.ready = false;
    const std::size_t rows = std::min(kBatch, count_);
    batch.fresh.reserve(rows * kFreshPerRow);
    batch.at.reserve(rows);
    batch.made.reserve(rows);
    batch.changed.reserve(rows);
}

void TReplaceAhead::Make(std::size_t number, TBatch& batch) const {
    const std::size_t first = number * kBatch;
    const std::size_t count = std::min(kBatch, count_ - first);
    batch.fresh.clear();
    batch.at.resize(count);
    batch.made.resize(count);
    batch.changed.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const int row = row_(first + i);
        TMade& made = batch.made[i];
        auto& at = batch.at[i];
        unsigned& changed = batch.changed[i];
        changed = 0;
        at[0] = batch.fresh.size();
        for (std::size_t field = 0; field < kFields; ++field) {
            const int col = static_cast<int>(field) + 1;
            made.shown[field] = cell_(col, row);
            made.replaced[field] = made.shown[field];
            // A cell that changes has its new text at[field] to at[field + 1] in fresh.
            if (col >= firstCol_ && col <= lastCol_ &&
                replacer_.AppendReplaced(made.shown[field], batch.fresh))
                changed |= 1u << field;
            at[field + 1] = batch.fresh.size();
        }
    }
    // Views into the buffer only once it has stopped growing.
    const std::string_view fresh(batch.fresh);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& at = batch.at[i];
        TMade& made = batch.made[i];
        for (std::size_t field = 0; field < kFields; ++field)
            if ((batch.changed[i] & (1u << field)) != 0)
                made.replaced[field] = fresh.substr(at[field], at[field + 1] - at[field]);
    }
}

void TReplaceAhead::Serve(std::size_t first, std::size_t step) noexcept {
    for (std::size_t number = first; number < batches_; number += step) {
        TBatch& batch = slots_[number % slots_.size()];
        {
            std::unique_lock lock(mutex_);
            freed_.wait(lock, [&] { return stopping_ || batch.number == number; });
            if (stopping_)
                return;
            // The taker, finding it not begun, makes it itself.
            if (batch.claimed)
                continue;
            batch.claimed = true;
        }
        std::exception_ptr failure;
        try {
            Make(number, batch);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            batch.ready = true;
            if (failure) {
                failure_ = failure;
                stopping_ = true;
            }
        }
        made_.notify_all();
        if (failure) {
            freed_.notify_all();
            return;
        }
    }
}

const TReplaceAhead::TMade& TReplaceAhead::Take(std::size_t index) {
    const std::size_t number = index / kBatch;
    TBatch& batch = slots_[number % slots_.size()];
    if (number != current_) {
        std::unique_lock lock(mutex_);
        if (current_ != kNone) {
            // The batch taken before is done with: its slot waits for a later one.
            TBatch& done = slots_[current_ % slots_.size()];
            done.ready = false;
            done.claimed = false;
            done.number = current_ + slots_.size();
            freed_.notify_all();
        }
        // A batch no thread has begun (they are busy, or fewer started) is made here rather
        // than waited for.
        if (!batch.claimed) {
            batch.claimed = true;
            lock.unlock();
            Make(number, batch);
            lock.lock();
            batch.ready = true;
        }
        made_.wait(lock, [&] { return failure_ || batch.ready; });
        if (failure_)
            std::rethrow_exception(failure_);
        current_ = number;
    }
    return batch.made[index % kBatch];
}

} // namespace vcl
