#pragma once

#include <string_view>

namespace csv {

// What the writer and the reader agree on.
namespace format {

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
inline constexpr char kSeparator = ';';
inline constexpr char kQuote = '"';
inline constexpr char kApostrophe = '\'';

// A spreadsheet runs a cell that begins with one of these as a formula.
inline constexpr bool StartsFormula(char c) noexcept {
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

// The writer puts an apostrophe in front of a field that begins with a formula's character,
// after any apostrophes of its own; the reader takes one away from such a field again. So a
// text that itself begins "'=" comes back as it was, and one that begins "'a" is never
// touched.
inline bool NeedsApostrophe(std::string_view field) noexcept {
    std::size_t at = 0;
    while (at < field.size() && field[at] == kApostrophe)
        ++at;
    return at < field.size() && StartsFormula(field[at]);
}

inline bool HasApostrophe(std::string_view field) noexcept {
    return !field.empty() && field[0] == kApostrophe && NeedsApostrophe(field.substr(1));
}

} // namespace format

} // namespace csv
