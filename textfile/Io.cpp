/*
 * Wraps POSIX descriptor calls so that callers see either a result or an EInOutError. The reads,
 * writes and sync start over when a signal interrupts them (EINTR); other failures go through
 * Raise, which turns errno into the error's number. Where FaultPlan::Fails answers true, the
 * system call is skipped and errno is handled as after a real failure. CopyRange builds on ReadAt
 * and WriteAll, so it reads at offsets but writes at the target's current position.
 */
#include "textfile/Io.h"

#include "textfile/ErrorNumber.h"
#include "textfile/FaultPlan.h"
#include "textfile/InOutError.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace textfile::io {

namespace {

constexpr std::size_t kCopyChunk = std::size_t{1} << 20;

} // namespace

void Raise(int errnoValue) {
    throw EInOutError(FromErrno(errnoValue));
}

// May return fewer bytes than asked for; 0 for a nonzero size means the end of the file.
std::size_t Read(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = FaultPlan::Fails(FaultPlan::Call::Read) ? -1 : ::read(fd, buffer, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            Raise(errno);
    }
}

// Leaves the descriptor's own position where it was, unlike Read.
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
        // A write may take only part: of 10 bytes with 4 taken, the other 6 go round again.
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
        // Keeps the offset in step with the remaining data: after 4 bytes at 100, the rest goes to
        // 104.
        offset += put;
    }
}

void CopyRange(int from, off_t begin, off_t end, int to) {
    if (begin >= end)
        return;
    const auto chunk = std::make_unique_for_overwrite<char[]>(kCopyChunk);
    while (begin < end) {
        const auto wanted =
            static_cast<std::size_t>(std::min(end - begin, static_cast<off_t>(kCopyChunk)));
        const std::size_t got = ReadAt(from, chunk.get(), wanted, begin);
        // The file is locked against writers, so it cannot shrink under us; if it did anyway,
        // stopping keeps what is there.
        if (got == 0)
            return;
        WriteAll(to, std::string_view(chunk.get(), got));
        // Advances by what was read, not by what was wanted, so a short read leaves no gap.
        begin += static_cast<off_t>(got);
    }
}

void Sync(int fd) {
    while (FaultPlan::Fails(FaultPlan::Call::Sync) || ::fsync(fd) != 0) {
        if (errno != EINTR)
            Raise(errno);
    }
}

FileDescriptor OpenFolderOf(const std::string& name, std::string& base) {
    const std::size_t slash = name.rfind('/');
    std::string folder;
    if (slash == std::string::npos) {
        folder = ".";
        base = name;
    } else {
        // For "/a.txt" the part before the slash is empty, so the root is named outright;
        // "dir/a.txt" gives "dir".
        folder = slash == 0 ? "/" : name.substr(0, slash);
        base = name.substr(slash + 1);
    }
    // An empty name, or one ending in a slash such as "dir/", names no file.
    if (base.empty())
        throw EInOutError(ErrorNumber::PathNotFound);
    FileDescriptor fd(FaultPlan::Fails(FaultPlan::Call::Open)
                          ? -1
                          : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.IsOpen())
        Raise(errno);
    return fd;
}

} // namespace textfile::io
