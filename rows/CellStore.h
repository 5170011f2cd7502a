#pragma once

#include "rows/PageMemory.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

class TCellFill;
class TTextFinder;

// The texts of a grid's cells as bytes, kept compactly for millions of rows. Every cell is one
// 8-byte handle: a text of up to 7 bytes lives inside it, a longer one in a shared arena of
// large chunks, and a very long one in a string of its own. Handles are kept in blocks of rows,
// column by column, so adding a row never moves the rows before it and a pass down one column
// reads only that column. Overwritten texts leave garbage in the arena, which is compacted
// once there is more garbage than live text.
class TCellStore {
public:
    TCellStore(int cols, int rows);
    ~TCellStore();
    TCellStore(const TCellStore&) = delete;
    TCellStore& operator=(const TCellStore&) = delete;

    int ColCount() const noexcept { return cols_; }
    int RowCount() const noexcept { return rows_; }
    // New rows and columns are empty; the cells of dropped ones are gone for good.
    void SetColCount(int cols);
    void SetRowCount(int rows);
    // Removes these rows (increasing, each in the store); the rows after them move up.
    void RemoveRows(std::span<const int> rows);
    // One empty row more, in amortised constant time: the way a store is filled.
    void AddRow() {
        if (static_cast<std::size_t>(rows_) < capacity_)
            ++rows_;
        else
            SetRowCount(rows_ + 1);
    }

    // Empty outside the store. The view is valid until the store is next changed.
    std::string_view Get(int col, int row) const noexcept {
        if (!Holds(col, row))
            return {};
        return View(At(col, row));
    }
    // Ignored outside the store. The text may be a view of another cell of this store.
    void Set(int col, int row, std::string_view text) {
        if (!Holds(col, row))
            return;
        Handle& cell = At(col, row);
        const Handle old = cell;
        // The new text is copied before the old one goes, as it may be the old one.
        if (text.size() <= kMaxInline)
            cell = Inline(text);
        else if (text.size() <= room_ && text.size() <= kMaxPooled)
            cell = Append(text);
        else
            cell = StoreOutside(text);
        if ((old & kTagMask) > kMaxInline)
            Forget(old);
    }

    // Writes each row's number, counted from 0, into the column's cells from row `from` on.
    void SetNumbers(int col, int from);

    // The first row from `from` up to, not including, `to` one of whose cells in columns
    // firstCol to lastCol holds the text, or -1. Each cell is searched where it is kept, so a
    // text never matches across the end of one cell and the start of the next.
    int FindRow(const TTextFinder& text, int firstCol, int lastCol, int from,
                int to) const noexcept;

    // Sets in `found` (one bit a row: row r in word r / 64 at bit r % 64) the bit of every row
    // from `from` up to, not including, `to` one of whose cells in columns firstCol to lastCol
    // holds the text, as FindRow finds it; with `among`, bits alike, only of the rows set
    // there. A row set already is not searched again, nor are rows past what `found` holds.
    // Gives how many bits it set. The 64 rows of a word are searched column by column,
    // straight from the handles.
    std::size_t FindRows(const TTextFinder& text, int firstCol, int lastCol, int from, int to,
                         std::span<std::uint64_t> found,
                         std::span<const std::uint64_t> among = {}) const noexcept;

    // Bytes of the texts that do not fit in their handles, and the arena bytes allocated for
    // them (live texts, garbage and the unused tail).
    std::size_t LiveBytes() const noexcept { return live_ + longBytes_; }
    std::size_t ArenaBytes() const noexcept;

private:
    friend class TCellFill;
    using Handle = std::uint64_t;

    // A handle's lowest byte says what it holds. Up to 7 it is the length of a text kept in
    // the handle's other bytes, lowest first, so that on a little-endian machine they lie in
    // memory in text order and can be viewed in place.
    static constexpr Handle kTagMask = 0xFF;
    static constexpr std::size_t kMaxInline = 7;
    // 16 bits of length at bit 8 and 40 bits of arena offset at bit 24.
    static constexpr Handle kPooledTag = 8;
    // The index of a string of its own at bit 8.
    static constexpr Handle kLongTag = 9;
    static constexpr std::size_t kMaxPooled = 0xFFFF;
    // An arena offset is a chunk's index above the offset inside it.
    static constexpr int kChunkShift = 21;
    static constexpr std::size_t kMaxChunkSize = std::size_t{1} << kChunkShift;
    static constexpr std::size_t kMaxChunks = std::size_t{1} << (40 - kChunkShift);
    static constexpr Handle kOffsetMask = (Handle{1} << kChunkShift) - 1;
    static std::size_t PooledLength(Handle handle) noexcept { return (handle >> 8) & 0xFFFF; }
    static Handle PooledOffset(Handle handle) noexcept { return handle >> 24; }
    // A full block holds this many rows; a store smaller than that has one block of its size.
    static constexpr int kBlockShift = 16;
    static constexpr int kBlockRows = 1 << kBlockShift;

