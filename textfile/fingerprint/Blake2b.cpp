/*
 * Computes a BLAKE2b hash without a key, fed in pieces of any size. Update gathers input into
 * blocks and passes them to Compress, which folds each one into the chaining words h_; Final pads
 * what is left, compresses it as the last block and reads the digest out of h_. counted_ has to
 * include a block's bytes before Compress runs, because the count is mixed in. Final changes h_
 * and counted_, so an object gives one digest.
 */
#include "textfile/fingerprint/Blake2b.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <tuple>

namespace textfile {

namespace {

constexpr std::array<std::uint64_t, 8> kIv = {
    0x6a09e667f3bcc908u, 0xbb67ae8584caa73bu, 0x3c6ef372fe94f82bu, 0xa54ff53a5f1d36f1u,
    0x510e527fade682d1u, 0x9b05688c2b3e6c1fu, 0x1f83d9abfb41bd6bu, 0x5be0cd19137e2179u,
};

// Row r orders the sixteen message words for round r; there are twelve rounds but ten different
// orders, so the last two rows repeat the first two.
constexpr std::uint8_t kSigma[12][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4},
    {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13},
    {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11},
    {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5},
    {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
};

constexpr std::size_t kDigestSize = std::tuple_size_v<Blake2b::Digest>;

// n must lie in 1 to 63, since a shift by 64 is undefined.
constexpr std::uint64_t Rotr(std::uint64_t x, int n) noexcept {
    return (x >> n) | (x << (64 - n));
}

// Words are little-endian whatever the host; memcpy also allows input that is not aligned, as
// Update passes the caller's bytes straight to Compress.
std::uint64_t Load64(const std::uint8_t* bytes) noexcept {
    std::uint64_t value = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// One quarter-round on the four words of v at a, b, c, d, which the callers give as
// constants, so that v stays in registers.
template <int a, int b, int c, int d>
inline void Mix(std::uint64_t (&v)[16], std::uint64_t x, std::uint64_t y) noexcept {
    v[a] = v[a] + v[b] + x;
    v[d] = Rotr(v[d] ^ v[a], 32);
    v[c] = v[c] + v[d];
    v[b] = Rotr(v[b] ^ v[c], 24);
    v[a] = v[a] + v[b] + y;
    v[d] = Rotr(v[d] ^ v[a], 16);
    v[c] = v[c] + v[d];
    v[b] = Rotr(v[b] ^ v[c], 63);
}

} // namespace

Blake2b::Blake2b() noexcept : h_(kIv) {
    // Parameter block: digest length, no key, fan-out and depth 1.
    h_[0] ^= 0x01010000u ^ kDigestSize;
}

void Blake2b::Update(std::string_view bytes) noexcept {
    const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t left = bytes.size();
    // The last block is only compressed in Final, flagged as the last one, so a full block
    // waits until more bytes come.
    while (left > 0) {
        if (filled_ == block_.size()) {
            counted_ += block_.size();
            Compress(block_.data(), false);
            filled_ = 0;
        }
        if (filled_ == 0) {
            // Strictly greater, so at least one byte stays for Final: 300 bytes compress two
            // blocks of 128 here and leave 44, while 256 compress one and leave a full 128.
            while (left > block_.size()) {
                counted_ += block_.size();
                Compress(in, false);
                in += block_.size();
                left -= block_.size();
            }
        }
        const std::size_t take = std::min(left, block_.size() - filled_);
        std::memcpy(block_.data() + filled_, in, take);
        filled_ += take;
        in += take;
        left -= take;
    }
}

Blake2b::Digest Blake2b::Final() noexcept {
    // Only real bytes are counted, not the zero padding.
    counted_ += filled_;
    std::memset(block_.data() + filled_, 0, block_.size() - filled_);
    Compress(block_.data(), true);
    Digest digest{};
    // Takes each word's low byte first: byte 9 is bits 8 to 15 of h_[1].
    for (std::size_t i = 0; i < digest.size(); ++i)
        digest[i] = static_cast<std::uint8_t>(h_[i / 8] >> (8 * (i % 8)));
    return digest;
}

void Blake2b::Compress(const std::uint8_t* block, bool last) noexcept {
    std::uint64_t m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = Load64(block + 8 * i);
    std::uint64_t v[16];
    for (int i = 0; i < 8; ++i) {
        v[i] = h_[static_cast<std::size_t>(i)];
        v[i + 8] = kIv[static_cast<std::size_t>(i)];
    }
    // Catalogues stay far below 2^64 bytes: the high word of the counter is always 0.
    v[12] ^= counted_;
    if (last)
        v[14] = ~v[14];
#pragma GCC unroll 12
    // Each round mixes the four columns of v, then its four diagonals.
    for (const auto& s : kSigma) {
        Mix<0, 4, 8, 12>(v, m[s[0]], m[s[1]]);
        Mix<1, 5, 9, 13>(v, m[s[2]], m[s[3]]);
        Mix<2, 6, 10, 14>(v, m[s[4]], m[s[5]]);
        Mix<3, 7, 11, 15>(v, m[s[6]], m[s[7]]);
        Mix<0, 5, 10, 15>(v, m[s[8]], m[s[9]]);
        Mix<1, 6, 11, 12>(v, m[s[10]], m[s[11]]);
        Mix<2, 7, 8, 13>(v, m[s[12]], m[s[13]]);
        Mix<3, 4, 9, 14>(v, m[s[14]], m[s[15]]);
    }
    // Both halves of v go into the old state, which the next block builds on.
    for (std::size_t i = 0; i < 8; ++i)
        h_[i] ^= v[i] ^ v[i + 8];
}

} // namespace textfile
