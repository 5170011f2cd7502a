#include "textfile/ReplacingWriter.h"

#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"
#include "textfile/Io.h"

#include <fcntl.h>
#include <utility>

namespace textfile {

namespace {

constexpr std::size_t kBufferSize = std::size_t{64} << 10;

} // namespace

ReplacingWriter::ReplacingWriter(const std::string& name) : folder_(io::OpenFolderOf(name, base_)) {
    // Opened for writing, although it is never written, so that a file we may not write
    // cannot be replaced either.
    const int error =
        LockedFile::Open(folder_.Get(), base_, O_WRONLY, LockedFile::Lock::Exclusive, old_);
    if (error != 0 && error != ErrorNumber::FileNotFound)
        throw EInOutError(error);
    temporary_ = TemporaryFile::Create(folder_.Get(), base_,
                                       old_.IsOpen() ? std::optional<mode_t>(old_.Permissions())
                                                     : std::nullopt);
    buffer_.reserve(kBufferSize);
}

ReplacingWriter::ReplacingWriter(FileDescriptor folder, std::string base, LockedFile old,
                                 off_t insertAt)
    : base_(std::move(base)), folder_(std::move(folder)), old_(std::move(old)), insertAt_(insertAt),
      temporary_(TemporaryFile::Create(folder_.Get(), base_, old_.Permissions())) {
    io::CopyRange(old_.Fd(), 0, insertAt, temporary_.Fd());
    buffer_.reserve(kBufferSize);
}

void ReplacingWriter::WriteLn(std::string_view text) {
    buffer_.append(text);
    buffer_.append("\r\n");
    wroteLine_ = true;
    if (buffer_.size() >= kBufferSize)
        Flush();
}

void ReplacingWriter::Commit() {
    // An append that added nothing leaves the file as it is.
    if (insertAt_ && !wroteLine_)
        return;
    Flush();
    if (insertAt_)
        io::CopyRange(old_.Fd(), *insertAt_, old_.Size(), temporary_.Fd());
    temporary_.Replace(base_);
}

void ReplacingWriter::Flush() {
    io::WriteAll(temporary_.Fd(), buffer_);
    buffer_.clear();
}

} // namespace textfile
