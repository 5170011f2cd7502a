#include "textfile/ReplacingWriter.h"

#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"
#include "textfile/Io.h"
#include "textfile/SpreadFingerprint.h"
#if defined(_WIN32)
#include "textfile/win32/NameLock.h"
#endif

#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <utility>

namespace textfile {

namespace {

constexpr std::size_t kBufferSize = std::size_t{256} << 10;
constexpr std::string_view kLineEnd = "\r\n";

} // namespace

ReplacingWriter::ReplacingWriter(const std::string& name, std::optional<LockedFile::Version> read,
                                 std::optional<FileOffset> keepFrom,
                                 std::optional<FileOffset> keepUntil)
    : folder_(io::OpenFolderOf(name, base_)) {
    // Opened for writing, although it is never written, so that a file we may not write
    // cannot be replaced either; for reading as well only when its tail is to be copied.
    const int error = LockedFile::Open(folder_.Get(), base_, keepFrom ? O_RDWR : O_WRONLY,
                                       LockedFile::Lock::Exclusive, old_);
    if (error != 0 && error != ErrorNumber::FileNotFound)
        throw EInOutError(error);
    if (read && (!old_.IsOpen() || old_.GetVersion() != *read))
        throw EInOutError(ErrorNumber::SharingViolation);
    // Only a tail of the very file that was read.
    if (read)
        tailFrom_ = keepFrom;
    if (old_.IsOpen())
        TemporaryFile::RemoveLeftOvers(folder_.Get(), base_);
    temporary_ = TemporaryFile::Create(folder_.Get(), base_,
                                       old_.IsOpen() ? std::optional<mode_t>(old_.Permissions())
                                                     : std::nullopt);
    buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
#if !defined(_WIN32)
    // A Windows handle's position moves with every read at an offset, so there the writer's
    // own moves would go astray; the new file is read back at the commit instead.
    if (read) {
        try {
            fingerprint_ = std::make_unique<FollowingFingerprint>(temporary_.Fd());
        } catch (const std::system_error&) {
            // No thread to be had: read back at the commit, which is only slower.
        }
    }
#endif
    if (read && keepUntil && *keepUntil > 0) {
        io::CopyRange(old_.Fd(), 0, *keepUntil, temporary_.Fd());
        written_ = *keepUntil;
        if (fingerprint_)
            fingerprint_->Written(written_);
    }
}

ReplacingWriter::ReplacingWriter(FileDescriptor folder, std::string base, LockedFile old,
                                 FileOffset insertAt)
    : base_(std::move(base)), folder_(std::move(folder)), old_(std::move(old)), tailFrom_(insertAt),
      appending_(true),
      temporary_(TemporaryFile::Create(folder_.Get(), base_, old_.Permissions())) {
    io::CopyRange(old_.Fd(), 0, insertAt, temporary_.Fd());
    buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
}

void ReplacingWriter::WriteLn(std::string_view text) {
    wroteLine_ = true;
    if (buffered_ + text.size() + kLineEnd.size() > kBufferSize) {
        Flush();
        // A line longer than the buffer goes out on its own.
        if (text.size() + kLineEnd.size() > kBufferSize) {
            Put(text);
            Put(kLineEnd);
            return;
        }
    }
    char* const at = buffer_.get() + buffered_;
    if (!text.empty())
        std::memcpy(at, text.data(), text.size());
    std::memcpy(at + text.size(), kLineEnd.data(), kLineEnd.size());
    buffered_ += text.size() + kLineEnd.size();
}

void ReplacingWriter::Commit() {
    if (Complete())
        Rename();
}

Replacement ReplacingWriter::CommitKeepingOld() {
    if (!Complete())
        return {};
    if (!old_.IsOpen()) {
        Rename();
        return {};
    }
    KeptFile kept = KeptFile::Keep(folder_.Get(), base_, old_);
    // What the new file holds, for the undo's later comparison: hashed as it was written, or
    // else read back while it goes to disk.
    Replacement::Fingerprint left;
    if (fingerprint_) {
        left = fingerprint_->Finish();
    } else {
        std::exception_ptr syncFailure;
        left = Replacement::FingerprintWhile(
            temporary_.Fd(), [this] { io::Sync(temporary_.Fd()); }, syncFailure);
        if (syncFailure)
            std::rethrow_exception(syncFailure);
    }
    Rename();
    kept.Replaced();
    return Replacement(std::move(kept), left);
}

Change ReplacingWriter::CommitKeepingChange() {
    if (old_.IsOpen())
        return Change(CommitKeepingOld());
    if (!Complete())
        return {};
    // A new file is all added bytes, after none that were there.
    std::exception_ptr syncFailure;
    const Replacement::Fingerprint left = Replacement::FingerprintWhile(
        temporary_.Fd(), [this] { io::Sync(temporary_.Fd()); }, syncFailure);
    if (syncFailure)
        std::rethrow_exception(syncFailure);
    const Replacement::Fingerprint nothing = SpreadFingerprint::Of(temporary_.Fd(), 0);
    Rename();
    return Change::Appended(nothing, left);
}

void ReplacingWriter::Rename() {
    // Where there was no file, one that another opening created meanwhile is not overwritten.
    const bool replacing = old_.IsOpen();
#if defined(_WIN32)
    // Windows renames over no file that is still open, not even over one opened to be
    // deleted, so the old file is let go first; the name's lock keeps our other openings off
    // it until the new file has the name. Anyone else who opens it in between makes the
    // rename fail, and the old content stays.
    win32::NameLock nameLock;
    if (const int error = win32::NameLock::Take(folder_.Get(), base_, nameLock); error != 0)
        throw EInOutError(error);
    old_ = LockedFile();
#endif
    temporary_.Replace(base_, replacing);
}

bool ReplacingWriter::Complete() {
    // An append that added nothing leaves the file as it is.
    if (appending_ && !wroteLine_)
        return false;
    Flush();
    if (tailFrom_)
        io::CopyRange(old_.Fd(), *tailFrom_, old_.Size(), temporary_.Fd());
    return true;
}

void ReplacingWriter::Flush() {
    Put(std::string_view(buffer_.get(), buffered_));
    buffered_ = 0;
}

void ReplacingWriter::Put(std::string_view bytes) {
    io::WriteAll(temporary_.Fd(), bytes);
    written_ += static_cast<FileOffset>(bytes.size());
    if (fingerprint_)
        fingerprint_->Written(written_);
}

} // namespace textfile
