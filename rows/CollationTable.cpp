#include "rows/CollationTable.h"

#include "rows/CaseFolding.h"
#include "textfile/CodePage.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <tuple>
#include <vector>

namespace vcl {

namespace {

// Runs of digits longer than this share one weight and carry their length after it.
constexpr std::size_t kMostRunWeights = 32;

enum Group { kMarks, kLatin, kCyrillic, kOtherLetters };

// The letter a letter is written from, as Ё from Е and Й from И, or the letter itself.
char32_t Base(char32_t letter) {
    if (QChar::decompositionTag(letter) != QChar::Canonical)
        return letter;
    const QString parts = QChar::decomposition(letter);
    return parts.isEmpty() ? letter : parts.at(0).unicode();
}

// Where a character stands in the order: ties are the two cases of one letter.
using Place = std::tuple<int, int, char32_t, int, char32_t>;

Place PlaceOf(char32_t character) {
    if (!QChar::isLetter(character))
        return {kMarks, QChar::isSpace(character) ? 0 : 1, character, 0, 0};
    const char32_t small = QChar::toLower(character);
    const char32_t base = Base(small);
    const int marked = base == small ? 0 : 1;
    switch (QChar::script(small)) {
    case QChar::Script_Latin:
        return {kLatin, 0, base, marked, small};
    case QChar::Script_Cyrillic:
        // The Russian alphabet first, each letter with those written from it.
        return {kCyrillic, base >= U'\u0430' && base <= U'\u044F' ? 0 : 1, base, marked, small};
    default:
        return {kOtherLetters, 0, small, 0, 0};
    }
}

} // namespace

const TCollationTable& TCollationTable::Get() {
    static const TCollationTable table;
    return table;
}

TCollationTable::TCollationTable() {
    std::vector<std::pair<Place, unsigned char>> places;
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<unsigned char>(value);
        // A letter stands where its small letter stands, so both cases weigh the same.
        const auto folded = CaseFolding::Lower()[byte];
        const char32_t character = textfile::CodePage::ToUnicode(byte);
        digits_[byte] = -1;
        if (QChar::category(character) == QChar::Number_DecimalDigit) {
            digits_[byte] = static_cast<std::int8_t>(QChar::digitValue(character));
            continue;
        }
        if (QChar::isLetter(character))
            cases_[byte] = QChar::isUpper(character) ? 1 : 2;
        places.emplace_back(PlaceOf(textfile::CodePage::ToUnicode(folded)), byte);
    }
    std::sort(places.begin(), places.end());

    std::size_t distinct = 0;
    for (std::size_t i = 0; i < places.size(); ++i)
        if (i == 0 || places[i].first != places[i - 1].first)
            ++distinct;
    // At most 246 weights (ten bytes at least are digits), so at least nine are left for the
    // runs of digits, which stand between the marks and the letters.
    const std::size_t runWeights = std::min(kMostRunWeights, 255 - distinct);
    longRun_ = runWeights - 1;
    unsigned weight = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const auto& [place, byte] = places[i];
        if (i == 0 || place != places[i - 1].first) {
            ++weight;
            if (std::get<0>(place) != kMarks && firstRun_ == 0) {
                firstRun_ = weight;
                weight += static_cast<unsigned>(runWeights);
            }
        }
        weights_[byte] = static_cast<std::uint8_t>(weight);
    }
    if (firstRun_ == 0)
        firstRun_ = weight + 1;
}

} // namespace vcl
