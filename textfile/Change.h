#pragma once

#include "textfile/ByteEdits.h"
#include "textfile/Replacement.h"

#include <string>

namespace textfile {

// What one write of a file needs to be taken back: a rewrite's replaced file (see
// Replacement), or where an append began and how the file stood before and after it. It ends
// with the program; nothing of it is ever in another file.
class Change {
public:
    using Fingerprint = Replacement::Fingerprint;

    // Nothing to take back.
    Change() noexcept = default;
    // A rewrite that replaced a file.
    explicit Change(Replacement replaced) noexcept;
    // Bytes added at the end of a file whose first before.size bytes stayed as they were.
    // before is a SpreadFingerprint; added the plain fingerprint of the bytes added.
    static Change Appended(const Fingerprint& before, const Fingerprint& added) noexcept;
    // A rewrite that changed the file as the edits say. before is a SpreadFingerprint of the
    // whole file before it, after the plain fingerprint of the whole file it left.
    static Change Rewritten(const Fingerprint& before, const Fingerprint& after,
                            ByteEdits edits) noexcept;

    [[nodiscard]] bool IsKept() const noexcept {
        return appended_ || rewritten_ || replaced_.IsKept();
    }

    // Writes the file under name back as it was before the change, but only while it is byte
    // for byte what the change left; otherwise, or when nothing is kept, it writes nothing and
    // returns false. A failure raises EInOutError and leaves the file as it was, and can be
    // tried again.
    [[nodiscard]] bool TakeBack(const std::string& name) const;

private:
    bool TakeBackAppend(const std::string& name) const;
    bool TakeBackRewrite(const std::string& name) const;

    Replacement replaced_;
    bool appended_ = false;
    bool rewritten_ = false;
    ByteEdits edits_;
    Fingerprint before_;
    Fingerprint added_;
};

} // namespace textfile
