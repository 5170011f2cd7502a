/*
 * Fixes the format to plain text, so markup in a caption shows literally.
 */
#include "vcl/Label.h"

namespace vcl {

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

} // namespace vcl
