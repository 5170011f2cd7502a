#pragma once

#include "textfile/AnsiString.h"

#include <cstddef>
#include <cstdint>

namespace textfile {

class LineReader;

// The part of reading that runs for nearly every line, kept inline where lines are read, as a
// buffered stream's next-character macro is: where the next line starts in the chunk in
// memory, and where the lines after it end as long as they hold nothing unusual. The reader
// that owns the chunk keeps the cursor up to date and does everything else.
class LineCursor {
public:
    // Reads the next line into text and returns true when it is an ordinary one; false leaves
    // the line, and text, to the reader.
    bool Next(AnsiString& text) {
        if (next_ == ordinaryLines_)
            return false;
        const std::size_t lf = ends_[next_++];
        const char* const start = chunk_ + position_;
        std::size_t length = lf - position_;
        if (length != 0 && start[length - 1] == '\r')
            --length;
        // Cheaper than assign, which has to allow for a text that overlaps the string.
        text.clear();
        text.append(start, length);
        position_ = lf + 1;
        return true;
    }

    // True when data follows for certain; false only says that the reader must look.
    [[nodiscard]] bool DataAhead() const noexcept {
        return position_ < dataEnd_ && chunk_[position_] != kCtrlZ;
    }

private:
    friend class LineReader;

    const char* chunk_ = nullptr;
    const std::uint32_t* ends_ = nullptr;
    std::size_t position_ = 0;
    // Where the chunk ends, or the data before it.
    std::size_t dataEnd_ = 0;
    // The index of the next line end, and of the first that ends a line the reader must read.
    std::size_t next_ = 0;
    std::size_t ordinaryLines_ = 0;
};

} // namespace textfile
