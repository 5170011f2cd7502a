#include "textfile/Replacement.h"

#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"
#include "textfile/Io.h"
#include "textfile/TemporaryFile.h"

#include <fcntl.h>
#include <memory>
#include <utility>

namespace textfile {

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;

} // namespace

Replacement::Replacement(KeptFile old, const Fingerprint& left) noexcept
    : old_(std::move(old)), left_(left) {}

bool Replacement::TakeBack(const std::string& name) const {
    if (!old_.Intact())
        return false;
    std::string base;
    const FileDescriptor folder = io::OpenFolderOf(name, base);
    // Read and written under the exclusive lock, so that nobody changes it between the
    // comparison and the rename.
    LockedFile current;
    if (const int error =
            LockedFile::Open(folder.Get(), base, O_RDWR, LockedFile::Lock::Exclusive, current);
        error != 0) {
        // A file that is gone has changed since as much as any.
        if (error == ErrorNumber::FileNotFound)
            return false;
        throw EInOutError(error);
    }
    if (current.Size() != left_.size || FingerprintOf(current.Fd()) != left_)
        return false;

    TemporaryFile::RemoveLeftOvers(folder.Get(), base);
    TemporaryFile temporary = TemporaryFile::Create(folder.Get(), base, current.Permissions());
    old_.CopyTo(temporary.Fd());
#if defined(_WIN32)
    // As in every rewrite: Windows renames over no file that is still open.
    current = LockedFile();
#endif
    temporary.Replace(base);
    return true;
}

Replacement::Fingerprint Replacement::FingerprintOf(NativeHandle fd) {
    const auto chunk = std::make_unique_for_overwrite<char[]>(kChunk);
    Blake2b hash;
    Fingerprint print;
    for (;;) {
        const std::size_t got = io::ReadAt(fd, chunk.get(), kChunk, print.size);
        if (got == 0)
            break;
        hash.Update(std::string_view(chunk.get(), got));
        print.size += static_cast<FileOffset>(got);
    }
    print.digest = hash.Final();
    return print;
}

} // namespace textfile
