#pragma once

#include "disk/FolderContents.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace disk {

// The sort key of a name: keys compared as bytes put names in the program's one order of
// texts. The disk layer knows no order of its own; the window hands it the grid's.
using SortKey = std::function<void(const QString& name, std::string& key)>;

// Reads a folder for the disk window, on whatever thread calls it: its top level, or every
// file of its tree. Names are checked against the code page and put in order by the key.
class TreeWalk {
public:
    struct Progress {
        // Asked now and then; once it says so, the reading ends early.
        std::function<bool()> stopped;
        // The items or files found so far, for the window to show.
        std::atomic<std::uint64_t>* count = nullptr;
    };

    // The folder's top level: its folders, then its files, each in name order.
    static FolderContents Top(const QString& folder, const SortKey& key, const Progress& progress);

    // Every file below the folder, each named by its path from the folder on with the
    // system's separator: a folder's files in name order, then each of its subfolders' in
    // name order. Links to folders are listed, not followed; nor is a file system mounted
    // below. A subfolder that cannot be read is one entry with the failure's number. At most
    // mostFiles files, after which the contents say they were cut short. With archives, each
    // archive is followed by the files inside it, named by their paths after the archive's,
    // in the archive's order; archives inside are files of it, not entered. Those count
    // towards mostFiles too. An archive that cannot be listed, or not to its end, is followed
    // by a line that says why.
    static FolderContents Whole(const QString& folder, const SortKey& key, const Progress& progress,
                                std::size_t mostFiles = FolderContents::kMostFiles,
                                bool archives = false);
};

} // namespace disk
