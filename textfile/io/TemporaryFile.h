#pragma once

#include "textfile/io/FileDescriptor.h"

#include <optional>
#include <string>

namespace textfile {

// A new file next to the one it is to replace. It is removed again unless it has replaced
// that file, so a failure or an abandoned opening leaves nothing behind.
class TemporaryFile {
public:
    TemporaryFile() noexcept = default;
    ~TemporaryFile();
    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&& other) noexcept;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Creates ".<target>.XXXXXX" exclusively in the folder (which must outlive this object),
    // with the permission bits given, or with 0666 less the umask when there are none. It is
    // open for reading as well, so that what was written can be checked.
    static TemporaryFile Create(NativeHandle folderFd, const std::string& target,
                                std::optional<mode_t> permissions);

    [[nodiscard]] NativeHandle Fd() const noexcept { return fd_.Get(); }

    // Syncs and closes the file and renames it over target; from then on it is kept. Without
    // mayReplace, target must not exist: a file another opening created there meanwhile is
    // kept, and the failure is a sharing failure.
    void Replace(const std::string& target, bool mayReplace = true);

    // Removes what an opening that was killed, or could not remove its file, left in the
    // folder. Only safe while target is held with the exclusive lock: no other opening can be
    // writing a new file for it then.
    static void RemoveLeftOvers(NativeHandle folderFd, const std::string& target) noexcept;

private:
    void Remove() noexcept;

    NativeHandle folderFd_ = -1;
    std::string name_;
    FileDescriptor fd_;
};

} // namespace textfile
