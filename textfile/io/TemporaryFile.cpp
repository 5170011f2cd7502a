#include "textfile/io/TemporaryFile.h"

#include <utility>

// What a new file does the same on every system; making, renaming and removing it are each
// system's own.
namespace textfile {

TemporaryFile::~TemporaryFile() {
    Remove();
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : folderFd_(other.folderFd_), name_(std::exchange(other.name_, {})), fd_(std::move(other.fd_)) {
}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
    if (this != &other) {
        Remove();
        folderFd_ = other.folderFd_;
        name_ = std::exchange(other.name_, {});
        fd_ = std::move(other.fd_);
    }
    return *this;
}

} // namespace textfile
