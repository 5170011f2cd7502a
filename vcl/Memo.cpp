/*
 * Joins the list's lines into the document at each show, so a change to the list while the memo is
 * visible appears at the next show.
 */
#include "vcl/Memo.h"

#include "vcl/CodePageText.h"

namespace vcl {

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {}

QString TMemo::LinesText() const {
    return CodePageText::ToQString(lines_.Text());
}

void TMemo::SetLinesText(const QString& text) {
    lines_.SetText(CodePageText::FromQString(text));
}

void TMemo::showEvent(QShowEvent* event) {
    QString text;
    for (std::size_t i = 0; i < lines_.Count(); ++i) {
        // LF goes between lines only; one after the last would add an empty line.
        if (i > 0)
            text += QLatin1Char('\n');
        text += CodePageText::ToQString(lines_.Get(i));
    }
    setPlainText(text);
    QPlainTextEdit::showEvent(event);
}

} // namespace vcl
