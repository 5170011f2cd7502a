/*
 * Stores the cell texts that do not fit in their handles and resizes the grid of handles. Pooled
 * text is appended to the last arena chunk, while text over 65535 bytes gets a separate string.
 * Releasing pooled text only moves its size from live_ to garbage_, and MaybeCompact later decides
 * whether to rewind or rebuild the arena. Compaction walks the whole grid, so rows_, cols_ and
 * blocks_ must agree before it runs; bulk changes therefore call Release cell by cell and
 * MaybeCompact once at the end.
 */
#include "vcl/CellStore.h"

#include <algorithm>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace vcl {

namespace {

// 16 bits of length at bit 8 and 40 bits of arena offset at bit 24.
constexpr std::uint64_t kPooledTag = 8;
// The index of a string of its own at bit 8.
constexpr std::uint64_t kLongTag = 9;

constexpr int kChunkShift = 20;
constexpr std::size_t kChunkSize = std::size_t{1} << kChunkShift;
constexpr std::uint64_t kOffsetMask = kChunkSize - 1;
constexpr std::size_t kMaxPooled = 0xFFFF;
// An offset has 40 bits and a chunk uses 20 of them, which leaves 20 bits for the chunk's index.
constexpr std::size_t kMaxChunks = std::size_t{1} << (40 - kChunkShift);

// Below this much garbage compaction is not worth a pass over every handle.
constexpr std::size_t kMinGarbage = std::size_t{1} << 20;

std::size_t PooledLength(std::uint64_t handle) noexcept {
    return (handle >> 8) & 0xFFFF;
}
std::uint64_t PooledOffset(std::uint64_t handle) noexcept {
    return handle >> 24;
}
std::uint64_t Pooled(std::size_t length, std::uint64_t offset) noexcept {
    return kPooledTag | (std::uint64_t{length} << 8) | (offset << 24);
}

std::size_t Cells(int count, int cols) noexcept {
    return static_cast<std::size_t>(count) * static_cast<std::size_t>(cols);
}

// Fresh memory costs a page fault on the first write to each page, and a store of a million
// rows writes tens of thousands of pages. Where the system can map them all in one call,
// that is much cheaper; where it cannot, the pages come one fault at a time as before.
void Prefault([[maybe_unused]] void* data, [[maybe_unused]] std::size_t size) noexcept {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    // Rounds inwards so that only pages wholly inside the block are touched. With 4096-byte pages,
    // a block from 5000 to 15000 gives 8192 to 12288; a block without a whole page gives nothing
    // to map.
    const std::uintptr_t begin = (start + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + size) & ~(page - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
}

template <class T> std::unique_ptr<T[]> Allocate(std::size_t count) {
    // Not zeroed: the caller writes what it uses.
    auto memory = std::make_unique_for_overwrite<T[]>(count);
    Prefault(memory.get(), count * sizeof(T));
    return memory;
}

} // namespace

TCellStore::TCellStore(int cols, int rows) {
    // Columns come first, so that the blocks SetRowCount allocates already have their final width.
    SetColCount(cols);
    SetRowCount(rows);
}

TCellStore::~TCellStore() = default;

std::size_t TCellStore::BlocksFor(int rows) noexcept {
    // Rounds up: 4096 rows need one block, 4097 need two, and none need none.
    return (static_cast<std::size_t>(rows) + kBlockRows - 1) >> kBlockShift;
}

std::string_view TCellStore::ViewOutside(Handle handle) const noexcept {
    if ((handle & kTagMask) == kPooledTag) {
        const Handle offset = PooledOffset(handle);
        // The offset's high bits pick the chunk and its low 20 bits the place in it: 2097157 is
        // byte 5 of chunk 2.
        return {chunks_[offset >> kChunkShift].get() + (offset & kOffsetMask),
                PooledLength(handle)};
    }
    return longs_[handle >> 8];
}

TCellStore::Handle TCellStore::StoreOutside(std::string_view text) {
    if (text.size() <= kMaxPooled)
        return StorePooled(text);
    return StoreLong(text);
}

TCellStore::Handle TCellStore::StorePooled(std::string_view text) {
    const std::size_t size = text.size();
    if (chunks_.empty() || chunkUsed_ + size > kChunkSize) {
        // With no chunk index left, even a short text becomes a string of its own.
        if (chunks_.size() == kMaxChunks)
            return StoreLong(text);
        // The abandoned tail counts as garbage, since only compaction can win it back.
        if (!chunks_.empty())
            garbage_ += kChunkSize - chunkUsed_;
        chunks_.push_back(Allocate<char>(kChunkSize));
        chunkUsed_ = 0;
    }
    const Handle offset = ((chunks_.size() - 1) << kChunkShift) | chunkUsed_;
    std::memcpy(chunks_.back().get() + chunkUsed_, text.data(), size);
    chunkUsed_ += size;
    live_ += size;
    return Pooled(size, offset);
}

TCellStore::Handle TCellStore::StoreLong(std::string_view text) {
    std::size_t index = longs_.size();
    if (freeLongs_.empty()) {
        longs_.emplace_back(text);
    } else {
        // The free index is popped only after the assignment, so if that throws the slot is still
        // listed as free.
        index = freeLongs_.back();
        longs_[index].assign(text);
        freeLongs_.pop_back();
    }
    longBytes_ += text.size();
    return kLongTag | (Handle{index} << 8);
}

void TCellStore::Forget(Handle handle) {
    Release(handle);
    MaybeCompact();
}

// Does the accounting without compacting, and leaves the handle itself unchanged. Handles with
// inline text fall through both branches.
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
        // Once every slot is free, both lists can restart from index 0.
        if (freeLongs_.size() == longs_.size()) {
            longs_.clear();
            freeLongs_.clear();
        }
    }
}

