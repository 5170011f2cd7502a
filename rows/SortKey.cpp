#include "rows/SortKey.h"

#include "rows/CollationTable.h"

#include <algorithm>
#include <cstring>

namespace vcl {

namespace {

// The run's length in base 255 with every digit one up, so that no byte of a key is zero:
// then the end of a key, zero, comes before whatever a longer key holds there.
constexpr int kLengthDigits = 5;

// Hands the key's bytes to put, one at a time, and stops when put returns false.
template <class Put> bool Encode(std::string_view text, bool descending, Put&& put) {
    const TCollationTable& table = TCollationTable::Get();
    const unsigned flip = descending ? 0xFF : 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t at = 0;
    while (at < size) {
        if (table.Digit(bytes[at]) < 0) {
            if (!put(table.Weight(bytes[at]) ^ flip))
                return false;
            ++at;
            continue;
        }
        std::size_t first = at;
        while (first < size && table.Digit(bytes[first]) == 0)
            ++first;
        std::size_t end = first;
        while (end < size && table.Digit(bytes[end]) >= 0)
            ++end;
        // A longer number is a larger one, so the count of its digits comes first.
        const std::size_t significant = end - first;
        if (!put(table.DigitRun(significant) ^ flip))
            return false;
        if (significant >= table.LongRun()) {
            std::size_t rest = significant;
            unsigned char length[kLengthDigits];
            for (int i = kLengthDigits - 1; i >= 0; --i) {
                length[i] = static_cast<unsigned char>(rest % 255 + 1);
                rest /= 255;
            }
            for (const unsigned char digit : length)
                if (!put(digit ^ flip))
                    return false;
        }
        for (std::size_t i = first; i < end; ++i)
            if (!put(static_cast<unsigned>('0' + table.Digit(bytes[i])) ^ flip))
                return false;
        at = end;
    }
    if (!put(flip))
        return false;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned letterCase = table.Case(bytes[i]);
        if (letterCase != 0 && !put(letterCase))
            return false;
    }
    return true;
}

std::uint64_t BigEndian(const unsigned char* bytes) noexcept {
    std::uint64_t word = 0;
    for (int i = 0; i < 8; ++i)
        word = (word << 8) | bytes[i];
    return word;
}

} // namespace

void TSortKey::Build(std::string_view text, bool descending, std::string& key) {
    key.clear();
    Encode(text, descending, [&key](unsigned byte) {
        key.push_back(static_cast<char>(byte));
        return true;
    });
}

bool TSortKey::Slice(std::string_view text, bool descending, std::size_t skip, std::uint64_t& high,
                     std::uint64_t& low) noexcept {
    unsigned char slice[kPrefixBytes] = {};
    std::size_t at = 0;
    const std::size_t end = skip + kPrefixBytes;
    const bool whole = Encode(text, descending, [&](unsigned byte) {
        if (at == end)
            return false;
        if (at >= skip)
            slice[at - skip] = static_cast<unsigned char>(byte);
        ++at;
        return true;
    });
    high = BigEndian(slice);
    low = BigEndian(slice + 8);
    return whole;
}

int TSortKey::Compare(std::string_view a, std::string_view b, bool descending) {
    std::string left;
    std::string right;
    Build(a, descending, left);
    Build(b, descending, right);
    return left.compare(right);
}

} // namespace vcl
