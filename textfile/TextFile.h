#pragma once

#include "textfile/AnsiString.h"
#include "textfile/NativeHandle.h"
#include "textfile/read/LineBlocks.h"
#include "textfile/read/LineCursor.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace textfile {

class Change;
class Opening;

// A text file over the operating system's file API, used as: assign a name, open, read or
// write lines, close. Lines end in LF or CR LF when read and in CR LF when written.
//
// Every opening shares the file with readers only. Writes are transactional: nothing written
// counts until Close succeeds. A rewrite goes to a new file that replaces the old one only
// when it is complete and flushed; an append that fails, or is never closed, is cut back to
// the file's former length. Failures raise EInOutError, except for Reset.
class TextFile {
public:
    // The name is resolved against the current directory at each open, not here.
    explicit TextFile(std::string name);
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Opens the existing file for reading. Returns 0, or the error number of the failure:
    // the caller decides what a missing file means.
    [[nodiscard]] int Reset() noexcept;

    // Creates the file, or empties it if it exists; the old content stays in place until
    // Close commits the new one. Right after a reading that ended at a Ctrl-Z, every byte
    // from the Ctrl-Z on is kept after the new lines, as an append keeps it.
    void Rewrite();

    // While reading: notes where the next line begins, for RewriteMarked.
    void Mark();

    // Right after reading: a rewrite that keeps every byte of the file as it is but the lines
    // read since Mark, in whose place go the lines written now. Raises as Rewrite does when
    // the file was written to since it was read.
    void RewriteMarked();

    // Opens the existing file for appending entries of linesPerEntry lines. Before the first
    // new line, a last line without its line end is ended and an incomplete last entry is
    // completed with empty lines. When the data ends at a Ctrl-Z where an entry would begin,
    // the new lines go in at that place and every byte from the Ctrl-Z on is kept after them.
    void Append(int linesPerEntry);

    // True when no data is left: at the end of the file, or at a Ctrl-Z (byte 26), from which
    // on the file reads as ended for good.
    [[nodiscard]] bool Eof() {
        if (lines_ != nullptr && lines_->DataAhead())
            return false;
        return OpeningEof();
    }

    // Reads the next line into text, without its line end; a CR that does not end a line is
    // dropped. Past the end, the text is empty.
    void ReadLn(AnsiString& text) {
        if (lines_ != nullptr && lines_->Next(text))
            return;
        OpeningReadLn(text);
    }

    // Right after Reset, before any line is read: reads every line of the data at once in
    // blocks of whole lines, as one line at a time would give them, for entries of
    // linesPerEntry lines (a Ctrl-Z where one begins ends the data). ordered sees the blocks
    // in the file's order, one at a time; each then sees each block on one of several threads
    // where the file is large (see LineBlocks), beside other blocks. Afterwards Eof is true.
    // Returns the number of lines read. A failure raises, and ends the opening. With room, a
    // small file is read into the caller's room, where its lines may be kept (see LineBlocks).
    std::size_t ReadInBlocks(int linesPerEntry, const LineBlocks::Visit& ordered,
                             const LineBlocks::Visit& each,
                             const std::optional<LineBlocks::Plan>& plan = std::nullopt,
                             const LineBlocks::Room& room = {});

    // Writes the text's bytes and CR LF; a text that begins with a Ctrl-Z gets a CR in front,
    // so that it reads back as the same text instead of ending the data.
    void WriteLn(std::string_view text);

    // Writes each line as WriteLn does, in one call: for many lines at once.
    void WriteLines(std::span<const std::string_view> lines);

    // About bytes more bytes of lines are to be written: an append that keeps what it adds
    // makes room for them at once instead of growing as they come.
    void Reserve(std::size_t bytes);

    // Writes out what is buffered and commits; then the file is closed. A failure leaves the
    // file as it was before this opening and closed all the same.
    void Close();

    // Closes as Close does. For an append, or a rewrite that was made where no file was or
    // right after a reading of it, the result can take the change back later and put it
    // forward again, while the file is still what it left or what it found; otherwise nothing
    // is kept.
    Change CloseKeepingChange();

    [[nodiscard]] bool IsOpen() const noexcept;

private:
    Opening& Current();
    bool OpeningEof();
    void OpeningReadLn(AnsiString& text);
    // The opening, which the file no longer has; raises when there is none.
    std::unique_ptr<Opening> TakeOpening();
    // Ends the opening, if any, without committing it.
    void Discard() noexcept;

    std::string name_;
    std::unique_ptr<Opening> opening_;
    // Where Mark found the next line, while reading.
    std::optional<FileOffset> mark_;
    // The reader's cursor while the file is open for reading, so that an ordinary line is read
    // without a call.
    LineCursor* lines_ = nullptr;
};

} // namespace textfile
