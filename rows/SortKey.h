#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vcl {

// The sort key of a text: bytes that, compared one by one (a key that ends first coming
// first), order texts as a reader expects. Letters by the alphabet, capital and small alike;
// a run of digits by its value, so "CD-2" comes before "CD-10"; then, between texts equal so
// far, capital before small at the first letter where they differ. Descending keys reverse the
// first part only, so a capital still comes before its small letter. Texts with equal keys,
// such as "7" and "07", are left to the caller to keep in their order.
class TSortKey {
public:
    static constexpr std::size_t kPrefixBytes = 16;

    static void Build(std::string_view text, bool descending, std::string& key);
    // kPrefixBytes of the key from byte `skip` on, padded with zeros, as two big-endian
    // words, which order as the keys do whenever they differ there; false when the key goes
    // on past them.
    static bool Slice(std::string_view text, bool descending, std::size_t skip, std::uint64_t& high,
                      std::uint64_t& low) noexcept;
    // Less than, equal to or greater than zero as a comes before, with or after b.
    static int Compare(std::string_view a, std::string_view b, bool descending = false);
};

} // namespace vcl
