#include "textfile/write/AppendingWriter.h"

#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"
#include "textfile/fingerprint/SpreadFingerprint.h"
#include "textfile/io/Io.h"

#include <cstring>
#include <utility>

namespace textfile {

namespace {

// An entry or two stay in memory until Commit; only a very long append writes before that.
constexpr std::size_t kPendingLimit = std::size_t{1} << 20;
// From this much room on, the kept bytes ask for large pages.
constexpr std::size_t kLargeReserve = std::size_t{4} << 20;

} // namespace

AppendingWriter::AppendingWriter(LockedFile file, FileOffset offset, std::string mend)
    : file_(std::move(file)), offset_(offset), added_(std::move(mend)) {}

AppendingWriter::~AppendingWriter() {
    if (touched_ && !committed_)
        io::CutBack(file_.Fd(), offset_);
}

void AppendingWriter::WriteLn(std::string_view text) {
    added_.append(text);
    added_.append("\r\n");
    wroteLine_ = true;
    if (Pending() >= kPendingLimit)
        Flush();
}

void AppendingWriter::WriteLines(std::span<const std::string_view> lines) {
    if (lines.empty())
        return;
    wroteLine_ = true;
    // All of them at once: one growth of the kept bytes, then the lines copied into it.
    std::size_t size = 0;
    for (const std::string_view line : lines)
        size += line.size() + 2;
    const std::size_t at = added_.size();
    added_.resize(at + size);
    char* out = added_.data() + at;
    for (const std::string_view line : lines) {
        if (!line.empty())
            std::memcpy(out, line.data(), line.size());
        out += line.size();
        *out++ = '\r';
        *out++ = '\n';
    }
    if (Pending() >= kPendingLimit)
        Flush();
}

void AppendingWriter::Reserve(std::size_t bytes) {
    added_.reserve(added_.size() + bytes);
    // Tens of MiB of new lines fill fresh memory: in large pages they take far fewer faults.
    if (added_.capacity() >= kLargeReserve)
        io::PreferLargePages(added_.data(), added_.capacity());
}

void AppendingWriter::Commit() {
    // The mend belongs to the first new line; without one the file stays as it is.
    if (!wroteLine_)
        return;
    Flush();
    io::Sync(file_.Fd());
    committed_ = true;
}

Change AppendingWriter::CommitKeepingChange() {
    if (!wroteLine_)
        return {};
    // The bytes before offset_ are the file as it was; nothing written here reaches them.
    std::exception_ptr writeFailure;
    const Change::Fingerprint before = SpreadFingerprint::While(
        file_.Fd(), offset_,
        [this] {
            Flush();
            io::Sync(file_.Fd());
        },
        writeFailure);
    if (writeFailure)
        std::rethrow_exception(writeFailure);
    committed_ = true;
    return Change::Appended(before, std::move(added_));
}

void AppendingWriter::Flush() {
    touched_ = true;
    // The bytes go out from where the history keeps them: each line is copied once.
    const std::string_view pending = std::string_view(added_).substr(Written());
    io::WriteAllAt(file_.Fd(), pending, offset_ + written_);
    // Those bytes start for the disk at once, so that the sync at the commit of a long
    // append waits only for the last of them.
    io::StartWriteBack(file_.Fd(), offset_ + written_, pending.size());
    written_ += static_cast<FileOffset>(pending.size());
}

} // namespace textfile
