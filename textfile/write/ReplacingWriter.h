#pragma once

#include "textfile/Opening.h"
#include "textfile/fingerprint/FollowingFingerprint.h"
#include "textfile/history/Change.h"
#include "textfile/io/FileDescriptor.h"
#include "textfile/io/LockedFile.h"
#include "textfile/io/TemporaryFile.h"
#include "textfile/write/LineMerge.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace textfile {

// Writes a new file next to the named one and lets it take the name on Commit, so the old
// content stays whole until the new one is complete and on disk. The existing file is held
// with the exclusive lock until then.
class ReplacingWriter final : public Opening {
public:
    // A rewrite: the new file starts empty. With read, the version an earlier opening read:
    // a file written to since then is a sharing failure, since the new content was made from
    // the old one and would lose what was written. With keepFrom, where that reading met the
    // Ctrl-Z that ended its data: the old bytes from there on follow the new lines, since
    // they were never read and so could not be written anew. With keepUntil as well, the old
    // bytes before it come first: the new lines take the place of those in between. A rewrite
    // after a reading notes how its lines stand to the old ones as it goes (see LineMerge),
    // so that it can be taken back.
    explicit ReplacingWriter(const std::string& name,
                             std::optional<LockedFile::Version> read = std::nullopt,
                             std::optional<FileOffset> keepFrom = std::nullopt,
                             std::optional<FileOffset> keepUntil = std::nullopt);

    // An append in front of a Ctrl-Z: the new file holds the old bytes before insertAt, then
    // the new lines, then the old bytes from insertAt on.
    ReplacingWriter(FileDescriptor folder, std::string base, LockedFile old, FileOffset insertAt);

    void WriteLn(std::string_view text) override;
    void Commit() override;
    // Commits as Commit does, and keeps the change, so that it can be taken back: where there
    // was no file, taking it back leaves the file empty. A rewrite that replaced a file it had
    // not read keeps nothing.
    Change CommitKeepingChange();

private:
    void Flush();
    void Put(std::string_view bytes);
    // Hashes the new file behind the writing where the system lets, once merge_ is there.
    void Follow();
    // Everything before the rename; false when there is nothing to rename.
    bool Complete();
    void Rename();

    std::string base_;
    FileDescriptor folder_;
    LockedFile old_;
    // The old bytes from here on follow the new lines.
    std::optional<FileOffset> tailFrom_;
    bool appending_ = false;
    TemporaryFile temporary_;
    // Lines wait here and go out in large writes.
    std::unique_ptr<char[]> buffer_;
    std::size_t buffered_ = 0;
    FileOffset written_ = 0;
    bool wroteLine_ = false;
    // A rewrite made from what was just read, and an append, may be taken back: what it
    // writes is hashed behind it as it goes. Declared after the new file, so that it stops before
    // that closes.
    std::unique_ptr<FollowingFingerprint> fingerprint_;
    // How the lines written stand to the old ones, from the old bytes before tailFrom_ on.
    std::unique_ptr<LineMerge> merge_;
};

} // namespace textfile
