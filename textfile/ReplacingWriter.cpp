#include "textfile/ReplacingWriter.h"

#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"
#include "textfile/Io.h"
#if defined(_WIN32)
#include "textfile/win32/NameLock.h"
#endif

#include <cstring>
#include <fcntl.h>
#include <utility>

namespace textfile {

namespace {

constexpr std::size_t kBufferSize = std::size_t{256} << 10;
constexpr std::string_view kLineEnd = "\r\n";

} // namespace

ReplacingWriter::ReplacingWriter(const std::string& name, std::optional<LockedFile::Version> read)
    : folder_(io::OpenFolderOf(name, base_)) {
    // Opened for writing, although it is never written, so that a file we may not write
    // cannot be replaced either.
    const int error =
        LockedFile::Open(folder_.Get(), base_, O_WRONLY, LockedFile::Lock::Exclusive, old_);
    if (error != 0 && error != ErrorNumber::FileNotFound)
        throw EInOutError(error);
    if (read && (!old_.IsOpen() || old_.GetVersion() != *read))
        throw EInOutError(ErrorNumber::SharingViolation);
    if (old_.IsOpen())
        TemporaryFile::RemoveLeftOvers(folder_.Get(), base_);
    temporary_ = TemporaryFile::Create(folder_.Get(), base_,
                                       old_.IsOpen() ? std::optional<mode_t>(old_.Permissions())
                                                     : std::nullopt);
    buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
}

ReplacingWriter::ReplacingWriter(FileDescriptor folder, std::string base, LockedFile old,
                                 FileOffset insertAt)
    : base_(std::move(base)), folder_(std::move(folder)), old_(std::move(old)), insertAt_(insertAt),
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
            io::WriteAll(temporary_.Fd(), text);
            io::WriteAll(temporary_.Fd(), kLineEnd);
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
    // An append that added nothing leaves the file as it is.
    if (insertAt_ && !wroteLine_)
        return;
    Flush();
    if (insertAt_)
        io::CopyRange(old_.Fd(), *insertAt_, old_.Size(), temporary_.Fd());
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

void ReplacingWriter::Flush() {
    io::WriteAll(temporary_.Fd(), std::string_view(buffer_.get(), buffered_));
    buffered_ = 0;
}

} // namespace textfile
