#pragma once

#include "textfile/NativeHandle.h"

#include <string>
#include <windows.h>

// What the Win32 openings share: handles in the portable type, and names as the system
// takes them.
namespace textfile::win32 {

inline HANDLE AsHandle(NativeHandle fd) noexcept {
    return reinterpret_cast<HANDLE>(fd);
}

// INVALID_HANDLE_VALUE becomes -1, which is no handle.
inline NativeHandle FromHandle(HANDLE handle) noexcept {
    return reinterpret_cast<NativeHandle>(handle);
}

// A narrow name is in the ANSI code page, as every narrow name on Windows is.
std::wstring Widen(const std::string& name);

// The name inside the folder the handle is open on, or the name itself for kCurrentFolder.
std::wstring PathIn(NativeHandle folder, const std::string& name);

} // namespace textfile::win32
