/*
 * Holds the outcome of reading one folder: either its path, label and entries, or, through Failed,
 * the path and an error code.
 */
#include "vcl/FolderContents.h"

#include <algorithm>
#include <utility>

namespace vcl {

TFolderContents::TFolderContents(QString path, QString label, std::vector<TFolderEntry> entries)
    : path_(std::move(path)), label_(std::move(label)), entries_(std::move(entries)) {}

TFolderContents TFolderContents::Failed(QString path, int error) {
    TFolderContents contents;
    contents.path_ = std::move(path);
    contents.error_ = error;
    return contents;
}

QDateTime TFolderContents::Newest() const {
    if (entries_.empty())
        return {};
    // Starting from a real entry rather than 0 keeps times before 1970 right: -50 and -20 give
    // -20.
    std::int64_t newest = entries_.front().modified;
    for (const TFolderEntry& entry : entries_)
        newest = std::max(newest, entry.modified);
    return QDateTime::fromSecsSinceEpoch(newest);
}

} // namespace vcl
