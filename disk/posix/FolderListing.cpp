#include "disk/FolderListing.h"

#include "textfile/io/FaultPlan.h"
#include "textfile/io/Io.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace disk {

namespace {

struct FolderCloser {
    void operator()(DIR* folder) const noexcept { (void)::closedir(folder); }
};

// How often a long listing asks whether it is still wanted.
constexpr int kItemsBetweenAsks = 256;

bool Hidden(std::string_view name) noexcept {
    // "." and ".." too.
    return name.starts_with('.');
}

// A subfolder's visible items, or -1 when it cannot be read.
std::int64_t CountItems(int parentFd, const char* name) {
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const std::unique_ptr<DIR, FolderCloser> folder(::fdopendir(fd));
    if (!folder) {
        (void)::close(fd);
        return -1;
    }
    std::int64_t count = 0;
    errno = 0;
    while (const dirent* entry = ::readdir(folder.get())) {
        // As the folder's own listing will show it.
        if (!Hidden(entry->d_name) &&
            !(entry->d_type == DT_DIR && FolderListing::SystemFolder(entry->d_name)))
            ++count;
        errno = 0;
    }
    return errno == 0 ? count : -1;
}

// The folder open for listing; a failure raises with the system's reason.
std::unique_ptr<DIR, FolderCloser> OpenFolder(const std::string& path) {
    const int fd = textfile::FaultPlan::Fails(textfile::FaultPlan::Call::List)
                       ? -1
                       : ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        textfile::io::Raise(errno);
    std::unique_ptr<DIR, FolderCloser> folder(::fdopendir(fd));
    if (!folder) {
        const int error = errno;
        (void)::close(fd);
        textfile::io::Raise(error);
    }
    return folder;
}

} // namespace

std::vector<FolderItem> FolderListing::Read(const std::string& path,
                                            const std::function<bool()>& stopped) {
    const std::unique_ptr<DIR, FolderCloser> folder = OpenFolder(path);
    const int fd = ::dirfd(folder.get());

    std::vector<FolderItem> items;
    int sinceAsked = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(folder.get());
        if (entry == nullptr) {
            if (errno != 0)
                textfile::io::Raise(errno);
            break;
        }
        if (Hidden(entry->d_name))
            continue;
        if (++sinceAsked == kItemsBetweenAsks) {
            sinceAsked = 0;
            if (stopped())
                break;
        }
        // A link is what it leads to; one that leads nowhere is shown as itself.
        struct stat status {};
        if (::fstatat(fd, entry->d_name, &status, 0) != 0 &&
            ::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone since it was listed
        if (S_ISDIR(status.st_mode) && SystemFolder(entry->d_name))
            continue;
        FolderItem& item = items.emplace_back();
        item.name = entry->d_name;
        item.isFolder = S_ISDIR(status.st_mode);
        item.modified = static_cast<std::int64_t>(status.st_mtim.tv_sec);
        if (item.isFolder)
            item.itemCount = CountItems(fd, entry->d_name);
        else
            item.size = static_cast<std::uint64_t>(status.st_size);
    }
    return items;
}

std::vector<FolderItem> FolderListing::ReadLevel(const std::string& path,
                                                 const std::function<bool()>& stopped,
                                                 std::uint64_t& device) {
    const std::unique_ptr<DIR, FolderCloser> folder = OpenFolder(path);
    const int fd = ::dirfd(folder.get());
    struct stat own {};
    if (textfile::FaultPlan::Fails(textfile::FaultPlan::Call::Status)) {
        // The tests' mount below a folder: a file system that is not the folder's own.
        if (errno != EXDEV)
            textfile::io::Raise(errno);
        device = ~std::uint64_t{0};
    } else if (::fstat(fd, &own) != 0) {
        textfile::io::Raise(errno);
    } else {
        device = static_cast<std::uint64_t>(own.st_dev);
    }

    std::vector<FolderItem> items;
    int sinceAsked = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(folder.get());
        if (entry == nullptr) {
            if (errno != 0)
                textfile::io::Raise(errno);
            break;
        }
        if (Hidden(entry->d_name))
            continue;
        if (++sinceAsked == kItemsBetweenAsks) {
            sinceAsked = 0;
            if (stopped())
                break;
        }
        // A folder is no entry of a tree: what it holds is, so it needs no status of its own.
        if (entry->d_type == DT_DIR) {
            if (SystemFolder(entry->d_name))
                continue;
            FolderItem& item = items.emplace_back();
            item.name = entry->d_name;
            item.isFolder = true;
            continue;
        }
        struct stat status {};
        if (::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone since it was listed
        bool link = false;
        if (S_ISLNK(status.st_mode)) {
            // A link to a file is the file; one to a folder is not followed, so that a loop
            // cannot hold the walk; one that leads nowhere is itself.
            struct stat target {};
            if (::fstatat(fd, entry->d_name, &target, 0) == 0) {
                link = S_ISDIR(target.st_mode);
                if (!link)
                    status = target;
            }
        } else if (S_ISDIR(status.st_mode)) {
            if (SystemFolder(entry->d_name))
                continue;
            FolderItem& item = items.emplace_back();
            item.name = entry->d_name;
            item.isFolder = true;
            continue;
        }
        FolderItem& item = items.emplace_back();
        item.name = entry->d_name;
        item.isLink = link;
        item.modified = static_cast<std::int64_t>(status.st_mtim.tv_sec);
        item.size = link ? 0 : static_cast<std::uint64_t>(status.st_size);
    }
    return items;
}

} // namespace disk
