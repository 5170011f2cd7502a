#include "textfile/io/Io.h"

#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"
#include "textfile/io/FaultPlan.h"
#include "textfile/io/win32/Path.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <thread>

namespace textfile::io {

namespace {

// ReadFile and WriteFile count in a DWORD.
constexpr std::size_t kMaxTransfer = std::size_t{1} << 30;

[[noreturn]] void RaiseLastError() {
    Raise(static_cast<int>(::GetLastError()));
}

DWORD TransferSize(std::size_t size) noexcept {
    return static_cast<DWORD>(std::min(size, kMaxTransfer));
}

// On a handle opened without FILE_FLAG_OVERLAPPED an offset in the OVERLAPPED makes the
// transfer positional; it also moves the file pointer, which no opening that reads or writes
// at offsets ever uses.
OVERLAPPED At(FileOffset offset) noexcept {
    OVERLAPPED at{};
    const auto value = static_cast<std::uint64_t>(offset);
    at.Offset = static_cast<DWORD>(value & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(value >> 32);
    return at;
}

} // namespace

void Raise(int lastError) {
    throw EInOutError(FromSystemError(static_cast<unsigned long>(lastError)));
}

std::size_t Read(NativeHandle fd, char* buffer, std::size_t size) {
    DWORD got = 0;
    if (FaultPlan::Fails(FaultPlan::Call::Read) ||
        !::ReadFile(win32::AsHandle(fd), buffer, TransferSize(size), &got, nullptr))
        RaiseLastError();
    return got;
}

std::size_t ReadAt(NativeHandle fd, char* buffer, std::size_t size, FileOffset offset) {
    OVERLAPPED at = At(offset);
    DWORD got = 0;
    if (FaultPlan::Fails(FaultPlan::Call::Read) ||
        !::ReadFile(win32::AsHandle(fd), buffer, TransferSize(size), &got, &at)) {
        // A positional read at the end reports the end as a failure of its own.
        if (::GetLastError() == ERROR_HANDLE_EOF)
            return 0;
        RaiseLastError();
    }
    return got;
}

void WriteAll(NativeHandle fd, std::string_view data) {
    while (!data.empty()) {
        const DWORD wanted = TransferSize(data.size());
        DWORD put = 0;
        if (FaultPlan::Fails(FaultPlan::Call::Write) ||
            !::WriteFile(win32::AsHandle(fd), data.data(), wanted, &put, nullptr))
            RaiseLastError();
        // A file on a disk takes the whole of a write or fails it; taking less means there
        // was no room for the rest.
        if (put != wanted)
            throw EInOutError(ErrorNumber::DiskFull);
        data.remove_prefix(put);
    }
}

void WriteAllAt(NativeHandle fd, std::string_view data, FileOffset offset) {
    while (!data.empty()) {
        const DWORD wanted = TransferSize(data.size());
        OVERLAPPED at = At(offset);
        DWORD put = 0;
        if (FaultPlan::Fails(FaultPlan::Call::Write) ||
            !::WriteFile(win32::AsHandle(fd), data.data(), wanted, &put, &at))
            RaiseLastError();
        if (put != wanted)
            throw EInOutError(ErrorNumber::DiskFull);
        data.remove_prefix(put);
        offset += put;
    }
}

void Sync(NativeHandle fd) {
    if (FaultPlan::Fails(FaultPlan::Call::Sync) || !::FlushFileBuffers(win32::AsHandle(fd)))
        RaiseLastError();
}

void StartWriteBack(NativeHandle, FileOffset, std::size_t) noexcept {
    // Windows has no call that starts writing a range without waiting for it.
}

unsigned UsableCores() noexcept {
    // A process with threads in several processor groups is told no mask, and counts as
    // having all the cores.
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(std::popcount(static_cast<std::uintptr_t>(process)));
    return std::max(1U, std::thread::hardware_concurrency());
}

void PreferLargePages(void*, std::size_t) noexcept {
    // Large pages on Windows need a privilege that a program of this kind does not have.
}

void Truncate(NativeHandle fd, FileOffset length) {
    const HANDLE handle = win32::AsHandle(fd);
    LARGE_INTEGER end{};
    end.QuadPart = length;
    if (FaultPlan::Fails(FaultPlan::Call::Truncate) ||
        !::SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle))
        RaiseLastError();
}

void CutBack(NativeHandle fd, FileOffset length) noexcept {
    const HANDLE handle = win32::AsHandle(fd);
    LARGE_INTEGER end{};
    end.QuadPart = length;
    if (!FaultPlan::Fails(FaultPlan::Call::Truncate) &&
        ::SetFilePointerEx(handle, end, nullptr, FILE_BEGIN))
        (void)::SetEndOfFile(handle);
    (void)(FaultPlan::Fails(FaultPlan::Call::Sync) || ::FlushFileBuffers(handle));
}

FileDescriptor OpenFolderOf(const std::string& name, std::string& base) {
    const std::size_t slash = name.find_last_of("/\\");
    std::string folder;
    if (slash == std::string::npos) {
        folder = ".";
        base = name;
    } else {
        folder = name.substr(0, slash == 0 ? 1 : slash);
        // "C:" alone is the current directory of drive C, not its root.
        if (folder.size() == 2 && folder[1] == ':')
            folder += '\\';
        base = name.substr(slash + 1);
    }
    if (base.empty())
        throw EInOutError(ErrorNumber::PathNotFound);
    // Only a handle on a folder can say where the folder is; it takes no share from anyone.
    const HANDLE handle =
        FaultPlan::Fails(FaultPlan::Call::Open)
            ? INVALID_HANDLE_VALUE
            : ::CreateFileW(win32::Widen(folder).c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        RaiseLastError();
    return FileDescriptor(win32::FromHandle(handle));
}

} // namespace textfile::io
