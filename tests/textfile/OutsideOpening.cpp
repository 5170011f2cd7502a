/*
 * Takes a hold on an existing file in the constructor and gives it up in the destructor, by share
 * mode on Windows and by flock elsewhere; a constructor that cannot get the hold throws, so a
 * finished object has a handle to close.
 */
#include "OutsideOpening.h"

#include <filesystem>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace textfile_test {

#if defined(_WIN32)
OutsideOpening::OutsideOpening(const std::string& path, Kind kind) {
    const DWORD access = kind == Kind::Writer ? GENERIC_WRITE : GENERIC_READ;
    // FILE_SHARE_DELETE is left out for every kind, which is what stops a rename over the file
    // while the handle is open.
    const DWORD share =
        kind == Kind::Watcher ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ;
    const HANDLE handle = ::CreateFileW(std::filesystem::path(path).c_str(), access, share, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open " + path + ": error " +
                                 std::to_string(::GetLastError()));
    handle_ = reinterpret_cast<std::intptr_t>(handle);
}

OutsideOpening::~OutsideOpening() {
    ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}
#else
// flock locks belong to the open file description, so a second open() conflicts with ours as
// another process would.
OutsideOpening::OutsideOpening(const std::string& path, Kind kind) {
    if (kind == Kind::Watcher)
        throw std::logic_error("a lock that keeps the file from being renamed over is Windows'");
    // Read-only is enough even for Writer, since flock takes an exclusive lock whatever the open
    // mode.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path);
    // Without LOCK_NB this waits until a conflicting lock is gone. The destructor does not run
    // when a constructor throws, so a failure closes the descriptor here.
    if (::flock(fd, kind == Kind::Reader ? LOCK_SH : LOCK_EX) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot lock " + path);
    }
    handle_ = fd;
}

OutsideOpening::~OutsideOpening() {
    ::close(static_cast<int>(handle_));
}
#endif

} // namespace textfile_test
