#include "textfile/KeptFile.h"

#include "textfile/Io.h"
#include "textfile/win32/Path.h"

#include <utility>

namespace textfile {

// The rewrite holds the file with its write share refused to everyone, so the name leads to
// it for certain; what it holds is read whole, while that is still so.
KeptFile KeptFile::Keep(NativeHandle folderFd, const std::string& base, const LockedFile& old) {
    // The rewrite's own handle may only write; this one reads beside it.
    const HANDLE handle = ::CreateFileW(win32::PathIn(folderFd, base).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        io::Raise(static_cast<int>(::GetLastError()));
    const FileDescriptor fd(win32::FromHandle(handle));
    KeptFile kept;
    kept.bytes_.resize(static_cast<std::size_t>(old.Size()));
    std::size_t got = 0;
    while (got < kept.bytes_.size()) {
        const std::size_t read = io::ReadAt(fd.Get(), kept.bytes_.data() + got,
                                            kept.bytes_.size() - got, static_cast<FileOffset>(got));
        if (read == 0)
            break;
        got += read;
    }
    kept.bytes_.resize(got);
    return kept;
}

void KeptFile::Replaced() noexcept {
    kept_ = true;
}

bool KeptFile::Intact() const {
    return kept_;
}

void KeptFile::CopyTo(NativeHandle to) const {
    io::WriteAll(to, bytes_);
}

} // namespace textfile
