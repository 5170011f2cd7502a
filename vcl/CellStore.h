#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// The texts of a grid's cells as bytes, kept compactly for millions of rows. Every cell is one
// 8-byte handle: a text of up to 7 bytes lives inside it, a longer one in a shared arena of
// large chunks, and a very long one in a string of its own. Handles are kept in blocks of rows,
// so adding a row never moves the rows before it. Overwritten texts leave garbage in the
// arena, which is compacted once there is more garbage than live text.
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

    // Empty outside the store. The view is valid until the store is next changed.
    std::string_view Get(int col, int row) const noexcept {
        if (!Holds(col, row))
            return {};
        return View(RowAt(row)[col]);
    }
    // Ignored outside the store. The text may be a view of another cell of this store.
    void Set(int col, int row, std::string_view text) {
        if (!Holds(col, row))
            return;
        Handle& cell = RowAt(row)[col];
        const Handle old = cell;
        // The new text is copied before the old one goes, as it may be the old one.
        cell = text.size() <= kMaxInline ? Inline(text) : StoreOutside(text);
        if ((old & kTagMask) > kMaxInline)
            Forget(old);
    }

    // Bytes of the texts that do not fit in their handles, and the arena bytes allocated for
    // them (live texts, garbage and the unused tail).
    std::size_t LiveBytes() const noexcept { return live_ + longBytes_; }
    std::size_t ArenaBytes() const noexcept;

private:
    using Handle = std::uint64_t;
    using Block = std::unique_ptr<Handle[]>;

    // A handle's lowest byte says what it holds. Up to 7 it is the length of a text kept in
    // the handle's other bytes, lowest first, so that on a little-endian machine they lie in
    // memory in text order and can be viewed in place.
    static constexpr Handle kTagMask = 0xFF;
    static constexpr std::size_t kMaxInline = 7;
    static constexpr int kBlockShift = 12;
    static constexpr int kBlockRows = 1 << kBlockShift;

    static std::size_t BlocksFor(int rows) noexcept;
    bool Holds(int col, int row) const noexcept {
        return col >= 0 && col < cols_ && row >= 0 && row < rows_;
    }
    Handle* RowAt(int row) const noexcept {
        return blocks_[static_cast<std::size_t>(row >> kBlockShift)].get() +
               static_cast<std::size_t>(row & (kBlockRows - 1)) * static_cast<std::size_t>(cols_);
    }
    static Handle Inline(std::string_view text) noexcept {
        Handle handle = text.size();
        for (std::size_t i = 0; i < text.size(); ++i)
            handle |= Handle{static_cast<unsigned char>(text[i])} << (8 * (i + 1));
        return handle;
    }
    static_assert(std::endian::native == std::endian::little,
                  "short texts are viewed in place inside their handles");
    std::string_view View(const Handle& handle) const noexcept {
        const Handle tag = handle & kTagMask;
        if (tag <= kMaxInline)
            return {reinterpret_cast<const char*>(&handle) + 1, static_cast<std::size_t>(tag)};
        return ViewOutside(handle);
    }
    std::string_view ViewOutside(Handle handle) const noexcept;
    Handle StoreOutside(std::string_view text);
    // Releases a text kept outside its handle.
    void Forget(Handle handle);
    Handle StorePooled(std::string_view text);
    Handle StoreLong(std::string_view text);
    void Release(Handle handle);
    void ClearRows(int from, int to);
    void MaybeCompact();
    void Compact();

    int cols_ = 0;
    int rows_ = 0;
    std::vector<Block> blocks_;

    // The arena: texts never cross a chunk's end, so a chunk's tail may stay unused.
    std::vector<std::unique_ptr<char[]>> chunks_;
    std::size_t chunkUsed_ = 0;
    std::size_t live_ = 0;
    std::size_t garbage_ = 0;

    std::vector<std::string> longs_;
    std::vector<std::size_t> freeLongs_;
    std::size_t longBytes_ = 0;
};

} // namespace vcl
