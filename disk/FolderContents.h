#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

namespace disk {

// Whether an item's name can be a line of the record file as it is.
enum class NameFit {
    Fits,
    OutsideCodePage,  // a character the code page has no byte for
    ControlCharacter, // a line break or another control character
};

// One thing at the top level of a folder, ready to be shown.
struct FolderEntry {
    QString name;
    NameFit fit = NameFit::Fits;
    bool isFolder = false;
    std::uint64_t size = 0;
    // A folder's items; -1 when the folder cannot be read.
    std::int64_t itemCount = -1;
    // The last modification, in seconds since 1970 UTC: made a local date only where shown.
    std::int64_t modified = 0;
};

// What reading a folder found: its items, folders first and then files, each in name order;
// or the error number of the failure.
class FolderContents {
public:
    FolderContents() = default;
    FolderContents(QString path, QString label, std::vector<FolderEntry> entries);
    static FolderContents Failed(QString path, int error);

    const QString& Path() const noexcept { return path_; }
    // The volume's label when the folder is the root of a volume that has one, else empty.
    const QString& Label() const noexcept { return label_; }
    const std::vector<FolderEntry>& Entries() const noexcept { return entries_; }
    // 0, or the number of the failure.
    int Error() const noexcept { return error_; }
    // The newest modification among the entries; invalid when there are none.
    QDateTime Newest() const;

private:
    QString path_;
    QString label_;
    std::vector<FolderEntry> entries_;
    int error_ = 0;
};

} // namespace disk
