#pragma once

#include <string>

namespace textfile {

// A text in the single-byte code page, exactly the bytes the record file holds.
using AnsiString = std::string;

// Ctrl-Z: where an entry would begin, it ends the file's data for good.
inline constexpr char kCtrlZ = 26;

} // namespace textfile
