#pragma once

#include "rows/TextReplacer.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vcl {

// The new texts of many rows' cells, made a few batches ahead on other cores while the
// caller takes them one row after another: a rewrite of a million entries then spends its
// own thread on the file alone, and the memory in flight stays a few batches.
class TReplaceAhead {
public:
    static constexpr std::size_t kFields = 3;

    // One row's cells as they stand, and the texts that replace them (a cell that does not
    // change is its own text). Valid until the next Take.
    struct TMade {
        std::array<std::string_view, kFields> shown;
        std::array<std::string_view, kFields> replaced;
    };

    // The cell's text in column col (1 to kFields) of the row; called on other threads, so
    // the cells must not change while this lives.
    using Cell = std::function<std::string_view(int col, int row)>;

    // The row taken at an index; called on other threads too.
    using Row = std::function<int(std::size_t index)>;

    // count rows, taken in the order of their indexes; only columns firstCol to lastCol are
    // replaced. threads: how many threads make batches (0: none, all is made in Take).
    TReplaceAhead(const TTextReplacer& replacer, Cell cell, std::size_t count, Row row,
                  int firstCol, int lastCol, unsigned threads);
    ~TReplaceAhead();
    TReplaceAhead(const TReplaceAhead&) = delete;
    TReplaceAhead& operator=(const TReplaceAhead&) = delete;

    // The row at index; indexes are taken in increasing order. What making raised
    // (no memory) is raised here.
    const TMade& Take(std::size_t index);

    // As many threads as suit the machine for count rows.
    static unsigned ThreadsFor(std::size_t count) noexcept;

private:
    static constexpr std::size_t kBatch = 4096;

    struct TBatch {
        std::size_t number = 0; // the batch this slot holds or waits for
        bool claimed = false;   // a thread, or the taker, makes it
        bool ready = false;
        std::string fresh;
        std::vector<std::array<std::size_t, kFields + 1>> at;
        std::vector<TMade> made;
        // Which of a row's fields change, a bit each.
        std::vector<unsigned> changed;
    };

    void Reserve(std::size_t slot);
    void Make(std::size_t number, TBatch& batch) const;
    void Serve(std::size_t first, std::size_t step) noexcept;

    const TTextReplacer& replacer_;
    const Cell cell_;
    const std::size_t count_;
    const Row row_;
    const int firstCol_;
    const int lastCol_;
    const std::size_t batches_;
    std::vector<TBatch> slots_;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t current_ = kNone;

    std::mutex mutex_;
    std::condition_variable made_;
    std::condition_variable freed_;
    bool stopping_ = false;
    std::exception_ptr failure_;
    // Declared last, so that they have stopped before anything above goes.
    std::vector<std::jthread> threads_;
};

} // namespace vcl
