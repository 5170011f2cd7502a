#include "textfile/io/win32/Path.h"

#include "textfile/io/Io.h"

namespace textfile::win32 {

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
        if (length == 0)
            io::Raise(static_cast<int>(::GetLastError()));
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
