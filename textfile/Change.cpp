#include "textfile/Change.h"

#include "textfile/Blake2b.h"
#include "textfile/Io.h"
#include "textfile/LockedFile.h"
#include "textfile/SpreadFingerprint.h"
#include "textfile/TemporaryFile.h"

#include <utility>

namespace textfile {

Change::Change(Replacement replaced) noexcept : replaced_(std::move(replaced)) {}

Change Change::Appended(const Fingerprint& before, const Fingerprint& added) noexcept {
    Change change;
    change.appended_ = true;
    change.before_ = before;
    change.added_ = added;
    return change;
}

Change Change::Rewritten(const Fingerprint& before, const Fingerprint& after,
                         ByteEdits edits) noexcept {
    Change change;
    change.rewritten_ = true;
    change.before_ = before;
    change.added_ = after;
    change.edits_ = std::move(edits);
    return change;
}

bool Change::TakeBack(const std::string& name) const {
    if (appended_)
        return TakeBackAppend(name);
    if (rewritten_)
        return TakeBackRewrite(name);
    return replaced_.TakeBack(name);
}

// The file goes back to its length before the append, while its first bytes hash as they did
// then and the rest as the bytes added.
bool Change::TakeBackAppend(const std::string& name) const {
    std::string base;
    const FileDescriptor folder = io::OpenFolderOf(name, base);
    LockedFile current;
    if (!Replacement::OpenToTakeBack(folder.Get(), base, current))
        return false;
    if (current.Size() != before_.size + added_.size)
        return false;

    // The added bytes are read while the first ones are hashed; they are kept to be written
    // again should the cut not reach the disk.
    std::string added(static_cast<std::size_t>(added_.size), '\0');
    std::exception_ptr readFailure;
    const Fingerprint before = SpreadFingerprint::While(
        current.Fd(), before_.size,
        [&] {
            std::size_t got = 0;
            while (got < added.size()) {
                const std::size_t read =
                    io::ReadAt(current.Fd(), added.data() + got, added.size() - got,
                               before_.size + static_cast<FileOffset>(got));
                if (read == 0)
                    break;
                got += read;
            }
            added.resize(got);
        },
        readFailure);
    if (readFailure)
        std::rethrow_exception(readFailure);
    Blake2b hash;
    hash.Update(added);
    if (before != before_ ||
        Fingerprint{static_cast<FileOffset>(added.size()), hash.Final()} != added_)
        return false;

    io::Truncate(current.Fd(), before_.size);
    try {
        io::Sync(current.Fd());
    } catch (...) {
        // Not known to be on disk: the file is given its added bytes back, as it was.
        try {
            io::WriteAllAt(current.Fd(), added, before_.size);
        } catch (...) {
            // Then it stays cut, which is the file from before the append all the same.
        }
        throw;
    }
    return true;
}

// The file is made anew from its bytes and the edits, while it hashes as the rewrite left it.
bool Change::TakeBackRewrite(const std::string& name) const {
    std::string base;
    const FileDescriptor folder = io::OpenFolderOf(name, base);
    LockedFile current;
    if (!Replacement::OpenToTakeBack(folder.Get(), base, current))
        return false;
    if (current.Size() != added_.size)
        return false;
    TemporaryFile temporary;
    bool fits = false;
    std::exception_ptr writeFailure;
    const Fingerprint now = Replacement::FingerprintWhile(
        current.Fd(),
        [&] {
            TemporaryFile::RemoveLeftOvers(folder.Get(), base);
            temporary = TemporaryFile::Create(folder.Get(), base, current.Permissions());
            fits = edits_.Apply(ByteEdits::Way::Back, current.Fd(), temporary.Fd());
            if (fits)
                io::Sync(temporary.Fd());
        },
        writeFailure);
    // A file that has changed has nothing to undo, whatever else failed.
    if (now != added_)
        return false;
    if (writeFailure)
        std::rethrow_exception(writeFailure);
    if (!fits)
        return false;
#if defined(_WIN32)
    // As in every rewrite: Windows renames over no file that is still open.
    current = LockedFile();
#endif
    temporary.Replace(base);
    return true;
}

} // namespace textfile
