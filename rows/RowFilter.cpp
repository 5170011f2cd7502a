/*
 * Searches a store's rows for a text in slices, marking each row found as one bit. A constructor
 * sets the span from next_ to end_, either a plain range or the span of the given candidates,
 * whose bits in among_ go to FindRows with each slice. Step then moves next_ forward until the
 * span or the time runs out, so a search resumes where it stopped.
 */
#include "rows/RowFilter.h"

#include "rows/CaseFolding.h"
#include "rows/CellStore.h"

#include <algorithm>
#include <utility>

namespace vcl {

namespace {

// Rows searched between two looks at the clock: a few hundred microseconds of work.
constexpr int kRowsPerLook = 8192;

std::size_t Words(int rows) {
    // Rounds up to whole words: 64 rows take one, 65 take two.
    return (static_cast<std::size_t>(std::max(rows, 0)) + 63) / 64;
}

std::string Folded(std::string_view text) {
    const std::array<unsigned char, 256>& lower = CaseFolding::Lower();
    std::string folded(text);
    for (char& byte : folded)
        byte = static_cast<char>(lower[static_cast<unsigned char>(byte)]);
    return folded;
}

} // namespace

TRowFilter::TRowFilter(std::string_view text, int firstCol, int lastCol, int firstRow, int endRow)
    : text_(text), finder_(text), firstCol_(firstCol), lastCol_(lastCol),
      next_(std::max(firstRow, 0)), end_(std::max(endRow, 0)), found_(Words(end_)) {}

TRowFilter::TRowFilter(std::string_view text, int firstCol, int lastCol, int endRow,
                       std::vector<int> candidates)
    : text_(text), finder_(text), firstCol_(firstCol), lastCol_(lastCol), next_(0),
      end_(std::max(endRow, 0)), narrowing_(true), among_(Words(end_)), found_(Words(end_)) {
    // Searched in the stored order, from the first row given to the last.
    int first = end_;
    int last = -1;
    for (const int row : candidates)
        if (row >= 0 && row < end_) {
            among_[static_cast<std::size_t>(row) / 64] |= std::uint64_t{1}
                                                          << (static_cast<unsigned>(row) % 64);
            first = std::min(first, row);
            last = std::max(last, row);
        }
    // With no usable candidate, next_ is the old end_ and end_ becomes 0, so Done holds at once.
    next_ = first;
    end_ = last + 1;
}

bool TRowFilter::Done() const noexcept {
    return next_ >= end_;
}

bool TRowFilter::Step(const TCellStore& cells, Clock::time_point until) {
    while (!Done()) {
        const int stop = std::min(end_, next_ + kRowsPerLook);
        count_ += cells.FindRows(finder_, firstCol_, lastCol_, next_, stop, found_, among_);
        next_ = stop;
        // Looked at only after a slice, so even a call whose time is already up moves on.
        if (Clock::now() >= until)
            break;
    }
    return Done();
}

bool TRowFilter::Narrows(std::string_view shorter, std::string_view longer) {
    return !shorter.empty() && Folded(longer).find(Folded(shorter)) != std::string::npos;
}

} // namespace vcl
