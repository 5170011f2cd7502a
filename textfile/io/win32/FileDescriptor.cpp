#include "textfile/io/FileDescriptor.h"

#include "textfile/io/FaultPlan.h"
#include "textfile/io/win32/Path.h"

#include <utility>

namespace textfile {

int FileDescriptor::Close() noexcept {
    if (fd_ < 0)
        return 0;
    // The handle goes even when the close is made to fail, as on Linux.
    if (::CloseHandle(win32::AsHandle(std::exchange(fd_, -1))) &&
        !FaultPlan::Fails(FaultPlan::Call::Close))
        return 0;
    return static_cast<int>(::GetLastError());
}

} // namespace textfile
