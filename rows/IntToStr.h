#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vcl {

// The decimal text of a whole number, kept in place, for handing straight to a cell: no
// string is made, and a number below a hundred million is formatted without a division loop
// or a table, eight digits at once.
class TIntText {
public:
    explicit TIntText(int value) noexcept {
        if (value >= 0 && value < kEightDigits)
            FormatEightDigits(static_cast<std::uint64_t>(value));
        else
            FormatAny(value);
    }

    // The mask costs nothing and tells the compiler that the text stays inside the object.
    operator std::string_view() const noexcept { return {digits_, size_ & 15U}; }

private:
    static constexpr int kEightDigits = 100000000;

    void FormatEightDigits(std::uint64_t value) noexcept {
        // Two halves of four digits in two 32-bit lanes, each split into two of two digits in
        // 16-bit lanes, each split into two digits in bytes: the highest digit lands in the
        // lowest byte, that is first in memory.
        const std::uint64_t halves = (value / 10000) | ((value % 10000) << 32);
        const std::uint64_t hundreds = ((halves * 10486) >> 20) & ((0x7FULL << 32) | 0x7F);
        const std::uint64_t pairs = ((halves - 100 * hundreds) << 16) + hundreds;
        std::uint64_t digits = ((pairs * 103) >> 10) & 0x000F000F000F000FULL;
        digits += (pairs - 10 * digits) << 8;
        // Leading zeros are the lowest zero bytes; zero itself keeps one digit.
        const int zeros = std::countr_zero(digits) / 8;
        const int skipped = zeros < 8 ? zeros : 7;
        size_ = static_cast<std::uint8_t>(8 - skipped);
        digits = (digits + 0x3030303030303030ULL) >> (8 * skipped);
        std::memcpy(digits_, &digits, sizeof digits);
    }
    void FormatAny(int value) noexcept;

    // Room for a sign and ten digits.
    char digits_[16] = {};
    std::uint8_t size_ = 0;
};

[[nodiscard]] inline TIntText IntToStr(int value) noexcept {
    return TIntText(value);
}

} // namespace vcl
