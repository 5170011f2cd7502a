#include "vcl/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QString>

#include <memory>
#include <utility>

namespace vcl {

namespace {

// What this program last put on the clipboard, while the clipboard still holds it.
QPointer<QMimeData>& Ours() {
    static QPointer<QMimeData> ours;
    return ours;
}

} // namespace

void TClipboard::SetTextAndHtml(QByteArray text, QByteArray html) {
    auto data = std::make_unique<QMimeData>();
    // Plain text kept as bytes is taken as UTF-8 wherever Qt hands it on.
    data->setData(QStringLiteral("text/plain"), std::move(text));
    data->setData(QStringLiteral("text/html"), std::move(html));
    Ours() = data.get();
    // The clipboard owns what it holds from here on.
    QGuiApplication::clipboard()->setMimeData(data.release());
}

QByteArray TClipboard::Text() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return {};
    // Our own cells are UTF-8 already: taken as they are, without the way through UTF-16.
    if (data == Ours())
        return data->data(QStringLiteral("text/plain"));
    return data->text().toUtf8();
}

} // namespace vcl
