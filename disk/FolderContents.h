#pragma once

#include "disk/ArchiveListing.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace disk {

// Whether an item's name can be a line of the record file as it is.
enum class NameFit {
    Fits,
    OutsideCodePage,  // a character the code page has no byte for
    ControlCharacter, // a line break or another control character
};

// One thing of a folder, ready to be shown: at its top level, or a file anywhere in its tree
// named by its path from the folder on.
struct FolderEntry {
    QString name;
    NameFit fit = NameFit::Fits;
    bool isFolder = false;
    // A link to a folder, which a tree's walk lists but does not follow.
    bool isLink = false;
    std::uint64_t size = 0;
    // A folder's items; -1 when the folder cannot be read.
    std::int64_t itemCount = -1;
    // The last modification, in seconds since 1970 UTC: made a local date only where shown.
    std::int64_t modified = 0;
    // A subfolder of a tree that could not be read, by the number of the failure; nothing
    // of it is listed but this.
    int error = 0;
    // A subfolder of a tree on a file system of its own, which the walk does not enter.
    bool otherFileSystem = false;
    // A file inside an archive of the tree, named by the archive's path and then its own.
    bool inArchive = false;
    // A line after an archive's own entry and what of it was listed, named as the archive:
    // why its contents, or the rest of them, could not be listed.
    ArchiveFault archiveFault = ArchiveFault::None;

    // Whether the entry is a thing of the disk, not a note about a folder or an archive.
    bool Listed() const noexcept {
        return error == 0 && !otherFileSystem && archiveFault == ArchiveFault::None;
    }
};

// What reading a folder found, in the program's order of names: at the top level the
// folders and then the files; in a tree a folder's files, then each subfolder's contents.
// Or the error number of the failure.
class FolderContents {
public:
    // A tree lists no more files than this.
    static constexpr std::size_t kMostFiles = 1000000;

    FolderContents() = default;
    FolderContents(QString path, QString label, std::vector<FolderEntry> entries,
                   bool truncated = false);
    static FolderContents Failed(QString path, int error);

    const QString& Path() const noexcept { return path_; }
    // The volume's label when the folder is the root of a volume that has one, else empty.
    const QString& Label() const noexcept { return label_; }
    const std::vector<FolderEntry>& Entries() const noexcept { return entries_; }
    // 0, or the number of the failure.
    int Error() const noexcept { return error_; }
    // The tree held more files than the list takes.
    bool Truncated() const noexcept { return truncated_; }
    // The newest modification among the listed entries, those inside archives aside (an
    // archive's own date counts); invalid when there are none.
    QDateTime Newest() const;

private:
    QString path_;
    QString label_;
    std::vector<FolderEntry> entries_;
    int error_ = 0;
    bool truncated_ = false;
};

} // namespace disk
