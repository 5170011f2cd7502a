#pragma once

#include "csv/BlockReadAhead.h"

#include "textfile/ByteReader.h"

#include <cstddef>
#include <memory>
#include <string>

namespace csv {

// A file's bytes in large blocks, with a few bytes ahead always in view, so that a reader can
// look past a CR or into a character of several bytes without caring where a block ends. A
// file of more than one block is read ahead on a thread of its own while the blocks before
// are parsed.
class BlockBuffer {
public:
    explicit BlockBuffer(std::string name);
    // The bytes of a text held in memory instead of a file's, seen in the same blocks.
    struct Text {
        std::string bytes;
    };
    explicit BlockBuffer(Text text);
    ~BlockBuffer();
    BlockBuffer(const BlockBuffer&) = delete;
    BlockBuffer& operator=(const BlockBuffer&) = delete;

    // Opens the file. Returns 0, or the error number of the failure.
    [[nodiscard]] int Open() noexcept;

    // Back to the first byte.
    void Rewind();

    // Whether count bytes are there from the position on; reads on as needed. Fewer are
    // there only at the end of the file.
    bool Ensure(std::size_t count) {
        if (end_ - at_ >= count)
            return true;
        return Refill(count);
    }

    // The bytes from the position to the end of what is read so far.
    [[nodiscard]] const unsigned char* Here() const noexcept { return data_ + at_; }
    [[nodiscard]] std::size_t Available() const noexcept { return end_ - at_; }
    void Skip(std::size_t count) noexcept { at_ += count; }

private:
    bool Refill(std::size_t count);
    // Carries the kept bytes in front of the next block from the thread.
    void TakeAhead(std::size_t kept);

    // Reads up to size bytes at next_ from the file or the text; fewer only at the end.
    std::size_t ReadBlock(unsigned char* to, std::size_t size);

    textfile::ByteReader file_;
    std::string text_;
    bool inMemory_ = false;
    // The block read here, and the one in use: this one or the thread's.
    std::unique_ptr<unsigned char[]> own_;
    unsigned char* data_;
    std::unique_ptr<BlockReadAhead> ahead_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    textfile::FileOffset next_ = 0;
    bool ended_ = false;
};

} // namespace csv
