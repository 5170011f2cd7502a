#include "vcl/FolderContents.h"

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
    QDateTime newest;
    for (const TFolderEntry& entry : entries_)
        if (!newest.isValid() || entry.modified > newest)
            newest = entry.modified;
    return newest;
}

} // namespace vcl
