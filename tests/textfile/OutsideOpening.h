#pragma once

#include <cstdint>
#include <string>

namespace textfile_test {

// The file held open by someone else, the way another process would hold it: on Linux a
// descriptor of its own with a lock on it, on Windows a handle of its own with a share mode.
class OutsideOpening {
public:
    enum class Kind {
        // Reads and lets others read only.
        Reader,
        // Writes and lets others read only.
        Writer,
        // Reads and lets others read and write, but not rename the file over: an editor or a
        // viewer that watches the file. Windows only.
        Watcher,
    };

    OutsideOpening(const std::string& path, Kind kind);
    ~OutsideOpening();
    OutsideOpening(const OutsideOpening&) = delete;
    OutsideOpening& operator=(const OutsideOpening&) = delete;

    [[nodiscard]] bool IsOpen() const noexcept { return handle_ != -1; }

private:
    std::intptr_t handle_ = -1;
};

} // namespace textfile_test
