#include "disk/TreeWalk.h"

#include "disk/ArchiveListing.h"
#include "disk/FolderListing.h"
#include "disk/Volumes.h"

#include "textfile/CodePage.h"
#include "textfile/InOutError.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <utility>
#include <vector>

namespace disk {

namespace {

std::string NativeName(const QString& path) {
#if defined(_WIN32)
    return QDir::toNativeSeparators(path).toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

QString NameOf(const std::string& native) {
#if defined(_WIN32)
    return QString::fromStdString(native);
#else
    return QFile::decodeName(QByteArray::fromStdString(native));
#endif
}

// A line of the record file holds no line break, and no other control character belongs in
// one either.
NameFit FitOf(const QString& name) {
    // Control characters are looked for through the whole name first, so a name with both troubles
    // is reported as ControlCharacter, the same precedence that Worse keeps.
    for (const QChar character : name)
        if (character.unicode() < 0x20 || character.unicode() == 0x7f)
            return NameFit::ControlCharacter;
    // Surrogates never encode, so a check of each unit covers the characters beyond the
    // Basic Multilingual Plane as well.
    for (const QChar unit : name)
        if (!textfile::CodePage::CanEncode(unit.unicode()))
            return NameFit::OutsideCodePage;
    return NameFit::Fits;
}

// Joins the fit of a folder's path with that of a file's name, so that a file with a plain name
// still counts as unfit below a folder whose name is not.
NameFit Worse(NameFit a, NameFit b) {
    if (a == NameFit::ControlCharacter || b == NameFit::ControlCharacter)
        return NameFit::ControlCharacter;
    return a == NameFit::Fits ? b : a;
}

// Items of one folder with their names and keys, in order.
struct Named {
    QString name;
    std::string key;
    // The index into the folder's items, which stay where they are while the names are sorted.
    std::size_t item;
};

void Sort(std::vector<Named>& names) {
    std::sort(names.begin(), names.end(), [](const Named& a, const Named& b) {
        if (const int order = a.key.compare(b.key); order != 0)
            return order < 0;
        // Names the order takes as equal ("7" and "07") still have one order.
        return a.name < b.name;
    });
}

class Walk {
public:
    Walk(const SortKey& key, const TreeWalk::Progress& progress, std::size_t mostFiles,
         bool archives)
        : key_(key), progress_(progress), mostFiles_(mostFiles), archives_(archives) {}

    // relative is the folder's path from the top on, ending in a separator, or empty there.
    void Folder(const std::string& native, const QString& relative) {
        if (truncated_ || progress_.stopped())
            return;
        std::vector<FolderItem> items;
        std::uint64_t device = 0;
        try {
            items = FolderListing::ReadLevel(native, progress_.stopped, device);
        } catch (const textfile::EInOutError& failure) {
            // The top folder's failure is the reading's; a subfolder's is a line of the list.
            if (relative.isEmpty())
                throw;
            Note(relative).error = failure.ErrorCode();
            return;
        }
        if (relative.isEmpty()) {
            device_ = device;
        } else if (device != device_) {
            Note(relative).otherFileSystem = true;
            return;
        }

        std::vector<Named> files;
        std::vector<Named> folders;
        for (std::size_t i = 0; i < items.size(); ++i) {
            Named named{NameOf(items[i].name), {}, i};
            key_(named.name, named.key);
            (items[i].isFolder ? folders : files).push_back(std::move(named));
        }
        Sort(files);
        Sort(folders);

        std::string base = native;
        // A disk's root ends in a separator already.
        if (!base.empty() && base.back() != FolderListing::kSeparator && base.back() != '/')
            base += FolderListing::kSeparator;
        const NameFit folderFit = FitOf(relative);
        for (const Named& file : files) {
            if (!Room())
                return;
            const FolderItem& item = items[file.item];
            FolderEntry& entry = entries_.emplace_back();
            entry.name = relative + file.name;
            entry.fit = Worse(folderFit, FitOf(file.name));
            entry.isLink = item.isLink;
            entry.size = item.size;
            entry.modified = item.modified;
            Counted();
            // An empty file holds nothing; nor is a pipe or a device that bears an archive's
            // name read, which could hold the reading for good.
            if (archives_ && !item.isLink && item.size > 0 &&
                ArchiveListing::LooksLikeArchive(item.name)) {
                Archive(base + item.name, entries_.back().name, entries_.back().fit);
                if (truncated_ || progress_.stopped())
                    return;
            }
        }
        for (const Named& folder : folders)
            Folder(base + items[folder.item].name,
                   relative + folder.name + QLatin1Char(FolderListing::kSeparator));
    }

    std::vector<FolderEntry> TakeEntries() { return std::move(entries_); }
    bool Truncated() const noexcept { return truncated_; }

private:
    // Whether another file may be listed; once not, the list says it was cut short.
    bool Room() {
        if (entries_.size() - notes_ < mostFiles_)
            return true;
        truncated_ = true;
        return false;
    }

    void Counted() {
        if (progress_.count != nullptr)
            progress_.count->fetch_add(1, std::memory_order_relaxed);
    }

    // The files inside the archive just listed, after it. Its path is a copy: the list grows.
    void Archive(const std::string& native, const QString path, NameFit fit) {
        const QString inside = path + QLatin1Char(FolderListing::kSeparator);
        const ArchiveListing::Outcome outcome = ArchiveListing::Read(
            native,
            [&](ArchiveItem&& item) {
                if (!Room())
                    return false;
                FolderEntry& entry = entries_.emplace_back();
                entry.fit = Worse(fit, FitOf(item.name));
                entry.name = inside + item.name;
                entry.inArchive = true;
                entry.size = item.size;
                Counted();
                return true;
            },
            progress_.stopped);
        if (outcome.fault == ArchiveFault::None)
            return;
        ++notes_;
        FolderEntry& note = entries_.emplace_back();
        note.name = path;
        note.fit = fit;
        note.archiveFault = outcome.fault;
        note.error = outcome.error;
    }

    // A line about a subfolder, named by its path without the separator at its end.
    FolderEntry& Note(const QString& relative) {
        // Called only for subfolders, whose relative path is never empty. The reference it returns
        // points into entries_ and holds only until the next entry is added, so callers set their
        // field at once.
        ++notes_;
        FolderEntry& entry = entries_.emplace_back();
        entry.name = relative.chopped(1);
        entry.fit = FitOf(entry.name);
        entry.isFolder = true;
        return entry;
    }

    const SortKey& key_;
    const TreeWalk::Progress& progress_;
    std::size_t mostFiles_;
    bool archives_;
    std::uint64_t device_ = 0;
    std::vector<FolderEntry> entries_;
    std::size_t notes_ = 0;
    bool truncated_ = false;
};

} // namespace

FolderContents TreeWalk::Top(const QString& folder, const SortKey& key, const Progress& progress) {
    std::vector<FolderItem> items;
    try {
        items = FolderListing::Read(NativeName(folder), progress.stopped);
    } catch (const textfile::EInOutError& failure) {
        return FolderContents::Failed(folder, failure.ErrorCode());
    }
    std::vector<Named> names;
    names.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        Named& named = names.emplace_back(Named{NameOf(items[i].name), {}, i});
        key(named.name, named.key);
    }
    // The stable partition below keeps this order within both groups: files a and c with a folder
    // b come out as b, a, c.
    Sort(names);
    // Folders first.
    std::stable_partition(names.begin(), names.end(),
                          [&items](const Named& named) { return items[named.item].isFolder; });
    std::vector<FolderEntry> entries;
    entries.reserve(items.size());
    for (Named& named : names) {
        const FolderItem& item = items[named.item];
        FolderEntry& entry = entries.emplace_back();
        entry.name = std::move(named.name);
        entry.fit = FitOf(entry.name);
        entry.isFolder = item.isFolder;
        entry.size = item.size;
        entry.itemCount = item.itemCount;
        entry.modified = item.modified;
    }
    // The count is set in one step at the end, unlike the walk, which adds each file as it goes.
    if (progress.count != nullptr)
        progress.count->store(entries.size());
    return FolderContents(folder, Volumes::LabelOf(folder), std::move(entries));
}

FolderContents TreeWalk::Whole(const QString& folder, const SortKey& key, const Progress& progress,
                               std::size_t mostFiles, bool archives) {
    Walk walk(key, progress, mostFiles, archives);
    try {
        walk.Folder(NativeName(folder), QString());
    } catch (const textfile::EInOutError& failure) {
        return FolderContents::Failed(folder, failure.ErrorCode());
    }
    const bool truncated = walk.Truncated();
    return FolderContents(folder, Volumes::LabelOf(folder), walk.TakeEntries(), truncated);
}

} // namespace disk
