/*
 * Finds the mounted volumes a user can take out and the label of a volume from its root folder.
 * Qt's storage information answers first; outside Windows, the system's removable flag and the
 * descriptors of an ISO 9660 disk fill in what it does not tell. What cannot be read yields false
 * or an empty label, not an error.
 */
#include "disk/Volumes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace disk {

namespace {

// ISO 9660: volume descriptors from sector 16 on, 2048 bytes each, until the terminator.
constexpr qint64 kSectorSize = 2048;
constexpr qint64 kFirstDescriptor = 16;
// Bounds the search on a disk whose descriptors have no terminator.
constexpr int kMostDescriptors = 64;
constexpr int kIdentifierAt = 40;
constexpr int kIdentifierSize = 32;
constexpr int kEscapesAt = 88;

bool IsJoliet(const QByteArray& descriptor) {
    // The escape sequences of UCS-2 levels 1 to 3.
    return descriptor[kEscapesAt] == '%' && descriptor[kEscapesAt + 1] == '/' &&
           (descriptor[kEscapesAt + 2] == '@' || descriptor[kEscapesAt + 2] == 'C' ||
            descriptor[kEscapesAt + 2] == 'E');
}

#if !defined(_WIN32)
bool Removable(const QStorageInfo& volume) {
    const QString device = QString::fromLocal8Bit(volume.device());
    // A volume whose source is no device node, such as a network share, is never removable by this
    // test.
    if (!device.startsWith(QLatin1String("/dev/")))
        return false;
    if (device.startsWith(QLatin1String("/dev/sr")))
        return true;
    // /dev/sdb1 lies on /dev/sdb, which says whether it can be taken out.
    QString disk = device.mid(5);
    while (!disk.isEmpty() && disk.back().isDigit())
        disk.chop(1);
    QFile flag(QStringLiteral("/sys/block/%1/removable").arg(disk));
    // A flag file that is missing or cannot be opened counts as not removable.
    return flag.open(QIODevice::ReadOnly) && flag.read(1) == "1";
}
#endif

} // namespace

QStringList Volumes::RemovableRoots() {
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QString root = volume.rootPath();
#if !defined(_WIN32)
        const bool mountedForUser = root.startsWith(QLatin1String("/media/")) ||
                                    root.startsWith(QLatin1String("/run/media/")) ||
                                    root.startsWith(QLatin1String("/mnt/"));
        // Either sign is enough: a fixed disk mounted below /mnt/ is listed, and so is a removable
        // one mounted elsewhere.
        if (!mountedForUser && !Removable(volume))
            continue;
#endif
        roots.append(QDir::toNativeSeparators(root));
    }
    return roots;
}

QString Volumes::LabelOf(const QString& folder) {
    const QStorageInfo volume(folder);
    if (!volume.isValid())
        return {};
    const QString root = QFileInfo(volume.rootPath()).canonicalFilePath();
    // Both paths are made canonical, so a link to the root still gets the label. The canonical
    // path of something that does not exist is empty, and without the first test two empty paths
    // would pass as equal.
    if (root.isEmpty() || QFileInfo(folder).canonicalFilePath() != root)
        return {};
    QString label = volume.name();
#if !defined(_WIN32)
    if (label.isEmpty() && volume.fileSystemType() == "iso9660") {
        QFile device(QString::fromLocal8Bit(volume.device()));
        if (device.open(QIODevice::ReadOnly))
            label = IsoLabel(device);
    }
#endif
    return label;
}

QString Volumes::IsoLabel(QIODevice& disk) {
    QString primary;
    for (int index = 0; index < kMostDescriptors; ++index) {
        // The first descriptor lies at 16 * 2048 = 32768 bytes.
        if (!disk.seek((kFirstDescriptor + index) * kSectorSize))
            break;
        const QByteArray descriptor = disk.read(kSectorSize);
        // A full sector is required before the fixed offsets are read, so they stay within the
        // bytes.
        if (descriptor.size() != kSectorSize || descriptor.mid(1, 5) != "CD001")
            break;
        const char type = descriptor[0];
        const QByteArray identifier = descriptor.mid(kIdentifierAt, kIdentifierSize);
        if (type == 1) {
            // Kept only as the fallback: the search goes on, since a Joliet label may follow and
            // is preferred.
            primary = QString::fromLatin1(identifier).trimmed();
        } else if (type == 2 && IsJoliet(descriptor)) {
            QString joliet;
            // The 32 bytes are 16 big-endian units: 04 14 becomes U+0414. The casts keep a byte
            // from 80 up from being extended with its sign into the upper half.
            for (int at = 0; at + 1 < identifier.size(); at += 2)
                joliet.append(
                    QChar(static_cast<char16_t>((static_cast<unsigned char>(identifier[at]) << 8) |
                                                static_cast<unsigned char>(identifier[at + 1]))));
            // Zero units are not white space to trimmed, so they go first; otherwise they would
            // shield the spaces before them.
            joliet = joliet.remove(QChar(0)).trimmed();
            if (!joliet.isEmpty())
                return joliet;
        } else if (static_cast<unsigned char>(type) == 255) {
            break;
        }
    }
    return primary;
}

} // namespace disk
