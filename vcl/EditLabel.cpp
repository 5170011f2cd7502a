/*
 * Turns Qt's font change event into a signal, sent after QLabel has handled the event itself.
 */
#include "vcl/EditLabel.h"

#include <QEvent>

namespace vcl {

TEditLabel::TEditLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void TEditLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        emit FontChanged();
}

} // namespace vcl
