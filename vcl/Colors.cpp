/*
 * Maps each named colour to a fixed RGB value through one switch, with no state and no look at the
 * palette, so the same name gives the same colour everywhere.
 */
#include "vcl/Colors.h"

namespace vcl {

QColor ColorToRGB(TColor color) {
    switch (color) {
    case clBlack:
        return QColor(0x00, 0x00, 0x00);
    case clWhite:
        return QColor(0xFF, 0xFF, 0xFF);
    case clGray:
        return QColor(0x80, 0x80, 0x80);
    case clSilver:
        return QColor(0xC0, 0xC0, 0xC0);
    case clMedGray:
        return QColor(0xA0, 0xA0, 0xA4);
    case clBackground:
        return QColor(0x3A, 0x6E, 0xA5);
    case clActiveBorder:
        return QColor(0xD4, 0xD0, 0xC8);
    case clBtnFace:
        return QColor(0xD4, 0xD0, 0xC8);
    case clWindow:
        return QColor(0xFF, 0xFF, 0xFF);
    case clWindowText:
        return QColor(0x00, 0x00, 0x00);
    case clHighlight:
        return QColor(0x0A, 0x24, 0x6A);
    case clHighlightText:
        return QColor(0xFF, 0xFF, 0xFF);
    }
    // Reached only by a value outside the enumerators, such as a cast integer; it becomes black.
    return QColor(0x00, 0x00, 0x00);
}

} // namespace vcl
