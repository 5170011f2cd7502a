/*
 * Refuses the operations an opening does not override, so a reader or writer implements only its
 * own side.
 */
#include "textfile/Opening.h"

#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"

namespace textfile {

bool Opening::Eof() {
    throw EInOutError(ErrorNumber::NotOpenForInput);
}

void Opening::ReadLn(AnsiString&) {
    throw EInOutError(ErrorNumber::NotOpenForInput);
}

void Opening::WriteLn(std::string_view) {
    throw EInOutError(ErrorNumber::NotOpenForOutput);
}

// An empty span raises nothing, even where WriteLn itself would.
void Opening::WriteLines(std::span<const std::string_view> lines) {
    for (const std::string_view line : lines)
        WriteLn(line);
}

void Opening::Reserve(std::size_t) {}

} // namespace textfile
