#pragma once

#include "textfile/NativeHandle.h"
#include "textfile/fingerprint/Blake2b.h"
#include "textfile/fingerprint/Fingerprint.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace textfile {

// Takes the fingerprint of a file while it is being written: a thread of its own reads the
// bytes back behind the writer, so that the hashing costs the writer nothing.
class FollowingFingerprint {
public:
    // fd must stay open, and be written only at its end, until Finish or destruction. Reads
    // at an offset must not move the writer's position, as on POSIX; a Windows handle's
    // position moves with them. Raises std::system_error when there is no thread to be had.
    explicit FollowingFingerprint(NativeHandle fd);
    ~FollowingFingerprint();
    FollowingFingerprint(const FollowingFingerprint&) = delete;
    FollowingFingerprint& operator=(const FollowingFingerprint&) = delete;

    // The file now holds at least end bytes, which may be read.
    void Written(FileOffset end) noexcept;

    // Nothing more is written: waits for the thread to read the rest, to the end of the file,
    // and returns the fingerprint. A failed read raises here.
    Fingerprint Finish();

private:
    void Follow() noexcept;

    NativeHandle fd_;
    std::mutex mutex_;
    std::condition_variable more_;
    FileOffset written_ = 0;
    bool finished_ = false;
    bool stopping_ = false;
    Fingerprint print_;
    std::exception_ptr failure_;
    // Last, so that it starts once everything it uses is there.
    std::thread thread_;
};

} // namespace textfile
