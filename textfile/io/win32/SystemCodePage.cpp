/*
 * Fills the table byte by byte through a conversion to a character and back, then checks it for
 * clashes; upperHalf may already be overwritten when the result is false.
 */
#include "textfile/io/win32/SystemCodePage.h"

#include <algorithm>
#include <windows.h>

namespace textfile::win32 {

bool SystemUpperHalf(std::array<char16_t, 128>& upperHalf) {
    const UINT codePage = ::GetACP();
    CPINFO info{};
    if (!::GetCPInfo(codePage, &info) || info.MaxCharSize != 1)
        return false;
    for (std::size_t i = 0; i < upperHalf.size(); ++i) {
        const auto byte = static_cast<char>(0x80 + i);
        wchar_t character = 0;
        if (::MultiByteToWideChar(codePage, 0, &byte, 1, &character, 1) != 1)
            return false;
        // Only a character that converts back to the very same byte may stand for it.
        char back = 0;
        BOOL usedDefault = FALSE;
        // The flag keeps a merely similar character from being matched to a byte; usedDefault
        // catches the substitute character.
        if (::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, &character, 1, &back, 1, nullptr,
                                  &usedDefault) != 1 ||
            usedDefault || back != byte)
            character = static_cast<wchar_t>(0x80 + i);
        upperHalf[i] = static_cast<char16_t>(character);
    }
    // Sorting a copy keeps upperHalf indexed by byte and brings equal characters side by side.
    std::array<char16_t, 128> sorted = upperHalf;
    std::sort(sorted.begin(), sorted.end());
    return sorted.front() >= 0x80 &&
           std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

} // namespace textfile::win32
