#pragma once

#include <QColor>
#include <QObject>

namespace vcl {
Q_NAMESPACE

// The colours the stored form descriptions name, system colours among them. They are
// fixed values here: there is no system theme to follow.
enum TColor {
    clBlack,
    clWhite,
    clGray,
    clSilver,
    clMedGray,
    clBackground,   // the desktop's colour
    clActiveBorder, // the border of an active window
    clBtnFace,
    clWindow,
    clWindowText,
    clHighlight,
    clHighlightText,
};
Q_ENUM_NS(TColor)

QColor ColorToRGB(TColor color);

} // namespace vcl
