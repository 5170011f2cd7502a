#pragma once

#include "textfile/NativeHandle.h"

#include <cstddef>
#include <memory>
#include <string_view>

namespace textfile {

// Reads a file's first bytes from its start, a large block at a time, for a pass that looks at
// every byte once and copies most of them on.
class ByteSource {
public:
    // The bytes [from, end) of fd, which must stay open as long as this object; fewer where
    // the file ends before.
    ByteSource(NativeHandle fd, FileOffset end, FileOffset from = 0);

    // The bytes not yet taken, reading the next block once they are used up; empty at the
    // end. Raises EInOutError when the read fails.
    std::string_view Peek();
    // Takes the first count bytes of what Peek returned; they stay where Peek showed them
    // until the next Peek.
    void Skip(std::size_t count) noexcept { at_ += count; }

    // Where the next byte lies in the file.
    [[nodiscard]] FileOffset Offset() const noexcept {
        return start_ + static_cast<FileOffset>(at_);
    }

private:
    NativeHandle fd_;
    FileOffset end_;
    std::unique_ptr<char[]> buffer_;
    // Where the block in the buffer begins in the file, and how much of it is read and taken.
    FileOffset start_ = 0;
    std::size_t filled_ = 0;
    std::size_t at_ = 0;
};

} // namespace textfile
