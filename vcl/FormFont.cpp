/*
 * Chooses a font family once, from the most wanted name down to the system's own font, and builds
 * each QFont from that cached name. Font calls Family, whose first call runs the search, so the Qt
 * GUI application must exist by then.
 */
#include "vcl/FormFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace vcl {

namespace {

QString ChooseFamily() {
    const QString wanted = QStringLiteral("MS Sans Serif");
    if (QFontDatabase::families().contains(wanted))
        return wanted;

    // Later steps but the last pick only from this list, so a preferred family without Cyrillic
    // support is passed over even when installed.
    const QStringList cyrillic = QFontDatabase::families(QFontDatabase::Cyrillic);
    const char* const preferred[] = {"DejaVu Sans", "Liberation Sans", "Noto Sans",
                                     "Arial",       "Nimbus Sans",     "FreeSans"};
    for (const char* family : preferred)
        if (cyrillic.contains(QLatin1String(family)))
            return QLatin1String(family);

    // Any other proportional sans-serif family that scales to the height.
    for (const QString& family : cyrillic) {
        if (family.contains(QLatin1String("Sans")) && !family.contains(QLatin1String("Mono")) &&
            !QFontDatabase::isFixedPitch(family) && QFontDatabase::isScalable(family))
            return family;
    }
    for (const QString& family : cyrillic)
        if (!QFontDatabase::isFixedPitch(family))
            return family;
    // Reached only when no proportional Cyrillic family is installed; this font may lack Cyrillic
    // letters.
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

} // namespace

QString FormFont::Family() {
    // The installed fonts do not change while the program runs.
    static const QString family = ChooseFamily();
    return family;
}

QFont FormFont::Font() {
    QFont font(Family());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(PixelSize);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

} // namespace vcl
