#include "textfile/TextFile.h"

#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"
#include "textfile/history/Change.h"
#include "textfile/io/Io.h"
#include "textfile/io/LockedFile.h"
#include "textfile/io/TemporaryFile.h"
#include "textfile/read/LineReader.h"
#include "textfile/write/AppendPoint.h"
#include "textfile/write/AppendingWriter.h"
#include "textfile/write/ReplacingWriter.h"

#include <fcntl.h>
#include <optional>
#include <string>
#include <utility>

namespace textfile {

TextFile::TextFile(std::string name) : name_(std::move(name)) {}

TextFile::~TextFile() = default;

int TextFile::Reset() noexcept {
    Discard();
    std::unique_ptr<LineReader> reader;
    const int error = LineReader::Open(name_, reader);
    if (reader)
        lines_ = &reader->Cursor();
    opening_ = std::move(reader);
    return error;
}

void TextFile::Rewrite() {
    // A rewrite right after reading writes what was read, changed: another process that
    // wrote to the file in between must not lose that. What the reading found behind a
    // Ctrl-Z it never read, so that is kept as it is.
    std::optional<LockedFile::Version> read;
    std::optional<FileOffset> ctrlZ;
    if (const auto* reader = dynamic_cast<const LineReader*>(opening_.get())) {
        read = reader->GetVersion();
        ctrlZ = reader->CtrlZOffset();
    }
    // The earlier opening goes first: a reader's shared lock would keep our own writer out.
    Discard();
    opening_ = std::make_unique<ReplacingWriter>(name_, read, ctrlZ);
}

void TextFile::Mark() {
    const auto* reader = dynamic_cast<const LineReader*>(opening_.get());
    if (reader == nullptr)
        throw EInOutError(ErrorNumber::NotOpenForInput);
    mark_ = reader->Offset();
}

void TextFile::RewriteMarked() {
    const auto* reader = dynamic_cast<const LineReader*>(opening_.get());
    if (reader == nullptr || !mark_)
        throw EInOutError(ErrorNumber::NotOpenForInput);
    const LockedFile::Version read = reader->GetVersion();
    const FileOffset from = *mark_;
    const FileOffset to = reader->Offset();
    Discard();
    opening_ = std::make_unique<ReplacingWriter>(name_, read, to, from);
}

void TextFile::Append(int linesPerEntry) {
    Discard();
    std::string base;
    FileDescriptor folder = io::OpenFolderOf(name_, base);
    LockedFile file;
    if (const int error =
            LockedFile::Open(folder.Get(), base, O_RDWR, LockedFile::Lock::Exclusive, file);
        error != 0)
        throw EInOutError(error);
    TemporaryFile::RemoveLeftOvers(folder.Get(), base);
    const AppendPoint point = AppendPoint::Find(file.Fd(), file.Size(), linesPerEntry);
    if (point.InsideFile())
        opening_ = std::make_unique<ReplacingWriter>(std::move(folder), std::move(base),
                                                     std::move(file), point.Offset());
    else
        opening_ = std::make_unique<AppendingWriter>(std::move(file), point.Offset(), point.Mend());
}

// A failure ends the opening at once: it is discarded, and the file stays as it was.
bool TextFile::OpeningEof() {
    try {
        return Current().Eof();
    } catch (...) {
        Discard();
        throw;
    }
}

void TextFile::OpeningReadLn(AnsiString& text) {
    try {
        Current().ReadLn(text);
    } catch (...) {
        Discard();
        throw;
    }
}

std::size_t TextFile::ReadInBlocks(int linesPerEntry, const LineBlocks::Visit& ordered,
                                   const LineBlocks::Visit& each,
                                   const std::optional<LineBlocks::Plan>& plan,
                                   const LineBlocks::Room& room) {
    auto* reader = dynamic_cast<LineReader*>(opening_.get());
    if (reader == nullptr)
        throw EInOutError(ErrorNumber::NotOpenForInput);
    try {
        return reader->ReadBlocks(linesPerEntry, ordered, each, plan, room);
    } catch (...) {
        Discard();
        throw;
    }
}

namespace {

// A line that begins with a Ctrl-Z would end the data there if it began an entry, and hide
// every entry after it. A CR in front keeps it text: reading drops it again.
bool NeedsGuard(std::string_view text) noexcept {
    return !text.empty() && text.front() == kCtrlZ;
}

std::string Guarded(std::string_view text) {
    return std::string(1, '\r').append(text);
}

} // namespace

void TextFile::WriteLn(std::string_view text) {
    try {
        if (NeedsGuard(text)) {
            Current().WriteLn(Guarded(text));
            return;
        }
        Current().WriteLn(text);
    } catch (...) {
        Discard();
        throw;
    }
}

void TextFile::WriteLines(std::span<const std::string_view> lines) {
    try {
        Opening& opening = Current();
        // The lines go on in runs that need no guard, each run in one call.
        std::size_t from = 0;
        for (std::size_t at = 0; at < lines.size(); ++at) {
            if (!NeedsGuard(lines[at]))
                continue;
            opening.WriteLines(lines.subspan(from, at - from));
            opening.WriteLn(Guarded(lines[at]));
            from = at + 1;
        }
        opening.WriteLines(lines.subspan(from));
    } catch (...) {
        Discard();
        throw;
    }
}

void TextFile::Reserve(std::size_t bytes) {
    Current().Reserve(bytes);
}

void TextFile::Close() {
    TakeOpening()->Commit();
}

Change TextFile::CloseKeepingChange() {
    const std::unique_ptr<Opening> opening = TakeOpening();
    if (auto* rewrite = dynamic_cast<ReplacingWriter*>(opening.get()))
        return rewrite->CommitKeepingChange();
    if (auto* append = dynamic_cast<AppendingWriter*>(opening.get()))
        return append->CommitKeepingChange();
    opening->Commit();
    return {};
}

bool TextFile::IsOpen() const noexcept {
    return opening_ != nullptr;
}

std::unique_ptr<Opening> TextFile::TakeOpening() {
    // Closed all the same when the commit fails.
    lines_ = nullptr;
    mark_.reset();
    std::unique_ptr<Opening> opening = std::move(opening_);
    if (!opening)
        throw EInOutError(ErrorNumber::FileNotOpen);
    return opening;
}

void TextFile::Discard() noexcept {
    lines_ = nullptr;
    mark_.reset();
    opening_.reset();
}

Opening& TextFile::Current() {
    if (!opening_)
        throw EInOutError(ErrorNumber::FileNotOpen);
    return *opening_;
}

} // namespace textfile
