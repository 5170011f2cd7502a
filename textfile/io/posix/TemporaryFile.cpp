#include "textfile/io/TemporaryFile.h"

#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"
#include "textfile/io/FaultPlan.h"
#include "textfile/io/Io.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace textfile {

namespace {

constexpr int kTries = 100;
constexpr std::size_t kSuffixLength = 6;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

struct FolderCloser {
    void operator()(DIR* folder) const noexcept { (void)::closedir(folder); }
};

std::uint64_t SplitMix(std::uint64_t& state) noexcept {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// The name only has to be unlikely to exist already; O_EXCL settles the rest.
std::uint64_t Seed() noexcept {
    static std::atomic<std::uint64_t> counter{0};
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::uint64_t>(now.tv_nsec) ^
           (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
           (static_cast<std::uint64_t>(::getpid()) << 40) ^ (counter++ * 0x2545F4914F6CDD1Du);
}

std::string RandomSuffix(std::uint64_t& state) {
    std::uint64_t bits = SplitMix(state);
    std::string suffix(kSuffixLength, '\0');
    for (char& c : suffix) {
        c = kAlphabet[bits % (sizeof kAlphabet - 1)];
        bits /= sizeof kAlphabet - 1;
    }
    return suffix;
}

// Renames from to a name that must be free; a file system without that kind of rename gets a
// new link and loses the old one, which fails as well when the name is taken.
int MoveToFreeName(int folderFd, const std::string& from, const std::string& to) noexcept {
    if (::renameat2(folderFd, from.c_str(), folderFd, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    if (FaultPlan::Fails(FaultPlan::Call::Rename) ||
        ::linkat(folderFd, from.c_str(), folderFd, to.c_str(), 0) != 0)
        return -1;
    // The file is in place; a second name left on it goes with the next writer's clean-up.
    (void)(FaultPlan::Fails(FaultPlan::Call::Remove) || ::unlinkat(folderFd, from.c_str(), 0));
    return 0;
}

} // namespace

TemporaryFile TemporaryFile::Create(int folderFd, const std::string& target,
                                    std::optional<mode_t> permissions) {
    std::uint64_t state = Seed();
    for (int attempt = 0; attempt < kTries; ++attempt) {
        std::string name = "." + target + "." + RandomSuffix(state);
        // Without bits of its own the file is created as any new file would be; with them it
        // starts private and gets them below.
        const mode_t mode = permissions ? S_IRUSR | S_IWUSR : 0666;
        FileDescriptor fd(
            FaultPlan::Fails(FaultPlan::Call::Open)
                ? -1
                : ::openat(folderFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (!fd.IsOpen()) {
            if (errno == EEXIST)
                continue;
            io::Raise(errno);
        }
        TemporaryFile file;
        file.folderFd_ = folderFd;
        file.name_ = std::move(name);
        file.fd_ = std::move(fd);
        if (permissions && (FaultPlan::Fails(FaultPlan::Call::Permissions) ||
                            ::fchmod(file.fd_.Get(), *permissions) != 0))
            io::Raise(errno);
        return file;
    }
    io::Raise(EEXIST);
}

void TemporaryFile::Replace(const std::string& target, bool mayReplace) {
    io::Sync(fd_.Get());
    if (const int error = fd_.Close(); error != 0)
        io::Raise(error);
    if (FaultPlan::Fails(FaultPlan::Call::Rename) ||
        (mayReplace ? ::renameat(folderFd_, name_.c_str(), folderFd_, target.c_str())
                    : MoveToFreeName(folderFd_, name_, target)) != 0) {
        if (errno == EEXIST && !mayReplace)
            throw EInOutError(ErrorNumber::SharingViolation);
        io::Raise(errno);
    }
    name_.clear();
    // The rename is the commit: the new file is in place and cannot be taken back, so a
    // folder that will not sync (some file systems cannot) does not turn it into a failure.
    (void)(FaultPlan::Fails(FaultPlan::Call::Sync) || ::fsync(folderFd_) != 0);
}

void TemporaryFile::RemoveLeftOvers(NativeHandle folderFd, const std::string& target) noexcept {
    const int listingFd = FaultPlan::Fails(FaultPlan::Call::List)
                              ? -1
                              : ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listingFd < 0)
        return;
    const std::unique_ptr<DIR, FolderCloser> folder(::fdopendir(listingFd));
    if (!folder) {
        (void)::close(listingFd);
        return;
    }
    const std::string prefix = "." + target + ".";
    try {
        std::vector<std::string> leftOvers;
        while (const dirent* entry = ::readdir(folder.get())) {
            const std::string_view name = entry->d_name;
            if (name.size() == prefix.size() + kSuffixLength && name.starts_with(prefix) &&
                name.find_first_not_of(kAlphabet, prefix.size()) == std::string_view::npos)
                leftOvers.emplace_back(name);
        }
        for (const std::string& name : leftOvers)
            (void)(FaultPlan::Fails(FaultPlan::Call::Remove) ||
                   ::unlinkat(folderFd, name.c_str(), 0) != 0);
    } catch (...) {
        // Without memory for the names they stay until the next time.
    }
}

void TemporaryFile::Remove() noexcept {
    fd_.Close();
    if (!name_.empty())
        (void)(FaultPlan::Fails(FaultPlan::Call::Remove) ||
               ::unlinkat(folderFd_, name_.c_str(), 0) != 0);
    name_.clear();
}

} // namespace textfile
