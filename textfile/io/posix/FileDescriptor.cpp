#include "textfile/io/FileDescriptor.h"

#include "textfile/io/FaultPlan.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace textfile {

int FileDescriptor::Close() noexcept {
    if (fd_ < 0)
        return 0;
    // Linux releases the descriptor even when close reports EINTR, so it is never retried.
    // A failure made on purpose still closes, as a real one does.
    const int result =
        ::close(std::exchange(fd_, -1)) != 0 || FaultPlan::Fails(FaultPlan::Call::Close) ? -1 : 0;
    return result == 0 || errno == EINTR ? 0 : errno;
}

} // namespace textfile
