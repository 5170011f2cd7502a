#pragma once

#include "textfile/history/Change.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace textfile {

// This run's changes of one file, oldest first, to be taken back newest first and put forward
// again as an editor's undo and redo do. Each step carries a number for its caller (which
// entry to show afterwards). It keeps no more than the changes themselves keep, and ends with
// the program.
//
// At most mostSteps steps and mostBytes kept bytes in all are held; the oldest go first. A
// step of more than largeStep kept bytes is held as the only one: the others go when it comes,
// and it goes when the next one comes.
class History {
public:
    static constexpr std::size_t kMostSteps = 10000;
    static constexpr std::size_t kMostBytes = std::size_t{256} << 20;
    static constexpr std::size_t kLargeStep = std::size_t{64} << 20;

    explicit History(std::size_t mostSteps = kMostSteps, std::size_t mostBytes = kMostBytes,
                     std::size_t largeStep = kLargeStep) noexcept
        : mostSteps_(mostSteps), mostBytes_(mostBytes), largeStep_(largeStep) {}

    // A new change, already in the file: the steps that could have been put forward go. A
    // change that keeps nothing is no step; should it have written anything, the steps
    // before it find the file changed when their turn comes, and write nothing.
    void Keep(Change change, int mark);

    [[nodiscard]] bool CanUndo() const noexcept { return done_ > 0; }
    [[nodiscard]] bool CanRedo() const noexcept { return done_ < steps_.size(); }
    [[nodiscard]] std::size_t Steps() const noexcept { return steps_.size(); }
    [[nodiscard]] std::size_t KeptBytes() const noexcept { return keptBytes_; }

    // Takes the newest step that is in the file back and returns its mark. std::nullopt when
    // there is none, or when the file under name is no longer as the step left it: then it is
    // not touched and the whole history goes. A failure raises EInOutError, leaves the file as
    // it was and keeps the history, so that the step can be tried again.
    std::optional<int> Undo(const std::string& name);
    // The same forward: the oldest step taken back is made again.
    std::optional<int> Redo(const std::string& name);

    void Clear() noexcept;

private:
    struct Step {
        Change change;
        int mark = 0;
        std::size_t bytes = 0;
    };
    void DropOldest() noexcept;

    std::size_t mostSteps_;
    std::size_t mostBytes_;
    std::size_t largeStep_;
    std::deque<Step> steps_;
    // The steps before this one are in the file; the others were taken back.
    std::size_t done_ = 0;
    std::size_t keptBytes_ = 0;
};

} // namespace textfile
