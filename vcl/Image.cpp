/*
 * Keeps a pixmap and draws it unscaled from the top-left corner; a new picture appears at the next
 * paint, which update() queues.
 */
#include "vcl/Image.h"

#include <QPainter>

namespace vcl {

TImage::TImage(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
}

void TImage::SetPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void TImage::paintEvent(QPaintEvent* /*event*/) {
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

} // namespace vcl
