/*
 * Reads a date from the right: the year is the last part, the month the one before it, the day the
 * first of three. The text is split into numbers first, then year, month and day are checked in
 * that order, as each check relies on the one before.
 */
#include "rows/DateKey.h"

namespace vcl {

namespace {

constexpr int kMostParts = 3;

bool Leap(unsigned year) noexcept {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, since it indexes the table; Parse checks that before calling.
unsigned DaysIn(unsigned month, unsigned year) noexcept {
    constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && Leap(year) ? 29 : kDays[month - 1];
}

} // namespace

bool TDateKey::Parse(std::string_view text, std::uint32_t& key) noexcept {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);

    unsigned values[kMostParts] = {};
    std::size_t widths[kMostParts] = {};
    int parts = 0;
    char separator = 0;
    std::size_t at = 0;
    for (;;) {
        if (parts == kMostParts)
            return false;
        const std::size_t start = at;
        // Four digits at most keep a value below 10000; a fifth is then refused as a separator.
        while (at < text.size() && at - start < 4 && text[at] >= '0' && text[at] <= '9')
            values[parts] = values[parts] * 10 + static_cast<unsigned>(text[at++] - '0');
        widths[parts] = at - start;
        // Refuses an empty text and a leading, doubled or trailing separator.
        if (widths[parts] == 0)
            return false;
        ++parts;
        if (at == text.size())
            break;
        const char next = text[at];
        if ((next != '.' && next != '/' && next != '-') || (separator != 0 && next != separator))
            return false;
        separator = next;
        ++at;
    }

    // The year is last and has two or four digits; the day and the month one or two.
    const std::size_t yearWidth = widths[parts - 1];
    if (yearWidth != 2 && yearWidth != 4)
        return false;
    for (int i = 0; i + 1 < parts; ++i)
        if (widths[i] > 2)
            return false;
    unsigned year = values[parts - 1];
    if (yearWidth == 2)
        year += year < 69 ? 2000 : 1900;
    if (year == 0)
        return false;
    const unsigned month = parts >= 2 ? values[parts - 2] : 0;
    const unsigned day = parts == 3 ? values[0] : 0;
    if (parts >= 2 && (month < 1 || month > 12))
        return false;
    if (parts == 3 && (day < 1 || day > DaysIn(month, year)))
        return false;
    // 12.03.2005 gives 20050312, 03.2005 gives 20050300 and 2005 gives 20050000. TDiskList divides
    // by 10000 to get the year back.
    key = year * 10000 + month * 100 + day;
    return true;
}

} // namespace vcl
