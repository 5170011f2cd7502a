/*
 * Runs the program's real windows inside a test process. An AppFixture makes the one application
 * object, moves the process into its own temporary directory and creates the forms there, so it
 * must exist before CreateForms is called. While a modal message box blocks the test's own code, a
 * MessageBoxCatcher answers it from an event filter and a timer. The count of living catchers
 * tells the application's filter whether a box is expected or has to fail the test. The lock and
 * limit objects make file access fail for as long as they live.
 */
#include "AppFixture.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "Unit8.h"

#include "textfile/CodePage.h"
#include "vcl/Application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>

#if defined(_WIN32)
#include "textfile/io/FaultPlan.h"

#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

// Goes by way of UTF-32, so that a character beyond the 16-bit range reaches the encoder as one
// code and not as two surrogates.
std::string Bytes(const QString& text) {
    const QList<uint> codes = text.toUcs4();
    std::u32string characters(codes.begin(), codes.end());
    return textfile::CodePage::Encode(characters);
}

QByteArray FileBytes(const QString& text) {
    const std::string bytes = Bytes(text);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// An empty text still gives its line, so that the lines after it keep their places: {"a", "", "x"}
// becomes a, CR LF, CR LF, x, CR LF.
QByteArray CatalogueOf(const QList<QStringList>& entries) {
    QByteArray bytes;
    for (const QStringList& entry : entries)
        for (const QString& text : entry)
            bytes += FileBytes(text) + "\r\n";
    return bytes;
}

// The character travels as the event's text while the key stays unknown, so no key code is needed
// for it.
void TypeText(QWidget* widget, const QString& text) {
    for (const QChar character : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(character),
                            Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(character),
                            Qt::NoModifier);
    }
}

QString ProgramTitle() {
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // A Windows program's name without its ".exe".
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

namespace {

// The message box catchers alive just now.
int catchers = 0;

// Closes a box that no catcher answers, and fails the test that showed it.
class UnansweredBoxFilter final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QMessageBox*>(watched);
        // While a catcher lives, the box is left to it; this filter answers only when the count is
        // zero.
        if (event->type() != QEvent::Show || box == nullptr || catchers > 0)
            return false;
        const QByteArray text = box->text().toUtf8();
        QTest::qFail(qPrintable("a message box came up that no test answers: " + text), __FILE__,
                     __LINE__);
        // Deferred until the event loop runs, as the box is still being shown here. With the box
        // as context, the call is dropped if the box is destroyed first.
        QTimer::singleShot(0, box, [box] { box->reject(); });
        return false;
    }
};

} // namespace

void EnsureApplication() {
    // Static because QApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "kartoteka";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<vcl::TApplication> application;
    static UnansweredBoxFilter unanswered;
    if (!application) {
        application = std::make_unique<vcl::TApplication>(argc, argv);
        application->Initialize();
        QCoreApplication::instance()->installEventFilter(&unanswered);
    }
}

bool ProcessEventsUntil(const std::function<bool()>& done, int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    // The wait below ends at the next event; this one comes at least every tenth of a second.
    QTimer wake;
    wake.start(100);
    // The condition is asked before the deadline, so one that already holds gives true even with
    // no time left.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

AppFixture::AppFixture() : previous_(QDir::currentPath()) {
    EnsureApplication();
    QDir::setCurrent(dir_.path());
}

// The forms go first, then the process leaves the directory, and only after this body does dir_
// remove it. Windows does not remove a directory that is some process's current one.
AppFixture::~AppFixture() {
    DestroyForms();
    QDir::setCurrent(previous_);
}

void AppFixture::CreateForms() {
    vcl::Application->CreateForm(Form1);
    vcl::Application->CreateForm(Form2);
    vcl::Application->CreateForm(Form3);
    vcl::Application->CreateForm(Form4);
    vcl::Application->CreateForm(Form5);
    vcl::Application->CreateForm(Form6);
    vcl::Application->CreateForm(Form7);
    vcl::Application->CreateForm(Form8);
}

// The globals are cleared so that none of them points to a window that is gone; CreateForms can
// then fill them again.
void AppFixture::DestroyForms() {
    vcl::Application->DestroyForms();
    Form1 = nullptr;
    Form2 = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;
    Form5 = nullptr;
    Form6 = nullptr;
    Form7 = nullptr;
    Form8 = nullptr;
}

QString AppFixture::Path(const QString& name) const {
    return dir_.filePath(name);
}

QByteArray AppFixture::ReadData() const {
    QFile file(Path());
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<no data.txt>");
    return file.readAll();
}

// A failing check returns from this helper only: the test is marked failed, but its caller runs
// on.
void AppFixture::WriteData(const QByteArray& bytes) const {
    QFile file(Path());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

namespace {

// Calls back as soon as the event loop runs again after a message box was shown, which is then
// in its own loop: a box is answered the moment it is up, not at the next tick of a poll.
class BoxShownFilter final : public QObject {
public:
    explicit BoxShownFilter(std::function<void()> shown) : shown_(std::move(shown)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched))
            QTimer::singleShot(0, this, shown_);
        return false;
    }

private:
    std::function<void()> shown_;
};

} // namespace

