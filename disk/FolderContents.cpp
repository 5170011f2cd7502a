/*
 * Holds what reading a folder gave, either its entries or only a path and an error number, and
 * finds the newest date among them.
 */
#include "disk/FolderContents.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace disk {

FolderContents::FolderContents(QString path, QString label, std::vector<FolderEntry> entries,
                               bool truncated)
    : path_(std::move(path)), label_(std::move(label)), entries_(std::move(entries)),
      truncated_(truncated) {}

// Label and entries stay empty here, so Newest() of a failure is invalid.
FolderContents FolderContents::Failed(QString path, int error) {
    FolderContents contents;
    contents.path_ = std::move(path);
    contents.error_ = error;
    return contents;
}

QDateTime FolderContents::Newest() const {
    // Empty rather than 0 at the start, so a lone entry dated -5, before 1970, gives -5.
    std::optional<std::int64_t> newest;
    for (const FolderEntry& entry : entries_)
        if (entry.Listed() && !entry.inArchive)
            newest = std::max(newest.value_or(entry.modified), entry.modified);
    return newest ? QDateTime::fromSecsSinceEpoch(*newest) : QDateTime();
}

} // namespace disk
