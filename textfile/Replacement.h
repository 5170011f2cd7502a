#pragma once

#include "textfile/Blake2b.h"
#include "textfile/KeptFile.h"

#include <exception>
#include <functional>
#include <string>

namespace textfile {

// A rewrite that has replaced a file, kept so that it can be taken back: the old content
// (see KeptFile) and the size and digest of the bytes the rewrite left. It ends with the
// program; nothing of it is ever in another file.
class Replacement {
public:
    // How a file's bytes stand: equal fingerprints mean equal bytes.
    struct Fingerprint {
        FileOffset size = 0;
        Blake2b::Digest digest{};
        bool operator==(const Fingerprint&) const = default;
    };

    // Nothing to take back.
    Replacement() noexcept = default;
    Replacement(KeptFile old, const Fingerprint& left) noexcept;

    [[nodiscard]] bool IsKept() const noexcept { return old_.IsKept(); }

    // Writes the old content back under name by an atomic, durable rewrite, but only while
    // the file there is byte for byte what the rewrite left and the old content is intact;
    // otherwise, or when nothing is kept, it writes nothing and returns false. A failure
    // raises EInOutError and leaves the file as it was, and can be tried again.
    [[nodiscard]] bool TakeBack(const std::string& name) const;

    // Opens the file under base in the folder for taking a change back: with the exclusive
    // lock, so that nobody changes it between the comparison and the writing. False when the
    // file is gone, which has changed since as much as any; any other failure raises.
    [[nodiscard]] static bool OpenToTakeBack(NativeHandle folderFd, const std::string& base,
                                             LockedFile& current);

    // The fingerprint of the whole file open on fd, read from its start.
    static Fingerprint FingerprintOf(NativeHandle fd);

    // The same, taken on a thread of its own while work runs on this one. What work raises is
    // left in workFailure; a failure to take the fingerprint raises once work is done.
    static Fingerprint FingerprintWhile(NativeHandle fd, const std::function<void()>& work,
                                        std::exception_ptr& workFailure);

private:
    KeptFile old_;
    Fingerprint left_;
};

} // namespace textfile