    // A negative index turns into a huge unsigned one, so one comparison each suffices.
    bool Holds(int col, int row) const noexcept {
        return static_cast<unsigned>(col) < static_cast<unsigned>(cols_) &&
               static_cast<unsigned>(row) < static_cast<unsigned>(rows_);
    }
    // The handles of a column within a block.
    Handle* Column(std::size_t block, int col) noexcept {
        return reinterpret_cast<Handle*>(blocks_[block].Data()) +
               static_cast<std::size_t>(col) * static_cast<std::size_t>(stride_);
    }
    const Handle* Column(std::size_t block, int col) const noexcept {
        return reinterpret_cast<const Handle*>(blocks_[block].Data()) +
               static_cast<std::size_t>(col) * static_cast<std::size_t>(stride_);
    }
    Handle& At(int col, int row) noexcept {
        return Column(static_cast<std::size_t>(row >> kBlockShift),
                      col)[static_cast<std::size_t>(row & (kBlockRows - 1))];
    }
    const Handle& At(int col, int row) const noexcept {
        return Column(static_cast<std::size_t>(row >> kBlockShift),
                      col)[static_cast<std::size_t>(row & (kBlockRows - 1))];
    }
    // Builds the handle of a text of up to 7 bytes without reading past its end.
    static Handle Inline(std::string_view text) noexcept {
        const std::size_t size = text.size();
        const char* bytes = text.data();
        Handle packed = 0;
        if (size >= 4) {
            std::uint32_t head = 0;
            std::uint32_t tail = 0;
            std::memcpy(&head, bytes, 4);
            std::memcpy(&tail, bytes + size - 4, 4);
            packed = head | (Handle{tail} << (8 * (size - 4)));
        } else if (size > 0) {
            packed = Byte(bytes, 0) | (Byte(bytes, size / 2) << (8 * (size / 2))) |
                     (Byte(bytes, size - 1) << (8 * (size - 1)));
        }
        return size | (packed << 8);
    }
    static Handle Byte(const char* bytes, std::size_t at) noexcept {
        return Handle{static_cast<unsigned char>(bytes[at])};
    }
    static_assert(std::endian::native == std::endian::little,
                  "short texts are viewed in place inside their handles");
    std::string_view View(const Handle& handle) const noexcept {
        const Handle tag = handle & kTagMask;
        if (tag <= kMaxInline)
            return {reinterpret_cast<const char*>(&handle) + 1, static_cast<std::size_t>(tag)};
        return ViewOutside(handle);
    }
    // Puts a text of more than 7 bytes that fits in the current chunk at the chunk's end.
    Handle Append(std::string_view text) noexcept {
        const std::size_t size = text.size();
        char* const to = tail_;
        const Handle offset = tailOffset_;
        // Moved on before the copy, whose stores the compiler cannot tell apart from ours.
        tail_ = to + size;
        room_ -= size;
        tailOffset_ = offset + size;
        live_ += size;
        CopyText(to, text.data(), size);
        return kPooledTag | (Handle{size} << 8) | (offset << 24);
    }
    // Most texts are short, and a call to copy a few bytes costs more than the copy.
    static void CopyText(char* to, const char* from, std::size_t size) noexcept {
        if (size <= 16) {
            std::uint64_t head = 0;
            std::uint64_t tail = 0;
            std::memcpy(&head, from, 8);
            std::memcpy(&tail, from + size - 8, 8);
            std::memcpy(to, &head, 8);
            std::memcpy(to + size - 8, &tail, 8);
        } else if (size <= 32) {
            char pieces[32];
            std::memcpy(pieces, from, 16);
            std::memcpy(pieces + 16, from + size - 16, 16);
            std::memcpy(to, pieces, 16);
            std::memcpy(to + size - 16, pieces + 16, 16);
        } else {
            std::memcpy(to, from, size);
        }
    }
    std::string_view ViewOutside(Handle handle) const noexcept;
    // Whether a cell's text holds the text looked for (CellSearch.cpp, with the search).
    bool CellHolds(const TTextFinder& text, Handle handle) const noexcept;
    Handle StoreOutside(std::string_view text);
    // Releases a text kept outside its handle.
    void Forget(Handle handle);
    Handle StorePooled(std::string_view text);
    Handle StoreLong(std::string_view text);
    void Release(Handle handle);
    void AddChunk();
    void SetTail(std::size_t used) noexcept;
    void Reserve(int rows, bool exact = false);
    void DropRows(int rows);
    void ZeroRows(int from, int to) noexcept;
    void MaybeCompact();
    void Compact();

    int cols_ = 0;
    int rows_ = 0;
    // Rows a block holds, and rows all blocks hold. Every handle past the last row is empty.
    int stride_ = 0;
    std::size_t capacity_ = 0;
    std::vector<PageMemory> blocks_;

    // The arena: texts never cross a chunk's end, so a chunk's tail may stay unused. The first
    // chunks are small, so that a small grid stays small.
    std::vector<PageMemory> chunks_;
    char* tail_ = nullptr;
    std::size_t room_ = 0;
    Handle tailOffset_ = 0;
    std::size_t live_ = 0;
    std::size_t garbage_ = 0;

    std::vector<std::string> longs_;
    std::vector<std::size_t> freeLongs_;
    std::size_t longBytes_ = 0;
};

} // namespace vcl
