/*
 * A non-editable combo box whose colour is kept by name and applied through its palette.
 */
#include "vcl/ComboBox.h"

#include <QPalette>

namespace vcl {

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
}

void TComboBox::SetColor(TColor color) {
    color_ = color;
    QPalette colours = palette();
    colours.setColor(QPalette::Base, ColorToRGB(color));
    // Styles may paint the closed box with Button.
    colours.setColor(QPalette::Button, ColorToRGB(color));
    setPalette(colours);
}

} // namespace vcl
