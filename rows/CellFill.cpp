#include "rows/CellFill.h"

#include <algorithm>
#include <utility>

namespace vcl {

namespace {

// A Writer takes this much of the arena at a time: enough for a thousand texts, little enough
// that what the last Writers leave of theirs does not count.
constexpr std::size_t kPiece = std::size_t{64} << 10;

} // namespace

TCellFill::~TCellFill() {
    // A block no Writer needed, which only a failed fill leaves, ends the rows.
    std::vector<PageMemory>& blocks = store_.blocks_;
    const auto missing = std::find_if(blocks.begin(), blocks.end(), [](const PageMemory& block) {
        return block.Data() == nullptr;
    });
    if (missing != blocks.end()) {
        const auto kept = static_cast<std::size_t>(missing - blocks.begin());
        blocks.resize(kept);
        store_.capacity_ = kept << TCellStore::kBlockShift;
        store_.rows_ = std::min(store_.rows_, static_cast<int>(store_.capacity_));
    }
    // Every Writer has ended. Their pieces' rests are garbage now; the chunk's end, untouched,
    // goes back to the system.
    for (const Piece& piece : spare_)
        store_.garbage_ += piece.room;
    // What the caller put in its room besides the kept texts is garbage too.
    store_.garbage_ += roomSize_ - roomKept_;
    if (hasChunk_) {
        store_.chunks_[chunk_].Shrink(chunkUsed_);
        // The store's own texts go on in a chunk of their own.
    }
}

void TCellFill::Reserve(int rows) {
    std::unique_lock lock(mutex_);
    if (rows <= store_.rows_)
        return;
    const auto wanted = static_cast<std::size_t>(rows);
    if (store_.stride_ < TCellStore::kBlockRows) {
        // The first block grows by being copied, which must not meet a write into it.
        if (wanted > store_.capacity_) {
            // While Writers are at work the rows go on: a full block at once, which is then
            // never copied again.
            const bool busy = writers_ != 0;
            idle_.wait(lock, [this] { return writers_ == 0; });
            // Rows reserved with no Writer at work yet are all the fill makes, as a whole file
            // counted first: they get a block of their size.
            if (busy)
                store_.Reserve(std::max(rows, TCellStore::kBlockRows));
            else
                store_.Reserve(rows, store_.rows_ <= fresh_);
        }
    } else if (wanted > store_.capacity_) {
        // Only their places: the Writers make the blocks, beside each other.
        const std::size_t count = (wanted + TCellStore::kBlockRows - 1) >> TCellStore::kBlockShift;
        store_.blocks_.resize(count);
        store_.capacity_ = count << TCellStore::kBlockShift;
    }
    store_.rows_ = rows;
}

char* TCellFill::TakeRoom(std::size_t bytes) {
    const std::lock_guard lock(mutex_);
    if (bytes > TCellStore::kMaxChunkSize || store_.chunks_.size() >= TCellStore::kMaxChunks ||
        roomSize_ != 0)
        return nullptr;
    store_.chunks_.emplace_back(bytes, PageMemory::Fill::Any);
    char* const data = store_.chunks_.back().Data();
    roomStart_ = reinterpret_cast<std::uintptr_t>(data);
    roomSize_ = bytes;
    roomOffset_ = TCellStore::Handle{store_.chunks_.size() - 1} << TCellStore::kChunkShift;
    return data;
}

TCellFill::Writer::Writer(TCellFill& fill, std::size_t bytes) : fill_(fill), expected_(bytes) {
    const std::lock_guard lock(fill_.mutex_);
    ++fill_.writers_;
    if (!fill_.spare_.empty()) {
        const Piece piece = fill_.spare_.back();
        fill_.spare_.pop_back();
        tail_ = piece.tail;
        room_ = piece.room;
        offset_ = piece.offset;
    }
}

TCellFill::Writer::~Writer() {
    const std::lock_guard lock(fill_.mutex_);
    if (room_ != 0) {
        // The last piece taken from the chunk goes back to it whole; another waits for the
        // next Writer.
        if (fill_.hasChunk_ && tail_ + room_ == fill_.chunkData_ + fill_.chunkUsed_)
            fill_.chunkUsed_ -= room_;
        else
            fill_.spare_.push_back({tail_, room_, offset_});
    }
    fill_.store_.live_ += live_ + kept_;
    fill_.roomKept_ += kept_;
    --fill_.writers_;
    fill_.idle_.notify_all();
}

void TCellFill::Writer::UseBlock(int block) {
    std::unique_lock lock(fill_.mutex_);
    TCellStore& store = fill_.store_;
    const auto index = static_cast<std::size_t>(block);
    std::vector<std::size_t>& making = fill_.makingBlocks_;
    while (store.blocks_[index].Data() == nullptr) {
        if (std::find(making.begin(), making.end(), index) != making.end()) {
            fill_.made_.wait(lock);
            continue;
        }
        making.push_back(index);
        lock.unlock();
        PageMemory fresh;
        try {
            fresh = PageMemory(static_cast<std::size_t>(TCellStore::kBlockRows) *
                               static_cast<std::size_t>(store.cols_) * sizeof(Handle));
        } catch (...) {
            lock.lock();
            std::erase(making, index);
            fill_.made_.notify_all();
            throw;
        }
        lock.lock();
        store.blocks_[index] = std::move(fresh);
        std::erase(making, index);
        fill_.made_.notify_all();
    }
    block_ = block;
    base_ = reinterpret_cast<Handle*>(store.blocks_[index].Data());
    stride_ = static_cast<std::size_t>(store.stride_);
}

TCellFill::Writer::Handle TCellFill::Writer::Outside(std::string_view text) {
    if (text.size() <= TCellStore::kMaxPooled && NextPiece(text.size())) {
        const std::size_t size = text.size();
        TCellStore::CopyText(tail_, text.data(), size);
        const Handle handle = TCellStore::kPooledTag | (Handle{size} << 8) | (offset_ << 24);
        tail_ += size;
        room_ -= size;
        offset_ += size;
        live_ += size;
        return handle;
    }
    const std::lock_guard lock(fill_.mutex_);
    return fill_.store_.StoreLong(text);
}

void TCellFill::Writer::Forget(Handle handle) {
    const std::lock_guard lock(fill_.mutex_);
    fill_.store_.Release(handle);
}

bool TCellFill::Writer::NextPiece(std::size_t least) {
    std::unique_lock lock(fill_.mutex_);
    TCellStore& store = fill_.store_;
    store.garbage_ += room_;
    room_ = 0;
    while (!fill_.hasChunk_ || fill_.chunkSize_ - fill_.chunkUsed_ < least) {
        if (fill_.makingChunk_) {
            fill_.made_.wait(lock);
            continue;
        }
        if (store.chunks_.size() >= TCellStore::kMaxChunks)
            return false;
        // The first chunk as large as the first Writer expects, so that a small file takes
        // one chunk of about its size; the others as large as chunks come.
        const std::size_t size = fill_.hasChunk_
                                     ? TCellStore::kMaxChunkSize
                                     : std::clamp(expected_, kPiece, TCellStore::kMaxChunkSize);
        fill_.makingChunk_ = true;
        lock.unlock();
        PageMemory fresh;
        try {
            // Only the texts written are ever read.
            fresh = PageMemory(size, PageMemory::Fill::Any);
        } catch (...) {
            lock.lock();
            fill_.makingChunk_ = false;
            fill_.made_.notify_all();
            throw;
        }
        lock.lock();
        fill_.makingChunk_ = false;
        fill_.made_.notify_all();
        if (fill_.hasChunk_)
            store.chunks_[fill_.chunk_].Shrink(fill_.chunkUsed_);
        store.chunks_.push_back(std::move(fresh));
        fill_.hasChunk_ = true;
        fill_.chunk_ = store.chunks_.size() - 1;
        fill_.chunkData_ = store.chunks_.back().Data();
        fill_.chunkSize_ = size;
        fill_.chunkUsed_ = 0;
    }
    // A rest too small to be a piece goes with this one.
    const std::size_t left = fill_.chunkSize_ - fill_.chunkUsed_;
    std::size_t piece = std::max(least, kPiece);
    if (left < piece + kPiece)
        piece = left;
    tail_ = fill_.chunkData_ + fill_.chunkUsed_;
    room_ = piece;
    offset_ = (Handle{fill_.chunk_} << TCellStore::kChunkShift) | fill_.chunkUsed_;
    fill_.chunkUsed_ += piece;
    return true;
}

} // namespace vcl