void TCellStore::ClearRows(int from, int to) {
    for (int row = from; row < to; ++row) {
        const Handle* cells = RowAt(row);
        for (int col = 0; col < cols_; ++col)
            if ((cells[col] & kTagMask) > kMaxInline)
                Release(cells[col]);
    }
}

void TCellStore::MaybeCompact() {
    if (live_ == 0) {
        // Nothing in the arena is alive: start it again, keeping one chunk for what comes next.
        if (chunks_.size() > 1)
            chunks_.resize(1);
        chunkUsed_ = 0;
        garbage_ = 0;
        return;
    }
    // Waiting for garbage to exceed the number of cells as well keeps the walk over every handle
    // in proportion to the bytes it can recover.
    if (garbage_ > std::max({live_, Cells(rows_, cols_), kMinGarbage}))
        Compact();
}

void TCellStore::Compact() {
    std::vector<std::unique_ptr<char[]>> fresh;
    fresh.reserve(live_ / kChunkSize + 1);
    std::size_t used = 0;
    std::size_t waste = 0;
    for (int row = 0; row < rows_; ++row) {
        Handle* cells = RowAt(row);
        for (int col = 0; col < cols_; ++col) {
            Handle& cell = cells[col];
            if ((cell & kTagMask) != kPooledTag)
                continue;
            const std::size_t size = PooledLength(cell);
            if (fresh.empty() || used + size > kChunkSize) {
                if (!fresh.empty())
                    waste += kChunkSize - used;
                fresh.push_back(Allocate<char>(kChunkSize));
                used = 0;
            }
            // The old chunks must stay in place until the loop ends, because ViewOutside still
            // reads through the cell's old handle.
            std::memcpy(fresh.back().get() + used, ViewOutside(cell).data(), size);
            cell = Pooled(size, ((fresh.size() - 1) << kChunkShift) | used);
            used += size;
        }
    }
    chunks_ = std::move(fresh);
    chunkUsed_ = used;
    // Live bytes are unchanged by the copy; the only garbage left is the tails of the new chunks.
    garbage_ = waste;
}

void TCellStore::SetRowCount(int rows) {
    rows = std::max(rows, 0);
    if (rows < rows_) {
        // The dropped handles are read while their blocks still exist. Lowering rows_ before
        // MaybeCompact then keeps Compact from copying released texts as if they were live.
        ClearRows(rows, rows_);
        rows_ = rows;
        blocks_.resize(BlocksFor(rows));
        MaybeCompact();
        return;
    }
    while (blocks_.size() < BlocksFor(rows))
        blocks_.push_back(Allocate<Handle>(Cells(kBlockRows, cols_)));
    // Blocks are not zeroed when allocated, and rows dropped before may have left handles.
    for (int row = rows_; row < rows;) {
        // Goes block by block, since rows are contiguous only within one. Growing from 4000 to
        // 5000 rows clears 96 rows up to 4096, then 904 in the next block. The wider type holds a
        // block end beyond the range of int.
        const long long blockEnd = (static_cast<long long>(row >> kBlockShift) + 1) << kBlockShift;
        const int end = static_cast<int>(std::min<long long>(rows, blockEnd));
        std::fill_n(RowAt(row), Cells(end - row, cols_), Handle{0});
        row = end;
    }
    rows_ = rows;
}

void TCellStore::SetColCount(int cols) {
    cols = std::max(cols, 0);
    if (cols == cols_)
        return;
    const int kept = std::min(cols, cols_);
    std::vector<Block> fresh;
    fresh.reserve(blocks_.size());
    for (std::size_t block = 0; block < blocks_.size(); ++block) {
        fresh.push_back(Allocate<Handle>(Cells(kBlockRows, cols)));
        const int first = static_cast<int>(block) << kBlockShift;
        // The last block may be partly used, and its rows past rows_ hold no valid handles to copy
        // or release.
        const int count = std::min(kBlockRows, rows_ - first);
        for (int row = 0; row < count; ++row) {
            // RowAt steps by cols_, so the old width has to stay in force until every block is
            // copied.
            const Handle* from = RowAt(first + row);
            Handle* to = fresh.back().get() + Cells(row, cols);
            // Kept handles are moved as they are; their texts stay where they lie in the arena.
            std::copy_n(from, kept, to);
            std::fill_n(to + kept, cols - kept, Handle{0});
            for (int col = kept; col < cols_; ++col)
                Release(from[col]);
        }
    }
    blocks_ = std::move(fresh);
    cols_ = cols;
    MaybeCompact();
}

std::size_t TCellStore::ArenaBytes() const noexcept {
    return chunks_.size() * kChunkSize;
}

} // namespace vcl
