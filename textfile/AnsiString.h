#pragma once

#include <string>

namespace textfile {

// A text in the single-byte code page, exactly the bytes the record file holds.
using AnsiString = std::string;

} // namespace textfile
