#pragma once

#include "textfile/TextFile.h"
#include "textfile/history/Change.h"
#include "textfile/write/EntryRewrite.h"

#include <cstddef>
#include <optional>
#include <span>

// The catalogue's one file, found in the current directory at each open.
inline constexpr const char* RecordFileName = "data.txt";

// Each entry is three lines: name, disk, date.
inline constexpr int LinesPerEntry = 3;

// Opens the record file for reading. A missing file is created empty instead, and then
// false says there is nothing to read. Any other failure raises.
bool OpenForReading(textfile::TextFile& file);

// Opens the record file for appending entries, or creates it when it is missing.
void OpenForAppending(textfile::TextFile& file);

// Removes or replaces the entries at the places (numbers from 1, increasing) in one rewrite of
// the record file that keeps every other byte; see textfile::EntryRewrite. std::nullopt when
// nothing was written.
std::optional<textfile::Change> RewriteEntries(std::span<const std::size_t> places,
                                               const textfile::EntryRewrite::Decide& decide);
