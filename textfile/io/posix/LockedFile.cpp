#include "textfile/io/LockedFile.h"

#include "textfile/ErrorNumber.h"
#include "textfile/io/FaultPlan.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <utility>

namespace textfile {

namespace {

// A writer that replaces the file between our open and our lock makes us try again; one that
// keeps doing so for this long is as good as holding the file.
constexpr int kTries = 5;

int TakeLock(int fd, LockedFile::Lock lock) noexcept {
    const int operation = (lock == LockedFile::Lock::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    while (FaultPlan::Fails(FaultPlan::Call::Lock) || ::flock(fd, operation) != 0) {
        if (errno != EINTR)
            return FromErrno(errno, true);
    }
    return 0;
}

} // namespace

int LockedFile::Open(int folderFd, const std::string& path, int flags, Lock lock,
                     LockedFile& opened) noexcept {
    for (int attempt = 0; attempt < kTries; ++attempt) {
        // Non-blocking, so that a FIFO by that name cannot hang the open.
        FileDescriptor fd(
            FaultPlan::Fails(FaultPlan::Call::Open)
                ? -1
                : ::openat(folderFd, path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        if (!fd.IsOpen())
            return FromErrno(errno);
        struct stat openedStatus {};
        if (FaultPlan::Fails(FaultPlan::Call::Status) || ::fstat(fd.Get(), &openedStatus) != 0)
            return FromErrno(errno);
        // A directory opens for reading on Linux; it is still no file to read lines from.
        if (!S_ISREG(openedStatus.st_mode))
            return ErrorNumber::AccessDenied;
        if (const int error = TakeLock(fd.Get(), lock); error != 0)
            return error;
        // The size only holds still once the lock keeps writers out.
        if (FaultPlan::Fails(FaultPlan::Call::Status) || ::fstat(fd.Get(), &openedStatus) != 0)
            return FromErrno(errno);

        // A rewrite replaces the file by a rename, so the lock is only good if the name still
        // leads to the file it was taken on.
        struct stat namedStatus {};
        if (FaultPlan::Fails(FaultPlan::Call::Status) ||
            ::fstatat(folderFd, path.c_str(), &namedStatus, 0) != 0) {
            if (errno == ENOENT)
                continue;
            return FromErrno(errno);
        }
        if (namedStatus.st_dev != openedStatus.st_dev || namedStatus.st_ino != openedStatus.st_ino)
            continue;

        (void)::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
        opened.fd_ = std::move(fd);
        opened.size_ = openedStatus.st_size;
        opened.permissions_ = openedStatus.st_mode & 07777;
        opened.version_ = Version{openedStatus.st_dev, openedStatus.st_ino, openedStatus.st_size,
                                  openedStatus.st_mtim.tv_sec, openedStatus.st_mtim.tv_nsec};
        return 0;
    }
    return ErrorNumber::SharingViolation;
}

} // namespace textfile
