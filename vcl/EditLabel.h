#pragma once

#include <QLabel>

namespace vcl {

// The label of a labelled edit. It says when its font has changed, since its size follows
// the font and its place follows its size.
class TEditLabel : public QLabel {
    Q_OBJECT

public:
    explicit TEditLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void FontChanged();

protected:
    void changeEvent(QEvent* event) override;
};

} // namespace vcl
