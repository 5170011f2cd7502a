#include "textfile/ErrorNumber.h"

#include <climits>
#include <windows.h>

namespace textfile {

int FromSystemError(unsigned long lastError) noexcept {
    switch (lastError) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ErrorNumber::DiskFull;
    case ERROR_SUCCESS:
        // A failure that gave no reason is a general one.
        return ErrorNumber::GeneralIo;
    default:
        return lastError <= INT_MAX ? static_cast<int>(lastError) : ErrorNumber::GeneralIo;
    }
}

} // namespace textfile
