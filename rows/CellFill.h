#pragma once

#include "rows/CellStore.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

namespace vcl {

// Fills a cell store's rows from several threads at once, each through a Writer of its own:
// the rows are first made there, one call at a time and in order, and then each thread writes
// the cells of its own rows, its longer texts into pieces of the arena of its own, taken a
// few dozen KiB at a time. Nothing else may use the store meanwhile.
class TCellFill {
public:
    explicit TCellFill(TCellStore& store) noexcept : store_(store), fresh_(store.rows_) {}
    // Gives the unused end of the arena's last chunk back.
    ~TCellFill();
    TCellFill(const TCellFill&) = delete;
    TCellFill& operator=(const TCellFill&) = delete;

    // Makes the store at least rows rows long, so that Writers may write them. Called one at a
    // time; it waits while a Writer is at work when the store's first block must grow. Full
    // blocks are made when a Writer first needs them.
    void Reserve(int rows);

    // Room in the arena for bytes the caller puts there itself, not zeroed, or nullptr when
    // the arena cannot take them in one chunk. A text a Writer is given that lies in it is
    // then kept where it is instead of being copied. Called at most once, before any Writer.
    char* TakeRoom(std::size_t bytes);

    // One thread's writes, into rows made by Reserve; it ends before the next Reserve that
    // concerns its rows can come. Every cell is written once.
    class Writer {
        using Handle = TCellStore::Handle;

    public:
        // Room for bytes more bytes of texts is taken at once.
        Writer(TCellFill& fill, std::size_t bytes);
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;

        void Set(int col, int row, std::string_view text) {
            Handle handle = 0;
            const std::size_t size = text.size();
            // Where the text lies in the caller's room, if it does (a text elsewhere is far
            // from it, past its end or before its start, which wraps around).
            const std::uintptr_t inRoom =
                reinterpret_cast<std::uintptr_t>(text.data()) - fill_.roomStart_;
            if (size <= TCellStore::kMaxInline) {
                handle = TCellStore::Inline(text);
            } else if (inRoom < fill_.roomSize_ && size <= fill_.roomSize_ - inRoom &&
                       size <= TCellStore::kMaxPooled) {
                handle = TCellStore::kPooledTag | (Handle{size} << 8) |
                         ((fill_.roomOffset_ + inRoom) << 24);
                kept_ += size;
            } else if (size <= room_ && size <= TCellStore::kMaxPooled) {
                TCellStore::CopyText(tail_, text.data(), size);
                handle = TCellStore::kPooledTag | (Handle{size} << 8) | (offset_ << 24);
                tail_ += size;
                room_ -= size;
                offset_ += size;
                live_ += size;
            } else {
                handle = Outside(text);
            }
            Handle& cell = Cell(col, row);
            // A row made by this fill held nothing, and its handles need not be read: in a
            // store filled from empty the writes then never wait for memory.
            if (row < fill_.fresh_ && (cell & TCellStore::kTagMask) > TCellStore::kMaxInline)
                Forget(cell);
            cell = handle;
        }

    private:
        Handle& Cell(int col, int row) {
            const int block = row >> TCellStore::kBlockShift;
            if (block != block_)
                UseBlock(block);
            return base_[static_cast<std::size_t>(col) * stride_ +
                         static_cast<std::size_t>(row & (TCellStore::kBlockRows - 1))];
        }
        void UseBlock(int block);
        Handle Outside(std::string_view text);
        void Forget(Handle handle);
        // Another piece of the arena, for at least least bytes, or false when the arena is
        // full.
        bool NextPiece(std::size_t least);

        TCellFill& fill_;
        std::size_t expected_;
        int block_ = -1;
        Handle* base_ = nullptr;
        std::size_t stride_ = 0;
        char* tail_ = nullptr;
        std::size_t room_ = 0;
        Handle offset_ = 0;
        std::size_t live_ = 0;
        // Bytes of texts kept where they lie in the caller's room.
        std::size_t kept_ = 0;
    };

private:
    TCellStore& store_;
    // The rows from here on were empty when the fill began.
    const int fresh_;
    std::mutex mutex_;
    std::condition_variable idle_;
    int writers_ = 0;
    // Blocks of rows and a chunk of the arena are made by the first Writer that needs them,
    // outside the lock; the others wait for them.
    std::condition_variable made_;
    std::vector<std::size_t> makingBlocks_;
    bool makingChunk_ = false;
    // The arena chunk the Writers take their pieces from, and how much of it is taken.
    bool hasChunk_ = false;
    std::size_t chunk_ = 0;
    char* chunkData_ = nullptr;
    std::size_t chunkSize_ = 0;
    std::size_t chunkUsed_ = 0;
    // The caller's room (see TakeRoom): where it starts, its size, its arena offset, and the
    // bytes of texts kept there.
    std::uintptr_t roomStart_ = 0;
    std::size_t roomSize_ = 0;
    TCellStore::Handle roomOffset_ = 0;
    std::size_t roomKept_ = 0;
    // What ended Writers left of their pieces, for the next ones.
    struct Piece {
        char* tail;
        std::size_t room;
        TCellStore::Handle offset;
    };
    std::vector<Piece> spare_;
};

} // namespace vcl
