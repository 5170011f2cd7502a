/*
 * Gives the tests one application object and answers the modal message boxes that would otherwise
 * block them. A timer keeps ticking inside the box's own event loop, so a poll can copy what the
 * box shows, hand the box to the caller's function and then close it. The records stay in the
 * probe, to be checked once the call that showed the box has returned. A probe therefore has to
 * exist before that call.
 */
#include "TestApplication.h"

#include "vcl/Application.h"
#include "vcl/Form.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QTimer>

namespace vcltest {

namespace {

void AddAccessibleTexts(QAccessibleInterface& accessible, QStringList& texts) {
    for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Description}) {
        const QString text = accessible.text(kind);
        if (!text.isEmpty())
            texts << text;
    }
    for (int i = 0; i < accessible.childCount(); ++i)
        if (QAccessibleInterface* child = accessible.child(i))
            AddAccessibleTexts(*child, texts);
}

} // namespace

vcl::TApplication& EnsureApplication() {
    // Static, so that the count and the strings live as long as the application object they are
    // given to.
    static int argc = 1;
    static char name[] = "vcl_test";
    static char* argv[] = {name, nullptr};
    static vcl::TApplication application(argc, argv);
    return application;
}

MessageBoxProbe::MessageBoxProbe(std::function<void(QMessageBox&)> whileShown)
    : timer_(std::make_unique<QTimer>()), whileShown_(std::move(whileShown)) {
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { Poll(); });
    timer_->start(10);
}

MessageBoxProbe::~MessageBoxProbe() = default;

QStringList MessageBoxProbe::Texts() const {
    QStringList texts;
    for (const SeenBox& box : boxes_)
        texts << box.text;
    return texts;
}

void MessageBoxProbe::Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Between boxes a tick finds nothing and leaves the work to the next one, 10 ms later.
    if (!box || !box->isVisible())
        return;
    SeenBox seen;
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.buttons = box->standardButtons();
    for (QAbstractButton* button : box->buttons())
        seen.buttonTexts << button->text();
    seen.modality = box->windowModality();
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box)) {
        seen.accessibleName = accessible->text(QAccessible::Name);
        AddAccessibleTexts(*accessible, seen.accessibleTexts);
    }
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && qobject_cast<vcl::TForm*>(window))
            seen.formVisible = true;
    // Stored before the caller's function runs, so what that function does to the box doesn't
    // alter the record.
    boxes_ << seen;
    if (whileShown_)
        whileShown_(*box);
    box->done(QMessageBox::Ok);
}

} // namespace vcltest
