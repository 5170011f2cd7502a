#pragma once

#include "textfile/AnsiString.h"

#include <QString>
#include <QStringView>

#include <string_view>

namespace vcl {

// Texts cross between the program's code-page bytes and the widgets' UTF-16 here, and only
// here.
class CodePageText {
public:
    static QString ToQString(std::string_view bytes);
    // A character the code page cannot hold becomes '?'; an edit field never lets one in.
    static textfile::AnsiString FromQString(QStringView text);
    // Whether every character of the text has a byte in the code page.
    static bool CanHold(QStringView text) noexcept;
};

} // namespace vcl
