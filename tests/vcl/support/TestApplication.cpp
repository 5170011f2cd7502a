#include "TestApplication.h"

#include "vcl/Application.h"
#include "vcl/Form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

namespace vcltest {

vcl::TApplication& EnsureApplication() {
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
    seen.accessibleName = box->accessibleName();
    seen.accessibleDescription = box->accessibleDescription();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && qobject_cast<vcl::TForm*>(window))
            seen.formVisible = true;
    boxes_ << seen;
    if (whileShown_)
        whileShown_(*box);
    box->done(QMessageBox::Ok);
}

} // namespace vcltest
