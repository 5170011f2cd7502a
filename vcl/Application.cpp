#include "vcl/Application.h"

#include "vcl/Form.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace vcl {

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv) {
    if (!QApplication::instance())
        ownApplication_ = std::make_unique<QApplication>(argc, argv);
    if (argc > 0 && argv && argv[0])
        programPath_ = QString::fromLocal8Bit(argv[0]);
    // The main form's close ends the loop, not the last window that goes.
    QApplication::setQuitOnLastWindowClosed(false);
    Application = this;
}

TApplication::~TApplication() {
    forms_.clear();
    mainForm_ = nullptr;
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize() {
    const QString icon = QStringLiteral(":/MAINICON");
    if (QFile::exists(icon))
        QApplication::setWindowIcon(QIcon(icon));
    LoadTranslations();
}

void TApplication::LoadTranslations() {
    if (translator_)
        return;
    // The Windows program carries them; on Linux they are the system's.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral(":/translations/qtbase_ru.qm")) &&
        !translator->load(QStringLiteral("qtbase_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    QCoreApplication::installTranslator(translator.get());
    translator_ = std::move(translator);
}

void TApplication::AddForm(std::unique_ptr<TForm> form) {
    TForm* created = form.get();
    forms_.push_back(std::move(form));
    if (!mainForm_)
        mainForm_ = created;
    created->Loaded();
    Dispatch([created] { created->FormCreate(); });
}

void TApplication::Run() {
    if (terminated_)
        return;
    if (mainForm_)
        mainForm_->Show();
    if (terminated_)
        return;
    running_ = true;
    QApplication::exec();
    running_ = false;
}

void TApplication::Terminate() {
    terminated_ = true;
    if (running_)
        QCoreApplication::quit();
}

QString TApplication::Title() const {
    QString path = QCoreApplication::applicationFilePath();
    if (path.isEmpty())
        path = programPath_;
    return TitleFor(path);
}

QString TApplication::TitleFor(const QString& executablePath) {
    QString name = QFileInfo(executablePath).fileName();
    const qsizetype stop = name.indexOf(QLatin1Char('.'));
    if (stop >= 0)
        name.truncate(stop);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString TApplication::MessageText(const QString& message) {
    if (message.isEmpty() || message.back().unicode() <= u'.')
        return message;
    return message + QLatin1Char('.');
}

void TApplication::ShowException(const std::exception& failure) noexcept {
    try {
        ShowMessage(QString::fromLocal8Bit(failure.what()), QMessageBox::Critical);
    } catch (...) {
        // There is no one left to tell; the program goes on with its next event.
    }
}

void TApplication::ShowUnknownException() noexcept {
    try {
        ShowMessage(QStringLiteral("Unknown failure"), QMessageBox::Critical);
    } catch (...) {
        // As above.
    }
}

void TApplication::ShowInformation(const QString& message) noexcept {
    ShowMessage(message, QMessageBox::Information);
}

void TApplication::ShowError(const QString& message) noexcept {
    ShowMessage(message, QMessageBox::Critical);
}

void TApplication::ShowMessage(const QString& message, QMessageBox::Icon icon) noexcept {
    try {
        RunBox(MessageText(message), icon, QMessageBox::Ok);
    } catch (...) {
        // As above.
    }
}

bool TApplication::Ask(const QString& question) noexcept {
    try {
        return RunBox(question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    } catch (...) {
        // A question that could not be asked is not answered yes.
        return false;
    }
}

QMessageBox::StandardButton TApplication::RunBox(const QString& text, QMessageBox::Icon icon,
                                                 QMessageBox::StandardButtons buttons) {
    // A box right after another may come before the window the first one gave back its
    // activation to has it again: then that is the main form.
    QPointer<QWidget> active = QApplication::activeWindow();
    if (!active && mainForm_ && mainForm_->isVisible())
        active = mainForm_;
    const QString caption = Title();

    QMessageBox box(icon, caption, text, buttons);
    box.setWindowModality(Qt::ApplicationModal);
    // The text is read from the box's label; as its description too, it was read twice.
    box.setAccessibleName(caption);
    if (buttons.testFlag(QMessageBox::Yes)) {
        // In Russian whatever translation Qt has; Enter says yes, Escape no.
        box.button(QMessageBox::Yes)->setText(QString::fromUtf8("Да"));
        box.button(QMessageBox::No)->setText(QString::fromUtf8("Нет"));
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    const QMessageBox::StandardButton answer =
        clicked ? box.standardButton(clicked) : QMessageBox::NoButton;

    if (active) {
        active->raise();
        active->activateWindow();
    }
    return answer;
}

void TApplication::DestroyForms() {
    mainForm_ = nullptr;
    forms_.clear();
    terminated_ = false;
}

} // namespace vcl
