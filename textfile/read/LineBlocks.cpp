#include "textfile/read/LineBlocks.h"

#include "textfile/WorkerPool.h"
#include "textfile/io/Io.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace textfile {

namespace {

// Below this a file is read at once on the calling thread: starting threads would cost more
// than they save.
constexpr FileOffset kParallelFrom = FileOffset{2} << 20;
constexpr std::size_t kSmallPart = std::size_t{64} << 10;
// Small enough that the blocks in flight, one a thread and two more, stay a few hundred KiB
// beside the grid, whose peak memory counts.
constexpr std::size_t kLargePart = std::size_t{64} << 10;
// Past a few cores the filling waits for memory, and every block in flight holds memory.
constexpr unsigned kMostThreads = 4;
// A file read at once is filled in parts of about this size by the calling thread and the
// pool's threads that come in time, from this size on: below it, waking them costs more than
// they save.
constexpr FileOffset kHelpedFrom = FileOffset{256} << 10;
constexpr std::size_t kHelpedPart = std::size_t{32} << 10;
constexpr std::size_t kMostHelpedParts = 64;
// A filler ends a block of kLargePart in well under a tenth of a millisecond; the reader waits
// for one a few times that long before it fills a block itself.
constexpr std::chrono::microseconds kPatience{250};

// A chunk of read bytes and what the reading knows of it.
struct Slot {
    LineChunk chunk{0};
    // Where it begins in the file.
    FileOffset offset = 0;
    // Bytes handed over, and the lines of the data among them, the first of them the file's
    // line first.
    std::size_t size = 0;
    std::size_t first = 0;
    std::size_t lines = 0;
};

// The lines of the data among a slot's bytes, given that its first line is the file's `first`:
// fewer than the slot holds when a Ctrl-Z begins an entry in it, whose offset is then set.
std::size_t DataLines(const Slot& slot, std::size_t first, int linesPerEntry,
                      std::optional<FileOffset>& ctrlZ) {
    const LineChunk& chunk = slot.chunk;
    const char* const bytes = chunk.Bytes();
    const std::size_t size = slot.size;
    bool anyCtrlZ = false;
    const std::size_t endCount = chunk.CountLineEnds(0, size, anyCtrlZ);
    const std::size_t lines = endCount + (size != 0 && bytes[size - 1] != '\n' ? 1 : 0);
    if (!anyCtrlZ)
        return lines;
    const auto perEntry = static_cast<std::size_t>(linesPerEntry);
    // The lines before `counted`, counted on from one Ctrl-Z to the next, so that a block of
    // many costs no more than one pass.
    std::size_t counted = 0;
    std::size_t line = 0;
    for (const char* at = bytes;
         (at = static_cast<const char*>(
              std::memchr(at, kCtrlZ, size - static_cast<std::size_t>(at - bytes)))) != nullptr;
         ++at) {
        const auto offset = static_cast<std::size_t>(at - bytes);
        if (offset != 0 && bytes[offset - 1] != '\n')
            continue;
        // The line it begins, counted in the slot.
        line += chunk.CountLineEnds(counted, offset, anyCtrlZ);
        counted = offset;
        if ((first + line) % perEntry == 0) {
            ctrlZ = slot.offset + static_cast<FileOffset>(offset);
            return line;
        }
        if (offset + 1 >= size)
            break;
    }
    return lines;
}

// Where the bytes after the last LF in [from, to) begin, or 0 when there is none there. The
// last LF of a part is seldom far from its end.
std::size_t AfterLastLf(const char* bytes, std::size_t from, std::size_t to) noexcept {
    for (std::size_t at = to; at > from; --at)
        if (bytes[at - 1] == '\n')
            return at;
    return 0;
}

class Reading {
public:
    Reading(NativeHandle fd, int linesPerEntry, const LineBlocks::Plan& plan,
            const LineBlocks::Visit& ordered, const LineBlocks::Visit& each,
            const LineBlocks::Room& room)
        : fd_(fd), linesPerEntry_(linesPerEntry), plan_(plan), ordered_(ordered), each_(each),
          room_(room) {}

