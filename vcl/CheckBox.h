#pragma once

#include <QCheckBox>

#include <functional>

namespace vcl {

// A check box with its caption to the right; the caption is what assistive technology reads.
// Space or a click turns it on and off, and so does SetChecked; each change runs OnClick.
// Enter belongs to the form's default button, as on any control but a push button.
class TCheckBox : public QCheckBox {
    Q_OBJECT
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)

public:
    explicit TCheckBox(QWidget* parent = nullptr);

    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }

    // Runs on every change, through the application's top-level handler.
    std::function<void()> OnClick;
};

} // namespace vcl
