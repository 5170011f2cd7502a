#include "rows/TextIndex.h"

namespace vcl {

namespace {

// Room for a few hundred disks before the first growth.
constexpr std::size_t kFirstSlots = 1024;

} // namespace

TTextIndex::TTextIndex() : slots_(kFirstSlots), mask_(kFirstSlots - 1) {}

void TTextIndex::Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.number < 0)
            continue;
        std::size_t at = static_cast<std::size_t>(slot.hash) & mask_;
        while (slots_[at].number >= 0)
            at = (at + 1) & mask_;
        slots_[at] = slot;
    }
}

} // namespace vcl
