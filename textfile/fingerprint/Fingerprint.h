#pragma once

#include "textfile/NativeHandle.h"
#include "textfile/fingerprint/Blake2b.h"

#include <exception>
#include <functional>

namespace textfile {

// How a file's bytes stand: equal fingerprints mean equal bytes. The plain kind is the hash of
// the bytes themselves; a SpreadFingerprint hashes them another way, so compare one only with
// another of its own kind.
struct Fingerprint {
    FileOffset size = 0;
    Blake2b::Digest digest{};
    bool operator==(const Fingerprint&) const = default;

    // The plain fingerprint of the whole file open on fd, read from its start.
    static Fingerprint Of(NativeHandle fd);

    // The same, taken on a thread of its own while work runs on this one. What work raises is
    // left in workFailure; a failure to take the fingerprint raises once work is done.
    static Fingerprint While(NativeHandle fd, const std::function<void()>& work,
                             std::exception_ptr& workFailure);
};

} // namespace textfile
