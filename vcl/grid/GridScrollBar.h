#pragma once

#include <QPixmap>
#include <QScrollBar>
#include <QStyleOptionSlider>

namespace vcl {

// The grid's scroll bar. Its style draws gradients over its whole length, which costs as much
// as a screen of cells, so a scroll bar left alone keeps its last picture and shows that
// again. While the mouse is on it, it is drawn afresh every time, as hover and press change
// what it shows, and so it is with a style that animates its scroll bars.
class GridScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit GridScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Whether the picture was drawn for exactly this state.
    bool Shows(const QStyleOptionSlider& option, qreal pixelRatio) const;

    QPixmap picture_;
    QStyleOptionSlider pictured_;
    const QStyle* picturedStyle_ = nullptr;
    qint64 picturedPalette_ = 0;
    qreal picturedRatio_ = 0;
};

} // namespace vcl
