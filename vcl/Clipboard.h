#pragma once

#include <QByteArray>

namespace vcl {

// The system's clipboard as the windows use it: cells put there in the two forms spreadsheets
// take, and the text taken from it.
class TClipboard {
public:
    // Puts the same cells as plain text and as HTML, both in UTF-8, in place of whatever the
    // clipboard held. The bytes are handed over as they are, not copied.
    static void SetTextAndHtml(QByteArray text, QByteArray html);

    // The clipboard's plain text in UTF-8; empty when it holds none.
    static QByteArray Text();
};

} // namespace vcl
