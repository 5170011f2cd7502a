/*
 * Keeps the cell handles and the bytes behind them: rows live in zeroed blocks, longer texts go to
 * the end of the newest arena chunk, and texts too long for that go to strings of their own.
 * Writes that do not fit the current chunk come through StoreOutside, and replaced or dropped
 * handles go through Release, which moves their bytes from live to garbage. MaybeCompact then
 * decides whether to rebuild the arena. Since compaction walks the cells and rewrites their
 * handles, the cells, rows_ and cols_ must already be in their new state when it runs.
 */
#include "rows/CellStore.h"

#include "rows/IntToStr.h"

#include <algorithm>
#include <utility>

namespace vcl {

namespace {

constexpr std::size_t kFirstChunkSize = std::size_t{64} << 10;
// The first block of a store grows from this many rows to a full block.
constexpr int kFirstBlockRows = 16;
// A block made for a known number of rows holds a multiple of this many.
constexpr std::size_t kExactRows = 64;

// Below this much garbage compaction is not worth a pass over every handle.
constexpr std::size_t kMinGarbage = std::size_t{1} << 20;

// Both factors are widened first, as 65536 rows of 32768 columns would already overflow an int.
std::size_t Cells(int count, int cols) noexcept {
    return static_cast<std::size_t>(count) * static_cast<std::size_t>(cols);
}

// Each chunk is twice the one before, up to the largest.
std::size_t ChunkSize(std::size_t index, std::size_t largest) noexcept {
    // From index 5 on the size is fixed: 64 KiB << 5 is 2 MiB, the most an offset inside a chunk
    // can address. Stopping there also keeps the shift small for high indexes.
    return index >= 5 ? largest : std::min(largest, kFirstChunkSize << index);
}

} // namespace

TCellStore::TCellStore(int cols, int rows) {
    // The columns come first, while there are no blocks, so that the rows' blocks are made once
    // and at the right width.
    SetColCount(cols);
    SetRowCount(rows);
}

TCellStore::~TCellStore() = default;

std::string_view TCellStore::ViewOutside(Handle handle) const noexcept {
    if ((handle & kTagMask) == kPooledTag) {
        // An offset of 0x200010, for example, is byte 16 of chunk 1, as the chunk index starts at
        // bit 21.
        const Handle offset = PooledOffset(handle);
        return {chunks_[offset >> kChunkShift].Data() + (offset & kOffsetMask),
                PooledLength(handle)};
    }
    return longs_[handle >> 8];
}

TCellStore::Handle TCellStore::StoreOutside(std::string_view text) {
    if (text.size() <= kMaxPooled)
        return StorePooled(text);
    return StoreLong(text);
}

// Once all chunk indexes that fit in a 40-bit offset are used, even a short pooled text gets a
// string of its own. Otherwise the rest of the current chunk is written off as garbage, because
// appends go to the last chunk alone.
TCellStore::Handle TCellStore::StorePooled(std::string_view text) {
    static_assert(kMaxPooled < kFirstChunkSize, "every pooled text fits in a chunk of its own");
    // The text does not fit in what is left of the current chunk.
    if (chunks_.size() == kMaxChunks)
        return StoreLong(text);
    garbage_ += room_;
    AddChunk();
    return Append(text);
}

void TCellStore::AddChunk() {
    chunks_.emplace_back(ChunkSize(chunks_.size(), kMaxChunkSize));
    SetTail(0);
}

// Points the append position at byte `used` of the last chunk. tail_, room_ and tailOffset_
// describe the same place and must change together; with no chunk, a room of 0 sends the next
// longer text to StoreOutside.
void TCellStore::SetTail(std::size_t used) noexcept {
    if (chunks_.empty()) {
        tail_ = nullptr;
        room_ = 0;
        tailOffset_ = 0;
        return;
    }
    const PageMemory& chunk = chunks_.back();
    tail_ = chunk.Data() + used;
    room_ = chunk.Size() - used;
    tailOffset_ = (Handle{chunks_.size() - 1} << kChunkShift) | used;
}

TCellStore::Handle TCellStore::StoreLong(std::string_view text) {
    std::size_t index = longs_.size();
    if (freeLongs_.empty()) {
        longs_.emplace_back(text);
    } else {
        // The slot leaves the free list after the assignment, so it is still listed if assign
        // throws.
        index = freeLongs_.back();
        longs_[index].assign(text);
        freeLongs_.pop_back();
    }
    longBytes_ += text.size();
    return kLongTag | (Handle{index} << 8);
}

// The cell must no longer hold this handle when this is called: a compaction would copy the
// released text as if it were live and count it again.
void TCellStore::Forget(Handle handle) {
    Release(handle);
    MaybeCompact();
}

// Does the accounting without compacting, so it can be used while cells are half moved. Each
// handle may be released once; a second time would list a long string's slot as free twice.
void TCellStore::Release(Handle handle) {
    const Handle tag = handle & kTagMask;
    if (tag == kPooledTag) {
        const std::size_t size = PooledLength(handle);
        live_ -= size;
        garbage_ += size;
    } else if (tag == kLongTag) {
        const std::size_t index = handle >> 8;
        longBytes_ -= longs_[index].size();
        // Swapping with an empty string gives the memory back, which clear() need not do.
        std::string().swap(longs_[index]);
        freeLongs_.push_back(index);
        // With every slot free no handle refers to an index, so both lists can start again.
        // DropRows relies on longs_ being empty to take its shorter way.
        if (freeLongs_.size() == longs_.size()) {
            longs_.clear();
            freeLongs_.clear();
        }
    }
}

void TCellStore::MaybeCompact() {
    if (live_ == 0) {
        // Nothing in the arena is alive: start it again, keeping one chunk for what comes next.
        if (chunks_.size() > 1)
            chunks_.resize(1);
        SetTail(0);
        garbage_ = 0;
        return;
    }
    // The number of cells is weighed in because a compaction visits every handle. With 3 MiB live
    // in 100,000 cells, it starts once garbage passes 3 MiB.
    if (garbage_ > std::max({live_, Cells(rows_, cols_), kMinGarbage}))
        Compact();
}

// Copies the pooled texts into new chunks and rewrites their handles; inline and long handles stay
// as they are. The old chunks live until the end, so both arenas exist for a while. live_ starts
// at 0 because Append counts each text again.
void TCellStore::Compact() {
    std::vector<PageMemory> old = std::move(chunks_);
    chunks_.clear();
    SetTail(0);
    garbage_ = 0;
    live_ = 0;
    auto viewOld = [&old](Handle handle) -> std::string_view {
        const Handle offset = PooledOffset(handle);
        return {old[offset >> kChunkShift].Data() + (offset & kOffsetMask), PooledLength(handle)};
    };
    for (std::size_t block = 0; block < blocks_.size(); ++block) {
        const int first = static_cast<int>(block) << kBlockShift;
        const int count = std::min(stride_, rows_ - first);
        for (int col = 0; col < cols_; ++col) {
            Handle* cells = Column(block, col);
            for (int row = 0; row < count; ++row) {
                Handle& cell = cells[row];
                if ((cell & kTagMask) != kPooledTag)
                    continue;
                const std::string_view text = viewOld(cell);
                // One new chunk is enough, as even the smallest is larger than the longest pooled
                // text.
                if (text.size() > room_) {
                    garbage_ += room_;
                    AddChunk();
                }
                cell = Append(text);
            }
        }
    }
}

void TCellStore::Reserve(int rows, bool exact) {
    const auto wanted = static_cast<std::size_t>(rows);
    if (wanted <= capacity_)
        return;
    // Without exact, 20 rows get a block of 32 and 100,000 get a full block here and a second one
    // below. With exact, 100 rows get 128.
    if (stride_ < kBlockRows) {
        // The one block grows, by doubling, until it is a full one; rows known in advance get
        // a block of about their size, which is all written and zeroed.
        const std::size_t size =
            exact ? (std::max(wanted, static_cast<std::size_t>(kFirstBlockRows)) + kExactRows - 1) &
                        ~(kExactRows - 1)
                  : std::bit_ceil(std::max(wanted, static_cast<std::size_t>(kFirstBlockRows)));
        const int stride = static_cast<int>(std::min<std::size_t>(kBlockRows, size));
        // Columns start at other places in the new block, so each is copied by itself. Column
        // still needs the old stride_, which therefore changes after the copy. Nothing here clears
        // the added rows, so the memory must come zeroed.
        PageMemory fresh(Cells(stride, cols_) * sizeof(Handle));
        if (!blocks_.empty())
            for (int col = 0; col < cols_; ++col)
                std::copy_n(Column(0, col), stride_,
                            reinterpret_cast<Handle*>(fresh.Data()) + Cells(stride, col));
        blocks_.clear();
        blocks_.push_back(std::move(fresh));
        stride_ = stride;
        capacity_ = static_cast<std::size_t>(stride);
    }
    while (capacity_ < wanted) {
        blocks_.emplace_back(Cells(kBlockRows, cols_) * sizeof(Handle));
        capacity_ += kBlockRows;
    }
}

// Settles the accounts for the rows from `rows` on, but leaves their handles and rows_ to the
// caller. Going from 1000 rows to 300 counts the 300 that stay, unless there are long strings,
// which must be freed one by one.
void TCellStore::DropRows(int rows) {
    if (longs_.empty() && rows < rows_ - rows) {
        // Most rows go, and none holds a string of its own: counting what stays is cheaper
        // than looking at every handle that goes.
        std::size_t kept = 0;
        for (std::size_t block = 0; block < blocks_.size(); ++block) {
            const int first = static_cast<int>(block) << kBlockShift;
            if (first >= rows)
                break;
            const int count = std::min(stride_, rows - first);
            for (int col = 0; col < cols_; ++col) {
                const Handle* cells = Column(block, col);
                for (int row = 0; row < count; ++row)
                    if ((cells[row] & kTagMask) == kPooledTag)
                        kept += PooledLength(cells[row]);
            }
        }
        garbage_ += live_ - kept;
        live_ = kept;
        return;
    }
    for (int col = 0; col < cols_; ++col)
        for (int row = rows; row < rows_; ++row) {
            const Handle cell = At(col, row);
            if ((cell & kTagMask) > kMaxInline)
                Release(cell);
        }
}

void TCellStore::ZeroRows(int from, int to) noexcept {
    // Both rows lie in one block.
    if (from >= to)
        return;
    // The end is reckoned from the first cell, because At(col, to) could name a block that does
    // not exist.
    for (int col = 0; col < cols_; ++col)
        std::fill(&At(col, from), &At(col, from) + (to - from), Handle{0});
}

void TCellStore::SetRowCount(int rows) {
    rows = std::max(rows, 0);
    if (rows >= rows_) {
        Reserve(rows);
        // Every handle past the last row is already empty.
        rows_ = rows;
        return;
    }
    // The handles must be read before their blocks go.
    DropRows(rows);
    if (stride_ == kBlockRows) {
        // Rounds up to whole blocks: 70,000 rows keep two, 65,536 keep one and 0 keep none.
        const std::size_t keep = (static_cast<std::size_t>(rows) + kBlockRows - 1) >> kBlockShift;
        blocks_.resize(keep);
        capacity_ = keep << kBlockShift;
    }
    // Going from 200,000 rows to 70,000 clears rows 70,000 to 131,071, the rest of the last block
    // kept, since AddRow hands out rows without clearing them.
    ZeroRows(rows, static_cast<int>(std::min(static_cast<std::size_t>(rows_), capacity_)));
    rows_ = rows;
    // A stride of 0 lets the next Reserve begin with a small block again.
    if (blocks_.empty()) {
        stride_ = 0;
        capacity_ = 0;
    }
    MaybeCompact();
}

// Closes the gaps in one pass down each column. Removing rows 1 and 3 of five moves row 2 to 1 and
// row 4 to 2, then clears rows 3 and 4. Without that clearing, SetRowCount could release handles
// that have moved up and are still in use. Release is used instead of Forget, as a compaction
// midway would meet the same handle twice.
void TCellStore::RemoveRows(std::span<const int> rows) {
    if (rows.empty())
        return;
    const int kept = rows_ - static_cast<int>(rows.size());
    for (int col = 0; col < cols_; ++col) {
        std::size_t next = 0;
        int to = rows.front();
        for (int row = rows.front(); row < rows_; ++row) {
            Handle& cell = At(col, row);
            if (next < rows.size() && rows[next] == row) {
                ++next;
                if ((cell & kTagMask) > kMaxInline)
                    Release(cell);
                continue;
            }
            At(col, to++) = cell;
        }
        // What moved up is no longer where it was: the rows past the end hold nothing.
        for (int row = kept; row < rows_; ++row)
            At(col, row) = Handle{0};
    }
    SetRowCount(kept);
}

// A block's size depends on its column count, so every block is made anew with the same stride.
// Dropped columns are released from the old blocks, and compaction waits until blocks_ and cols_
// are replaced.
void TCellStore::SetColCount(int cols) {
    cols = std::max(cols, 0);
    if (cols == cols_)
        return;
    const int kept = std::min(cols, cols_);
    std::vector<PageMemory> fresh;
    fresh.reserve(blocks_.size());
    for (std::size_t block = 0; block < blocks_.size(); ++block) {
        fresh.emplace_back(Cells(stride_, cols) * sizeof(Handle));
        auto* to = reinterpret_cast<Handle*>(fresh.back().Data());
        for (int col = 0; col < kept; ++col)
            std::copy_n(Column(block, col), stride_, to + Cells(stride_, col));
        const int first = static_cast<int>(block) << kBlockShift;
        const int count = std::min(stride_, rows_ - first);
        for (int col = kept; col < cols_; ++col) {
            const Handle* from = Column(block, col);
            for (int row = 0; row < count; ++row)
                if ((from[row] & kTagMask) > kMaxInline)
                    Release(from[row]);
        }
    }
    blocks_ = std::move(fresh);
    cols_ = cols;
    MaybeCompact();
}

void TCellStore::SetNumbers(int col, int from) {
    if (static_cast<unsigned>(col) >= static_cast<unsigned>(cols_))
        return;
    from = std::max(from, 0);
    // Below a hundred million a number fits in its handle, which is written straight away.
    const int inlineTo = std::min(rows_, 10000000);
    // Row 9,999,999 is the last whose number has seven digits, the most a handle holds.
    for (int row = from; row < inlineTo;) {
        const auto block = static_cast<std::size_t>(row >> kBlockShift);
        const int first = static_cast<int>(block) << kBlockShift;
        const int end = std::min(inlineTo, first + stride_);
        Handle* const cells = Column(block, col);
        Handle number = Inline(IntToStr(row));
        for (; row < end; ++row) {
            // The cell is emptied before Forget, which may compact. That rewrites handles in place
            // without moving the blocks, so `cells` stays valid.
            Handle& cell = cells[row - first];
            if ((cell & kTagMask) > kMaxInline)
                Forget(std::exchange(cell, 0));
            cell = number;
            // The next number is this one with its last digit one up, unless that is a 9.
            const int last = 8 * static_cast<int>(number & kTagMask);
            if (((number >> last) & 0xFF) != '9')
                number += Handle{1} << last;
            else
                number = Inline(IntToStr(row + 1));
        }
    }
    for (int row = std::max(from, inlineTo); row < rows_; ++row)
        Set(col, row, IntToStr(row));
}

// Counts whole chunks and leaves out the long strings, which LiveBytes includes, so it can be the
// smaller of the two.
std::size_t TCellStore::ArenaBytes() const noexcept {
    std::size_t bytes = 0;
    for (const PageMemory& chunk : chunks_)
        bytes += chunk.Size();
    return bytes;
}

} // namespace vcl
