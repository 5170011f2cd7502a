#pragma once

#include "textfile/LockedFile.h"
#include "textfile/Opening.h"

#include <cstddef>
#include <memory>
#include <string>

namespace textfile {

// Reads lines from a file held with the shared lock, in chunks that stay in the cache, so that
// a line costs little more than finding its end and copying it out.
class LineReader final : public Opening {
public:
    explicit LineReader(LockedFile file);

    // Returns 0 and the reader, or the error number of the failure.
    [[nodiscard]] static int Open(const std::string& name,
                                  std::unique_ptr<LineReader>& reader) noexcept;

    bool Eof() override;
    void ReadLn(AnsiString& text) override;
    // Nothing was written, so there is nothing to lose.
    void Commit() override {}

    // The file as it was read.
    [[nodiscard]] const LockedFile::Version& GetVersion() const noexcept {
        return file_.GetVersion();
    }

private:
    // Reads the next chunk once the current one is used up; false at the end of the file.
    bool Fill();
    // A line that goes on past the chunk, holds a CR that does not end it, or is read once the
    // data has ended.
    void ReadRest(AnsiString& text);

    LockedFile file_;
    std::size_t capacity_;
    // The chunk, an LF after it that stops every search, and room for reading past that LF
    // in whole blocks.
    std::unique_ptr<char[]> buffer_;
    std::size_t position_ = 0;
    std::size_t end_ = 0;
    bool fileEnded_ = false;
    // A Ctrl-Z met by Eof ends the data for good.
    bool dataEnded_ = false;
};

} // namespace textfile
