#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

namespace disk {

// The mounted volumes, as the system's storage information tells them.
class Volumes {
public:
    // The roots of the volumes a disk is put in from: on Windows every drive that is ready;
    // elsewhere the removable and optical ones and whatever is mounted under /media,
    // /run/media and /mnt.
    static QStringList RemovableRoots();

    // The label of the volume whose root the folder is, or empty when the folder is no
    // volume's root or its volume has no label. An ISO 9660 volume whose label the system
    // does not know (no udev to name it) is asked through its device.
    static QString LabelOf(const QString& folder);

    // The label an ISO 9660 image or disk carries: the Joliet one where there is one, since
    // it holds any letters, else the primary volume descriptor's. Empty when it carries none.
    static QString IsoLabel(QIODevice& disk);
};

} // namespace disk
