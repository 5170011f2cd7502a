#include "disk/FolderContents.h"

#include <algorithm>
#include <utility>

namespace disk {

FolderContents::FolderContents(QString path, QString label, std::vector<FolderEntry> entries)
    : path_(std::move(path)), label_(std::move(label)), entries_(std::move(entries)) {}

FolderContents FolderContents::Failed(QString path, int error) {
    FolderContents contents;
    contents.path_ = std::move(path);
    contents.error_ = error;
    return contents;
}

QDateTime FolderContents::Newest() const {
    if (entries_.empty())
        return {};
    std::int64_t newest = entries_.front().modified;
    for (const FolderEntry& entry : entries_)
        newest = std::max(newest, entry.modified);
    return QDateTime::fromSecsSinceEpoch(newest);
}

} // namespace disk
