#pragma once

#include "textfile/NativeHandle.h"
#include "textfile/fingerprint/Fingerprint.h"

#include <exception>
#include <functional>

namespace textfile {

// The fingerprint of a file's first bytes, hashed in segments on several threads at once, so
// that going over a whole catalogue costs about what reading it does. Its digest is the hash
// of the segments' digests, which differs from a plain hash of the same bytes: compare it only
// with another taken here.
class SpreadFingerprint {
public:
    // Of the bytes [0, size) of fd, or fewer where the file ends before.
    static Fingerprint Of(NativeHandle fd, FileOffset size);

    // The same, while work runs on this thread; what work raises is left in workFailure, and a
    // failure to read raises once work is done.
    static Fingerprint While(NativeHandle fd, FileOffset size, const std::function<void()>& work,
                             std::exception_ptr& workFailure);
};

} // namespace textfile
