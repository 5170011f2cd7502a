#include "textfile/io/TemporaryFile.h"

#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"
#include "textfile/io/FaultPlan.h"
#include "textfile/io/Io.h"
#include "textfile/io/win32/Path.h"

#include <atomic>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace textfile {

namespace {

constexpr int kTries = 100;
constexpr std::size_t kSuffixLength = 6;
constexpr wchar_t kWideAlphabet[] = L"abcdefghijklmnopqrstuvwxyz0123456789";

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
    std::string suffix(kSuffixLength, '\0');
    for (char& c : suffix) {
        c = kAlphabet[bits % (sizeof kAlphabet - 1)];
        bits /= sizeof kAlphabet - 1;
    }
    return suffix;
}

// Whether someone holds the file open without letting it be deleted, which is what keeps a
// rename from replacing it.
bool InUse(const std::wstring& path) {
    const HANDLE handle =
        FaultPlan::Fails(FaultPlan::Call::Open)
            ? INVALID_HANDLE_VALUE
            : ::CreateFileW(path.c_str(), DELETE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_SHARING_VIOLATION;
    ::CloseHandle(handle);
    return false;
}

} // namespace

// The new file gets the security the folder gives every new file; Windows has no permission
// bits to copy from the old one.
TemporaryFile TemporaryFile::Create(NativeHandle folderFd, const std::string& target,
                                    std::optional<mode_t>) {
    for (int attempt = 0; attempt < kTries; ++attempt) {
        std::string name = "." + target + "." + RandomSuffix();
        const HANDLE handle =
            FaultPlan::Fails(FaultPlan::Call::Open)
                ? INVALID_HANDLE_VALUE
                : ::CreateFileW(win32::PathIn(folderFd, name).c_str(), GENERIC_READ | GENERIC_WRITE,
                                0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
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
// the folder does on Linux. Without MOVEFILE_REPLACE_EXISTING it fails where the target is.
void TemporaryFile::Replace(const std::string& target, bool mayReplace) {
    io::Sync(fd_.Get());
    if (const int error = fd_.Close(); error != 0)
        io::Raise(error);
    const DWORD flags =
        MOVEFILE_WRITE_THROUGH | (mayReplace ? DWORD{MOVEFILE_REPLACE_EXISTING} : DWORD{0});
    if (FaultPlan::Fails(FaultPlan::Call::Rename) ||
        !::MoveFileExW(win32::PathIn(folderFd_, name_).c_str(),
                       win32::PathIn(folderFd_, target).c_str(), flags)) {
        const DWORD error = ::GetLastError();
        if (!mayReplace && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS))
            throw EInOutError(ErrorNumber::SharingViolation);
        // Windows refuses to rename over a file that someone still has open, another
        // instance reading it, as a denial of access: that is the file being in use.
        if (error == ERROR_ACCESS_DENIED && InUse(win32::PathIn(folderFd_, target)))
            throw EInOutError(ErrorNumber::SharingViolation);
        io::Raise(static_cast<int>(error));
    }
    name_.clear();
}

void TemporaryFile::RemoveLeftOvers(NativeHandle folderFd, const std::string& target) noexcept {
    try {
        const std::string prefix = "." + target + ".";
        WIN32_FIND_DATAW found{};
        const HANDLE search =
            FaultPlan::Fails(FaultPlan::Call::List)
                ? INVALID_HANDLE_VALUE
                : ::FindFirstFileW(win32::PathIn(folderFd, prefix + "*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return;
        std::vector<std::wstring> leftOvers;
        const std::wstring widePrefix = win32::Widen(prefix);
        do {
            const std::wstring_view name = found.cFileName;
            if (name.size() == widePrefix.size() + kSuffixLength && name.starts_with(widePrefix) &&
                name.find_first_not_of(kWideAlphabet, widePrefix.size()) == std::wstring_view::npos)
                leftOvers.emplace_back(name);
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
        const std::wstring folder = win32::PathIn(folderFd, "");
        for (const std::wstring& name : leftOvers)
            (void)(FaultPlan::Fails(FaultPlan::Call::Remove) ||
                   ::DeleteFileW((folder + name).c_str()));
    } catch (...) {
        // Without memory for the names they stay until the next time.
    }
}

void TemporaryFile::Remove() noexcept {
    fd_.Close();
    if (!name_.empty()) {
        try {
            (void)(FaultPlan::Fails(FaultPlan::Call::Remove) ||
                   ::DeleteFileW(win32::PathIn(folderFd_, name_).c_str()));
        } catch (...) {
            // The name cannot even be made: there is nothing more to try.
        }
    }
    name_.clear();
}

} // namespace textfile
