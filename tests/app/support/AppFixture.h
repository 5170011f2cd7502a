#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

namespace textfile {
class FaultPlan;
}

// Each test of the windows runs in a fresh empty directory that is the current directory,
// with the windows created as the program creates them.
class AppFixture {
public:
    AppFixture();
    ~AppFixture();
    AppFixture(const AppFixture&) = delete;
    AppFixture& operator=(const AppFixture&) = delete;

    // Creates the windows in the program's order; only Form1's creation reads data.txt.
    void CreateForms();
    void DestroyForms();

    QString Path(const QString& name = QStringLiteral("data.txt")) const;
    QByteArray ReadData() const;
    void WriteData(const QByteArray& bytes) const;

private:
    QTemporaryDir dir_;
    QString previous_;
};

// The bytes of any file, or "<missing>" when it cannot be read; and a file written whole.
QByteArray ReadFile(const QString& path);
void WriteFile(const QString& path, const QByteArray& bytes);

// The code-page bytes of a text, as the file and the grid hold them.
std::string Bytes(const QString& text);
QByteArray FileBytes(const QString& text);
// A data.txt of entries, each its texts (name, disk, date) in CR LF lines.
QByteArray CatalogueOf(const QList<QStringList>& entries);

// Types a text into a widget key by key, any characters (QTest::keyClicks takes Latin-1 only).
void TypeText(class QWidget* widget, const QString& text);

// The caption every message box of a test program carries: its executable's name, without
// the .exe on Windows.
QString ProgramTitle();

// Makes the program's own application object once per test program. A message box that
// comes up while no MessageBoxCatcher lives fails the test that showed it, with its text, and
// is closed: no one else would ever answer it.
void EnsureApplication();

// Runs the events until done() holds, for at most the time given; false when it still does
// not. It waits for events rather than polling, so that it costs nothing when they come at
// once, and wakes now and then to look again.
[[nodiscard]] bool ProcessEventsUntil(const std::function<bool()>& done, int milliseconds = 60000);

// Answers every message box that comes up while it lives, and keeps what each one said. A
// question (a box of more than one button) is answered with the key: Enter says yes.
class MessageBoxCatcher {
public:
    // At once, as soon as the box is up; or after a pause of up to 10 ms, as another instance's
    // user would, whose pace the tests of other processes were made with.
    enum class Answer { AtOnce, AfterAPause };

    explicit MessageBoxCatcher(int questionKey = Qt::Key_Return, Answer answer = Answer::AtOnce);
    ~MessageBoxCatcher();
    MessageBoxCatcher(const MessageBoxCatcher&) = delete;
    MessageBoxCatcher& operator=(const MessageBoxCatcher&) = delete;

    const QStringList& Texts() const noexcept { return texts_; }
    const QStringList& Captions() const noexcept { return captions_; }
    // Each box's icon, as the number of its QMessageBox::Icon.
    const QList<int>& Icons() const noexcept { return icons_; }
    // Each box's buttons' texts, joined by "|".
    const QStringList& Buttons() const noexcept { return buttons_; }
    // Whether any of the program's windows was visible while a box was shown.
    bool WindowVisibleDuringBox() const noexcept { return windowVisible_; }

private:
    void Poll();

    std::unique_ptr<class QTimer> timer_;
    // Watches for a box being shown, to answer it at once.
    std::unique_ptr<class QObject> shown_;
    QStringList texts_;
    QStringList captions_;
    QList<int> icons_;
    QStringList buttons_;
    int questionKey_;
    bool windowVisible_ = false;
};

// Holds data.txt with an exclusive flock from a second open file description, as another
// process would.
class ForeignLock {
public:
    explicit ForeignLock(const QString& path);
    ~ForeignLock();
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;

private:
#if defined(_WIN32)
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// Limits how large a file this process may write, so that writes fail as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
#if defined(_WIN32)
    std::unique_ptr<textfile::FaultPlan> plan_;
#else
    unsigned long long previousSoft_ = 0;
    unsigned long long previousHard_ = 0;
#endif
};
