#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>

namespace vcl {

// A row a search kept, and the entry it shows.
struct TRowHit {
    int entry;
    int row;
};

// The rows of a grid that a test keeps, searched in parts on several cores where there are
// many, and given in the rows' order.
class TRowSearch {
public:
    // Searches the rows first to first + count - 1: hit(row) gives the entry the row shows
    // when the row is kept, else 0 or less. From 65,536 rows on the rows go in parts on up to
    // four cores, and hit is called on several threads at once. Each part's hits go at the
    // place of its first row in room for every row, whose pages that no hit reaches are never
    // touched, and then close up behind those before.
    template <typename Hit>
    [[nodiscard]] static TRowSearch Run(int first, std::size_t count, const Hit& hit) {
        return InParts(first, count, [&hit](int from, int to, TRowHit* into) {
            std::size_t found = 0;
            for (int row = from; row < to; ++row)
                if (const int entry = hit(row); entry > 0)
                    into[found++] = {entry, row};
            return found;
        });
    }

    // The rows kept, in their order; the span stays valid until Clear.
    [[nodiscard]] std::span<TRowHit> Hits() const noexcept { return {hits_.get(), count_}; }
    // Gives the room of the hits back.
    void Clear() noexcept {
        hits_.reset();
        count_ = 0;
    }

private:
    // Searches the rows from up to, not including, to into room for all of them, and gives
    // how many it kept.
    using Part = std::function<std::size_t(int from, int to, TRowHit* into)>;
    static TRowSearch InParts(int first, std::size_t count, const Part& part);

    std::unique_ptr<TRowHit[]> hits_;
    std::size_t count_ = 0;
};

} // namespace vcl
