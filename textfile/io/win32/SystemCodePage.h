#pragma once

#include <array>

namespace textfile::win32 {

// The characters of the bytes 0x80 to 0xFF in the system's ANSI code page, as the system
// converts them. A byte the code page leaves undefined stands for the character of its own
// value, as 0x98 does in Windows-1251. False when the code page is no single-byte one, or
// when two bytes would come out as one character: then no table of it holds every byte.
bool SystemUpperHalf(std::array<char16_t, 128>& upperHalf);

} // namespace textfile::win32
