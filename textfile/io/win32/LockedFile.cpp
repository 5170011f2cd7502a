#include "textfile/io/LockedFile.h"

#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"
#include "textfile/io/FaultPlan.h"
#include "textfile/io/win32/NameLock.h"
#include "textfile/io/win32/Path.h"

#include <cstdint>
#include <fcntl.h>
#include <new>
#include <utility>

namespace textfile {

namespace {

DWORD AccessOf(int flags) noexcept {
    switch (flags & O_ACCMODE) {
    case O_WRONLY:
        return GENERIC_WRITE;
    case O_RDWR:
        return GENERIC_READ | GENERIC_WRITE;
    default:
        return GENERIC_READ;
    }
}

// Every opening lets others read only, so a reader keeps writers out and a writer keeps out
// everyone who opens the way we do: the system refuses them with its sharing violation.
constexpr DWORD kShare = FILE_SHARE_READ;

} // namespace

// The share mode is checked as the file opens, so unlike a lock taken afterwards there is no
// moment in which a rename could put another file under the name.
// Shared and exclusive follow from the access asked for: readers share with readers only.
int LockedFile::Open(NativeHandle folderFd, const std::string& path, int flags, Lock,
                     LockedFile& opened) noexcept {
    std::wstring name;
    try {
        name = win32::PathIn(folderFd, path);
    } catch (const EInOutError& failure) {
        return failure.ErrorCode();
    } catch (const std::bad_alloc&) {
        return ErrorNumber::NotEnoughMemory;
    }
    // Not while a rewrite is between letting the old file go and renaming the new one.
    win32::NameLock nameLock;
    if (const int error = win32::NameLock::Take(folderFd, path, nameLock); error != 0)
        return error;
    const HANDLE handle = FaultPlan::Fails(FaultPlan::Call::Open)
                              ? INVALID_HANDLE_VALUE
                              : ::CreateFileW(name.c_str(), AccessOf(flags), kShare, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return FromSystemError(::GetLastError());
    FileDescriptor fd(win32::FromHandle(handle));
    // A device by that name opens as well; it is still no file to read lines from.
    if (FaultPlan::Fails(FaultPlan::Call::Status))
        return FromSystemError(::GetLastError());
    if (::GetFileType(handle) != FILE_TYPE_DISK)
        return ErrorNumber::AccessDenied;
    BY_HANDLE_FILE_INFORMATION status{};
    if (FaultPlan::Fails(FaultPlan::Call::Status) || !::GetFileInformationByHandle(handle, &status))
        return FromSystemError(::GetLastError());
    const auto size = static_cast<std::int64_t>((std::uint64_t{status.nFileSizeHigh} << 32) |
                                                status.nFileSizeLow);
    // 100 ns since 1601.
    const std::uint64_t written = (std::uint64_t{status.ftLastWriteTime.dwHighDateTime} << 32) |
                                  status.ftLastWriteTime.dwLowDateTime;
    opened.fd_ = std::move(fd);
    opened.size_ = size;
    // The file's security stays with the folder's rules; there are no bits to carry over.
    opened.permissions_ = 0;
    opened.version_ = Version{status.dwVolumeSerialNumber,
                              (std::uint64_t{status.nFileIndexHigh} << 32) | status.nFileIndexLow,
                              size, static_cast<long long>(written / 10000000u),
                              static_cast<long>(written % 10000000u * 100u)};
    return 0;
}

} // namespace textfile
