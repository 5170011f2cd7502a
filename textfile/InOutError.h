#pragma once

#include <stdexcept>
#include <string>

namespace textfile {

// An input/output failure. The number is the Windows error number on every system, so the
// same failure reads the same everywhere; the message is chosen by that number.
class EInOutError : public std::runtime_error {
public:
    explicit EInOutError(int errorCode);

    int ErrorCode() const noexcept { return errorCode_; }

    // "File not found" for 2, ..., "I/O error 32" for a number without a text of its own.
    static std::string MessageFor(int errorCode);

private:
    int errorCode_;
};

} // namespace textfile
