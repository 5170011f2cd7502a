#pragma once

namespace textfile {

// Windows error numbers the program speaks of by name.
namespace ErrorNumber {
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int AccessDenied = 5;
inline constexpr int NotEnoughMemory = 8;
inline constexpr int GeneralIo = 31;
inline constexpr int SharingViolation = 32;
inline constexpr int DiskFull = 101;
// The classic run-time numbers for using a file the wrong way.
inline constexpr int FileNotOpen = 103;
inline constexpr int NotOpenForInput = 104;
inline constexpr int NotOpenForOutput = 105;
} // namespace ErrorNumber

#if defined(_WIN32)
// The number of a GetLastError value: the system's own, except that a full disk is 101 as
// everywhere else.
int FromSystemError(unsigned long lastError) noexcept;
#else
// The one table that turns an errno value into the Windows number of the same meaning.
// lockConflict says the errno came from taking the sharing lock.
int FromErrno(int errnoValue, bool lockConflict = false) noexcept;
#endif

} // namespace textfile
