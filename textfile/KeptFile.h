#pragma once

#include "textfile/FileDescriptor.h"
#include "textfile/LockedFile.h"

#include <string>
#include <utility>

namespace textfile {

// The content of a file that a rewrite is about to replace, kept so that it can be written
// again later, and never in another file. On POSIX a descriptor on the file does it: the
// replaced file lives on, nameless, for as long as the descriptor, and costs no memory. On
// Windows, which renames over no file that is still open, its bytes are kept in memory.
class KeptFile {
public:
    KeptFile() noexcept = default;
    // What is moved away is no longer kept here.
    KeptFile(KeptFile&& other) noexcept { *this = std::move(other); }
    KeptFile& operator=(KeptFile&& other) noexcept {
        kept_ = std::exchange(other.kept_, false);
#if defined(_WIN32)
        bytes_ = std::move(other.bytes_);
#else
        fd_ = std::move(other.fd_);
        replaced_ = other.replaced_;
#endif
        return *this;
    }

    // Keeps the file that old holds open, found under base in the folder, before a rewrite
    // replaces it. A name that no longer leads to old is a sharing failure: whoever put
    // another file there would lose it to the rewrite.
    static KeptFile Keep(NativeHandle folderFd, const std::string& base, const LockedFile& old);

    // Notes how the kept file stands once the rewrite has replaced it, so that Intact can tell
    // whether anyone wrote to it since. On Windows there is nothing to note.
    void Replaced() noexcept;

    [[nodiscard]] bool IsKept() const noexcept {
        return kept_;
    }

    // True while the kept bytes are still those of the replaced file; a failure to tell
    // raises.
    [[nodiscard]] bool Intact() const;

    // Writes the kept bytes to the current position of to.
    void CopyTo(NativeHandle to) const;

private:
    bool kept_ = false;
#if defined(_WIN32)
    std::string bytes_;
#else
    FileDescriptor fd_;
    // The kept file's size and times once replaced: a write to it changes them.
    struct Stand {
        FileOffset size = 0;
        long long modifiedSeconds = 0;
        long modifiedNanoseconds = 0;
        long long changedSeconds = 0;
        long changedNanoseconds = 0;
        bool operator==(const Stand&) const = default;
    };
    bool StandNow(Stand& stand) const noexcept;
    Stand replaced_;
#endif
};

} // namespace textfile
