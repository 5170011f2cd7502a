#pragma once

#include <string>

namespace vcl {

// What a filter shows: the rows one of whose scrollable cells holds the text, as the find
// compares (Col -1); or the rows whose cell in column Col is the text, byte for byte, the
// empty text too.
struct TFilterKey {
    std::string Text;
    int Col = -1;

    bool WholeCell() const noexcept { return Col >= 0; }
    bool operator==(const TFilterKey&) const = default;
};

} // namespace vcl