    LineBlocks::Result Run() {
        const unsigned threads = std::max(1U, plan_.threads);
        if (threads == 1) {
            single_ = true;
            slots_.resize(1);
            free_.push_back(&slots_.front());
            if (plan_.helpers > 0) {
                // The helpers wake while the file is read, and fill parts of it once it is.
                const std::vector<std::function<void()>> helpers(plan_.helpers, [this] { Help(); });
                const auto readHelped = [this] {
                    helped_ = true;
                    ReadAll();
                    parts_.state.store(Parts::kNone, std::memory_order_release);
                };
                if (WorkerPool::Process().Offer(helpers, readHelped))
                    return Finish();
            }
            ReadAll();
            return Finish();
        }
        // The reader holds one slot, each filler one, and one waits between them.
        slots_.resize(threads + 2);
        for (Slot& slot : slots_)
            free_.push_back(&slot);
        // The calling thread is awake already: it reads, and the first block is on its way
        // while the fillers are still being woken. It fills too where it would wait, and once
        // it has read everything, so that the reading ends however late they come.
        fillers_ = threads;
        const auto readThenFill = [this] {
            ReadAll();
            Work();
        };
        // The process's threads where no other reading holds them, else threads of its own.
        const std::vector<std::function<void()>> fillers(threads, [this] { Work(); });
        if (WorkerPool::Process().Run(fillers, readThenFill))
            return Finish();
        std::vector<std::thread> started;
        try {
            for (unsigned i = 0; i < threads; ++i)
                started.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // Fewer fillers than planned only take longer, and with none the reader fills every
            // block.
            const std::lock_guard lock(mutex_);
            if (!started.empty())
                fillers_ = static_cast<unsigned>(started.size());
        }
        readThenFill();
        for (std::thread& thread : started)
            thread.join();
        return Finish();
    }

private:
    // Every thread has stopped.
    LineBlocks::Result Finish() const {
        if (failure_)
            std::rethrow_exception(failure_);
        return result_;
    }

    std::size_t Part(std::size_t index) const noexcept {
        if (plan_.parts.empty())
            return kLargePart;
        return std::max<std::size_t>(1, plan_.parts[std::min(index, plan_.parts.size() - 1)]);
    }

    // The reading: parts read in turn, each block cut after its last LF, the rest carried to
    // the next. Runs on the calling thread; alone, it handles each block as soon as it is cut.
    void ReadAll() noexcept {
        try {
            ReadParts();
        } catch (...) {
            Fail(std::current_exception());
        }
        const std::lock_guard lock(mutex_);
        readerDone_ = true;
        filled_.notify_all();
    }

    void ReadParts() {
        Slot* current = TakeFree();
        if (current == nullptr)
            return;
        current->offset = 0;
        std::size_t held = 0;
        if (single_ && room_) {
            // The caller keeps the lines where they are read.
            const std::size_t want = Part(0);
            if (char* const room = room_(want + LineChunk::kPadding))
                current->chunk.UseRoom(room, want);
        }
        for (std::size_t part = 0;; ++part) {
            if (Stopping())
                return;
            const std::size_t want = Part(part);
            if (current->chunk.Capacity() < held + want)
                current->chunk.Grow(std::max(held + want, 2 * current->chunk.Capacity()), held);
            const std::size_t got = io::Read(fd_, current->chunk.Room() + held, want);
            if (got == 0) {
                // The last line, without its LF.
                if (held != 0)
                    HandOver(current, held);
                return;
            }
            const char* const room = current->chunk.Room();
            const std::size_t cut = AfterLastLf(room, held, held + got);
            held += got;
            if (cut == 0)
                continue;
            current = HandOverAndGo(current, cut, held);
            if (current == nullptr)
                return;
            held -= cut;
        }
    }

    // Hands the first cut bytes of the slot over and gives the slot that holds the held bytes
    // after them, or nullptr once the reading is to stop.
    Slot* HandOverAndGo(Slot* current, std::size_t cut, std::size_t held) {
        if (single_) {
            // Taking the block marks its end with an LF, where the rest lies: it waits aside.
            // Lines handed over in the caller's room stay as they are, and the reading goes on
            // in the chunk's own.
            rest_.assign(current->chunk.Room() + cut, held - cut);
            HandOver(current, cut);
            current->chunk.LeaveRoom(rest_.size());
            std::memcpy(current->chunk.Room(), rest_.data(), rest_.size());
            current->offset += static_cast<FileOffset>(cut);
            return Stopping() ? nullptr : current;
        }
        Slot* next = TakeFree();
        if (next == nullptr)
            return nullptr;
        if (next->chunk.Capacity() < held - cut)
            next->chunk.Grow(held - cut, 0);
        std::memcpy(next->chunk.Room(), current->chunk.Room() + cut, held - cut);
        next->offset = current->offset + static_cast<FileOffset>(cut);
        HandOver(current, cut);
        return next;
    }

    void HandOver(Slot* slot, std::size_t size) {
        slot->size = size;
        if (helped_ && !parts_.tried) {
            parts_.tried = true;
            if (HandOverInParts(*slot))
                return;
        }
        Order(*slot);
        if (single_) {
            if (slot->lines != 0)
                each_(Block(*slot));
            return;
        }
        const std::lock_guard lock(mutex_);
        // One thread is enough to wake for one block.
        if (slot->lines != 0) {
            ready_.push_back(slot);
            filled_.notify_one();
        } else {
            free_.push_back(slot);
        }
    }

