#pragma once

#include "textfile/io/FileDescriptor.h"

#include <cstdint>
#include <string>

namespace textfile {

// A regular file opened and holding the sharing lock: shared for readers, exclusive for a
// writer. The lock goes with the descriptor. On Linux it is a flock; on Windows it is the share
// mode the file is opened with, which lets others read only.
class LockedFile {
public:
    enum class Lock { Shared, Exclusive };

    // Which file it was and how it stood when the lock was taken: equal versions mean that
    // nothing was written to the file in between.
    // On Windows the device is the volume's serial number and the inode the file's index.
    struct Version {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        long long modifiedSeconds = 0;
        long nanoseconds = 0;
        bool operator==(const Version&) const = default;
    };

    LockedFile() noexcept = default;

    // Opens path (relative to folderFd, or to the current directory for kCurrentFolder) with
    // the access flags given (O_RDONLY, O_WRONLY or O_RDWR) and takes the lock without
    // waiting. Returns 0, or the Windows number of the failure: 32 when another opening holds
    // a lock that conflicts, 5 when the name is no regular file.
    [[nodiscard]] static int Open(NativeHandle folderFd, const std::string& path, int flags,
                                  Lock lock, LockedFile& opened) noexcept;

    [[nodiscard]] bool IsOpen() const noexcept { return fd_.IsOpen(); }
    [[nodiscard]] NativeHandle Fd() const noexcept { return fd_.Get(); }
    // Size and permission bits when the lock was taken.
    [[nodiscard]] FileOffset Size() const noexcept { return size_; }
    [[nodiscard]] mode_t Permissions() const noexcept { return permissions_; }
    [[nodiscard]] const Version& GetVersion() const noexcept { return version_; }

private:
    FileDescriptor fd_;
    FileOffset size_ = 0;
    mode_t permissions_ = 0;
    Version version_;
};

} // namespace textfile
