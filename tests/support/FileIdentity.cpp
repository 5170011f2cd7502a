/*
 * Asks the operating system which file a path names at this moment, with one body for Windows and
 * one for the rest, so that two answers can be compared.
 */
#include "FileIdentity.h"

#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace test_support {

#if defined(_WIN32)
FileIdentity IdentityOf(const std::string& path) {
    // With no access rights asked for and all sharing allowed, the query does not get in the way
    // of others using the file.
    const HANDLE handle =
        ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open " + path);
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = ::GetFileInformationByHandle(handle, &information) != 0;
    ::CloseHandle(handle);
    if (!known)
        throw std::runtime_error("cannot ask about " + path);
    // The high half goes above the low 32 bits: high 1 and low 2 give 0x100000002.
    return {information.dwVolumeSerialNumber,
            (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}
#else
FileIdentity IdentityOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        throw std::runtime_error("cannot ask about " + path);
    return {status.st_dev, status.st_ino};
}
#endif

} // namespace test_support
