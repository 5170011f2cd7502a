// The search of a cell store's texts where they are kept, straight from their handles: the
// store's FindRow and FindRows.
#include "rows/CellStore.h"

#include "rows/TextFinder.h"

#include <algorithm>
#include <bit>

namespace vcl {

inline bool TCellStore::CellHolds(const TTextFinder& text, Handle handle) const noexcept {
    const Handle tag = handle & kTagMask;
    // A short text is searched inside its handle, a pooled one first judged by its length.
    if (tag <= kMaxInline)
        return text.InShort(handle >> 8, 0, static_cast<std::size_t>(tag));
    if (tag == kPooledTag) {
        const std::size_t length = PooledLength(handle);
        if (length < text.Size())
            return false;
        const Handle offset = PooledOffset(handle);
        return text.In(chunks_[offset >> kChunkShift].Data() + (offset & kOffsetMask), length);
    }
    return text.In(longs_[handle >> 8]);
}

int TCellStore::FindRow(const TTextFinder& text, int firstCol, int lastCol, int from,
                        int to) const noexcept {
    firstCol = std::max(firstCol, 0);
    lastCol = std::min(lastCol, cols_ - 1);
    from = std::max(from, 0);
    to = std::min(to, rows_);
    if (text.Size() == 0 || firstCol > lastCol)
        return -1;
    // A few hundred rows at a time, column by column: one column's cells are alike, so the
    // search's branches go the same way from cell to cell. Each column is searched only up to
    // the first match found so far.
    constexpr int kBatchRows = 256;
    for (int row = from; row < to;) {
        const auto block = static_cast<std::size_t>(row >> kBlockShift);
        const int first = static_cast<int>(block) << kBlockShift;
        const int end = std::min({to, first + stride_, row + kBatchRows});
        int found = end;
        for (int col = firstCol; col <= lastCol; ++col) {
            const Handle* cells = Column(block, col);
            for (int r = row; r < found; ++r)
                if (CellHolds(text, cells[r - first])) {
                    found = r;
                    break;
                }
        }
        if (found < end)
            return found;
        row = end;
    }
    return -1;
}

std::size_t TCellStore::FindRows(const TTextFinder& text, int firstCol, int lastCol, int from,
                                 int to, std::span<std::uint64_t> found,
                                 std::span<const std::uint64_t> among) const noexcept {
    firstCol = std::max(firstCol, 0);
    lastCol = std::min(lastCol, cols_ - 1);
    from = std::max(from, 0);
    to = static_cast<int>(
        std::min<std::size_t>({static_cast<std::size_t>(std::max(to, 0)),
                               static_cast<std::size_t>(rows_), found.size() * 64}));
    if (text.Size() == 0 || firstCol > lastCol || from >= to)
        return 0;
    std::size_t count = 0;
    // A word's rows never span two blocks: a full block holds a whole number of words, and a
    // store of one smaller block ends inside it.
    for (int row = from; row < to;) {
        const int first = row & ~63;
        const int end = std::min(to, first + 64);
        const auto word = static_cast<std::size_t>(first) / 64;
        std::uint64_t todo =
            (~std::uint64_t{0} << (row - first)) & (~std::uint64_t{0} >> (64 - (end - first)));
        if (!among.empty())
            todo &= word < among.size() ? among[word] : 0;
        todo &= ~found[word];
        row = end;
        if (todo == 0)
            continue;
        const auto block = static_cast<std::size_t>(first >> kBlockShift);
        const auto inBlock = static_cast<std::size_t>(first & (kBlockRows - 1));
        std::uint64_t hits = 0;
        for (int col = firstCol; col <= lastCol && todo != 0; ++col) {
            const Handle* cells = Column(block, col) + inBlock;
            std::uint64_t colHits = 0;
            for (std::uint64_t left = todo; left != 0; left &= left - 1) {
                const auto at = static_cast<unsigned>(std::countr_zero(left));
                colHits |= std::uint64_t{CellHolds(text, cells[at])} << at;
            }
            // A row found is not searched in the next columns.
            hits |= colHits;
            todo &= ~colHits;
        }
        found[word] |= hits;
        count += static_cast<std::size_t>(std::popcount(hits));
    }
    return count;
}

} // namespace vcl
