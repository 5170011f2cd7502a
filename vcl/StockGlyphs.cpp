/*
 * Loads a button kind's bitmap from the program's resources and cuts it in two. Normal and Greyed
 * take the left and right parts through Half, which gets the whole from Bitmap; a kind without a
 * name gives a null pixmap all the way through.
 */
#include "vcl/StockGlyphs.h"

#include <QString>

namespace vcl {

namespace {

const char* BitmapName(TBitBtn::TBitBtnKind kind) {
    switch (kind) {
    case TBitBtn::bkCustom:
        return nullptr;
    case TBitBtn::bkOK:
        return "bbok";
    case TBitBtn::bkCancel:
        return "bbcancel";
    case TBitBtn::bkHelp:
        return "bbhelp";
    case TBitBtn::bkYes:
        return "bbyes";
    case TBitBtn::bkNo:
        return "bbno";
    case TBitBtn::bkClose:
        return "bbclose";
    case TBitBtn::bkAbort:
        return "bbabort";
    case TBitBtn::bkRetry:
        return "bbretry";
    case TBitBtn::bkIgnore:
        return "bbignore";
    case TBitBtn::bkAll:
        return "bball";
    }
    // Catches values outside the enumerators. With no default case above, a compiler can warn when
    // a new kind is left out.
    return nullptr;
}

QPixmap Half(TBitBtn::TBitBtnKind kind, int index) {
    const QPixmap bitmap = StockGlyphs::Bitmap(kind);
    if (bitmap.isNull())
        return {};
    // A bitmap 36 wide gives halves 18 wide, starting at 0 and 18; an odd width drops its last
    // column.
    const int width = bitmap.width() / 2;
    return bitmap.copy(index * width, 0, width, bitmap.height());
}

} // namespace

QPixmap StockGlyphs::Bitmap(TBitBtn::TBitBtnKind kind) {
    const char* name = BitmapName(kind);
    if (!name)
        return {};
    // QPixmap keeps what it loaded from a file in its cache, so buttons share one copy.
    return QPixmap(QStringLiteral(":/vcl/glyphs/%1.xpm").arg(QLatin1String(name)));
}

QPixmap StockGlyphs::Normal(TBitBtn::TBitBtnKind kind) {
    return Half(kind, 0);
}

QPixmap StockGlyphs::Greyed(TBitBtn::TBitBtnKind kind) {
    return Half(kind, 1);
}

} // namespace vcl
