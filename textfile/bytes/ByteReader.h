#pragma once

#include "textfile/io/LockedFile.h"

#include <cstddef>
#include <string>

namespace textfile {

// A file read as it is, byte for byte, in blocks, for formats whose lines are not the record
// file's: no line rule, no Ctrl-Z rule. It shares the file with other readers only, as every
// opening does, and holds it from Open until it goes.
class ByteReader {
public:
    explicit ByteReader(std::string name);

    // Opens the existing file. Returns 0, or the error number of the failure.
    [[nodiscard]] int Open() noexcept;

    // Reads up to size bytes from offset; fewer only at the end of the file, 0 past it.
    // A failure raises EInOutError.
    std::size_t ReadAt(char* buffer, std::size_t size, FileOffset offset);

    [[nodiscard]] bool IsOpen() const noexcept { return file_.IsOpen(); }
    // The file's size when it was opened.
    [[nodiscard]] FileOffset Size() const noexcept { return file_.Size(); }

private:
    std::string name_;
    LockedFile file_;
};

} // namespace textfile
