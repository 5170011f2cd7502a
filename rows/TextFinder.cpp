/*
 * Prepares a search text once, so that many cells can then be tested against it. The constructor
 * folds the text to lower case and makes the patterns of its first and last bytes. The block
 * search in the header picks places by these patterns, and Verified settles what lies between
 * them.
 */
#include "rows/TextFinder.h"

#include "rows/CaseFolding.h"

namespace vcl {

TTextFinder::TTextFinder(std::string_view text) : lower_(text), size_(text.size()) {
    const std::array<unsigned char, 256>& lower = CaseFolding::Lower();
    for (char& byte : lower_)
        byte = static_cast<char>(lower[static_cast<unsigned char>(byte)]);
    // The empty text has no front or back to read; the searches refuse it by its size before they
    // use the patterns.
    if (size_ == 0)
        return;
    const std::array<unsigned char, 256>& other = CaseFolding::Other();
    const auto first = static_cast<unsigned char>(lower_.front());
    const auto last = static_cast<unsigned char>(lower_.back());
    first_ = MakePattern(first, other[first]);
    last_ = MakePattern(last, other[last]);
}

bool TTextFinder::Verified(const unsigned char* at) const noexcept {
    // The first and the last byte matched already.
    const std::array<unsigned char, 256>& lower = CaseFolding::Lower();
    const auto* text = reinterpret_cast<const unsigned char*>(lower_.data());
    // Written i + 1 < size_ so that no unsigned subtraction can wrap round.
    for (std::size_t i = 1; i + 1 < size_; ++i)
        if (lower[at[i]] != text[i])
            return false;
    return true;
}

bool TTextFinder::InPlain(std::string_view cell) const noexcept {
    if (size_ == 0 || cell.size() < size_)
        return false;
    const std::array<unsigned char, 256>& lower = CaseFolding::Lower();
    for (std::size_t place = 0; place + size_ <= cell.size(); ++place) {
        std::size_t i = 0;
        while (i < size_ && lower[static_cast<unsigned char>(cell[place + i])] ==
                                static_cast<unsigned char>(lower_[i]))
            ++i;
        if (i == size_)
            return true;
    }
    return false;
}

} // namespace vcl