    // A free slot, or nullptr once the reading is to stop. With none free while fillers have
    // yet to come, the reader fills the oldest ready block itself rather than wait: a filler
    // late to wake, or none at all, then slows the reading to one thread's pace, no further.
    // Once they are all there it waits, as one of them soon ends a block and the reading,
    // which only one thread can do, then goes on at once; but not longer than a few blocks'
    // filling take, as fillers that end none meanwhile are held elsewhere.
    Slot* TakeFree() {
        if (single_)
            return free_.front();
        std::unique_lock lock(mutex_);
        const auto fillHere = [this] { return !ready_.empty() && arrived_ < fillers_; };
        const auto any = [&] { return !free_.empty() || fillHere() || stopping_; };
        if (!freed_.wait_for(lock, kPatience, any))
            freed_.wait(lock, [&] { return any() || !ready_.empty(); });
        if (stopping_)
            return nullptr;
        if (!free_.empty()) {
            Slot* const slot = free_.back();
            free_.pop_back();
            return slot;
        }
        Slot* const slot = ready_.front();
        ready_.pop_front();
        lock.unlock();
        return Fill(*slot) ? slot : nullptr;
    }

    // For the reading: a failure, or a Ctrl-Z that ended the data.
    bool Stopping() {
        if (single_ || ended_)
            return stopping_ || ended_;
        const std::lock_guard lock(mutex_);
        return stopping_;
    }

    void Fail(std::exception_ptr failure) noexcept {
        const std::lock_guard lock(mutex_);
        if (!failure_)
            failure_ = std::move(failure);
        stopping_ = true;
        filled_.notify_all();
        freed_.notify_all();
    }

    // Hands the slot's lines to each; false, the failure kept, if it raised.
    bool Fill(const Slot& slot) noexcept {
        try {
            each_(Block(slot));
            return true;
        } catch (...) {
            Fail(std::current_exception());
            return false;
        }
    }

    // A thread that fills blocks until there are no more.
    void Work() noexcept {
        {
            const std::lock_guard lock(mutex_);
            ++arrived_;
        }
        for (;;) {
            Slot* slot = nullptr;
            {
                std::unique_lock lock(mutex_);
                filled_.wait(lock, [this] { return !ready_.empty() || readerDone_ || stopping_; });
                if (stopping_ || ready_.empty())
                    return;
                slot = ready_.front();
                ready_.pop_front();
            }
            if (!Fill(*slot))
                return;
            const std::lock_guard lock(mutex_);
            free_.push_back(slot);
            freed_.notify_one();
        }
    }

    // Cuts a block read at once into parts at line ends, numbers their lines, and fills them
    // here and on the helpers that have come. False, with nothing done, where the block is too
    // small for parts or a Ctrl-Z lies in it: it then goes as one block.
    bool HandOverInParts(Slot& slot) {
        LineChunk& chunk = slot.chunk;
        chunk.Take(slot.size);
        const std::size_t size = slot.size;
        const std::size_t count = std::min(size / kHelpedPart, kMostHelpedParts);
        if (ended_ || count < 2)
            return false;
        const char* const bytes = chunk.Bytes();
        std::vector<LineBlocks::Block>& blocks = parts_.blocks;
        std::size_t from = 0;
        std::size_t line = result_.lines;
        bool anyCtrlZ = false;
        for (std::size_t part = 1; part <= count && from < size; ++part) {
            std::size_t to = size;
            if (part < count) {
                // The part ends after the first LF from its share of the bytes on.
                const std::size_t aim = std::max(from, size / count * part);
                const auto* const lf =
                    static_cast<const char*>(std::memchr(bytes + aim, '\n', size - aim));
                to = lf == nullptr ? size : static_cast<std::size_t>(lf - bytes) + 1;
            }
            bool ctrlZ = false;
            const std::size_t lines = chunk.CountLineEnds(from, to, ctrlZ) +
                                      (to == size && bytes[size - 1] != '\n' ? 1 : 0);
            anyCtrlZ = anyCtrlZ || ctrlZ;
            blocks.emplace_back(chunk, line, lines, to - from, from);
            line += lines;
            from = to;
        }
        if (anyCtrlZ) {
            blocks.clear();
            return false;
        }
        slot.first = result_.lines;
        slot.lines = line - result_.lines;
        result_.lines = line;
        result_.end = slot.offset + static_cast<FileOffset>(size);
        if (slot.lines != 0)
            ordered_(Block(slot));
        parts_.state.store(Parts::kReady, std::memory_order_release);
        FillParts();
        // Every part is taken; those the helpers fill end soon.
        while (parts_.done.load(std::memory_order_acquire) != blocks.size())
            std::this_thread::yield();
        const std::lock_guard lock(mutex_);
        if (parts_.failure)
            std::rethrow_exception(parts_.failure);
        return true;
    }

