#pragma once

#include "textfile/NativeHandle.h"

#include <cstddef>
#include <memory>
#include <string_view>

namespace textfile {

class FollowingFingerprint;

// Writes bytes to the current position of a file in large writes, and tells a fingerprint
// that follows the file how far it is written.
class ByteSink {
public:
    // fd (and following, when given) must stay as long as this object.
    explicit ByteSink(NativeHandle fd, FollowingFingerprint* following = nullptr);

    void Put(std::string_view bytes);
    // Writes out what waits in the buffer.
    void Flush();

    // Every byte put so far.
    [[nodiscard]] FileOffset Size() const noexcept { return put_; }

private:
    void Write(std::string_view bytes);

    NativeHandle fd_;
    FollowingFingerprint* following_;
    std::unique_ptr<char[]> buffer_;
    std::size_t buffered_ = 0;
    FileOffset written_ = 0;
    FileOffset put_ = 0;
};

} // namespace textfile
