#include "textfile/history/Change.h"

#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"
#include "textfile/fingerprint/SpreadFingerprint.h"
#include "textfile/io/Io.h"
#include "textfile/io/TemporaryFile.h"
#if defined(_WIN32)
#include "textfile/io/win32/NameLock.h"
#endif

#include <fcntl.h>
#include <utility>

namespace textfile {

Change Change::Appended(const Fingerprint& before, std::string added) noexcept {
    Change change;
    change.kind_ = Kind::Append;
    change.before_ = before;
    change.after_ = Fingerprint{before.size + static_cast<FileOffset>(added.size()), {}};
    change.added_ = std::move(added);
    return change;
}

Change Change::Rewritten(const Fingerprint& before, const Fingerprint& after,
                         ByteEdits edits) noexcept {
    Change change;
    change.kind_ = Kind::Rewrite;
    change.before_ = before;
    change.after_ = after;
    change.edits_ = std::move(edits);
    return change;
}

bool Change::TakeBack(const std::string& name) const {
    switch (kind_) {
    case Kind::Append:
        return TakeBackAppend(name);
    case Kind::Rewrite:
        return Remake(name, ByteEdits::Way::Back);
    case Kind::None:
        break;
    }
    return false;
}

bool Change::PutForward(const std::string& name) const {
    switch (kind_) {
    case Kind::Append:
        return PutForwardAppend(name);
    case Kind::Rewrite:
        return Remake(name, ByteEdits::Way::Forward);
    case Kind::None:
        break;
    }
    return false;
}

bool Change::Open(const std::string& name, std::string& base, FileDescriptor& folder,
                  LockedFile& current) {
    folder = io::OpenFolderOf(name, base);
    const int error =
        LockedFile::Open(folder.Get(), base, O_RDWR, LockedFile::Lock::Exclusive, current);
    if (error == ErrorNumber::FileNotFound)
        return false;
    if (error != 0)
        throw EInOutError(error);
    return true;
}

// The file goes back to its length before the append, while its first bytes hash as they did
// then and the rest are the bytes added.
bool Change::TakeBackAppend(const std::string& name) const {
    std::string base;
    FileDescriptor folder;
    LockedFile current;
    if (!Open(name, base, folder, current) || current.Size() != after_.size)
        return false;

    // The added bytes are read and compared while the first ones are hashed.
    bool same = true;
    std::exception_ptr readFailure;
    const Fingerprint before = SpreadFingerprint::While(
        current.Fd(), before_.size,
        [&] {
            std::string tail(added_.size(), '\0');
            std::size_t got = 0;
            while (got < tail.size()) {
                const std::size_t read =
                    io::ReadAt(current.Fd(), tail.data() + got, tail.size() - got,
                               before_.size + static_cast<FileOffset>(got));
                if (read == 0)
                    break;
                got += read;
            }
            same = got == tail.size() && tail == added_;
        },
        readFailure);
    if (readFailure)
        std::rethrow_exception(readFailure);
    if (before != before_ || !same)
        return false;

    io::Truncate(current.Fd(), before_.size);
    try {
        io::Sync(current.Fd());
    } catch (...) {
        // Not known to be on disk: the file is given its added bytes back, as it was.
        try {
            io::WriteAllAt(current.Fd(), added_, before_.size);
        } catch (...) {
            // Then it stays cut, which is the file from before the append all the same.
        }
        throw;
    }
    return true;
}

// The added bytes go on the end again, while the file is byte for byte what it was before.
bool Change::PutForwardAppend(const std::string& name) const {
    std::string base;
    FileDescriptor folder;
    LockedFile current;
    if (!Open(name, base, folder, current) || current.Size() != before_.size)
        return false;
    if (SpreadFingerprint::Of(current.Fd(), before_.size) != before_)
        return false;
    try {
        io::WriteAllAt(current.Fd(), added_, before_.size);
        io::Sync(current.Fd());
    } catch (...) {
        // As any append that fails: cut back to what the file was.
        io::CutBack(current.Fd(), before_.size);
        throw;
    }
    return true;
}

// The file is made anew from its bytes and the edits, in a new file that replaces it, while it
// hashes as the side the way starts from; only the rename waits for the comparison.
bool Change::Remake(const std::string& name, ByteEdits::Way way) const {
    const bool forward = way == ByteEdits::Way::Forward;
    const Fingerprint& from = forward ? before_ : after_;
    std::string base;
    FileDescriptor folder;
    LockedFile current;
    if (!Open(name, base, folder, current) || current.Size() != from.size)
        return false;

    TemporaryFile temporary;
    bool fits = false;
    std::exception_ptr writeFailure;
    const auto work = [&] {
        TemporaryFile::RemoveLeftOvers(folder.Get(), base);
        temporary = TemporaryFile::Create(folder.Get(), base, current.Permissions());
        fits = edits_.Apply(way, current.Fd(), temporary.Fd());
        if (fits)
            io::Sync(temporary.Fd());
    };
    // Each side is compared with a fingerprint of the kind it was taken with.
    const Fingerprint now =
        forward ? SpreadFingerprint::While(current.Fd(), from.size, work, writeFailure)
                : Fingerprint::While(current.Fd(), work, writeFailure);
    // A file that has changed has nothing to take, whatever else failed.
    if (now != from)
        return false;
    if (writeFailure)
        std::rethrow_exception(writeFailure);
    if (!fits)
        return false;
#if defined(_WIN32)
    // As in every rewrite: Windows renames over no file that is still open, so the file is let
    // go first; the name's lock keeps our other openings off it until the new file has the name.
    win32::NameLock nameLock;
    if (const int error = win32::NameLock::Take(folder.Get(), base, nameLock); error != 0)
        throw EInOutError(error);
    current = LockedFile();
#endif
    temporary.Replace(base);
    return true;
}

} // namespace textfile
