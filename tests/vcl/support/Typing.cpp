/*
 * Sends text to a widget as events that are handled before the call returns, so a test can check
 * the result at once.
 */
#include "Typing.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>

namespace vcltest {

void Type(QWidget* widget, const QString& text) {
    for (const QChar character : text) {
        const QString key(character);
        // Qt numbers letter keys by their capitals: 'a' gives 0x41, Qt::Key_A. Other characters,
        // such as a space or a Cyrillic letter, are told apart by their text alone.
        const auto code = character.unicode() < 0x80 && character.isLetterOrNumber()
                              ? Qt::Key(character.toUpper().unicode())
                              : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Press, widget, code, key, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, code, key, Qt::NoModifier);
    }
}

void Commit(QWidget* widget, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace vcltest
