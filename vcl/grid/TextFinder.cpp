#include "vcl/grid/TextFinder.h"

#include "vcl/grid/CaseFolding.h"

namespace vcl {

TTextFinder::TTextFinder(std::string_view text) : lower_(text), size_(text.size()) {
    const std::array<unsigned char, 256>& lower = CaseFolding::Lower();
    for (char& byte : lower_)
        byte = static_cast<char>(lower[static_cast<unsigned char>(byte)]);
    // front and back need a non-empty string; the patterns stay zeroed, and the searches reject
    // size 0 before using them.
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
    // For a four-byte text this compares bytes 1 and 2.
    for (std::size_t i = 1; i + 1 < size_; ++i)
        if (lower[at[i]] != text[i])
            return false;
    return true;
}

bool TTextFinder::InLong(const char* bytes, std::size_t n) const noexcept {
    // Places 0 to n - size_ may start the text. A block of sixteen places needs sixteen bytes
    // from the place and sixteen from its last byte, all inside the cell.
    const std::size_t lastPlace = n - size_;
    const auto* unsignedBytes = reinterpret_cast<const unsigned char*>(bytes);
    auto blockAt = [&](std::size_t place) {
        return Matches(Load(bytes + place), first_) &
               Matches(Load(bytes + place + size_ - 1), last_);
    };
    if (lastPlace < 15) {
        // Fewer than sixteen places: the first sixteen bytes hold every first byte, the last
        // sixteen every last byte.
        const std::size_t shift = size_ + 15 - n;
        unsigned candidates = Matches(Load(bytes), first_) &
                              (Matches(Load(bytes + n - 16), last_) >> shift) &
                              ((1u << (lastPlace + 1)) - 1u);
        return candidates != 0 && AnyVerified(unsignedBytes, candidates);
    }
    std::size_t place = 0;
    for (; place + 15 <= lastPlace; place += 16)
        if (const unsigned candidates = blockAt(place);
            candidates != 0 && AnyVerified(unsignedBytes + place, candidates))
            return true;
    if (place > lastPlace)
        return false;
    // The places left over: the last block ends at the last place, looking again at a few
    // the loop saw already.
    const std::size_t start = lastPlace - 15;
    const unsigned candidates = blockAt(start);
    return candidates != 0 && AnyVerified(unsignedBytes + start, candidates);
}

bool TTextFinder::InPlain(std::string_view cell) const noexcept {
    if (size_ == 0 || cell.size() < size_)
        return false;
    const std::array<unsigned char, 256>& lower = CaseFolding::Lower();
    // A three-byte text in a five-byte cell is tried at places 0, 1 and 2.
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
