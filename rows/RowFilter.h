#pragma once

#include "rows/TextFinder.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

class TCellStore;

// The stored rows of a cell store one of whose cells in some columns holds a text, as the find
// compares (TTextFinder), found a slice at a time so that a long search can give way to the
// user between slices. The rows found are one bit each, so a million rows cost 128 KiB
// whatever the text. Either every row of a range is searched, or only the rows given, which
// is how a longer text is searched among the rows a shorter one of it found.
class TRowFilter {
public:
    using Clock = std::chrono::steady_clock;

    // Every stored row from firstRow up to, not including, endRow.
    TRowFilter(std::string_view text, int firstCol, int lastCol, int firstRow, int endRow);
    // Only the given rows, in any order.
    TRowFilter(std::string_view text, int firstCol, int lastCol, int endRow,
               std::vector<int> candidates);

    const std::string& Text() const noexcept { return text_; }
    bool Narrowing() const noexcept { return narrowing_; }

    // Searches on until the time is up or every row is seen; true once every row is seen.
    // The store must not change between two steps.
    bool Step(const TCellStore& cells, Clock::time_point until);
    bool Done() const noexcept;

    // One bit a stored row, row r in word r / 64 at bit r % 64; rows past endRow are never set.
    const std::vector<std::uint64_t>& Found() const noexcept { return found_; }
    std::size_t FoundCount() const noexcept { return count_; }

    // Whether every cell that holds `longer` also holds `shorter`, letters compared as the
    // search compares them: then a search for `longer` needs to look only at what `shorter`
    // found.
    static bool Narrows(std::string_view shorter, std::string_view longer);

private:
    std::string text_;
    TTextFinder finder_;
    int firstCol_;
    int lastCol_;
    int next_;
    int end_;
    bool narrowing_ = false;
    // The rows given, one bit each as in found_.
    std::vector<std::uint64_t> among_;
    std::vector<std::uint64_t> found_;
    std::size_t count_ = 0;
};

} // namespace vcl
