#include "vcl/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>

#include <memory>
#include <utility>

namespace vcl {

void TClipboard::SetTextAndHtml(QByteArray text, QByteArray html) {
    auto data = std::make_unique<QMimeData>();
    // Plain text kept as bytes is taken as UTF-8 wherever Qt hands it on.
    data->setData(QStringLiteral("text/plain"), std::move(text));
    data->setData(QStringLiteral("text/html"), std::move(html));
    // The clipboard owns what it holds from here on.
    QGuiApplication::clipboard()->setMimeData(data.release());
}

QByteArray TClipboard::Text() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return {};
    return data->text().toUtf8();
}

} // namespace vcl
