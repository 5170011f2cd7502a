#include "vcl/grid/GridScrollBar.h"

#include <QPainter>
#include <QStyle>

namespace vcl {

GridScrollBar::GridScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

namespace {

// Styles that draw a scroll bar from its state alone. Others fade between states over time,
// and a kept picture would stop such a fade at its first frame.
bool DrawsFromStateAlone(const QStyle* style) {
    const QString name = style->name();
    return name.compare(u"fusion", Qt::CaseInsensitive) == 0 ||
           name.compare(u"windows", Qt::CaseInsensitive) == 0;
}

} // namespace

void GridScrollBar::paintEvent(QPaintEvent* event) {
    // Hover and press live in the scroll bar's private state: only QScrollBar draws them.
    if (underMouse() || isSliderDown() || !DrawsFromStateAlone(style())) {
        picture_ = QPixmap();
        QScrollBar::paintEvent(event);
        return;
    }
    // As QScrollBar draws itself when the mouse is elsewhere and nothing is pressed.
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    const qreal ratio = devicePixelRatioF();
    if (!Shows(option, ratio)) {
        QPixmap picture(size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
        painter.end();
        picture_ = picture;
        pictured_ = option;
        picturedStyle_ = style();
        picturedPalette_ = option.palette.cacheKey();
        picturedRatio_ = ratio;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

bool GridScrollBar::Shows(const QStyleOptionSlider& option, qreal pixelRatio) const {
    const QStyleOptionSlider& old = pictured_;
    return !picture_.isNull() && picturedStyle_ == style() && picturedRatio_ == pixelRatio &&
           picturedPalette_ == option.palette.cacheKey() && old.rect == option.rect &&
           old.state == option.state && old.direction == option.direction &&
           old.orientation == option.orientation && old.minimum == option.minimum &&
           old.maximum == option.maximum && old.sliderPosition == option.sliderPosition &&
           old.sliderValue == option.sliderValue && old.singleStep == option.singleStep &&
           old.pageStep == option.pageStep && old.upsideDown == option.upsideDown &&
           old.subControls == option.subControls &&
           old.activeSubControls == option.activeSubControls &&
           old.fontMetrics.height() == option.fontMetrics.height() &&
           old.styleObject == option.styleObject;
}

} // namespace vcl
