#include "vcl/Form.h"

#include "vcl/Application.h"
#include "vcl/BitBtn.h"
#include "vcl/FormFont.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

namespace vcl {

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    // Keys are looked at before any control of the form can swallow them.
    qApp->installEventFilter(this);
}

TForm::~TForm() {
    if (qApp)
        qApp->removeEventFilter(this);
}

void TForm::Loaded() {
    ApplyColor();
    // Set on the form, the font reaches every control, which all inherit it.
    setFont(FormFont::Font());

    QSize size = this->size();
    if (autoSize_) {
        // The extent of the controls, measured from the client area's corner, so that none
        // is cut off. Explicitly hidden controls do not count.
        const QRect controls = childrenRect();
        size = QSize(std::max(0, controls.right() + 1), std::max(0, controls.bottom() + 1));
    }
    setFixedSize(size);
}

void TForm::Show() {
    if (!isVisible())
        show();
    raise();
    activateWindow();
    // A platform that still counts the window as focused from before it was hidden sends no
    // activation for it (the offscreen one does so), and the form would be shown without
    // any focus at all.
    if (QApplication::activeWindow() != this && windowHandle() &&
        QGuiApplication::focusWindow() == windowHandle()) {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(this);
        QT_WARNING_POP
    }
}

void TForm::Hide() {
    hide();
}

void TForm::SetColor(TColor color) {
    color_ = color;
    ApplyColor();
}

void TForm::SetAutoSize(bool on) {
    autoSize_ = on;
}

TBitBtn* TForm::DefaultButton() const {
    return ButtonWithRole(TButtonRole::Default);
}

TBitBtn* TForm::CancelButton() const {
    return ButtonWithRole(TButtonRole::Cancel);
}

QPoint TForm::CentredOn(const QRect& desktop, const QSize& size) {
    const int left = std::max(0, (desktop.width() - size.width()) / 2);
    const int top = std::max(0, (desktop.height() - size.height()) / 2);
    return desktop.topLeft() + QPoint(left, top);
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (!shownBefore_) {
        shownBefore_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(CentredOn(screen->virtualGeometry(), size()));
    }
    // Activation may come late or, on some platforms, not at all: the control that last had
    // the focus, at first the first one in tab order, gets it now.
    QWidget* target = focusWidget();
    if (!target || target == this || !CanTakeFocus(target))
        target = FirstInTabOrder();
    if (target)
        target->setFocus(Qt::ActiveWindowFocusReason);
}

void TForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // By now the form no longer counts as the active window, but it still has the platform's
    // focus if it had it.
    const bool wasActive = QApplication::activeWindow() == this ||
                           (windowHandle() && QGuiApplication::focusWindow() == windowHandle());
    if (!event->spontaneous() && wasActive)
        ActivateAnotherForm();
}

void TForm::closeEvent(QCloseEvent* event) {
    event->accept();
    // Closing the main form ends the program; any other form is only hidden.
    if (Application && Application->MainForm() == this)
        Application->Terminate();
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* receiver = static_cast<QWidget*>(watched);
        if (receiver->window() == this) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (HandleKey(receiver, key->key(), key->modifiers()))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TForm::HandleKey(QWidget* receiver, int key, Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);

    if (key == Qt::Key_F4 && held == Qt::AltModifier) {
        close();
        return true;
    }
    if (FormShortCut(key, held))
        return true;
    if (held != Qt::NoModifier)
        return false;

    if (key == Qt::Key_Escape)
        return Press(CancelButton());
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // A key a control passed on to its parent still belongs to the control with the
        // focus; Enter on a push button is that button's own. A check box has no use for it.
        QWidget* control = receiver;
        if (QWidget* focus = focusWidget(); focus && receiver->isAncestorOf(focus))
            control = focus;
        if (qobject_cast<QPushButton*>(control))
            return false;
        return Press(DefaultButton());
    }
    return false;
}

bool TForm::Press(TBitBtn* button) {
    // A button the user could not press now is not pressed by its key either.
    if (!button || !button->isVisibleTo(this) || !button->isEnabled())
        return false;
    button->Click();
    return true;
}

TBitBtn* TForm::ButtonWithRole(TButtonRole role) const {
    const QList<TBitBtn*> buttons = findChildren<TBitBtn*>();
    for (TBitBtn* button : buttons)
        if (button->window() == this && button->Role() == role)
            return button;
    return nullptr;
}

QWidget* TForm::FirstInTabOrder() const {
    for (QWidget* widget = nextInFocusChain(); widget && widget != this;
         widget = widget->nextInFocusChain()) {
        if (CanTakeFocus(widget))
            return widget;
    }
    return nullptr;
}

bool TForm::CanTakeFocus(const QWidget* widget) const {
    return widget->window() == this && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
           !widget->focusProxy() && widget->isVisibleTo(this) && widget->isEnabled();
}

void TForm::ActivateAnotherForm() {
    // As the system does when the active window goes away: another window of the program
    // becomes active, the main form first. Without a window manager nothing else would.
    QList<TForm*> candidates;
    if (Application && Application->MainForm())
        candidates << Application->MainForm();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TForm*>(window))
            candidates << form;
    for (TForm* form : candidates) {
        if (form != this && form->isVisible()) {
            form->activateWindow();
            return;
        }
    }
}

void TForm::ApplyColor() {
    QPalette colours = palette();
    colours.setColor(QPalette::Window, ColorToRGB(color_));
    colours.setColor(QPalette::WindowText, ColorToRGB(clWindowText));
    setPalette(colours);
    setAutoFillBackground(true);
}

} // namespace vcl
