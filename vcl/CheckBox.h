#pragma once

#include <QCheckBox>

namespace vcl {

// A check box with its caption at the right; the caption is what assistive technology reads.
// Space turns it; Enter belongs to the form's default button, as on any control but a push
// button.
class TCheckBox : public QCheckBox {
    Q_OBJECT
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)

public:
    explicit TCheckBox(QWidget* parent = nullptr);

    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }
};

} // namespace vcl
