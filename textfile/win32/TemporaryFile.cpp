#include "textfile/TemporaryFile.h"

#include "textfile/Io.h"
#include "textfile/win32/Path.h"

#include <atomic>
#include <cstdint>
#include <utility>

namespace textfile {

namespace {

constexpr int kTries = 100;

// Six letters that are unlikely to name a file already there; CREATE_NEW settles the rest.
std::string RandomSuffix() {
    static std::atomic<std::uint64_t> counter{0};
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    std::uint64_t bits = static_cast<std::uint64_t>(now.QuadPart) ^
                         (std::uint64_t{::GetCurrentProcessId()} << 40) ^
                         (counter++ * 0x9E3779B97F4A7C15u);
    bits ^= bits >> 31;
    bits *= 0xBF58476D1CE4E5B9u;
    bits ^= bits >> 29;
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix(6, '\0');
    for (char& c : suffix) {
        c = kAlphabet[bits % (sizeof kAlphabet - 1)];
        bits /= sizeof kAlphabet - 1;
    }
    return suffix;
}

} // namespace

TemporaryFile::~TemporaryFile() {
    Remove();
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : folderFd_(other.folderFd_), name_(std::exchange(other.name_, {})), fd_(std::move(other.fd_)) {
}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
    if (this != &other) {
        Remove();
        folderFd_ = other.folderFd_;
        name_ = std::exchange(other.name_, {});
        fd_ = std::move(other.fd_);
    }
    return *this;
}

// The new file gets the security the folder gives every new file; Windows has no permission
// bits to copy from the old one.
TemporaryFile TemporaryFile::Create(NativeHandle folderFd, const std::string& target,
                                    std::optional<mode_t>) {
    for (int attempt = 0; attempt < kTries; ++attempt) {
        std::string name = "." + target + "." + RandomSuffix();
        const HANDLE handle = ::CreateFileW(win32::PathIn(folderFd, name).c_str(), GENERIC_WRITE, 0,
                                            nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_EXISTS)
                continue;
            io::Raise(static_cast<int>(error));
        }
        TemporaryFile file;
        file.folderFd_ = folderFd;
        file.name_ = std::move(name);
        file.fd_ = FileDescriptor(win32::FromHandle(handle));
        return file;
    }
    io::Raise(ERROR_FILE_EXISTS);
}

// MoveFileExW replaces the target in one step whether or not it exists, and with
// MOVEFILE_WRITE_THROUGH it returns only once the rename is on disk, which is what syncing
// the folder does on Linux.
void TemporaryFile::Replace(const std::string& target) {
    io::Sync(fd_.Get());
    if (const int error = fd_.Close(); error != 0)
        io::Raise(error);
    if (!::MoveFileExW(win32::PathIn(folderFd_, name_).c_str(),
                       win32::PathIn(folderFd_, target).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        io::Raise(static_cast<int>(::GetLastError()));
    name_.clear();
}

void TemporaryFile::Remove() noexcept {
    fd_.Close();
    if (!name_.empty()) {
        try {
            (void)::DeleteFileW(win32::PathIn(folderFd_, name_).c_str());
        } catch (...) {
            // The name cannot even be made: there is nothing more to try.
        }
    }
    name_.clear();
}

} // namespace textfile
