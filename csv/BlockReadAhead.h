#pragma once

#include "textfile/bytes/ByteReader.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace csv {

// Reads a file's blocks one after another on a thread of its own, a few ahead of the one in
// use, so that parsing one block and reading the next go on side by side. Each block has room
// in front of it for a few bytes carried over from the block before.
class BlockReadAhead {
public:
    struct Block {
        // The room in front, then the bytes read.
        unsigned char* start = nullptr;
        std::size_t size = 0;
    };

    // Reads file from offset on in blocks of blockSize, each with front bytes of room before
    // it. The file must stay open as long as this object. Raises std::system_error when
    // there is no thread to be had.
    BlockReadAhead(textfile::ByteReader& file, textfile::FileOffset offset, std::size_t blockSize,
                   std::size_t front);
    ~BlockReadAhead();
    BlockReadAhead(const BlockReadAhead&) = delete;
    BlockReadAhead& operator=(const BlockReadAhead&) = delete;

    // The next block, fewer bytes than a block's size only at the end of the file; the block
    // returned before goes back to the thread and must no longer be used. A failed read
    // raises EInOutError here.
    Block Next();

private:
    void Run() noexcept;

    static constexpr std::size_t kSlots = 3;
    textfile::ByteReader& file_;
    textfile::FileOffset offset_;
    const std::size_t blockSize_;
    const std::size_t front_;
    std::unique_ptr<unsigned char[]> memory_;
    std::size_t sizes_[kSlots] = {};

    std::mutex mutex_;
    std::condition_variable changed_;
    // Blocks read by the thread, and taken by the reader.
    std::size_t read_ = 0;
    std::size_t taken_ = 0;
    bool finished_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
    // Last, so that it starts once everything above is in place.
    std::thread thread_;
};

} // namespace csv
