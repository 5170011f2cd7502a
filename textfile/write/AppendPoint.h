#pragma once

#include "textfile/NativeHandle.h"

#include <string>

namespace textfile {

// Where the lines of an append go, found in one pass over the file that counts its lines the
// way they are read: a line ends at LF, and an unterminated last line counts.
class AppendPoint {
public:
    static AppendPoint Find(NativeHandle fd, FileOffset size, int linesPerEntry);

    // The data ends at a Ctrl-Z where an entry would begin, before the end of the file: the
    // lines go in there, in front of it.
    [[nodiscard]] bool InsideFile() const noexcept { return insideFile_; }
    // The end of the file, or the Ctrl-Z.
    [[nodiscard]] FileOffset Offset() const noexcept { return offset_; }
    // At the end of the file: the bytes that end the last line and complete the last entry.
    [[nodiscard]] const std::string& Mend() const noexcept { return mend_; }

private:
    FileOffset offset_ = 0;
    bool insideFile_ = false;
    std::string mend_;
};

} // namespace textfile
