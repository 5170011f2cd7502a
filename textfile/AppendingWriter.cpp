#include "textfile/AppendingWriter.h"

#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"
#include "textfile/Io.h"
#include "textfile/SpreadFingerprint.h"

#include <utility>

namespace textfile {

namespace {

// An entry or two stay in memory until Commit; only a very long append writes before that.
constexpr std::size_t kPendingLimit = std::size_t{1} << 20;

} // namespace

AppendingWriter::AppendingWriter(LockedFile file, FileOffset offset, std::string mend)
    : file_(std::move(file)), offset_(offset), pending_(std::move(mend)) {}

AppendingWriter::~AppendingWriter() {
    if (touched_ && !committed_)
        io::CutBack(file_.Fd(), offset_);
}

void AppendingWriter::WriteLn(std::string_view text) {
    pending_.append(text);
    pending_.append("\r\n");
    wroteLine_ = true;
    if (pending_.size() >= kPendingLimit)
        Flush();
}

void AppendingWriter::WriteLines(std::span<const std::string_view> lines) {
    if (lines.empty())
        return;
    wroteLine_ = true;
    for (const std::string_view line : lines) {
        pending_.append(line);
        pending_.append("\r\n");
        if (pending_.size() >= kPendingLimit)
            Flush();
    }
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
    added_.append(pending_);
    io::WriteAllAt(file_.Fd(), pending_, offset_ + written_);
    written_ += static_cast<FileOffset>(pending_.size());
    pending_.clear();
}

} // namespace textfile
