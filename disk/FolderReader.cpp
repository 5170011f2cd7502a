#include "disk/FolderReader.h"

#include "disk/FolderListing.h"
#include "disk/Volumes.h"

#include "textfile/CodePage.h"
#include "textfile/InOutError.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <memory>
#include <numeric>
#include <utility>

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

// Folders first, then files, each in the order a person reads names: letters without regard
// to case, numbers by their value.
void SortEntries(std::vector<FolderEntry>& entries) {
    QCollator collator(QLocale(QLocale::Russian, QLocale::Russia));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(entries.size());
    for (const FolderEntry& entry : entries)
        keys.push_back(collator.sortKey(entry.name));
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (entries[a].isFolder != entries[b].isFolder)
            return entries[a].isFolder;
        const int byKey = keys[a].compare(keys[b]);
        if (byKey != 0)
            return byKey < 0;
        // Names the collation takes as equal still have one order.
        return entries[a].name < entries[b].name;
    });
    std::vector<FolderEntry> sorted;
    sorted.reserve(entries.size());
    for (const std::size_t index : order)
        sorted.push_back(std::move(entries[index]));
    entries = std::move(sorted);
}

} // namespace

FolderReader::FolderReader(QObject* parent) : QObject(parent) {}

FolderReader::~FolderReader() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
        pending_.reset();
    }
    ++generation_;
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

void FolderReader::Read(const QString& folder) {
    {
        const std::lock_guard lock(mutex_);
        pending_ = folder;
        pendingGeneration_ = ++generation_;
    }
    reading_ = true;
    // The thread starts with the first read, so a window that never reads has none.
    if (!thread_.joinable())
        thread_ = std::thread([this] { Run(); });
    wake_.notify_one();
}

void FolderReader::Cancel() {
    {
        const std::lock_guard lock(mutex_);
        pending_.reset();
    }
    ++generation_;
    reading_ = false;
}

void FolderReader::Run() {
    for (;;) {
        QString folder;
        unsigned generation = 0;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || pending_.has_value(); });
            if (quit_)
                return;
            folder = std::move(*pending_);
            pending_.reset();
            generation = pendingGeneration_;
        }
        const auto stopped = [this, generation] { return generation_.load() != generation; };
        auto contents = std::make_shared<FolderContents>(ReadNow(folder, stopped));
        if (stopped())
            continue;
        // Handed to this object's thread; a result that is overtaken on the way is dropped
        // there.
        QMetaObject::invokeMethod(
            this, [this, generation, contents] { Deliver(generation, *contents); },
            Qt::QueuedConnection);
    }
}

void FolderReader::Deliver(unsigned generation, const FolderContents& contents) {
    if (generation != generation_.load())
        return;
    reading_ = false;
    if (OnRead)
        OnRead(contents);
}

FolderContents FolderReader::ReadNow(const QString& folder, const std::function<bool()>& stopped) {
    std::vector<FolderItem> items;
    try {
        items = FolderListing::Read(NativeName(folder), stopped);
    } catch (const textfile::EInOutError& failure) {
        return FolderContents::Failed(folder, failure.ErrorCode());
    }
    std::vector<FolderEntry> entries;
    entries.reserve(items.size());
    for (FolderItem& item : items) {
        FolderEntry& entry = entries.emplace_back();
        entry.name = NameOf(item.name);
        entry.fit = FitOf(entry.name);
        entry.isFolder = item.isFolder;
        entry.size = item.size;
        entry.itemCount = item.itemCount;
        entry.modified = item.modified;
    }
    SortEntries(entries);
    return FolderContents(folder, Volumes::LabelOf(folder), std::move(entries));
}

} // namespace disk
