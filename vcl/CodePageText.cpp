#include "vcl/CodePageText.h"

#include "textfile/CodePage.h"

namespace vcl {

using textfile::CodePage;

QString CodePageText::ToQString(std::string_view bytes) {
    // Every character of the code page lies in the Basic Multilingual Plane: one UTF-16 unit
    // per byte.
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes)
        *out++ =
            QChar(static_cast<char16_t>(CodePage::ToUnicode(static_cast<unsigned char>(byte))));
    return text;
}

textfile::AnsiString CodePageText::FromQString(QStringView text) {
    textfile::AnsiString bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        // A surrogate pair is one character, and one the code page cannot hold.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bytes.push_back('?');
            ++i;
            continue;
        }
        unsigned char byte = 0;
        bytes.push_back(CodePage::FromUnicode(unit.unicode(), byte) ? static_cast<char>(byte)
                                                                    : '?');
    }
    return bytes;
}

bool CodePageText::CanHold(QStringView text) noexcept {
    // Surrogates never encode, so a check of each unit covers the characters beyond the
    // Basic Multilingual Plane as well.
    for (const QChar unit : text)
        if (!CodePage::CanEncode(unit.unicode()))
            return false;
    return true;
}

} // namespace vcl
