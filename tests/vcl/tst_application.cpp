// The application object: the message box of the top-level handler, the title, form
// creation and the message loop.

#include "support/TestApplication.h"

#include "textfile/InOutError.h"
#include "vcl/Application.h"
#include "vcl/Form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

// A form whose creation handler fails as a read of the record file would.
class FailingForm : public vcl::TForm {
public:
    void FormCreate() override {
        // Set before the throw, so that a test can tell a handler that failed from one that never
        // ran.
        created = true;
        throw textfile::EInOutError(5);
    }
    bool created = false;
};

class PlainForm : public vcl::TForm {
public:
    PlainForm() { resize(120, 80); }
    void FormCreate() override { created = true; }
    bool created = false;
};

// Stops a loop that a fault would leave running, so that the test fails instead of hanging.
class LoopGuard {
public:
    // Has to be made before Run, which blocks until the loop ends. The timer fires once after ten
    // seconds, and goes away with the guard, so a loop that ended in time is not disturbed later.
    // Fired tells the test which of the two happened.
    LoopGuard() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            fired_ = true;
            vcl::Application->Terminate();
        });
        timer_.setSingleShot(true);
        timer_.start(10000);
    }
    bool Fired() const noexcept { return fired_; }

private:
    QTimer timer_;
    bool fired_ = false;
};

} // namespace

// Qt Test runs initTestCase first, then the tests in the order of these slots, once for each row
// where a _data slot of the same name exists, with cleanup after each run. All of them work on the
// same application object, so whatever a test leaves in it has to be undone in cleanup.
class ApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void messageText_data();
    void messageText();
    void titleFor_data();
    void titleFor();
    void titleOfThisProgram();

    void messageBox();
    void activeWindowIsActiveAgain();
    void questionIsAnsweredYesOrNo_data();
    void questionIsAnsweredYesOrNo();
    void dispatchShowsEveryFailure_data();
    void dispatchShowsEveryFailure();

    void firstFormIsMain();
    void failureInFormCreateIsShownFirst();

    void terminateBeforeRun();
    void loopEnds_data();
    void loopEnds();
    void closingAnotherFormKeepsTheLoop();
};

void ApplicationTest::initTestCase() {
    vcltest::EnsureApplication();
    // With this setting on, Qt itself would end the loop when the last visible window closes, and
    // the loop tests could not tell that from an end the application asked for.
    QVERIFY(!QApplication::quitOnLastWindowClosed());
    QCOMPARE(vcl::Application, &vcltest::EnsureApplication());
}

// Besides the forms this clears the terminated state, as terminateBeforeRun checks, so that a test
// that ended the loop doesn't keep the next one from running it.
void ApplicationTest::cleanup() {
    vcl::Application->DestroyForms();
}

// The rows stand on both sides of the rule's limit: a full stop is added only when the last
// character's code is above 46, that of the stop itself. So "abc-" (45) stays as it is and "abc/"
// (47) becomes "abc/.". A question mark (63) gets a stop too, and an empty message stays empty.
void ApplicationTest::messageText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");

    QTest::newRow("a word") << "File not found"
                            << "File not found.";
    QTest::newRow("a number") << "I/O error 32"
                              << "I/O error 32.";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("full stop, 46") << "Ends."
                                   << "Ends.";
    QTest::newRow("hyphen, 45") << "abc-"
                                << "abc-";
    QTest::newRow("space, 32") << "x "
                               << "x ";
    QTest::newRow("control character") << "x\n"
                                       << "x\n";
    QTest::newRow("slash, 47") << "abc/"
                               << "abc/.";
    QTest::newRow("digit, 48") << "0"
                               << "0.";
    QTest::newRow("question mark, 63") << "Why?"
                                       << "Why?.";
    QTest::newRow("Cyrillic") << QString::fromUtf8("Да") << QString::fromUtf8("Да.");
}

void ApplicationTest::messageText() {
    QFETCH(QString, message);
    QFETCH(QString, text);
    QCOMPARE(vcl::TApplication::MessageText(message), text);
}

// The folder goes first, then everything from the first stop of the file name on. The first letter
// keeps its case and the rest become small: "/opt/KarTo.exe" gives "KarTo" and then "Karto", while
// "kartoteka" gets no capital. A name that begins with a stop leaves an empty title.
void ApplicationTest::titleFor_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");

    QTest::newRow("plain") << "/usr/bin/kartoteka"
                           << "kartoteka";
    QTest::newRow("mixed case, extension") << "/opt/KarTo.exe"
                                           << "Karto";
    QTest::newRow("capitals") << "KARTOTEKA"
                              << "Kartoteka";
    QTest::newRow("cut at the first stop") << "/x/kartoteka.tar.gz"
                                           << "kartoteka";
    QTest::newRow("stops in the folder only") << "/a.b/c.d/Prog"
                                              << "Prog";
    QTest::newRow("relative") << "./kartoteka"
                              << "kartoteka";
    QTest::newRow("one letter") << "K"
                                << "K";
    QTest::newRow("nothing before the stop") << "/x/.hidden"
                                             << "";
    QTest::newRow("Cyrillic") << QString::fromUtf8("/x/КАРТОТЕКА.EXE")
                              << QString::fromUtf8("Картотека");
}

