#include "textfile/bytes/ByteReader.h"

#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"
#include "textfile/io/Io.h"

#include <fcntl.h>

#include <utility>

namespace textfile {

ByteReader::ByteReader(std::string name) : name_(std::move(name)) {}

int ByteReader::Open() noexcept {
    file_ = LockedFile();
    return LockedFile::Open(kCurrentFolder, name_, O_RDONLY, LockedFile::Lock::Shared, file_);
}

std::size_t ByteReader::ReadAt(char* buffer, std::size_t size, FileOffset offset) {
    if (!file_.IsOpen())
        throw EInOutError(ErrorNumber::FileNotOpen);
    // A single read may return less than asked before the end; only 0 says the end is there.
    std::size_t done = 0;
    while (done < size) {
        const std::size_t got = io::ReadAt(file_.Fd(), buffer + done, size - done,
                                           offset + static_cast<FileOffset>(done));
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

} // namespace textfile
