#pragma once

#include "textfile/AnsiString.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace textfile {

// What a TextFile is open for: reading, rewriting or appending. An opening that goes without
// a successful Commit leaves the file as it was before it was opened.
class Opening {
public:
    virtual ~Opening() = default;
    Opening(const Opening&) = delete;
    Opening& operator=(const Opening&) = delete;

    // The defaults raise the classic "not open for input" and "not open for output".
    virtual bool Eof();
    virtual void ReadLn(AnsiString& text);
    virtual void WriteLn(std::string_view text);
    // Writes each line as WriteLn does; the default is just that.
    virtual void WriteLines(std::span<const std::string_view> lines);
    // About bytes more bytes of lines are to come; the default ignores it.
    virtual void Reserve(std::size_t bytes);

    // Makes what was written count.
    virtual void Commit() = 0;

protected:
    Opening() = default;
};

} // namespace textfile
