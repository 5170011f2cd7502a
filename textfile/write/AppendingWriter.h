#pragma once

#include "textfile/Opening.h"
#include "textfile/history/Change.h"
#include "textfile/io/LockedFile.h"

#include <span>
#include <string>
#include <string_view>

namespace textfile {

// Writes new lines after the end of a file held with the exclusive lock. Until Commit the
// file may only grow by what this opening wrote, and that is cut off again if it goes
// without a successful Commit.
class AppendingWriter final : public Opening {
public:
    // The lines go in at offset, the file's end, after mend, the bytes that end its last line
    // and complete its last entry.
    AppendingWriter(LockedFile file, FileOffset offset, std::string mend);
    ~AppendingWriter() override;
    AppendingWriter(const AppendingWriter&) = delete;
    AppendingWriter& operator=(const AppendingWriter&) = delete;

    void WriteLn(std::string_view text) override;
    void WriteLines(std::span<const std::string_view> lines) override;
    void Reserve(std::size_t bytes) override;
    void Commit() override;
    // Commits as Commit does, and keeps what is needed to take the new lines off again and to
    // put them on again: the fingerprint of the file before them, taken while they go to
    // disk, and the bytes added.
    Change CommitKeepingChange();

private:
    void Flush();
    [[nodiscard]] std::size_t Written() const noexcept {
        return static_cast<std::size_t>(written_);
    }
    [[nodiscard]] std::size_t Pending() const noexcept { return added_.size() - Written(); }

    LockedFile file_;
    FileOffset offset_;
    FileOffset written_ = 0;
    // Every byte added, mend and lines; those from written_ on are still to go out.
    std::string added_;
    bool wroteLine_ = false;
    bool touched_ = false;
    bool committed_ = false;
};

} // namespace textfile
