#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace vcl {

// Short texts (a catalogue's disks) to small numbers, for a pass that looks one up for every
// row: open addressing in a table of a power of two kept at most half full, so that a look-up
// is a hash, a mask and mostly one compare, with no division and no node to chase. The texts
// are views, which must outlive the index.
class TTextIndex {
public:
    TTextIndex();

    // The number the text has, or `next` given to it now: the number, and whether it was added.
    std::pair<int, bool> TryAdd(std::string_view text, int next) {
        const std::uint64_t hash = Hash(text);
        std::size_t at = static_cast<std::size_t>(hash) & mask_;
        for (;;) {
            Slot& slot = slots_[at];
            if (slot.number < 0)
                break;
            if (slot.hash == hash && slot.text == text)
                return {slot.number, false};
            at = (at + 1) & mask_;
        }
        if (2 * (used_ + 1) > slots_.size()) {
            Grow();
            return TryAdd(text, next);
        }
        slots_[at] = Slot{hash, text, next};
        ++used_;
        return {next, true};
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::string_view text;
        int number = -1;
    };

    // FNV-1a over the bytes, its bits then spread so that the low ones the mask keeps vary.
    static std::uint64_t Hash(std::string_view text) noexcept {
        std::uint64_t hash = 14695981039346656037ULL;
        for (const char c : text)
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        hash ^= hash >> 32;
        hash *= 0xd6e8feb86659fd93ULL;
        hash ^= hash >> 32;
        return hash;
    }

    void Grow();

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t used_ = 0;
};

} // namespace vcl
