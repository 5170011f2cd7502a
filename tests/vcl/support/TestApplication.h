#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QTimer;

namespace vcl {
class TApplication;
}

namespace vcltest {

// The test program's one application object, made on first use, as the program makes its
// own before any window.
vcl::TApplication& EnsureApplication();

// What a message box showed, taken while it was up.
struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QStringList buttonTexts;
    Qt::WindowModality modality = Qt::NonModal;
    // What assistive technology reads: the box's accessible name, then every name and
    // description in it, the box's own first, in the order of its controls.
    QString accessibleName;
    QStringList accessibleTexts;
    // Whether any form was visible while the box was up.
    bool formVisible = false;
};

// Answers every message box that comes up while it lives, and keeps what each one showed.
// whileShown, when given, runs while a box is up, before it is answered.
class MessageBoxProbe {
public:
    explicit MessageBoxProbe(std::function<void(QMessageBox&)> whileShown = {});
    ~MessageBoxProbe();
    MessageBoxProbe(const MessageBoxProbe&) = delete;
    MessageBoxProbe& operator=(const MessageBoxProbe&) = delete;

    const QList<SeenBox>& Boxes() const noexcept { return boxes_; }
    QStringList Texts() const;

private:
    void Poll();

    std::unique_ptr<QTimer> timer_;
    std::function<void(QMessageBox&)> whileShown_;
    QList<SeenBox> boxes_;
};

} // namespace vcltest
