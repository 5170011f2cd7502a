#include "textfile/AppendingWriter.h"

#include "textfile/Io.h"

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

void AppendingWriter::Commit() {
    // The mend belongs to the first new line; without one the file stays as it is.
    if (!wroteLine_)
        return;
    Flush();
    io::Sync(file_.Fd());
    committed_ = true;
}

void AppendingWriter::Flush() {
    touched_ = true;
    io::WriteAllAt(file_.Fd(), pending_, offset_ + written_);
    written_ += static_cast<FileOffset>(pending_.size());
    pending_.clear();
}

} // namespace textfile
