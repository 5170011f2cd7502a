#include "textfile/LockedFile.h"

#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"
#include "textfile/win32/Path.h"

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
    const HANDLE handle = ::CreateFileW(name.c_str(), AccessOf(flags), kShare, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return FromSystemError(::GetLastError());
    FileDescriptor fd(win32::FromHandle(handle));
    // A device by that name opens as well; it is still no file to read lines from.
    if (::GetFileType(handle) != FILE_TYPE_DISK)
        return ErrorNumber::AccessDenied;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle, &size))
        return FromSystemError(::GetLastError());
    opened.fd_ = std::move(fd);
    opened.size_ = size.QuadPart;
    // The file's security stays with the folder's rules; there are no bits to carry over.
    opened.permissions_ = 0;
    return 0;
}

} // namespace textfile
