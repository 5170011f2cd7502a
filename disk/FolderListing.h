#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace disk {

// One thing at the top level of a folder.
struct FolderItem {
    // As the system names it: its bytes on POSIX, UTF-8 on Windows.
    std::string name;
    bool isFolder = false;
    // A file's size in bytes.
    std::uint64_t size = 0;
    // A folder's items, hidden ones not counted; -1 when the folder cannot be read.
    std::int64_t itemCount = -1;
    // The last modification, in seconds since 1970 UTC.
    std::int64_t modified = 0;
};

// The top level of a folder, as a person who opens it sees it: hidden and system items are
// left out (names that begin with a dot on POSIX; the hidden and system attributes on
// Windows).
class FolderListing {
public:
    // Lists the folder named by path (in the same form as the names) in no particular order.
    // stopped is asked now and then; once it says so, the listing ends early with what it has.
    // A folder that cannot be opened or read raises EInOutError with the system's number.
    static std::vector<FolderItem> Read(const std::string& path,
                                        const std::function<bool()>& stopped);
};

} // namespace disk
