#pragma once

#include <stdexcept>
#include <string>

namespace csv {

// A record of a CSV file that cannot become an entry. It names the line the record (or the
// fault) is on and what is wrong; its message is the Russian text the user is shown, in
// UTF-8.
class ERefusal : public std::runtime_error {
public:
    enum class Reason {
        TooManyFields,    // more than three fields once the empty ones at its end are gone
        LineBreakInField, // a field of the record file is one line
        NotInCodePage,    // a character the code page has no byte for
        UnclosedQuote,    // a quote that opens a field and is never closed
        InvalidUtf8,      // bytes of a file marked as UTF-8 that are no UTF-8
        Utf16,            // a file in UTF-16, which is read as neither UTF-8 nor the code page
    };

    ERefusal(Reason reason, long long line, char32_t character = 0);

    [[nodiscard]] Reason GetReason() const noexcept { return reason_; }
    [[nodiscard]] long long Line() const noexcept { return line_; }
    // The character the code page does not have, for NotInCodePage.
    [[nodiscard]] char32_t Character() const noexcept { return character_; }

    static std::string MessageFor(Reason reason, long long line, char32_t character);

private:
    Reason reason_;
    long long line_;
    char32_t character_;
};

} // namespace csv
