/*
 * Keeps entries as one joined text with end offsets; the views are cut only in Lines, because
 * appending may move the text.
 */
#include "csv/EntryBlock.h"

namespace csv {

void EntryBlock::Clear() noexcept {
    text_.clear();
    ends_.clear();
    lines_.clear();
    dropped_ = 0;
    headerFirst_ = false;
    lineEnds_ = 0;
}

void EntryBlock::Add(std::span<const std::string> fields, std::size_t used) {
    for (std::size_t i = 0; i < kLinesPerEntry; ++i) {
        if (i < used)
            text_.append(fields[i]);
        // An unused field repeats the previous end, which makes it empty and keeps three ends an
        // entry.
        ends_.push_back(text_.size());
    }
}

std::span<const std::string_view> EntryBlock::Lines() {
    const std::size_t first = dropped_ * kLinesPerEntry;
    lines_.resize(ends_.size() - first);
    // With one entry dropped, first is 3 and the text starts at ends_[2].
    std::size_t begin = first == 0 ? 0 : ends_[first - 1];
    for (std::size_t i = first; i < ends_.size(); ++i) {
        lines_[i - first] = std::string_view(text_).substr(begin, ends_[i] - begin);
        begin = ends_[i];
    }
    return lines_;
}

} // namespace csv
