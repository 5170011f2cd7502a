#pragma once

#include <QString>

// A small tmpfs mounted on a fresh folder for one test, and unmounted when it goes. Mounting
// needs the right to do so; where it is missing, Error says why and nothing is mounted.
class SmallDisk {
public:
    SmallDisk(const QString& folder, long long bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    [[nodiscard]] bool Mounted() const noexcept { return mounted_; }
    [[nodiscard]] const QString& Error() const noexcept { return error_; }
    [[nodiscard]] const QString& Folder() const noexcept { return folder_; }

    // Makes the file system read-only from now on; false, with Error set, if it cannot.
    bool MakeReadOnly();

private:
    QString folder_;
    QString error_;
    bool mounted_ = false;
};
