#pragma once

#include "textfile/fingerprint/Fingerprint.h"
#include "textfile/history/ByteEdits.h"
#include "textfile/io/LockedFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace textfile {

// One write of a file, kept so that it can be taken back and put forward again, byte for
// byte, for as long as the file is as that step left it: an append by the bytes it added, a
// rewrite by what it changed and where (see ByteEdits), each with the fingerprints of the
// file before and after. It keeps no copy of the file, and ends with the program; nothing of
// it is ever in another file.
class Change {
public:
    using Fingerprint = textfile::Fingerprint;

    // Nothing to take back.
    Change() noexcept = default;
    // Bytes added at the end of a file whose first before.size bytes stayed as they were;
    // before is a SpreadFingerprint of those.
    static Change Appended(const Fingerprint& before, std::string added) noexcept;
    // A rewrite that changed the file as the edits say. before is a SpreadFingerprint of the
    // whole file before it, after the plain fingerprint of the whole file it left.
    static Change Rewritten(const Fingerprint& before, const Fingerprint& after,
                            ByteEdits edits) noexcept;

    [[nodiscard]] bool IsKept() const noexcept { return kind_ != Kind::None; }
    // What it holds in memory, about.
    [[nodiscard]] std::size_t KeptBytes() const noexcept {
        return sizeof(Change) + added_.size() + edits_.KeptBytes();
    }

    // Writes the file under name back as it was before the change, but only while it is byte
    // for byte what the change left; otherwise, or when nothing is kept, it writes nothing and
    // returns false. A failure raises EInOutError and leaves the file as it was, and can be
    // tried again.
    [[nodiscard]] bool TakeBack(const std::string& name) const;

    // Makes the change again, byte for byte, but only while the file under name is byte for
    // byte what it was before the change; otherwise, or when nothing is kept, it writes nothing
    // and returns false. A failure raises EInOutError and leaves the file as it was.
    [[nodiscard]] bool PutForward(const std::string& name) const;

private:
    enum class Kind : std::uint8_t { None, Append, Rewrite };

    bool TakeBackAppend(const std::string& name) const;
    bool PutForwardAppend(const std::string& name) const;
    // The file made anew from the other side, while it hashes as expected.
    bool Remake(const std::string& name, ByteEdits::Way way) const;
    // Opens the file for the step, with the exclusive lock, so that nobody changes it between
    // the comparison and the writing. False when the file is gone, which has changed since as
    // much as any; any other failure raises.
    static bool Open(const std::string& name, std::string& base, FileDescriptor& folder,
                     LockedFile& current);

    Kind kind_ = Kind::None;
    Fingerprint before_;
    Fingerprint after_;
    std::string added_;
    ByteEdits edits_;
};

} // namespace textfile
