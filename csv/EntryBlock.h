#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace csv {

// A run of entries read from a CSV file, their texts in the code page one after another, so
// that they go on to the catalogue as lines, three an entry, without a text of its own each.
// Cleared, it keeps its room for the next run.
class EntryBlock {
public:
    static constexpr std::size_t kLinesPerEntry = 3;

    void Clear() noexcept;

    // An entry of the first used fields, the rest of its three texts empty.
    void Add(std::span<const std::string> fields, std::size_t used);

    [[nodiscard]] std::size_t Entries() const noexcept {
        return ends_.size() / kLinesPerEntry - dropped_;
    }

    // Leaves the first entry out, as a header.
    void DropFirst() noexcept { ++dropped_; }

    // The entries' texts, three lines an entry; they stay valid until the block changes.
    [[nodiscard]] std::span<const std::string_view> Lines();

    // Whether the first entry's texts name the three fields, as a header does.
    [[nodiscard]] bool HeaderFirst() const noexcept { return headerFirst_; }
    void SetHeaderFirst(bool header) noexcept { headerFirst_ = header; }

    // The line ends that the entries' bytes held, blank lines among them.
    [[nodiscard]] long long LineEnds() const noexcept { return lineEnds_; }
    void SetLineEnds(long long count) noexcept { lineEnds_ = count; }

private:
    std::string text_;
    // Where each text ends in text_.
    std::vector<std::size_t> ends_;
    std::vector<std::string_view> lines_;
    std::size_t dropped_ = 0;
    bool headerFirst_ = false;
    long long lineEnds_ = 0;
};

} // namespace csv
