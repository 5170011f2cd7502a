#pragma once

#include <array>
#include <cstdint>

namespace vcl {

// What each byte of the code page is to the sort: a digit with its value, a letter with its
// place in the alphabet and its case, or any other character with its place among those.
// Built once from the code page, so the order follows the letters, not the byte values:
// spaces and punctuation first, then digits, Latin letters, Cyrillic letters in the Russian
// alphabet (Ё after Е), other Cyrillic letters and any other letters. A capital and its small
// letter share their weight.
class TCollationTable {
public:
    static const TCollationTable& Get();

    // -1 for a byte that is no digit.
    int Digit(unsigned char byte) const noexcept { return digits_[byte]; }
    // The byte's weight: from 1 up, never 0, equal for the two cases of a letter. Digits have
    // none of their own: a run of digits weighs by its value (DigitRun).
    std::uint8_t Weight(unsigned char byte) const noexcept { return weights_[byte]; }
    // 0 for no letter, 1 for a capital, 2 for a small letter.
    std::uint8_t Case(unsigned char byte) const noexcept { return cases_[byte]; }
    // The weight that begins a run of `significant` digits (after its leading zeros): above
    // every space and punctuation mark, below every letter, and higher for a longer run. The
    // last of them is shared by every run of LongRun() digits or more.
    std::uint8_t DigitRun(std::size_t significant) const noexcept {
        return static_cast<std::uint8_t>(firstRun_ +
                                         (significant < longRun_ ? significant : longRun_));
    }
    std::size_t LongRun() const noexcept { return longRun_; }

private:
    TCollationTable();

    std::array<std::int8_t, 256> digits_{};
    std::array<std::uint8_t, 256> weights_{};
    std::array<std::uint8_t, 256> cases_{};
    unsigned firstRun_ = 0;
    std::size_t longRun_ = 0;
};

} // namespace vcl
