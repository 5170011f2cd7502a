#pragma once

#include "textfile/Opening.h"
#include "textfile/io/LockedFile.h"
#include "textfile/read/LineBlocks.h"
#include "textfile/read/LineChunk.h"
#include "textfile/read/LineCursor.h"
#include "textfile/read/ReadAhead.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace textfile {

// Reads lines from a file held with the shared lock, a chunk at a time, each read with its
// line ends already found; a large file's chunks are read ahead on a thread of their own.
class LineReader final : public Opening {
public:
    explicit LineReader(LockedFile file);
    ~LineReader() override;

    // Returns 0 and the reader, or the error number of the failure.
    [[nodiscard]] static int Open(const std::string& name,
                                  std::unique_ptr<LineReader>& reader) noexcept;

    // For reading ordinary lines without a call; valid as long as the reader.
    LineCursor& Cursor() noexcept { return cursor_; }

    bool Eof() override;
    void ReadLn(AnsiString& text) override;
    // Nothing was written, so there is nothing to lose.
    void Commit() override {}

    // The file as it was read.
    [[nodiscard]] const LockedFile::Version& GetVersion() const noexcept {
        return file_.GetVersion();
    }
    // Where the next line begins in the file.
    [[nodiscard]] FileOffset Offset() const noexcept {
        return chunkStart_ + static_cast<FileOffset>(cursor_.position_);
    }
    // Where the Ctrl-Z lies that ended the data, once Eof has met one.
    [[nodiscard]] std::optional<FileOffset> CtrlZOffset() const noexcept;

    // Before anything is read: reads every line of the data in blocks (see LineBlocks), as the
    // plan for the file's size has it, or as plan says. Afterwards the data has ended. Returns
    // the number of lines.
    std::size_t ReadBlocks(int linesPerEntry, const LineBlocks::Visit& ordered,
                           const LineBlocks::Visit& each,
                           const std::optional<LineBlocks::Plan>& plan,
                           const LineBlocks::Room& room = {});

private:
    // Moves on to the next chunk once the current one is used up; false at the end of the file.
    bool Fill();
    // Reads on from the start of the chunk.
    void Use(const LineChunk& chunk);
    // Tells the cursor how many of the lines ahead it may read itself.
    void CountOrdinaryLines();
    // A line that goes on past the chunk, holds a CR that does not end it, or is read once the
    // data has ended.
    void ReadRest(AnsiString& text);

    LockedFile file_;
    // Declared after the file, so that it stops before the file is closed.
    std::unique_ptr<ReadAhead> ahead_;
    // The chunk read here when nothing reads ahead, and the chunk being read.
    std::unique_ptr<LineChunk> own_;
    const LineChunk* chunk_ = nullptr;
    // Where the chunk being read begins in the file.
    FileOffset chunkStart_ = 0;
    // The first of the chunk's lone CRs not yet passed.
    std::size_t nextLoneCr_ = 0;
    LineCursor cursor_;
    bool fileEnded_ = false;
    // Nothing has been read yet.
    bool fresh_ = true;
    // A Ctrl-Z met by Eof ends the data for good.
    bool dataEnded_ = false;
};

} // namespace textfile
