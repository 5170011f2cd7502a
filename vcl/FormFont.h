#pragma once

#include <QFont>
#include <QString>

namespace vcl {

// The one font of every form and control: "MS Sans Serif", 11 pixels high, regular. Where
// that family is not installed, an installed sans-serif family with Cyrillic letters
// stands in at the same pixel height, since every caption is Russian.
class FormFont {
public:
    static QFont Font();
    static QString Family();

    static constexpr int PixelSize = 11;
};

} // namespace vcl
