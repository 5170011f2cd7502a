#include "rows/CaseFolding.h"

#include "textfile/CodePage.h"

#include <QChar>

namespace vcl {

namespace {

struct Tables {
    std::array<unsigned char, 256> lower{};
    std::array<unsigned char, 256> other{};

    Tables() {
        for (int byte = 0; byte < 256; ++byte) {
            lower[static_cast<std::size_t>(byte)] = static_cast<unsigned char>(byte);
            other[static_cast<std::size_t>(byte)] = static_cast<unsigned char>(byte);
        }
        // Only true pairs count: an upper-case letter and the lower-case one that turns back
        // into it. So no byte has more than one other, and the search compares two at most.
        for (int byte = 0; byte < 256; ++byte) {
            const char32_t upper = textfile::CodePage::ToUnicode(static_cast<unsigned char>(byte));
            const char32_t small = QChar::toLower(upper);
            unsigned char pair = 0;
            if (small == upper || QChar::toUpper(small) != upper ||
                QChar::toLower(small) != small || !textfile::CodePage::FromUnicode(small, pair))
                continue;
            lower[static_cast<std::size_t>(byte)] = pair;
            other[static_cast<std::size_t>(byte)] = pair;
            other[pair] = static_cast<unsigned char>(byte);
        }
    }
};

const Tables& TheTables() {
    static const Tables tables;
    return tables;
}

} // namespace

const std::array<unsigned char, 256>& CaseFolding::Lower() noexcept {
    return TheTables().lower;
}

const std::array<unsigned char, 256>& CaseFolding::Other() noexcept {
    return TheTables().other;
}

} // namespace vcl