void ApplicationTest::titleFor() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(vcl::TApplication::TitleFor(path), title);
}

void ApplicationTest::titleOfThisProgram() {
    // EnsureApplication passes the name "vcl_test", yet the title expected here is that of the
    // test program's own file, so this line depends on what the built program is called.
    QCOMPARE(vcl::Application->Title(), QStringLiteral("tst_application"));
}

void ApplicationTest::messageBox() {
    vcltest::MessageBoxProbe probe;
    // Returns only when the box has been answered, here by the probe, so the record is complete on
    // the next line.
    vcl::Application->ShowException(textfile::EInOutError(32));

    QCOMPARE(probe.Boxes().size(), 1);
    const vcltest::SeenBox& box = probe.Boxes().front();
    QCOMPARE(box.text, QStringLiteral("I/O error 32."));
    QCOMPARE(box.caption, vcl::Application->Title());
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.buttonTexts.size(), 1);
    QCOMPARE(box.modality, Qt::ApplicationModal);
    // Read once each: the title, the text, the button.
    QCOMPARE(box.accessibleName, box.caption);
    QCOMPARE(box.accessibleTexts, (QStringList{box.caption, box.text, box.buttonTexts.front()}));
}

void ApplicationTest::activeWindowIsActiveAgain() {
    QWidget before;
    before.setWindowTitle("before");
    QWidget other;
    other.setWindowTitle("other");
    before.show();
    other.show();
    before.activateWindow();
    // The window system activates windows in its own time. Without this wait the failure could
    // come while no window, or the wrong one, is active, and there would be nothing definite to
    // return to.
    QVERIFY(QTest::qWaitForWindowActive(&before));

    // While the box is up another window becomes active; afterwards the one that was active
    // when the failure came is active again.
    vcltest::MessageBoxProbe probe([&other](QMessageBox&) {
        other.activateWindow();
        // The call above only asks the window system, which may refuse or delay it; this one
        // changes Qt's own idea of the active window at once.
        QApplication::setActiveWindow(&other);
    });
    vcl::Application->ShowException(std::runtime_error("Disk full"));
    QCOMPARE(probe.Texts(), QStringList{"Disk full."});
    // Activation may arrive after ShowException has returned, so the comparison is repeated until
    // it holds or times out.
    QTRY_COMPARE(QApplication::activeWindow(), &before);
}

// Only the default button's key means yes. Escape and a box that ends with no button chosen both
// have to count as no, so that nothing is done without consent.
void ApplicationTest::questionIsAnsweredYesOrNo_data() {
    QTest::addColumn<int>("key"); // 0: the box closed without a button
    QTest::addColumn<bool>("yes");
    QTest::newRow("Enter") << int(Qt::Key_Return) << true;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
    QTest::newRow("closed") << 0 << false;
}

void ApplicationTest::questionIsAnsweredYesOrNo() {
    QFETCH(int, key);
    QFETCH(bool, yes);
    // Runs before the probe closes the box, so the key is what answers it. For key 0 nothing is
    // pressed, and the probe's own closing is the case under test.
    vcltest::MessageBoxProbe probe([key](QMessageBox& box) {
        if (key != 0)
            QTest::keyClick(&box, static_cast<Qt::Key>(key));
    });
    const QString question = QString::fromUtf8("Удалить записей: 3?");
    QCOMPARE(vcl::Application->Ask(question), yes);

    QCOMPARE(probe.Boxes().size(), 1);
    const vcltest::SeenBox& box = probe.Boxes().front();
    // The question as it is: no full stop after its mark.
    QCOMPARE(box.text, question);
    QCOMPARE(box.caption, vcl::Application->Title());
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    QStringList buttons = box.buttonTexts;
    // The order of the buttons depends on the platform's style, so both lists are sorted before
    // they are compared.
    buttons.sort();
    QCOMPARE(buttons, QString::fromUtf8("Да|Нет").split('|'));
    QCOMPARE(box.modality, Qt::ApplicationModal);
    // Read once each: the title, the question, the two buttons.
    QCOMPARE(box.accessibleTexts.mid(0, 2), (QStringList{box.caption, box.text}));
    QStringList read = box.accessibleTexts.mid(2);
    read.sort();
    QCOMPARE(read, buttons);
}

// The number picks what the task throws. Number 5 has a text of its own, unlike 32 in messageBox,
// which is shown as a number.
void ApplicationTest::dispatchShowsEveryFailure_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");

    QTest::newRow("input/output failure") << 0 << "File access denied.";
    QTest::newRow("other standard exception") << 1 << "bad things.";
    QTest::newRow("not a standard exception") << 2 << "Unknown failure.";
}

