#pragma once

#include "csv/EntryBlock.h"

#include "textfile/NativeHandle.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace csv {

// Reads a CSV file in chunks of whole lines, one after another, and parses each chunk on one of
// a few threads of its own, while the caller takes the chunks before it, in the file's order.
// The threads take turns at the file: the one that reads the next chunk cuts it after its last
// LF and leaves the rest for the next, then parses it beside the others.
class ChunkRead {
public:
    // Reads up to size bytes at offset; fewer only at the end. May raise.
    using Read = std::function<std::size_t(unsigned char* to, std::size_t size,
                                           textfile::FileOffset offset)>;
    // Parses a chunk of whole lines into the block, as records that begin with the chunk;
    // false when one of them cannot be an entry. May raise.
    using Parse = std::function<bool(std::span<const unsigned char> bytes, EntryBlock& block)>;

    // Reads from offset on in chunks of about chunkBytes, each parsed by the parse of one of
    // threads threads, made for it on that thread. Raises std::system_error when there is no
    // thread to be had.
    ChunkRead(Read read, textfile::FileOffset offset, std::size_t chunkBytes, int threads,
              const std::function<Parse()>& makeParse);
    ~ChunkRead();
    ChunkRead(const ChunkRead&) = delete;
    ChunkRead& operator=(const ChunkRead&) = delete;

    struct Chunk {
        // Where its bytes begin in the file.
        textfile::FileOffset offset = 0;
        // False when one of its records cannot be an entry; the block says nothing then.
        bool parsed = false;
        EntryBlock* block = nullptr;
    };

    // The next chunk, once it is parsed; false after the last. The chunk taken before goes
    // back to the threads. A failure to read or to parse raises here, in its place.
    bool Next(Chunk& chunk);

private:
    struct Slot {
        std::unique_ptr<unsigned char[]> bytes;
        std::size_t capacity = 0;
        std::size_t size = 0;
        textfile::FileOffset offset = 0;
        EntryBlock block;
        bool done = false;
        bool parsed = false;
        std::exception_ptr failure;
    };

    void Run(const std::function<Parse()>& makeParse) noexcept;
    // Tells the threads to stop and waits for them; the constructor's failure and the
    // destructor both end that way.
    void StopThreads() noexcept;
    // Reads the next chunk into the slot; an empty one at the end.
    void ReadChunk(Slot& slot);
    // Makes room for size bytes in the slot, keeping those it holds.
    static void Grow(Slot& slot, std::size_t size);

    Read read_;
    const std::size_t chunkBytes_;

    // The reading, one thread at a time, in the file's order.
    std::mutex readMutex_;
    textfile::FileOffset offset_;
    std::vector<unsigned char> carry_;
    bool atEnd_ = false;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Slot> slots_;
    // Chunks taken by the threads, and given back by the caller.
    std::size_t taken_ = 0;
    std::size_t released_ = 0;
    // The chunk the caller holds, if any.
    std::size_t current_ = 0;
    bool holding_ = false;
    // Set once the last chunk is known: there are count_ of them.
    bool ended_ = false;
    std::size_t count_ = 0;
    bool stopping_ = false;
    // What kept a thread from making its parse.
    std::exception_ptr startFailure_;
    // Last, so that they start once everything above is in place.
    std::vector<std::thread> threads_;
};

} // namespace csv