MessageBoxCatcher::MessageBoxCatcher(int questionKey, Answer answer)
    : timer_(std::make_unique<QTimer>()),
      shown_(std::make_unique<BoxShownFilter>([this] { Poll(); })), questionKey_(questionKey) {
    ++catchers;
    QCoreApplication* application = QCoreApplication::instance();
    if (application && answer == Answer::AtOnce)
        application->installEventFilter(shown_.get());
    // The poll stays for a box that was not yet modal when the call back came.
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { Poll(); });
    // With AfterAPause the filter above is not installed, so this tick alone finds the box.
    timer_->start(10);
}

MessageBoxCatcher::~MessageBoxCatcher() {
    --catchers;
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(shown_.get());
}

// Reached from the filter and from the timer. An answered box is no longer the active modal
// widget, so the second caller finds nothing; a key that does not close the box would have it
// recorded again at the next tick.
void MessageBoxCatcher::Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box)
        return;
    texts_ << box->text();
    captions_ << box->windowTitle();
    icons_ << static_cast<int>(box->icon());
    QStringList buttons;
    for (const QAbstractButton* button : box->buttons())
        buttons << button->text();
    // Sorted because the order of a box's buttons depends on the platform's style.
    buttons.sort();
    buttons_ << buttons.join('|');
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != box && window->isVisible() && qobject_cast<vcl::TForm*>(window))
            windowVisible_ = true;
    if (box->buttons().size() > 1)
        QTest::keyClick(box, static_cast<Qt::Key>(questionKey_));
    else
        box->accept();
}

#if defined(_WIN32)
// Opened sharing nothing, as another program that keeps the file to itself.
ForeignLock::ForeignLock(const QString& path) {
    // A share mode of 0 shuts out other openings while the handle lives, and OPEN_ALWAYS creates a
    // missing file.
    const HANDLE handle = ::CreateFileW(
        reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
        GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        QFAIL("could not take the foreign lock");
    else
        handle_ = handle;
}

ForeignLock::~ForeignLock() {
    if (handle_ != nullptr)
        ::CloseHandle(handle_);
}

// Windows limits no process's file size: the writes fail as on a full disk through the fault
// plan, all of them, where the limit lets the first bytes through.
FileSizeLimit::FileSizeLimit(long long) : plan_(std::make_unique<textfile::FaultPlan>()) {
    plan_->Fail(textfile::FaultPlan::Call::Write, 1, ERROR_DISK_FULL,
                textfile::FaultPlan::Repeat::FromThenOn);
}

FileSizeLimit::~FileSizeLimit() = default;
#else
ForeignLock::ForeignLock(const QString& path) {
    // An flock belongs to the open file description, so this one conflicts with the program's own
    // lock even within one process.
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd_);
        // Brings a failed lock to the same check as a failed open, and keeps the destructor from
        // closing the descriptor twice.
        fd_ = -1;
    }
    if (fd_ < 0)
        QFAIL("could not take the foreign lock");
}

ForeignLock::~ForeignLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

FileSizeLimit::FileSizeLimit(long long bytes) {
    // SIGXFSZ would end the process by default; ignored, it lets the write fail with EFBIG
    // instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    previousSoft_ = limit.rlim_cur;
    previousHard_ = limit.rlim_max;
    // Only the soft limit is lowered. The hard one stays, so the destructor may raise the soft
    // limit again without special rights.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    limit.rlim_cur = static_cast<rlim_t>(previousSoft_);
    limit.rlim_max = static_cast<rlim_t>(previousHard_);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}
#endif

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}
