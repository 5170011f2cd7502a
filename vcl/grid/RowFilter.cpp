/*
 * Searches rows for a text in batches and gathers the hits in a bitmap, one bit to a row. The
 * caller repeats Step until it returns true; each call goes on from next_ and stops once its time
 * is up. A search covers a range of rows or, to narrow an earlier result, a list of candidates,
 * which Narrows tells whether the new text permits.
 */
#include "vcl/grid/RowFilter.h"

#include "vcl/grid/CaseFolding.h"
#include "vcl/grid/CellStore.h"

#include <algorithm>
#include <utility>

namespace vcl {

namespace {

// Rows searched between two looks at the clock: a few hundred microseconds of work.
constexpr int kRowsPerLook = 8192;
constexpr int kCandidatesPerLook = 2048;

// Rounds up to whole 64-bit words: 64 rows take one, 65 take two.
std::size_t Words(int rows) {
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
      end_(std::max(endRow, 0)), narrowing_(true), candidates_(std::move(candidates)),
      found_(Words(end_)) {}

// next_ is a row in a full search but an index into candidates_ when narrowing.
bool TRowFilter::Done() const noexcept {
    return narrowing_ ? static_cast<std::size_t>(next_) >= candidates_.size() : next_ >= end_;
}

// The row must lie from 0 up to end_, exclusive, as found_ has room for no more. A bit already set
// is not counted twice.
void TRowFilter::Mark(int row) noexcept {
    std::uint64_t& word = found_[static_cast<std::size_t>(row) / 64];
    const std::uint64_t bit = std::uint64_t{1} << (static_cast<unsigned>(row) % 64);
    count_ += (word & bit) == 0 ? 1 : 0;
    word |= bit;
}

bool TRowFilter::Step(const TCellStore& cells, Clock::time_point until) {
    const int rows = std::min(end_, cells.RowCount());
    while (!Done()) {
        if (narrowing_) {
            const std::size_t stop =
                std::min(candidates_.size(), static_cast<std::size_t>(next_) + kCandidatesPerLook);
            for (auto at = static_cast<std::size_t>(next_); at < stop; ++at) {
                const int row = candidates_[at];
                if (row >= 0 && row < rows &&
                    cells.FindRow(finder_, firstCol_, lastCol_, row, row + 1) >= 0)
                    Mark(row);
            }
            next_ = static_cast<int>(stop);
        } else {
            const int stop = std::min(end_, next_ + kRowsPerLook);
            for (int row = cells.FindRow(finder_, firstCol_, lastCol_, next_, stop); row >= 0;
                 row = cells.FindRow(finder_, firstCol_, lastCol_, row + 1, stop))
                Mark(row);
            next_ = stop;
        }
        // Read only after a batch, so even a call past its deadline makes headway.
        if (Clock::now() >= until)
            break;
    }
    return Done();
}

// A cell holding "xabc" also holds "ab", so the rows found for "ab" suffice. An empty shorter text
// is refused, which makes FilterBy search all rows.
bool TRowFilter::Narrows(std::string_view shorter, std::string_view longer) {
    return !shorter.empty() && Folded(longer).find(Folded(shorter)) != std::string::npos;
}

} // namespace vcl
