/*
 * Ties a line edit to a label that is its sibling, not its child, since it lies outside the
 * field's rectangle. AttachLabel creates or reparents the label when the field's parent changes,
 * and PlaceLabel puts it back above the field after a move, a resize or a new caption, spacing or
 * label font. The label is held by a QPointer, which turns null if the parent deletes the label
 * first, so it is tested before use.
 */
#include "vcl/LabeledEdit.h"

#include "vcl/CodePageText.h"
#include "vcl/CodePageValidator.h"
#include "vcl/EditLabel.h"

#include <QEvent>
#include <QPalette>

#include <limits>

namespace vcl {

TLabeledEdit::TLabeledEdit(QWidget* parent) : QLineEdit(parent) {
    // The record file takes texts of any length.
    setMaxLength(std::numeric_limits<int>::max());
    setValidator(new TCodePageValidator(this));
    // The parent given to the constructor brings no ParentChange event to this class, so the label
    // is attached here.
    AttachLabel();
}

TLabeledEdit::~TLabeledEdit() {
    // The parent owns the label, but it belongs to this field and goes with it.
    delete label_.data();
}

textfile::AnsiString TLabeledEdit::Text() const {
    return CodePageText::FromQString(text());
}

void TLabeledEdit::SetText(const textfile::AnsiString& text) {
    setText(CodePageText::ToQString(text));
}

void TLabeledEdit::Clear() {
    clear();
}

QString TLabeledEdit::EditLabelCaption() const {
    return caption_;
}

void TLabeledEdit::SetEditLabelCaption(const QString& caption) {
    // Kept apart from the label, so a caption set while the field has no parent is there when
    // AttachLabel makes one.
    caption_ = caption;
    setAccessibleName(caption);
    if (label_)
        label_->setText(caption);
    PlaceLabel();
}

void TLabeledEdit::SetLabelSpacing(int pixels) {
    labelSpacing_ = pixels;
    PlaceLabel();
}

void TLabeledEdit::SetColor(TColor color) {
    color_ = color;
    QPalette colours = palette();
    colours.setColor(QPalette::Base, ColorToRGB(color));
    setPalette(colours);
}

void TLabeledEdit::setVisible(bool visible) {
    QLineEdit::setVisible(visible);
    if (label_)
        label_->setVisible(visible);
}

void TLabeledEdit::moveEvent(QMoveEvent* event) {
    QLineEdit::moveEvent(event);
    PlaceLabel();
}

void TLabeledEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    PlaceLabel();
}

void TLabeledEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    switch (event->type()) {
    case QEvent::ParentChange:
        AttachLabel();
        break;
    case QEvent::EnabledChange:
        if (label_)
            label_->setEnabled(isEnabled());
        break;
    default:
        break;
    }
}

void TLabeledEdit::AttachLabel() {
    QWidget* holder = parentWidget();
    if (!holder) {
        delete label_.data();
        return;
    }
    if (!label_) {
        auto* label = new TEditLabel(caption_, holder);
        label->setBuddy(this);
        connect(label, &TEditLabel::FontChanged, this, &TLabeledEdit::PlaceLabel);
        label_ = label;
    } else if (label_->parentWidget() != holder) {
        label_->setParent(holder);
    }
    PlaceLabel();
}

void TLabeledEdit::PlaceLabel() {
    if (!label_)
        return;
    // The size comes first because the height decides the position: with y() 50, spacing 3 and a
    // label 13 high, the top goes to 34.
    label_->adjustSize();
    label_->move(x(), y() - labelSpacing_ - label_->height());
}

} // namespace vcl