void ApplicationTest::dispatchShowsEveryFailure() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    vcltest::MessageBoxProbe probe;
    bool after = false;
    vcl::Application->Dispatch([&] {
        if (kind == 0)
            throw textfile::EInOutError(5);
        if (kind == 1)
            throw std::logic_error("bad things");
        // An int carries no message, so the box can only show a fixed text.
        throw 42;
        after = true;
    });
    QVERIFY(!after);
    // An exception that got out of Dispatch would leave this function before the checks, so
    // reaching them shows that it was caught.
    QCOMPARE(probe.Texts(), QStringList{text});
}

// CreateForm sets the pointer it is given and runs FormCreate, but shows nothing: the first form
// has to wait for Run. The application owns both forms, and cleanup destroys them.
void ApplicationTest::firstFormIsMain() {
    PlainForm* first = nullptr;
    PlainForm* second = nullptr;
    vcl::Application->CreateForm(first);
    vcl::Application->CreateForm(second);
    QVERIFY(first && second);
    QCOMPARE(vcl::Application->MainForm(), first);
    QVERIFY(first->created);
    QVERIFY(second->created);
    QVERIFY(!first->isVisible());
    QVERIFY(!second->isVisible());
}

void ApplicationTest::failureInFormCreateIsShownFirst() {
    vcltest::MessageBoxProbe probe;
    FailingForm* main = nullptr;
    PlainForm* next = nullptr;
    // The box is shown and answered within this call. The form survives its handler's failure: the
    // pointer is set and the form stays the main one.
    vcl::Application->CreateForm(main);
    QVERIFY(main->created);
    QCOMPARE(probe.Texts(), QStringList{"File access denied."});
    QVERIFY(!probe.Boxes().front().formVisible);

    // Creation goes on after the failure.
    vcl::Application->CreateForm(next);
    QCOMPARE(vcl::Application->MainForm(), main);
    QVERIFY(next->created);
}

// A Terminate that comes before Run still counts: Run returns at once and the main form never
// appears. The state lasts until DestroyForms, which also forgets the main form, so a new set of
// forms can be made and run.
void ApplicationTest::terminateBeforeRun() {
    PlainForm* main = nullptr;
    vcl::Application->CreateForm(main);
    vcl::Application->Terminate();
    QVERIFY(vcl::Application->Terminated());
    vcl::Application->Run();
    QVERIFY(!main->isVisible());

    vcl::Application->DestroyForms();
    QVERIFY(!vcl::Application->Terminated());
    QCOMPARE(vcl::Application->MainForm(), nullptr);
}

void ApplicationTest::loopEnds_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Terminate") << "terminate";
    QTest::newRow("main form closed") << "close";
    QTest::newRow("Alt+F4 in the main form") << "alt+f4";
}

void ApplicationTest::loopEnds() {
    QFETCH(QString, how);
    PlainForm* main = nullptr;
    vcl::Application->CreateForm(main);
    bool shownInLoop = false;
    // Queued now but run only once the loop turns, because Run blocks this function. The form is
    // the timer's context, so the call is dropped if the form is destroyed first.
    QTimer::singleShot(0, main, [&] {
        // Read before the form is closed, as it would be hidden afterwards.
        shownInLoop = main->isVisible();
        if (how == "terminate")
            vcl::Application->Terminate();
        else if (how == "close")
            main->close();
        else
            QTest::keyClick(main, Qt::Key_F4, Qt::AltModifier);
    });
    LoopGuard guard;
    vcl::Application->Run();
    QVERIFY(!guard.Fired());
    QVERIFY(shownInLoop);
    QVERIFY(vcl::Application->Terminated());
}

// Only the main form's closing may end the loop. The other form is shown first, so that there is a
// real window to close.
void ApplicationTest::closingAnotherFormKeepsTheLoop() {
    PlainForm* main = nullptr;
    PlainForm* other = nullptr;
    vcl::Application->CreateForm(main);
    vcl::Application->CreateForm(other);
    bool stillRunning = false;
    QTimer::singleShot(0, other, [&] {
        other->Show();
        other->close();
        // The pause gives the loop time to end if closing the other form had wrongly asked for it.
        // Only then is the state read, and the test ends the loop itself.
        QTimer::singleShot(50, main, [&] {
            stillRunning = !vcl::Application->Terminated();
            vcl::Application->Terminate();
        });
    });
    LoopGuard guard;
    vcl::Application->Run();
    QVERIFY(!guard.Fired());
    QVERIFY(stillRunning);
    QVERIFY(!other->isVisible());
}

// Makes Qt's application object before any slot runs. The include below is needed because a
// Q_OBJECT class declared in a source file has its meta-object code compiled along with it.
QTEST_MAIN(ApplicationTest)
#include "tst_application.moc"