    // Fills parts until none is left to take.
    void FillParts() noexcept {
        for (;;) {
            const std::size_t index = parts_.taken.fetch_add(1, std::memory_order_relaxed);
            if (index >= parts_.blocks.size())
                return;
            try {
                each_(parts_.blocks[index]);
            } catch (...) {
                const std::lock_guard lock(mutex_);
                if (!parts_.failure)
                    parts_.failure = std::current_exception();
            }
            parts_.done.fetch_add(1, std::memory_order_release);
        }
    }

    // A helper: waits, awake, until the block's parts are there or none will come.
    void Help() noexcept {
        int state = Parts::kWaiting;
        while ((state = parts_.state.load(std::memory_order_acquire)) == Parts::kWaiting)
            std::this_thread::yield();
        if (state == Parts::kReady)
            FillParts();
    }

    static LineBlocks::Block Block(const Slot& slot) noexcept {
        return LineBlocks::Block(slot.chunk, slot.first, slot.lines, slot.size);
    }

    // On the reading thread, block after block: counts the block's lines, gives it its first
    // line and its lines of the data, and tells ordered of it. Finding the line ends, as the
    // lines are read, and filling the cells is then left to the other threads, which need not
    // wait for each other.
    void Order(Slot& slot) {
        slot.chunk.Take(slot.size);
        slot.first = result_.lines;
        slot.lines = 0;
        if (ended_)
            return;
        std::optional<FileOffset> ctrlZ;
        slot.lines = DataLines(slot, slot.first, linesPerEntry_, ctrlZ);
        result_.lines += slot.lines;
        result_.end = slot.offset + static_cast<FileOffset>(slot.size);
        if (ctrlZ) {
            // Nothing after a Ctrl-Z that ended the data is wanted.
            result_.end = *ctrlZ;
            result_.ctrlZ = true;
            ended_ = true;
        }
        if (slot.lines != 0)
            ordered_(Block(slot));
    }

    const NativeHandle fd_;
    const int linesPerEntry_;
    const LineBlocks::Plan& plan_;
    const LineBlocks::Visit& ordered_;
    const LineBlocks::Visit& each_;
    const LineBlocks::Room& room_;
    bool single_ = false;
    std::string rest_;
    // A block read at once and filled in parts beside the helpers (HandOverInParts).
    bool helped_ = false;
    struct Parts {
        static constexpr int kWaiting = 0;
        static constexpr int kReady = 1;
        static constexpr int kNone = 2;
        bool tried = false;
        std::vector<LineBlocks::Block> blocks;
        std::atomic<int> state{kWaiting};
        std::atomic<std::size_t> taken{0};
        std::atomic<std::size_t> done{0};
        std::exception_ptr failure;
    } parts_;

    std::vector<Slot> slots_;
    std::mutex mutex_;
    // The filling threads wait for blocks, the reading for free slots.
    std::condition_variable filled_;
    std::condition_variable freed_;
    std::vector<Slot*> free_;
    std::deque<Slot*> ready_;
    bool readerDone_ = false;
    bool stopping_ = false;
    // The fillers to come, and those that have come.
    unsigned fillers_ = 0;
    unsigned arrived_ = 0;
    std::exception_ptr failure_;

    // Written only by the reading.
    LineBlocks::Result result_;
    bool ended_ = false;
};

} // namespace

LineBlocks::Plan LineBlocks::Plan::ForSize(FileOffset size) {
    Plan plan;
    if (size < kParallelFrom) {
        // At once, so that the lines are counted before the first is handed over.
        plan.parts = {std::max(kSmallPart, static_cast<std::size_t>(size) + 1)};
        if (size >= kHelpedFrom)
            plan.helpers = std::clamp(io::UsableCores(), 1U, kMostThreads) - 1;
        return plan;
    }
    plan.threads = std::clamp(io::UsableCores(), 1U, kMostThreads);
    plan.parts = {kLargePart};
    return plan;
}

LineBlocks::Result LineBlocks::Read(NativeHandle fd, int linesPerEntry, const Plan& plan,
                                    const Visit& ordered, const Visit& each, const Room& room) {
    return Reading(fd, linesPerEntry, plan, ordered, each, room).Run();
}

} // namespace textfile
