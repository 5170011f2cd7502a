#include "textfile/io/win32/Path.h"

#include "textfile/io/Io.h"

#include <vector>
#include <winternl.h>

namespace textfile::win32 {

namespace {

// Wine gives no final name longer than MAX_PATH (error 234, where Windows gives any length);
// the handle's object name, which wine gives as \??\ and the DOS path, is then the folder's.
// Empty where the system gives it otherwise.
std::wstring ObjectNameOf(HANDLE handle) {
    using QueryObject = NTSTATUS(NTAPI*)(HANDLE, OBJECT_INFORMATION_CLASS, PVOID, ULONG, PULONG);
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    const FARPROC found = ntdll ? ::GetProcAddress(ntdll, "NtQueryObject") : nullptr;
    if (!found)
        return {};
    const auto query = reinterpret_cast<QueryObject>(reinterpret_cast<void*>(found));
    // A UNICODE_STRING and the longest name the system has.
    std::vector<char> buffer(sizeof(UNICODE_STRING) + 65536);
    ULONG used = 0;
    // 1 is ObjectNameInformation, which the headers leave unnamed.
    if (query(handle, static_cast<OBJECT_INFORMATION_CLASS>(1), buffer.data(),
              static_cast<ULONG>(buffer.size()), &used) != 0)
        return {};
    const auto* name = reinterpret_cast<const UNICODE_STRING*>(buffer.data());
    const std::wstring full(name->Buffer, name->Length / sizeof(wchar_t));
    if (!full.starts_with(L"\\??\\"))
        return {};
    return L"\\\\?\\" + full.substr(4);
}

} // namespace

std::wstring Widen(const std::string& name) {
    if (name.empty())
        return {};
    const int size = static_cast<int>(name.size());
    const int length = ::MultiByteToWideChar(CP_ACP, 0, name.data(), size, nullptr, 0);
    if (length <= 0)
        io::Raise(static_cast<int>(::GetLastError()));
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (::MultiByteToWideChar(CP_ACP, 0, name.data(), size, wide.data(), length) != length)
        io::Raise(static_cast<int>(::GetLastError()));
    return wide;
}

std::wstring PathIn(NativeHandle folder, const std::string& name) {
    if (folder == kCurrentFolder)
        return Widen(name);
    // The folder's full name as it is now, so that a change of the current directory since
    // the folder was opened does not move the file elsewhere.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(
            AsHandle(folder), path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
        if (length == 0) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_MORE_DATA)
                if (std::wstring object = ObjectNameOf(AsHandle(folder)); !object.empty()) {
                    path = std::move(object);
                    break;
                }
            io::Raise(static_cast<int>(error));
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(length);
    }
    if (!path.empty() && path.back() != L'\\')
        path += L'\\';
    return path + Widen(name);
}

} // namespace textfile::win32
