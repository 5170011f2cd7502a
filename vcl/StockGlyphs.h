#pragma once

#include "vcl/BitBtn.h"

#include <QPixmap>

namespace vcl {

// The glyph buttons' stock pictures. Each bitmap holds two images side by side: the normal
// picture and a greyed one for a disabled button.
class StockGlyphs {
public:
    // The whole bitmap; null for a custom button, which has no stock picture.
    static QPixmap Bitmap(TBitBtn::TBitBtnKind kind);
    static QPixmap Normal(TBitBtn::TBitBtnKind kind);
    static QPixmap Greyed(TBitBtn::TBitBtnKind kind);
};

} // namespace vcl
