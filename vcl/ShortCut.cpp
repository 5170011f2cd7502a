/*
 * Turns a key press into the sequence that shortcuts are compared with. ShortCut drops the
 * modifiers that do not count, and LatinKey swaps a Russian capital for its key, so both layouts
 * give equal sequences.
 */
#include "vcl/ShortCut.h"

#include <array>
#include <utility>

namespace vcl {

namespace {

// Each capital letter of the Russian layout and the key it lies on.
constexpr std::array<std::pair<char16_t, int>, 33> kRussianLayout{{
    {u'Й', Qt::Key_Q},         {u'Ц', Qt::Key_W},           {u'У', Qt::Key_E},
    {u'К', Qt::Key_R},         {u'Е', Qt::Key_T},           {u'Н', Qt::Key_Y},
    {u'Г', Qt::Key_U},         {u'Ш', Qt::Key_I},           {u'Щ', Qt::Key_O},
    {u'З', Qt::Key_P},         {u'Х', Qt::Key_BracketLeft}, {u'Ъ', Qt::Key_BracketRight},
    {u'Ф', Qt::Key_A},         {u'Ы', Qt::Key_S},           {u'В', Qt::Key_D},
    {u'А', Qt::Key_F},         {u'П', Qt::Key_G},           {u'Р', Qt::Key_H},
    {u'О', Qt::Key_J},         {u'Л', Qt::Key_K},           {u'Д', Qt::Key_L},
    {u'Ж', Qt::Key_Semicolon}, {u'Э', Qt::Key_Apostrophe},  {u'Я', Qt::Key_Z},
    {u'Ч', Qt::Key_X},         {u'С', Qt::Key_C},           {u'М', Qt::Key_V},
    {u'И', Qt::Key_B},         {u'Т', Qt::Key_N},           {u'Ь', Qt::Key_M},
    {u'Б', Qt::Key_Comma},     {u'Ю', Qt::Key_Period},      {u'Ё', Qt::Key_QuoteLeft},
}};

// Qt's code for a letter key is the Unicode value of its capital, so it compares directly with the
// table: Cyrillic А (U+0410) gives Key_F. A key outside the table comes back unchanged.
int LatinKey(int key) {
    for (const auto& [letter, latin] : kRussianLayout)
        if (key == letter)
            return latin;
    return key;
}

} // namespace

QKeySequence ShortCut(int key, Qt::KeyboardModifiers held) {
    // Without the keypad flag, a digit from the keypad equals the same digit from the main row.
    held &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    return QKeySequence(QKeyCombination(held, static_cast<Qt::Key>(LatinKey(key))));
}

} // namespace vcl
