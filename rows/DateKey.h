#pragma once

#include <cstdint>
#include <string_view>

namespace vcl {

// A date as people write it: "12.03.2005", "1.2.2003", "03.2005" or "2005", with '.', '/' or
// '-' between the parts and spaces around, and the year in two digits too ("12.03.05":
// 00 to 68 are 2000 to 2068, 69 to 99 are 1969 to 1999). Turned into one number that orders
// as the dates do; a year or a month alone comes before the days in it.
class TDateKey {
public:
    // False when the text is no such date (a 31st of April, a month 13, words).
    static bool Parse(std::string_view text, std::uint32_t& key) noexcept;
};

} // namespace vcl
