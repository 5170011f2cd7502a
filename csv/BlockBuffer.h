#pragma once

#include "csv/BlockReadAhead.h"

#include "textfile/bytes/ByteReader.h"

#include <cstddef>
#include <memory>
#include <string>

namespace csv {

// A file's bytes in large blocks, with a few bytes ahead always in view, so that a reader can
// look past a CR or into a character of several bytes without caring where a block ends. A
// file of more than one block is read ahead on a thread of its own while the blocks before
// are parsed. It may also view bytes that lie elsewhere in memory, as the whole of its data.
class BlockBuffer {
public:
    explicit BlockBuffer(std::string name);
    // The bytes of a text held in memory instead of a file's, seen in the same blocks.
    struct Text {
        std::string bytes;
        // The bytes are UTF-8 for certain, as text the program made from the clipboard's is:
        // then a reader need not read them through to find their encoding.
        bool utf8 = false;
    };
    explicit BlockBuffer(Text text);
    // No bytes yet: for View.
    BlockBuffer();
    ~BlockBuffer();
    BlockBuffer(const BlockBuffer&) = delete;
    BlockBuffer& operator=(const BlockBuffer&) = delete;

    // Opens the file. Returns 0, or the error number of the failure.
    [[nodiscard]] int Open() noexcept;

    // Back to the first byte, or to the byte at offset.
    void Rewind(textfile::FileOffset offset = 0);

    // From now on the data is the size bytes at bytes, which must stay as they are while
    // they are in use; they are not copied.
    void View(const unsigned char* bytes, std::size_t size) noexcept;

    // The size of the file when it was opened, or of the text.
    [[nodiscard]] std::size_t Size() const noexcept {
        return inMemory_ ? text_.size() : static_cast<std::size_t>(file_.Size());
    }

    // Whether the data is a text known to be UTF-8.
    [[nodiscard]] bool KnownUtf8() const noexcept { return knownUtf8_; }

    // Whether everything from the position to the end of the data is read in.
    [[nodiscard]] bool Ended() const noexcept { return ended_; }
    // The file's offset of the position.
    [[nodiscard]] textfile::FileOffset Offset() const noexcept {
        return next_ - static_cast<textfile::FileOffset>(end_ - at_);
    }

    // Reads up to size bytes at offset from the file or the text, as they are; fewer only at
    // the end. The position stays where it is. A failure raises EInOutError.
    std::size_t ReadAt(unsigned char* to, std::size_t size, textfile::FileOffset offset);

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

    textfile::ByteReader file_;
    std::string text_;
    bool inMemory_ = false;
    bool knownUtf8_ = false;
    // The block read here, and the one in use: this one or the thread's.
    std::unique_ptr<unsigned char[]> own_;
    const unsigned char* data_ = nullptr;
    std::unique_ptr<BlockReadAhead> ahead_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    textfile::FileOffset next_ = 0;
    bool ended_ = false;
    // The blocks read here since the last rewind: the read-ahead starts with the second.
    std::size_t blocksRead_ = 0;
};

} // namespace csv
