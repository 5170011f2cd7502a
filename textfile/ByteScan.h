#pragma once

#include <cstddef>

// Whole-chunk scans written as fixed-size blocks, so that the compiler turns them into vector
// code even without being asked: far cheaper than a call per line.
namespace textfile::ByteScan {

// The number of LF bytes.
std::size_t CountLf(const char* bytes, std::size_t size) noexcept;

// True when a CR is not followed by an LF. A CR in the last byte counts, as what follows it is
// not known here.
bool HasLoneCr(const char* bytes, std::size_t size) noexcept;

} // namespace textfile::ByteScan
