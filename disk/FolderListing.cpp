/*
 * Matches a whole name against a fixed list, folding only A to Z, so the result does not depend on
 * the locale.
 */
#include "disk/FolderListing.h"

#include <array>

namespace disk {

bool FolderListing::SystemFolder(std::string_view name) noexcept {
    // FAT and NTFS keep no case, so neither does this.
    static constexpr std::array<std::string_view, 4> kNames = {
        "System Volume Information", "$RECYCLE.BIN", "RECYCLER", "lost+found"};
    for (const std::string_view system : kNames) {
        // Equal lengths keep the index below within both names; a longer name such as "RECYCLER2"
        // never matches by its beginning.
        if (system.size() != name.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) {
            const auto lower = [](char c) {
                return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            };
            same = lower(system[i]) == lower(name[i]);
        }
        if (same)
            return true;
    }
    return false;
}

} // namespace disk
