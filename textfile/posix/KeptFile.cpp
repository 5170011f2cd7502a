#include "textfile/KeptFile.h"

#include "textfile/ErrorNumber.h"
#include "textfile/FaultPlan.h"
#include "textfile/InOutError.h"
#include "textfile/Io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace textfile {

KeptFile KeptFile::Keep(int folderFd, const std::string& base, const LockedFile& old) {
    // A descriptor of its own that can read: the rewrite's own may only write. It takes no
    // lock, which the exclusive one on old would refuse; that one keeps writers out already.
    FileDescriptor fd(
        FaultPlan::Fails(FaultPlan::Call::Open)
            ? -1
            : ::openat(folderFd, base.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.IsOpen())
        io::Raise(errno);
    struct stat status {};
    if (FaultPlan::Fails(FaultPlan::Call::Status) || ::fstat(fd.Get(), &status) != 0)
        io::Raise(errno);
    if (status.st_dev != old.GetVersion().device || status.st_ino != old.GetVersion().inode)
        throw EInOutError(ErrorNumber::SharingViolation);
    KeptFile kept;
    kept.fd_ = std::move(fd);
    return kept;
}

void KeptFile::Replaced() noexcept {
    // Losing its name changed the file's status time: only what comes after counts.
    kept_ = fd_.IsOpen() && StandNow(replaced_);
    if (!kept_)
        fd_.Close();
}

bool KeptFile::Intact() const {
    if (!kept_)
        return false;
    Stand now;
    if (!StandNow(now))
        io::Raise(errno);
    return now == replaced_;
}

void KeptFile::CopyTo(int to) const {
    io::CopyRange(fd_.Get(), 0, replaced_.size, to);
}

bool KeptFile::StandNow(Stand& stand) const noexcept {
    struct stat status {};
    if (FaultPlan::Fails(FaultPlan::Call::Status) || ::fstat(fd_.Get(), &status) != 0)
        return false;
    stand = Stand{status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec,
                  status.st_ctim.tv_sec, status.st_ctim.tv_nsec};
    return true;
}

} // namespace textfile
