#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTranslator>

#include <exception>
#include <memory>
#include <vector>

namespace vcl {

class TForm;

// The application object: owns the forms, runs the message loop and is the top-level
// handler that shows a failure from any handler in a message box.
class TApplication {
public:
    // Uses the running QApplication if there is one (tests), else makes its own. A borrowed
    // QApplication must outlive the forms: call DestroyForms before it goes.
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Gives every window the program's main icon, when the program carries one, and Qt's own
    // texts (the file dialogs, the standard buttons) in Russian, as the program's are.
    void Initialize();

    // Creates a form from its stored description, sets the reference, then runs its
    // FormCreate through the top-level handler. The first form created is the main form.
    template <class T> void CreateForm(T*& reference) {
        auto form = std::make_unique<T>();
        reference = form.get();
        AddForm(std::move(form));
    }

    // Shows the main form and runs the message loop until Terminate or the main form closes.
    void Run();
    // Ends the message loop; before it runs, Run returns at once.
    void Terminate();
    bool Terminated() const noexcept { return terminated_; }

    TForm* MainForm() const noexcept { return mainForm_; }

    // The executable's file name without its folder, cut at its first full stop, every
    // character after the first in lower case.
    QString Title() const;
    static QString TitleFor(const QString& executablePath);

    // Runs a handler; a failure it raises is shown and does not leave this call.
    template <class Handler> void Dispatch(Handler&& handler) noexcept {
        try {
            handler();
        } catch (const std::exception& failure) {
            ShowException(failure);
        } catch (...) {
            ShowUnknownException();
        }
    }

    // The message box: the failure's message with the full-stop rule, the title as caption,
    // one OK button and the stop icon, modal to the whole application. The window that was
    // active before is active again afterwards.
    void ShowException(const std::exception& failure) noexcept;

    // A message box as the failure's, with the information icon: it tells, nothing failed.
    void ShowInformation(const QString& message) noexcept;

    // A message box as the failure's, for a refusal a handler words itself.
    void ShowError(const QString& message) noexcept;

    // A question with the question icon and the title as caption, answered "Да" (Enter) or
    // "Нет" (Escape, or the box closed); true for "Да". The text is shown as it is.
    bool Ask(const QString& question) noexcept;

    // The text rule on its own: a full stop is appended unless the message is empty or its
    // last character's code is 46 or lower.
    static QString MessageText(const QString& message);

    // Destroys every form and forgets an earlier Terminate (tests start each case from fresh
    // windows).
    void DestroyForms();

private:
    void AddForm(std::unique_ptr<TForm> form);
    void ShowUnknownException() noexcept;
    void ShowMessage(const QString& message, QMessageBox::Icon icon) noexcept;
    // The box itself, modal to the whole application, the window that was active before
    // active again afterwards; the button pressed.
    QMessageBox::StandardButton RunBox(const QString& text, QMessageBox::Icon icon,
                                       QMessageBox::StandardButtons buttons);
    void LoadTranslations();

    std::unique_ptr<QApplication> ownApplication_;
    // After the application, so that it goes first.
    std::unique_ptr<QTranslator> translator_;
    std::vector<std::unique_ptr<TForm>> forms_;
    QString programPath_; // argv[0], for when the system cannot tell the executable's path
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool running_ = false;
};

// The one application object, like the form library's global of the same name.
extern TApplication* Application;

} // namespace vcl
