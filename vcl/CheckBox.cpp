#include "vcl/CheckBox.h"

namespace vcl {

TCheckBox::TCheckBox(QWidget* parent) : QCheckBox(parent) {}

} // namespace vcl
