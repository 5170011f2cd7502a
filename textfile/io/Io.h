#pragma once

#include "textfile/io/FileDescriptor.h"

#include <cstddef>
#include <string>
#include <string_view>

// The system calls the openings share. Each one retries what a signal interrupted and raises
// EInOutError with the Windows number of any other failure.
namespace textfile::io {

// The value is errno, or GetLastError on Windows.
[[noreturn]] void Raise(int errnoValue);

// One read of at most size bytes; 0 at the end of the file.
std::size_t Read(NativeHandle fd, char* buffer, std::size_t size);
std::size_t ReadAt(NativeHandle fd, char* buffer, std::size_t size, FileOffset offset);

void WriteAll(NativeHandle fd, std::string_view data);
void WriteAllAt(NativeHandle fd, std::string_view data, FileOffset offset);

// Copies the bytes [begin, end) of from to the current position of to.
void CopyRange(NativeHandle from, FileOffset begin, FileOffset end, NativeHandle to);

void Sync(NativeHandle fd);

// Asks the system to start writing the bytes [offset, offset + size) to disk now, without
// waiting, so that the Sync that ends a long write has little left to wait for. Only a hint:
// where the system has no such call, or it fails, nothing happens.
void StartWriteBack(NativeHandle fd, FileOffset offset, std::size_t size) noexcept;

// Asks the system to back the memory [start, start + size) with large pages as it is first
// touched, so that filling a large buffer takes fewer page faults. Only a hint, as above.
void PreferLargePages(void* start, std::size_t size) noexcept;

// The cores this process may run on: those its affinity allows where the system tells, else
// all the machine's; at least 1. What a process started on a few cores of a large machine
// should split its work into.
unsigned UsableCores() noexcept;

// Cuts the file back to length; a failure raises and leaves the length as it was.
void Truncate(NativeHandle fd, FileOffset length);

// Cuts the file back to length and flushes it, as far as the system lets: this undoes a failed
// append, where there is no one left to tell of a failure.
void CutBack(NativeHandle fd, FileOffset length) noexcept;

// Opens the folder the name lies in, so that a file created next to it and the final rename
// stay in that folder even if the current directory changes meanwhile. base receives the
// name's last component. A name that is a symbolic link is followed to the file it leads to,
// which is then the one to replace.
FileDescriptor OpenFolderOf(const std::string& name, std::string& base);

} // namespace textfile::io
