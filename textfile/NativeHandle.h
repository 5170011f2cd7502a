#pragma once

#include <cstdint>

#if defined(_WIN32)
#include <sys/types.h>
#else
#include <fcntl.h>
#include <sys/types.h>
#endif

namespace textfile {

#if defined(_WIN32)
// A HANDLE's value. Real handles are small positive numbers, so -1, the value of
// INVALID_HANDLE_VALUE, means none as a descriptor's -1 does.
using NativeHandle = std::intptr_t;
using FileOffset = std::int64_t;
// Stands for the current directory where a folder is asked for.
inline constexpr NativeHandle kCurrentFolder = -100;
#else
using NativeHandle = int;
using FileOffset = off_t;
inline constexpr NativeHandle kCurrentFolder = AT_FDCWD;
#endif

} // namespace textfile
