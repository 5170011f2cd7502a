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

} // namespace textfile
