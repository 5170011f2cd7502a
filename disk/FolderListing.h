#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace disk {

// One thing at the top level of a folder.
struct FolderItem {
    // As the system names it: its bytes on POSIX, UTF-8 on Windows.
    std::string name;
    bool isFolder = false;
    // A symbolic link or junction that leads to a folder (only in a level of a tree).
    bool isLink = false;
    // A file's size in bytes.
    std::uint64_t size = 0;
    // A folder's items, hidden ones not counted; -1 when the folder cannot be read.
    std::int64_t itemCount = -1;
    // The last modification, in seconds since 1970 UTC.
    std::int64_t modified = 0;
};

// The folders of a tree, as a person who opens them sees them: hidden and system items are
// left out (names that begin with a dot on POSIX; the hidden and system attributes on
// Windows), and so are the system folders of removable disks, on every system.
class FolderListing {
public:
    // Lists the folder named by path (in the same form as the names) in no particular order,
    // with the items of each subfolder counted. stopped is asked now and then; once it says
    // so, the listing ends early with what it has. A folder that cannot be opened or read
    // raises EInOutError with the system's number.
    static std::vector<FolderItem> Read(const std::string& path,
                                        const std::function<bool()>& stopped);

    // One folder of a tree, as Read but with no counting, and without following links: a
    // link to a folder is an item of its own. The folder's file system is given back in
    // device, so that a walk can tell a file system mounted below it.
    static std::vector<FolderItem>
    ReadLevel(const std::string& path, const std::function<bool()>& stopped, std::uint64_t& device);

    // The folders a system keeps on a removable disk for itself.
    static bool SystemFolder(std::string_view name) noexcept;

    // The system's separator of a path's parts.
    static constexpr char kSeparator =
#if defined(_WIN32)
        '\\';
#else
        '/';
#endif
};

} // namespace disk
