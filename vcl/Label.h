#pragma once

#include <QLabel>
#include <QString>

namespace vcl {

// A static text, shown as plain text. Its caption is also what assistive technology reads,
// and a changed caption is announced, so a status line is heard when it says something new.
class TLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

public:
    explicit TLabel(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
};

} // namespace vcl
