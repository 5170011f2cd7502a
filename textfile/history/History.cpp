/*
 * Moves a cursor, done_, along a deque of changes. Undo and Redo shift it only after the change
 * reports success, so an exception from there leaves cursor and steps as they were; when the
 * change refuses, both drop everything.
 */
#include "textfile/history/History.h"

#include <utility>

namespace textfile {

void History::Keep(Change change, int mark) {
    if (!change.IsKept())
        return;
    while (steps_.size() > done_) {
        keptBytes_ -= steps_.back().bytes;
        steps_.pop_back();
    }
    // Measured before the move below, and stored so that the same number is subtracted when the
    // step goes.
    const std::size_t bytes = change.KeptBytes();
    if (bytes > largeStep_ || (!steps_.empty() && steps_.back().bytes > largeStep_))
        Clear();
    steps_.push_back(Step{std::move(change), mark, bytes});
    keptBytes_ += bytes;
    ++done_;
    // The newest step stays even when it alone exceeds mostBytes_. With mostSteps_ 3, a fourth
    // step pushes out the oldest and done_ goes from 4 to 3.
    while (steps_.size() > 1 && (steps_.size() > mostSteps_ || keptBytes_ > mostBytes_))
        DropOldest();
}

std::optional<int> History::Undo(const std::string& name) {
    if (done_ == 0)
        return std::nullopt;
    const Step& step = steps_[done_ - 1];
    if (!step.change.TakeBack(name)) {
        Clear();
        return std::nullopt;
    }
    --done_;
    return step.mark;
}

std::optional<int> History::Redo(const std::string& name) {
    if (done_ == steps_.size())
        return std::nullopt;
    const Step& step = steps_[done_];
    if (!step.change.PutForward(name)) {
        Clear();
        return std::nullopt;
    }
    ++done_;
    return step.mark;
}

void History::Clear() noexcept {
    steps_.clear();
    done_ = 0;
    keptBytes_ = 0;
}

void History::DropOldest() noexcept {
    keptBytes_ -= steps_.front().bytes;
    steps_.pop_front();
    if (done_ > 0)
        --done_;
}

} // namespace textfile
