#include "textfile/io/win32/NameLock.h"

#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"
#include "textfile/io/FaultPlan.h"
#include "textfile/io/Io.h"
#include "textfile/io/win32/Path.h"

#include <cstdint>
#include <new>
#include <utility>

namespace textfile::win32 {

namespace {

// Long enough for a rewrite of a large file to reach its rename; a holder that takes longer
// is treated as any other holder of the file.
constexpr DWORD kWaitMs = 10000;

// One name for every way of spelling the file's path: the folder as the system names it,
// in capitals, since names differ in case only to the eye.
std::wstring MutexName(NativeHandle folder, const std::string& path) {
    std::string base;
    FileDescriptor opened;
    if (folder == kCurrentFolder) {
        opened = io::OpenFolderOf(path, base);
        folder = opened.Get();
    } else {
        base = path;
    }
    std::wstring full = PathIn(folder, base);
    ::CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
    std::uint64_t hash = 14695981039346656037u;
    for (const wchar_t c : full) {
        hash ^= static_cast<std::uint16_t>(c);
        hash *= 1099511628211u;
    }
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring name = L"Local\\kartoteka.";
    for (int shift = 60; shift >= 0; shift -= 4)
        name += kDigits[(hash >> shift) & 0xF];
    return name;
}

} // namespace

NameLock::~NameLock() {
    Release();
}

NameLock::NameLock(NameLock&& other) noexcept : mutex_(std::exchange(other.mutex_, nullptr)) {}

NameLock& NameLock::operator=(NameLock&& other) noexcept {
    if (this != &other) {
        Release();
        mutex_ = std::exchange(other.mutex_, nullptr);
    }
    return *this;
}

void NameLock::Release() noexcept {
    if (mutex_ == nullptr)
        return;
    (void)::ReleaseMutex(mutex_);
    (void)::CloseHandle(std::exchange(mutex_, nullptr));
}

int NameLock::Take(NativeHandle folder, const std::string& path, NameLock& taken) noexcept {
    std::wstring name;
    try {
        name = MutexName(folder, path);
    } catch (const EInOutError& failure) {
        return failure.ErrorCode();
    } catch (const std::bad_alloc&) {
        return ErrorNumber::NotEnoughMemory;
    }
    const HANDLE mutex = FaultPlan::Fails(FaultPlan::Call::Lock)
                             ? nullptr
                             : ::CreateMutexW(nullptr, FALSE, name.c_str());
    if (mutex == nullptr)
        return FromSystemError(::GetLastError());
    switch (::WaitForSingleObject(mutex, kWaitMs)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED: // its holder ended without letting go; what it guarded is over
        taken.Release();
        taken.mutex_ = mutex;
        return 0;
    case WAIT_TIMEOUT:
        (void)::CloseHandle(mutex);
        return ErrorNumber::SharingViolation;
    default: {
        const DWORD error = ::GetLastError();
        (void)::CloseHandle(mutex);
        return FromSystemError(error);
    }
    }
}

} // namespace textfile::win32
