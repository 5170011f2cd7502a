#pragma once

#include "vcl/Colors.h"

#include <QComboBox>

namespace vcl {

// A drop-down list of fixed choices, one of them always chosen; nothing can be typed into it.
// ItemIndex is the chosen one, from 0.
class TComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(vcl::TColor Color READ Color WRITE SetColor)

public:
    explicit TComboBox(QWidget* parent = nullptr);

    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index) { setCurrentIndex(index); }
    TColor Color() const noexcept { return color_; }
    void SetColor(TColor color);

private:
    TColor color_ = clWindow;
};

} // namespace vcl
