/*
 * Mounts a size-capped tmpfs on the folder in the constructor and detaches it in the destructor. A
 * failed step leaves its reason in error_, and mounted_ turns true only after mount has succeeded,
 * so the destructor does not touch a folder that was never mounted.
 */
#include "SmallDisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>

SmallDisk::SmallDisk(const QString& folder, long long bytes) : folder_(folder) {
    if (!QDir().mkpath(folder_)) {
        error_ = "cannot make " + folder_;
        return;
    }
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    if (::mount("kartoteka-test", QFile::encodeName(folder_).constData(), "tmpfs",
                MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        error_ = QString("mounting a small tmpfs is not permitted here (%1)")
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    mounted_ = true;
}

SmallDisk::~SmallDisk() {
    // Lazily, so that a current directory still inside cannot keep it mounted.
    if (mounted_)
        (void)::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

bool SmallDisk::MakeReadOnly() {
    // A remount sets the mount's flags anew, so nosuid and nodev are passed again beside read-only
    // or they would be dropped.
    if (::mount("kartoteka-test", QFile::encodeName(folder_).constData(), "tmpfs",
                MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0) {
        error_ = QString("remounting read-only is not permitted here (%1)")
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}
