#pragma once

#include "textfile/LineCursor.h"
#include "textfile/LockedFile.h"
#include "textfile/Opening.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace textfile {

// Reads lines from a file held with the shared lock, in chunks that stay in the cache. Each
// chunk's line ends are found in one vector pass when it is read, so that a line then costs
// little more than copying it out.
class LineReader final : public Opening {
public:
    explicit LineReader(LockedFile file);

    // Returns 0 and the reader, or the error number of the failure.
    [[nodiscard]] static int Open(const std::string& name,
                                  std::unique_ptr<LineReader>& reader) noexcept;

    // For reading ordinary lines without a call; valid as long as the reader.
    LineCursor& Cursor() noexcept { return cursor_; }

    bool Eof() override;
    void ReadLn(AnsiString& text) override;
    // Nothing was written, so there is nothing to lose.
    void Commit() override {}

private:
    // Reads the next chunk once the current one is used up; false at the end of the file.
    bool Fill();
    // Tells the cursor how many of the lines ahead it may read itself.
    void CountOrdinaryLines();
    // A line that goes on past the chunk, holds a CR that does not end it, or is read once the
    // data has ended.
    void ReadRest(AnsiString& text);

    LockedFile file_;
    std::size_t capacity_;
    // The chunk, an LF after it that stops every search, and room for reading past that LF
    // in whole blocks.
    std::unique_ptr<char[]> buffer_;
    std::size_t end_ = 0;
    // The offsets of the chunk's LFs, and how many there are.
    std::unique_ptr<std::uint32_t[]> lineEnds_;
    std::size_t endCount_ = 0;
    // The offsets of the chunk's CRs that do not stand right before an LF, and the first one
    // not yet passed.
    std::vector<std::uint32_t> loneCrs_;
    std::size_t nextLoneCr_ = 0;
    LineCursor cursor_;
    bool fileEnded_ = false;
    // A Ctrl-Z met by Eof ends the data for good.
    bool dataEnded_ = false;
};

} // namespace textfile
