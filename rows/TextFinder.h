#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define VCL_TEXTFINDER_SSE2 1
#endif

namespace vcl {

// A text to look for in cells, letters compared without regard to case (CaseFolding). A cell
// is searched where it lies, sixteen bytes at a time: the places where the text's first and
// last bytes both match, in either case, are found at once, and only those are compared
// byte by byte. Nothing is copied, and nothing outside the cell is ever read.
class TTextFinder {
public:
    explicit TTextFinder(std::string_view text);

    std::size_t Size() const noexcept { return size_; }

    // Whether the cell holds the text. The empty text is in no cell.
    bool In(std::string_view cell) const noexcept { return In(cell.data(), cell.size()); }
    // The same for the n bytes of a cell at `bytes`: inline, so that a pass over many cells
    // makes no call for each.
    bool In(const char* bytes, std::size_t n) const noexcept {
        if (n < size_ || size_ == 0)
            return false;
        if (n >= 16)
            return InLong(bytes, n);
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        if (n >= 8) {
            std::memcpy(&low, bytes, 8);
            std::memcpy(&high, bytes + n - 8, 8);
            // The last bytes, moved down to follow the first eight.
            high = n == 8 ? 0 : high >> (8 * (16 - n));
        } else {
            std::memcpy(&low, bytes, n);
        }
        return InShort(low, high, n);
    }

    // A cell of fewer than 16 bytes held in two words, first byte lowest; the bytes past the
    // cell's end are never taken for a match.
    bool InShort(std::uint64_t low, std::uint64_t high, std::size_t n) const noexcept {
        if (n < size_ || size_ == 0)
            return false;
        const Block block = Load(low, high);
        const unsigned firsts = Matches(block, first_);
        const unsigned candidates =
            (size_ == 1 ? firsts : firsts & (Matches(block, last_) >> (size_ - 1))) &
            ((1u << (n - size_ + 1)) - 1u);
        if (candidates == 0)
            return false;
        unsigned char bytes[16];
        std::memcpy(bytes, &low, 8);
        std::memcpy(bytes + 8, &high, 8);
        return AnyVerified(bytes, candidates);
    }

    // The plain rule, a byte at a time: what the search above must always agree with.
    bool InPlain(std::string_view cell) const noexcept;

private:
#ifdef VCL_TEXTFINDER_SSE2
    using Block = __m128i;
    static Block Load(const char* at) noexcept {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    }
    static Block Load(std::uint64_t low, std::uint64_t high) noexcept {
        return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
    }
    // A byte of the text in both its cases, each in every lane.
    struct Pattern {
        __m128i one;
        __m128i other;
    };
    static Pattern MakePattern(unsigned char one, unsigned char other) noexcept {
        return {_mm_set1_epi8(static_cast<char>(one)), _mm_set1_epi8(static_cast<char>(other))};
    }
    // One bit per byte of the block that is the pattern's byte in either case.
    static unsigned Matches(Block block, const Pattern& pattern) noexcept {
        const __m128i hit =
            _mm_or_si128(_mm_cmpeq_epi8(block, pattern.one), _mm_cmpeq_epi8(block, pattern.other));
        return static_cast<unsigned>(_mm_movemask_epi8(hit));
    }
#else
    using Block = std::array<unsigned char, 16>;
    static Block Load(const char* at) noexcept {
        Block block;
        std::memcpy(block.data(), at, 16);
        return block;
    }
    static Block Load(std::uint64_t low, std::uint64_t high) noexcept {
        Block block;
        std::memcpy(block.data(), &low, 8);
        std::memcpy(block.data() + 8, &high, 8);
        return block;
    }
    struct Pattern {
        unsigned char one;
        unsigned char other;
    };
    static Pattern MakePattern(unsigned char one, unsigned char other) noexcept {
        return {one, other};
    }
    static unsigned Matches(const Block& block, const Pattern& pattern) noexcept {
        unsigned bits = 0;
        for (unsigned i = 0; i < 16; ++i)
            if (block[i] == pattern.one || block[i] == pattern.other)
                bits |= 1u << i;
        return bits;
    }
#endif

    bool InLong(const char* bytes, std::size_t n) const noexcept {
        // Places 0 to n - size_ may start the text. A block of sixteen places needs sixteen
        // bytes from the place and sixteen from its last byte, all inside the cell.
        const std::size_t lastPlace = n - size_;
        const auto* unsignedBytes = reinterpret_cast<const unsigned char*>(bytes);
        if (lastPlace < 15) {
            // Fewer than sixteen places: the first sixteen bytes hold every first byte, the
            // last sixteen every last byte.
            const std::size_t shift = size_ + 15 - n;
            const unsigned candidates = Matches(Load(bytes), first_) &
                                        (Matches(Load(bytes + n - 16), last_) >> shift) &
                                        ((1u << (lastPlace + 1)) - 1u);
            return candidates != 0 && AnyVerified(unsignedBytes, candidates);
        }
        std::size_t place = 0;
        for (; place + 15 <= lastPlace; place += 16)
            if (const unsigned candidates = BlockAt(bytes, place);
                candidates != 0 && AnyVerified(unsignedBytes + place, candidates))
                return true;
        if (place > lastPlace)
            return false;
        // The places left over: the last block ends at the last place, looking again at a few
        // the loop saw already.
        const std::size_t start = lastPlace - 15;
        const unsigned candidates = BlockAt(bytes, start);
        return candidates != 0 && AnyVerified(unsignedBytes + start, candidates);
    }
    // The sixteen places from `place` on where the text's first and last bytes match; a text
    // of one byte needs only one look.
    unsigned BlockAt(const char* bytes, std::size_t place) const noexcept {
        const unsigned firsts = Matches(Load(bytes + place), first_);
        return size_ == 1 ? firsts : firsts & Matches(Load(bytes + place + size_ - 1), last_);
    }
    // Whether the text is at one of the candidate places, whose first and last bytes match.
    bool AnyVerified(const unsigned char* bytes, unsigned candidates) const noexcept {
        // A text of one or two bytes has nothing between its first and its last.
        if (size_ <= 2)
            return true;
        do {
            const auto at = static_cast<std::size_t>(std::countr_zero(candidates));
            if (Verified(bytes + at))
                return true;
            candidates &= candidates - 1;
        } while (candidates != 0);
        return false;
    }
    bool Verified(const unsigned char* at) const noexcept;

    std::string lower_; // the text, every byte folded
    std::size_t size_ = 0;
    Pattern first_{};
    Pattern last_{};
};

} // namespace vcl
