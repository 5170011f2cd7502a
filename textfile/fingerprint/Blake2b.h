#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace textfile {

// The BLAKE2b hash (RFC 7693) with a 32-byte digest and no key: strong enough that two
// different contents never meet by chance, and fast enough to go over a whole catalogue
// at about the speed it is read.
class Blake2b {
public:
    using Digest = std::array<std::uint8_t, 32>;

    Blake2b() noexcept;

    void Update(std::string_view bytes) noexcept;
    // The digest of everything given; the hash is spent afterwards.
    [[nodiscard]] Digest Final() noexcept;

private:
    void Compress(const std::uint8_t* block, bool last) noexcept;

    std::array<std::uint64_t, 8> h_{};
    std::array<std::uint8_t, 128> block_{};
    std::size_t filled_ = 0;
    std::uint64_t counted_ = 0;
};

} // namespace textfile
