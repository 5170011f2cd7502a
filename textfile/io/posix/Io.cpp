/*
 * Wraps the POSIX calls of the file layer. In the read, write, sync and truncate loops FaultPlan
 * is asked first and, when it says so, stands in for the call with errno set, so injected and real
 * failures take the same path. EINTR goes round again, and other errors leave through Raise as an
 * exception. CutBack and the hints are noexcept and drop their failures instead.
 */
#include "textfile/io/Io.h"

#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"
#include "textfile/io/FaultPlan.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <sched.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace textfile::io {

namespace {

// As many links in a row as the system itself follows.
constexpr int kMaxLinks = 40;

} // namespace

void Raise(int errnoValue) {
    throw EInOutError(FromErrno(errnoValue));
}

std::size_t Read(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = FaultPlan::Fails(FaultPlan::Call::Read) ? -1 : ::read(fd, buffer, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            Raise(errno);
    }
}

// pread leaves the descriptor's own position alone, so reading here does not disturb a Read on the
// same descriptor. Fewer bytes than asked for may come back; the caller has to loop, as CopyRange
// does.
std::size_t ReadAt(int fd, char* buffer, std::size_t size, off_t offset) {
    for (;;) {
        const ssize_t got =
            FaultPlan::Fails(FaultPlan::Call::Read) ? -1 : ::pread(fd, buffer, size, offset);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            Raise(errno);
    }
}

void WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t put =
            FaultPlan::Fails(FaultPlan::Call::Write) ? -1 : ::write(fd, data.data(), data.size());
        if (put < 0) {
            if (errno == EINTR)
                continue;
            Raise(errno);
        }
        // A write may take only part of the data; the rest goes out in the next round. If a later
        // round fails, the bytes already written stay in the file.
        data.remove_prefix(static_cast<std::size_t>(put));
    }
}

void WriteAllAt(int fd, std::string_view data, off_t offset) {
    while (!data.empty()) {
        const ssize_t put = FaultPlan::Fails(FaultPlan::Call::Write)
                                ? -1
                                : ::pwrite(fd, data.data(), data.size(), offset);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            Raise(errno);
        }
        data.remove_prefix(static_cast<std::size_t>(put));
        // The offset moves with the data: of 10 bytes for offset 100, a write that takes 4 leaves
        // 6 for offset 104.
        offset += put;
    }
}

void Sync(int fd) {
    while (FaultPlan::Fails(FaultPlan::Call::Sync) || ::fsync(fd) != 0) {
        if (errno != EINTR)
            Raise(errno);
    }
}

void StartWriteBack(int fd, off_t offset, std::size_t size) noexcept {
#if defined(__linux__) && defined(SYNC_FILE_RANGE_WRITE)
    // Not through the fault seam: nothing depends on it, and a failure changes nothing.
    while (::sync_file_range(fd, offset, static_cast<off_t>(size), SYNC_FILE_RANGE_WRITE) != 0 &&
           errno == EINTR) {
    }
#else
    static_cast<void>(fd);
    static_cast<void>(offset);
    static_cast<void>(size);
#endif
}

unsigned UsableCores() noexcept {
#if defined(__linux__)
    // A machine of more cores than the set holds fails the call, and counts as all of them.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const int count = CPU_COUNT(&allowed);
        if (count > 0)
            return static_cast<unsigned>(count);
    }
#endif
    // hardware_concurrency may return 0 when it cannot tell, hence the floor of 1.
    return std::max(1U, std::thread::hardware_concurrency());
}

void PreferLargePages(void* start, std::size_t size) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only the whole pages inside the range.
    constexpr std::uintptr_t kPage = 4096;
    // The start is rounded up and the end down: start 5000 with size 10000 gives 8192 to 12288,
    // one whole page.
    const auto begin = (reinterpret_cast<std::uintptr_t>(start) + kPage - 1) & ~(kPage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(start) + size) & ~(kPage - 1);
    // A range without a whole page can put end below begin, and the unsigned difference would then
    // wrap to a huge length.
    if (end > begin)
        (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    static_cast<void>(start);
    static_cast<void>(size);
#endif
}

void Truncate(int fd, off_t length) {
    while (FaultPlan::Fails(FaultPlan::Call::Truncate) || ::ftruncate(fd, length) != 0) {
        if (errno != EINTR)
            Raise(errno);
    }
}

void CutBack(int fd, off_t length) noexcept {
    // A signal must not leave the failed lines in place.
    while ((FaultPlan::Fails(FaultPlan::Call::Truncate) || ::ftruncate(fd, length) != 0) &&
           errno == EINTR) {
    }
    // The flush is tried even when the cut failed, and its own failure ends the loop quietly.
    while ((FaultPlan::Fails(FaultPlan::Call::Sync) || ::fsync(fd) != 0) && errno == EINTR) {
    }
}

// Each round splits the path into folder and last component, opens the folder and asks whether the
// component is a link; if so, the link's target is the next path. The folder opened for a link is
// closed as its round ends, so only the last one is returned, and base then belongs to it.
FileDescriptor OpenFolderOf(const std::string& name, std::string& base) {
    std::string path = name;
    for (int link = 0; link <= kMaxLinks; ++link) {
        const std::size_t slash = path.rfind('/');
        std::string folder;
        if (slash == std::string::npos) {
            folder = ".";
            base = path;
        } else {
            // "/a/b" gives "/a" and "b"; for "/b" the part before the slash would be empty, so the
            // root is named outright. A name ending in a slash leaves base empty and is refused
            // below.
            folder = slash == 0 ? "/" : path.substr(0, slash);
            base = path.substr(slash + 1);
        }
        if (base.empty())
            throw EInOutError(ErrorNumber::PathNotFound);
        FileDescriptor fd(FaultPlan::Fails(FaultPlan::Call::Open)
                              ? -1
                              : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd.IsOpen())
            Raise(errno);

        // A name that is a symbolic link stays one: the new file must take the place of the
        // file it leads to, in that file's folder.
        std::string target(PATH_MAX, '\0');
        const ssize_t length =
            FaultPlan::Fails(FaultPlan::Call::Status)
                ? -1
                : ::readlinkat(fd.Get(), base.c_str(), target.data(), target.size());
        if (length < 0) {
            // Not a link, or nothing there yet: this is the name to write.
            if (errno == EINVAL || errno == ENOENT)
                return fd;
            Raise(errno);
        }
        // readlinkat cuts a long target off without an error, so a result that fills the buffer
        // may be incomplete.
        if (static_cast<std::size_t>(length) >= target.size())
            Raise(ENAMETOOLONG);
        target.resize(static_cast<std::size_t>(length));
        if (target.empty())
            Raise(ENOENT);
        // A relative target counts from the link's folder, not the current directory: link "/a/x"
        // to "../b/f" becomes "/a/../b/f".
        path = target.front() == '/' ? target : folder + "/" + target;
    }
    // Reached when the name after 40 followed links is still a link, which also ends a circle of
    // links.
    Raise(ELOOP);
}

} // namespace textfile::io
