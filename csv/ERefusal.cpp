/*
 * Builds the Russian text of a refused import: the line number, the reason, then a closing note
 * that nothing was added. The constructor hands it to std::runtime_error, so what() returns it,
 * while the fields keep the parts for callers.
 */
#include "csv/ERefusal.h"

#include "csv/Utf8Table.h"

#include <cstdio>

namespace csv {

// The base is built before the members, so the text comes from a static function given the
// arguments, not the fields.
ERefusal::ERefusal(Reason reason, long long line, char32_t character)
    : std::runtime_error(MessageFor(reason, line, character)), reason_(reason), line_(line),
      character_(character) {}

std::string ERefusal::MessageFor(Reason reason, long long line, char32_t character) {
    std::string message = "Строка " + std::to_string(line) + ": ";
    switch (reason) {
    case Reason::TooManyFields:
        message += "в записи больше трёх полей";
        break;
    case Reason::LineBreakInField:
        message += "поле содержит перевод строки";
        break;
    case Reason::NotInCodePage: {
        char code[16];
        // Padded to at least four hex digits, as in U+0416; even eight digits with the prefix and
        // the terminator take 11 bytes of the 16.
        std::snprintf(code, sizeof code, "U+%04lX", static_cast<unsigned long>(character));
        message += "символа ";
        // A control or a space is shown by its code alone; the quotes would enclose nothing
        // one can see.
        if (character > 0x20 && character != 0x7F && !(character >= 0x80 && character < 0xA0)) {
            message += "«";
            AppendUtf8(character, message);
            message += "» ";
        }
        message += code;
        message += " нет в кодовой странице";
        break;
    }
    case Reason::UnclosedQuote:
        message += "кавычка не закрыта";
        break;
    case Reason::InvalidUtf8:
        message += "байты не в UTF-8, хотя файл помечен как UTF-8";
        break;
    case Reason::Utf16:
        message += "файл в кодировке UTF-16; сохраните его как CSV в UTF-8";
        break;
    }
    message += ". Ничего не добавлено.";
    return message;
}

} // namespace csv
