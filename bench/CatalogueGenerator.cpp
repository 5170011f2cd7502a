/*
 * Builds a catalogue's bytes from seeded random draws, each entry a name, a disk label and a date
 * on three lines ending in CRLF. The pieces all draw through Below from the object's one engine. A
 * second catalogue from the same object therefore continues the sequence and differs from what a
 * fresh generator with that seed gives.
 */
#include "CatalogueGenerator.h"

#include <array>
#include <string_view>

namespace {

// Syllables and words in Windows-1251, so the bytes are what a Russian catalogue holds.
constexpr std::array<std::string_view, 16> kSyllables = {
    "\xEA\xE0", "\xF0\xE8", "\xEC\xEE", "\xED\xE0", "\xF2\xE5", "\xEB\xE8", "\xE2\xEE", "\xF1\xF2",
    "\xEF\xF0", "\xE4\xE0", "\xE3\xE8", "\xE7\xEE", "\xE1\xF3", "\xF7\xE5", "\xF8\xE0", "\xFF\xF0"};
constexpr std::array<std::string_view, 8> kCapitals = {"\xC0", "\xC1", "\xC2", "\xC3",
                                                       "\xC4", "\xCA", "\xCC", "\xD1"};
constexpr std::array<std::string_view, 6> kMedia = {
    "CD-R ", "DVD ", "CD ", "DVD-RW ", "\xC4\xE8\xF1\xEA ", "BD "};

} // namespace

std::size_t CatalogueGenerator::Below(std::size_t bound) {
    // Plain modulo, since the numbers std::uniform_int_distribution gives may differ between
    // standard libraries, while the engine's are fixed. The bound must not be 0.
    return static_cast<std::size_t>(random_() % bound);
}

std::string CatalogueGenerator::Name() {
    std::string name(kCapitals[Below(kCapitals.size())]);
    const std::size_t words = 3 + Below(2);
    for (std::size_t w = 0; w < words; ++w) {
        if (w > 0)
            name += ' ';
        const std::size_t syllables = 2 + Below(3);
        for (std::size_t s = 0; s < syllables; ++s)
            name += kSyllables[Below(kSyllables.size())];
    }
    return name;
}

std::string CatalogueGenerator::Disk() {
    return std::string(kMedia[Below(kMedia.size())]) + "\xB9" + std::to_string(1 + Below(999));
}

std::string CatalogueGenerator::Date() {
    char date[11];
    // Stopping at 28 keeps the day valid in every month.
    const auto day = 1 + Below(28);
    const auto month = 1 + Below(12);
    const auto year = 1995 + Below(30);
    date[0] = static_cast<char>('0' + day / 10);
    date[1] = static_cast<char>('0' + day % 10);
    date[2] = '.';
    date[3] = static_cast<char>('0' + month / 10);
    date[4] = static_cast<char>('0' + month % 10);
    date[5] = '.';
    const std::string y = std::to_string(year);
    for (std::size_t i = 0; i < 4; ++i)
        date[6 + i] = y[i];
    // The buffer gets no terminating zero, so the length is passed.
    return std::string(date, 10);
}

std::string CatalogueGenerator::Catalogue(std::size_t count) {
    return Catalogue(count, [this](std::size_t) { return Disk(); });
}

std::string CatalogueGenerator::Catalogue(std::size_t count,
                                          const std::function<std::string(std::size_t)>& disk) {
    std::string bytes;
    // Slightly above the average entry of about 49 bytes: name 24.5, label 8.4, date 10, line ends
    // 6.
    bytes.reserve(count * 52);
    for (std::size_t i = 0; i < count; ++i) {
        bytes += Name();
        bytes += "\r\n";
        // A function that draws nothing here shifts the sequence, so later names and dates differ
        // from the default's.
        bytes += disk(i);
        bytes += "\r\n";
        bytes += Date();
        bytes += "\r\n";
    }
    return bytes;
}
