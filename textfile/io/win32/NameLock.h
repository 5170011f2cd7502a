#pragma once

#include "textfile/NativeHandle.h"

#include <string>
#include <windows.h>

namespace textfile::win32 {

// Keeps the other openings of this program off one file name for a moment. Windows renames
// over no file that is still open, so a rewrite must let the old file go before its new one
// takes the name; an append that opened and finished in between would be overwritten. Every
// opening of the file holds this lock while it opens, and a rewrite from before it lets the
// old file go until the rename is done. It is a named mutex of the session, so it leaves
// nothing on disk and goes with the last process that holds it.
class NameLock {
public:
    NameLock() noexcept = default;
    ~NameLock();
    NameLock(NameLock&& other) noexcept;
    NameLock& operator=(NameLock&& other) noexcept;
    NameLock(const NameLock&) = delete;
    NameLock& operator=(const NameLock&) = delete;

    // Takes the lock of path in the folder the handle is open on (or the current directory
    // for kCurrentFolder), waiting a while for another holder. Returns 0 or the Windows number
    // of the failure: 32 when the other holder does not let go in time.
    [[nodiscard]] static int Take(NativeHandle folder, const std::string& path,
                                  NameLock& taken) noexcept;

private:
    void Release() noexcept;

    HANDLE mutex_ = nullptr;
};

} // namespace textfile::win32
