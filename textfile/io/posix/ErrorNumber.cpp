#include "textfile/ErrorNumber.h"

#include <cerrno>

namespace textfile {

// Values without a Windows number of the same meaning become 1000 + errno: above every number
// that has a message of its own, and never one of the meanings above.
int FromErrno(int errnoValue, bool lockConflict) noexcept {
    if (lockConflict && (errnoValue == EWOULDBLOCK || errnoValue == EAGAIN))
        return ErrorNumber::SharingViolation;
    switch (errnoValue) {
    case ENOENT:
        return ErrorNumber::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return ErrorNumber::PathNotFound;
    case EMFILE:
    case ENFILE:
        return ErrorNumber::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ErrorNumber::AccessDenied;
    case ENOMEM:
        return ErrorNumber::NotEnoughMemory;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ErrorNumber::DiskFull;
    case EIO:
        return ErrorNumber::GeneralIo;
    default:
        // errno 0 says nothing about the failure, so it is a general one.
        return errnoValue > 0 ? 1000 + errnoValue : ErrorNumber::GeneralIo;
    }
}

} // namespace textfile
