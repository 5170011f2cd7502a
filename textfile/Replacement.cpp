#include "textfile/Replacement.h"

#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"
#include "textfile/Io.h"
#include "textfile/TemporaryFile.h"

#include <fcntl.h>
#include <memory>
#include <system_error>
#include <thread>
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
    LockedFile current;
    if (!OpenToTakeBack(folder.Get(), base, current))
        return false;
    if (current.Size() != left_.size)
        return false;

    // The old content goes to the new file while the current one is compared; only the
    // rename waits for the comparison.
    TemporaryFile temporary;
    std::exception_ptr writeFailure;
    const Fingerprint now = FingerprintWhile(
        current.Fd(),
        [&] {
            TemporaryFile::RemoveLeftOvers(folder.Get(), base);
            temporary = TemporaryFile::Create(folder.Get(), base, current.Permissions());
            old_.CopyTo(temporary.Fd());
            io::Sync(temporary.Fd());
        },
        writeFailure);
    // A file that has changed has nothing to undo, whatever else failed.
    if (now != left_)
        return false;
    if (writeFailure)
        std::rethrow_exception(writeFailure);
#if defined(_WIN32)
    // As in every rewrite: Windows renames over no file that is still open.
    current = LockedFile();
#endif
    temporary.Replace(base);
    return true;
}

bool Replacement::OpenToTakeBack(NativeHandle folderFd, const std::string& base,
                                 LockedFile& current) {
    const int error =
        LockedFile::Open(folderFd, base, O_RDWR, LockedFile::Lock::Exclusive, current);
    if (error == ErrorNumber::FileNotFound)
        return false;
    if (error != 0)
        throw EInOutError(error);
    return true;
}

Replacement::Fingerprint Replacement::FingerprintWhile(NativeHandle fd,
                                                       const std::function<void()>& work,
                                                       std::exception_ptr& workFailure) {
    const auto run = [&work, &workFailure] {
        try {
            work();
        } catch (...) {
            workFailure = std::current_exception();
        }
    };
    Fingerprint print;
    std::exception_ptr printFailure;
    try {
        // Joined when it goes, also when this thread's work failed.
        const std::jthread printing([&] {
            try {
                print = FingerprintOf(fd);
            } catch (...) {
                printFailure = std::current_exception();
            }
        });
        run();
    } catch (const std::system_error&) {
        // No thread to be had: one after the other, which is only slower.
        run();
        print = FingerprintOf(fd);
    }
    if (printFailure)
        std::rethrow_exception(printFailure);
    return print;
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
