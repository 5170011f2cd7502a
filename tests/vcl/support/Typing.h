#pragma once

#include <QString>

class QWidget;

namespace vcltest {

// Types the text into the widget one character at a time, as a keyboard with the right
// layout would: each key carries its character as text. QTest::keyClicks cannot do that
// beyond Latin-1.
void Type(QWidget* widget, const QString& text);

// Hands the text to the widget in one piece, as an input method commits what it composed;
// this is how characters beyond one UTF-16 unit arrive.
void Commit(QWidget* widget, const QString& text);

} // namespace vcltest
