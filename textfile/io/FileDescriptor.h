#pragma once

#include "textfile/NativeHandle.h"

namespace textfile {

// Owns one file descriptor (a HANDLE on Windows) and closes it when it goes.
class FileDescriptor {
public:
    FileDescriptor() noexcept = default;
    explicit FileDescriptor(NativeHandle fd) noexcept : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    [[nodiscard]] NativeHandle Get() const noexcept { return fd_; }
    [[nodiscard]] bool IsOpen() const noexcept { return fd_ >= 0; }

    // Returns 0, or the system's error value of a failed close. The descriptor is gone either way.
    int Close() noexcept;

private:
    NativeHandle fd_ = -1;
};

} // namespace textfile
