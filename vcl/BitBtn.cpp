#include "vcl/BitBtn.h"

#include "vcl/Application.h"
#include "vcl/StockGlyphs.h"

#include <QEvent>
#include <QIcon>
#include <QKeyEvent>

namespace vcl {

TBitBtn::TBitBtn(QWidget* parent) : QPushButton(parent) {
    // Enter is the form's business, not the one of a default push button in a dialog.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (!OnClick)
            return;
        // A copy, so that a handler that replaces OnClick or deletes the button is safe.
        const std::function<void()> handler = OnClick;
        if (vcl::Application)
            vcl::Application->Dispatch(handler);
        else
            handler();
    });
}

void TBitBtn::SetKind(TBitBtnKind kind) {
    kind_ = kind;
    UpdateGlyph();
}

TButtonRole TBitBtn::Role() const noexcept {
    switch (kind_) {
    case bkOK:
    case bkYes:
        return TButtonRole::Default;
    case bkCancel:
    case bkNo:
        return TButtonRole::Cancel;
    default:
        return TButtonRole::None;
    }
}

void TBitBtn::Click() {
    click();
}

void TBitBtn::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (enter && held == Qt::NoModifier) {
        click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void TBitBtn::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        UpdateGlyph();
    QPushButton::changeEvent(event);
}

void TBitBtn::UpdateGlyph() {
    const QPixmap glyph = isEnabled() ? StockGlyphs::Normal(kind_) : StockGlyphs::Greyed(kind_);
    if (glyph.isNull()) {
        setIcon(QIcon());
        return;
    }
    // The same picture in every mode: the style must not grey or tint our own greyed half.
    QIcon icon;
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
        icon.addPixmap(glyph, mode);
    setIcon(icon);
    setIconSize(glyph.size());
}

} // namespace vcl
