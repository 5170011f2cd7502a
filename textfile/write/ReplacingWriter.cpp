#include "textfile/write/ReplacingWriter.h"

#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"
#include "textfile/fingerprint/SpreadFingerprint.h"
#include "textfile/io/Io.h"
#if defined(_WIN32)
#include "textfile/io/win32/NameLock.h"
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
    // cannot be replaced either; for reading as well only when it was read, so that its
    // tail can be copied and its lines compared with the new ones.
    const int error = LockedFile::Open(folder_.Get(), base_, read ? O_RDWR : O_WRONLY,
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
    if (!read)
        return;
    const FileOffset from = keepUntil.value_or(0);
    merge_ = std::make_unique<LineMerge>(old_.Fd(), from, tailFrom_.value_or(old_.Size()));
    Follow();
    if (from > 0) {
        io::CopyRange(old_.Fd(), 0, from, temporary_.Fd());
        written_ = from;
        if (fingerprint_)
            fingerprint_->Written(written_);
    }
}

ReplacingWriter::ReplacingWriter(FileDescriptor folder, std::string base, LockedFile old,
                                 FileOffset insertAt)
    : base_(std::move(base)), folder_(std::move(folder)), old_(std::move(old)), tailFrom_(insertAt),
      appending_(true), temporary_(TemporaryFile::Create(folder_.Get(), base_, old_.Permissions())),
      buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)),
      merge_(std::make_unique<LineMerge>(old_.Fd(), insertAt, insertAt)) {
    Follow();
    io::CopyRange(old_.Fd(), 0, insertAt, temporary_.Fd());
    written_ = insertAt;
    if (fingerprint_)
        fingerprint_->Written(written_);
}

void ReplacingWriter::Follow() {
#if !defined(_WIN32)
    // A Windows handle's position moves with every read at an offset, so there the writer's
    // own moves would go astray; the new file is read back at the commit instead.
    try {
        fingerprint_ = std::make_unique<FollowingFingerprint>(temporary_.Fd());
    } catch (const std::system_error&) {
        // No thread to be had: read back at the commit, which is only slower.
    }
#endif
}

void ReplacingWriter::WriteLn(std::string_view text) {
    wroteLine_ = true;
    if (merge_)
        merge_->Line(text);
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

Change ReplacingWriter::CommitKeepingChange() {
    if (!Complete())
        return {};
    if (!old_.IsOpen()) {
        // A new file is all added bytes, after none that were there; they are read back
        // once they are on disk.
        io::Sync(temporary_.Fd());
        std::string added(static_cast<std::size_t>(written_), '\0');
        std::size_t got = 0;
        while (got < added.size()) {
            const std::size_t read = io::ReadAt(temporary_.Fd(), added.data() + got,
                                                added.size() - got, static_cast<FileOffset>(got));
            if (read == 0)
                break;
            got += read;
        }
        added.resize(got);
        const Fingerprint nothing = SpreadFingerprint::Of(temporary_.Fd(), 0);
        Rename();
        return Change::Appended(nothing, std::move(added));
    }
    if (!merge_) {
        // What the old file held was never read, so nothing tells what changed.
        Rename();
        return {};
    }

    // The old file is hashed on other threads while the new one is hashed behind the writing,
    // or else read back while it goes to disk.
    Fingerprint left;
    std::exception_ptr failure;
    const Fingerprint before = SpreadFingerprint::While(
        old_.Fd(), old_.Size(),
        [&] {
            if (fingerprint_) {
                left = fingerprint_->Finish();
                return;
            }
            std::exception_ptr syncFailure;
            left = Fingerprint::While(
                temporary_.Fd(), [this] { io::Sync(temporary_.Fd()); }, syncFailure);
            if (syncFailure)
                std::rethrow_exception(syncFailure);
        },
        failure);
    if (failure)
        std::rethrow_exception(failure);
    const FileOffset end = tailFrom_.value_or(old_.Size());
    ByteEdits edits = merge_->Finish(old_.Size() - end);
    Rename();
    return Change::Rewritten(before, left, std::move(edits));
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
    // They start for the disk at once, so that the sync before the rename waits only for
    // the last of them.
    io::StartWriteBack(temporary_.Fd(), written_, bytes.size());
    written_ += static_cast<FileOffset>(bytes.size());
    if (fingerprint_)
        fingerprint_->Written(written_);
}

} // namespace textfile
