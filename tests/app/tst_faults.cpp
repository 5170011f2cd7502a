// Every system call the file layer makes, failed in turn at its k-th use, during start-up, an
// add, a delete, an edit's save, a replace across the catalogue, the undo and the redo of a
// delete, an add and an edit, the undo of a replace, the adding of a disk's contents, its undo
// and its redo, the delete of the selected rows and its undo, a disk renamed or deleted in the
// list of disks, and a disk read anew in place of its entries and its undo, through the real
// windows: afterwards the file holds
// the catalogue from before or after the action, the box gave the right message, nothing is
// left beside the file, and the next action works.

#include "support/AppFixture.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "Unit8.h"

#include "disk/Detached.h"
#include "disk/FolderReader.h"
#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"
#include "textfile/io/FaultPlan.h"
#include "vcl/Application.h"
#include "vcl/BitBtn.h"
#include "vcl/CodePageText.h"
#include "vcl/LabeledEdit.h"
#include "vcl/ListView.h"
#include "vcl/grid/StringGrid.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>
#include <optional>
#if defined(_WIN32)
#include <windows.h>
#endif

using textfile::FaultPlan;

namespace {

// An undo undoes the action before it, made without faults; a redo makes again the action
// before it, made and undone without faults.
enum class Action {
    StartUp,
    Add,
    Delete,
    Save,
    Undo,
    UndoAdd,
    UndoEdit,
    AddDisk,
    UndoAddDisk,
    Redo,
    RedoAdd,
    RedoEdit,
    RedoAddDisk,
    DeleteSelection,
    UndoDeleteSelection,
    Replace,
    UndoReplace,
    RenameDisk,
    DeleteDisk,
    UpdateDisk,
    UndoUpdateDisk,
};

bool IsUndo(Action action) {
    return action == Action::Undo || action == Action::UndoAdd || action == Action::UndoEdit ||
           action == Action::UndoAddDisk || action == Action::UndoDeleteSelection ||
           action == Action::UndoReplace || action == Action::UndoUpdateDisk;
}

bool IsRedo(Action action) {
    return action == Action::Redo || action == Action::RedoAdd || action == Action::RedoEdit ||
           action == Action::RedoAddDisk;
}

// The groups of rows: the actions, their undos, their redos.
enum class Group { Actions, Undos, Redos };

Group GroupOf(Action action) {
    return IsUndo(action) ? Group::Undos : IsRedo(action) ? Group::Redos : Group::Actions;
}

constexpr FaultPlan::Call kCalls[] = {
    FaultPlan::Call::Open,        FaultPlan::Call::Lock,   FaultPlan::Call::Read,
    FaultPlan::Call::Write,       FaultPlan::Call::Sync,   FaultPlan::Call::Truncate,
    FaultPlan::Call::Rename,      FaultPlan::Call::Close,  FaultPlan::Call::Status,
    FaultPlan::Call::Permissions, FaultPlan::Call::Remove, FaultPlan::Call::List,
};

// The failures that matter: no space, a device error, no right, another holder; each as the
// system gives it.
#if defined(_WIN32)
constexpr int kErrors[] = {ERROR_DISK_FULL, ERROR_IO_DEVICE, ERROR_ACCESS_DENIED,
                           ERROR_SHARING_VIOLATION};
constexpr int kCleanUpError = ERROR_GEN_FAILURE;
#else
constexpr int kErrors[] = {ENOSPC, EIO, EACCES, EWOULDBLOCK};
constexpr int kCleanUpError = EIO;
#endif

// What cleaning up after a failure does may fail as well, from the first failure on.
constexpr FaultPlan::Call kCleanUp[] = {FaultPlan::Call::Truncate, FaultPlan::Call::Remove,
                                        FaultPlan::Call::Close};

const QByteArray kMissing("<no data.txt>");

// What Ctrl+Z says once the undo is spent, and Ctrl+Y once the redo is.
const QStringList kNothingToUndo{QString::fromUtf8("Нечего отменять.")};
const QStringList kNothingToRedo{QString::fromUtf8("Нечего повторять.")};

// The number the box gives for a system's error value.
int NumberOf(int error, FaultPlan::Call call) {
#if defined(_WIN32)
    (void)call;
    return textfile::FromSystemError(static_cast<unsigned long>(error));
#else
    return textfile::FromErrno(error, call == FaultPlan::Call::Lock);
#endif
}

QString MessageFor(int number) {
    return vcl::TApplication::MessageText(
        QString::fromStdString(textfile::EInOutError::MessageFor(number)));
}

} // namespace

Q_DECLARE_METATYPE(Action)

class FaultTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Two halves, so that neither runs past a test function's time limit under wine.
    void everyFailedCallLeavesOldOrNew_data();
    void everyFailedCallLeavesOldOrNew();
    void everyFailedCallOfAnUndoLeavesOldOrNew_data();
    void everyFailedCallOfAnUndoLeavesOldOrNew();
    void everyFailedCallOfARedoLeavesOldOrNew_data();
    void everyFailedCallOfARedoLeavesOldOrNew();

private:
    // The rows of the actions that are undos, or of the others.
    static void AddRows(Group group);
    void CheckEveryFailedCall();
    void SetFile(const QByteArray& bytes);
    // The file holds bytes and the windows are ready for the action.
    void Restart(Action action, const QByteArray& bytes);
    // Runs the action on the file as it is; returns the boxes' texts.
    QStringList Run(Action action);
    QStringList Leftovers() const;
    // The disk window shows the folder of three items, read before any plan is in force.
    void ShowDisk();
    // The same, read for the disk "x" of the catalogue, which it replaces.
    void ShowDiskForUpdate();

    std::unique_ptr<AppFixture> app_;
    // Made when the tests start: a listing of them alone ends the program without undoing
    // what its test object made.
    std::unique_ptr<QTemporaryDir> disk_;
};

void FaultTest::initTestCase() {
    disk_ = std::make_unique<QTemporaryDir>();
    QVERIFY(disk_->isValid());
}

void FaultTest::cleanupTestCase() {
    disk_.reset();
}

void FaultTest::init() {
    app_ = std::make_unique<AppFixture>();
    for (const char* name : {"one", "two", "three"}) {
        QFile item(disk_->filePath(name));
        QVERIFY(item.open(QIODevice::WriteOnly));
    }
}

void FaultTest::ShowDisk() {
    Form6->Show();
    Form6->ChooseFolder(disk_->path());
    // The result comes as an event; waiting for it alone keeps thousands of runs quick. The
    // read given up for it (shown, the window reads its folder at once) must be over too: it
    // would meet the plan that follows, and outlive it.
    const auto state = [] {
        return QByteArray("reading: ") + (Form6->Reading() ? "yes" : "no") +
               ", reading threads: " + QByteArray::number(disk::FolderReader::Running()) +
               ", threads of the disk window: " + QByteArray::number(disk::Detached::Running()) +
               ", of them not begun: " + QByteArray::number(disk::Detached::Unstarted()) +
               ", reading threads in the walk: " +
               QByteArray::number(disk::FolderReader::Walking());
    };
    QVERIFY2(ProcessEventsUntil([] { return !Form6->Reading(); }),
             ("the disk window's list did not come within a minute; " + state()).constData());
    QVERIFY2(ProcessEventsUntil([] { return disk::FolderReader::Running() == 0; }),
             ("a reading thread was still at work after a minute; " + state()).constData());
    QCOMPARE(Form6->CheckListBox1->Count(), 3);
}

void FaultTest::ShowDiskForUpdate() {
    ShowDisk();
    Form6->LabeledEdit2->SetText("x");
    QVERIFY(Form6->CheckBox3->isChecked());
}

void FaultTest::cleanup() {
    app_.reset();
    // A read given up is still at work for a while: none reaches the next test function.
    QVERIFY2(ProcessEventsUntil([] { return disk::FolderReader::Running() == 0; }),
             "a reading thread was still at work a minute after the test");
}

void FaultTest::Restart(Action action, const QByteArray& bytes) {
    if (action == Action::StartUp) {
        app_->DestroyForms();
        SetFile(bytes);
        return;
    }
    // Back: the windows are as after any earlier action, and then the grid shows the file. An
    // add's grid shows the file as it was before; every other action's grid shows the new
    // file, read once by the same back.
    if (action == Action::Delete || action == Action::Save || action == Action::DeleteSelection ||
        action == Action::Replace || action == Action::RenameDisk || action == Action::DeleteDisk ||
        action == Action::UpdateDisk || IsUndo(action) || IsRedo(action)) {
        SetFile(bytes);
        Form3->BitBtn2->Click();
    } else {
        Form3->BitBtn2->Click();
        SetFile(bytes);
    }
    if (action == Action::Undo || action == Action::Redo)
        Run(Action::Delete);
    if (action == Action::UndoAdd || action == Action::RedoAdd)
        Run(Action::Add);
    if (action == Action::UndoEdit || action == Action::RedoEdit)
        Run(Action::Save);
    if (action == Action::UndoDeleteSelection)
        Run(Action::DeleteSelection);
    if (action == Action::UndoReplace)
        Run(Action::Replace);
    if (action == Action::UndoAddDisk || action == Action::RedoAddDisk) {
        Form6->Hide();
        Run(Action::AddDisk);
    }
    if (action == Action::UndoUpdateDisk) {
        Form6->Hide();
        Run(Action::UpdateDisk);
    }
    if (IsRedo(action))
        Run(Action::Undo);
    if (action == Action::AddDisk) {
        Form6->Hide();
        ShowDisk();
    }
    if (action == Action::UpdateDisk) {
        Form6->Hide();
        ShowDiskForUpdate();
    }
}

void FaultTest::SetFile(const QByteArray& bytes) {
    if (bytes == kMissing)
        QFile::remove(app_->Path());
    else
        app_->WriteData(bytes);
}

QStringList FaultTest::Run(Action action) {
    MessageBoxCatcher boxes;
    switch (action) {
    case Action::StartUp:
        app_->CreateForms();
        break;
    case Action::Add:
        Form2->LabeledEdit1->SetText("N");
        Form2->LabeledEdit2->SetText("D");
        Form2->LabeledEdit3->SetText("T");
        Form2->BitBtn1->Click();
        break;
    case Action::Delete:
        Form3->LabeledEdit1->SetText("1");
        Form3->BitBtn1->Click();
        break;
    case Action::Save:
        Form5->Edit(1);
        Form5->LabeledEdit1->SetText("N");
        Form5->LabeledEdit3->SetText("T");
        Form5->BitBtn1->Click();
        break;
    case Action::DeleteSelection:
        // The second and third rows: the one between them and its copy stay.
        Form1->StringGrid1->SetCurrent(1, 2);
        QTest::keyClick(Form1->StringGrid1, Qt::Key_Down, Qt::ShiftModifier);
        // As Del in the grid, which is not shown here to have the focus.
        vcl::Application->Dispatch([] { Form1->DeleteSelected(); });
        break;
    case Action::Replace:
        // Every x doubled: each replace changes the file again. A failed one keeps its window.
        if (!Form7->Visible())
            Form7->Open();
        Form7->LabeledEdit1->SetText("x");
        Form7->LabeledEdit2->SetText("xx");
        Form7->BitBtn1->Click();
        break;
    case Action::Undo:
    case Action::UndoAdd:
    case Action::UndoDeleteSelection:
    case Action::UndoEdit:
    case Action::UndoReplace:
    case Action::UndoAddDisk:
    case Action::UndoUpdateDisk:
        QTest::keyClick(Form1->StringGrid1, Qt::Key_Z, Qt::ControlModifier);
        break;
    case Action::Redo:
    case Action::RedoAdd:
    case Action::RedoEdit:
    case Action::RedoAddDisk:
        QTest::keyClick(Form1->StringGrid1, Qt::Key_Y, Qt::ControlModifier);
        break;
    case Action::RenameDisk:
    case Action::DeleteDisk:
        // The disk of the first entry: renamed with one more "x", or deleted, each time anew.
        Form1->StringGrid1->SetCurrent(1, 1);
        Form8->Open();
        if (action == Action::RenameDisk)
            vcl::Application->Dispatch([] {
                const int current = Form8->ListView1->ItemIndex();
                Form8->Rename(vcl::CodePageText::ToQString(
                                  Form8->Disks()[static_cast<std::size_t>(current)].Disk) +
                              QStringLiteral("x"));
            });
        else
            Form8->BitBtn3->Click();
        break;
    case Action::AddDisk:
        // After an add that went through the window is gone: it is shown again, read.
        if (!Form6->Visible())
            ShowDisk();
        // Appended, though the grid may hold the disk from an earlier add: the update of the
        // disk's entries has rows of its own.
        Form6->CheckBox3->setChecked(false);
        Form6->BitBtn1->Click();
        break;
    case Action::UpdateDisk:
        // A failed update keeps its window, read; one that went through is read again.
        if (!Form6->Visible())
            ShowDiskForUpdate();
        Form6->BitBtn1->Click();
        break;
    }
    QStringList texts = boxes.Texts();
    // The box that tells of a disk's add that went through is no failure.
    texts.removeAll(QString::fromUtf8("Добавлено записей: 3."));
    // Nor is the question a delete of the selection asks, answered yes, nor the one of a replace.
    // Nor the question of a disk's update, nor the box that tells it went through.
    texts.removeIf([](const QString& text) {
        return text.startsWith(QString::fromUtf8("Удалить записей: ")) ||
               text.startsWith(QString::fromUtf8("Заменено записей: ")) ||
               text.startsWith(QString::fromUtf8("Удалить диск «")) ||
               text.startsWith(QString::fromUtf8("Диск «")) ||
               text.startsWith(QString::fromUtf8("Диск обновлён: "));
    });
    return texts;
}

QStringList FaultTest::Leftovers() const {
    QStringList names =
        QDir(app_->Path("."))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll("data.txt");
    return names;
}

void FaultTest::everyFailedCallLeavesOldOrNew_data() {
    AddRows(Group::Actions);
}

void FaultTest::everyFailedCallLeavesOldOrNew() {
    CheckEveryFailedCall();
}

void FaultTest::everyFailedCallOfAnUndoLeavesOldOrNew_data() {
    AddRows(Group::Undos);
}

void FaultTest::everyFailedCallOfAnUndoLeavesOldOrNew() {
    CheckEveryFailedCall();
}

void FaultTest::everyFailedCallOfARedoLeavesOldOrNew_data() {
    AddRows(Group::Redos);
}

void FaultTest::everyFailedCallOfARedoLeavesOldOrNew() {
    CheckEveryFailedCall();
}

void FaultTest::AddRows(Group group) {
    QTest::addColumn<Action>("action");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("cleanUpFails");

    const QByteArray catalogue("X\r\nx\r\n1\r\nY\r\ny\r\n2\r\nX\r\nx\r\n1\r\nZ\r\nz\r\n3\r\n");
    struct Row {
        const char* name;
        Action action;
        QByteArray before;
    };
    const Row rows[] = {
        {"start-up", Action::StartUp, catalogue},
        {"start-up, no file", Action::StartUp, kMissing},
        {"add", Action::Add, catalogue},
        {"add, incomplete entry", Action::Add, QByteArray("a\r\nb")},
        {"add in front of a Ctrl-Z", Action::Add, QByteArray("a\r\nb\r\nc\r\n\x1atail")},
        {"add, no file", Action::Add, kMissing},
        {"delete", Action::Delete, catalogue},
        {"delete, Ctrl-Z", Action::Delete,
         QByteArray("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n\x1atail\r\n")},
        {"undo", Action::Undo, catalogue},
        {"undo, LF alone and bytes after a Ctrl-Z", Action::Undo,
         QByteArray("a\nb\nc\r\nd\r\ne\nf\r\n\x1atail\n")},
        {"save", Action::Save, catalogue},
        {"replace", Action::Replace, catalogue},
        {"replace, LF alone, a lone CR and an incomplete entry", Action::Replace,
         QByteArray("x\nb\r\nc\rd\na\r\nx")},
        {"replace in front of a Ctrl-Z", Action::Replace, QByteArray("a\r\nx\r\nc\r\n\x1ax\r\n")},
        {"undo of a replace", Action::UndoReplace, catalogue},
        {"undo of an edit", Action::UndoEdit, catalogue},
        {"undo of an add", Action::UndoAdd, catalogue},
        {"undo of an add in front of a Ctrl-Z", Action::UndoAdd,
         QByteArray("a\r\nb\r\nc\r\n\x1atail")},
        {"a disk's contents", Action::AddDisk, catalogue},
        {"a disk's contents, no file", Action::AddDisk, kMissing},
        {"undo of a disk's contents", Action::UndoAddDisk, catalogue},
        {"redo", Action::Redo, catalogue},
        {"redo, LF alone and bytes after a Ctrl-Z", Action::Redo,
         QByteArray("a\nb\nc\r\nd\r\ne\nf\r\n\x1atail\n")},
        {"redo of an edit", Action::RedoEdit, catalogue},
        {"redo of an add", Action::RedoAdd, catalogue},
        {"redo of an add in front of a Ctrl-Z", Action::RedoAdd,
         QByteArray("a\r\nb\r\nc\r\n\x1atail")},
        {"redo of a disk's contents", Action::RedoAddDisk, catalogue},
        {"delete of the selection", Action::DeleteSelection, catalogue},
        {"delete of the selection, LF alone and bytes after a Ctrl-Z", Action::DeleteSelection,
         QByteArray("a\nb\nc\r\nd\r\ne\nf\r\ng\r\nh\r\ni\r\n\x1atail\n")},
        {"undo of a delete of the selection", Action::UndoDeleteSelection, catalogue},
        {"a disk renamed", Action::RenameDisk, catalogue},
        {"a disk renamed, LF alone and bytes after a Ctrl-Z", Action::RenameDisk,
         QByteArray("a\nx\nc\r\nd\r\ne\nf\r\ng\r\nx\r\ni\r\n\x1atail\n")},
        {"a disk deleted", Action::DeleteDisk, catalogue},
        {"a disk deleted, LF alone and bytes after a Ctrl-Z", Action::DeleteDisk,
         QByteArray("a\nx\nc\r\nd\r\ne\nf\r\ng\r\nx\r\ni\r\n\x1atail\n")},
        {"update of a disk", Action::UpdateDisk, catalogue},
        {"update of a disk, LF alone and bytes after a Ctrl-Z", Action::UpdateDisk,
         QByteArray("a\nx\nc\r\nd\r\ne\nf\r\ng\r\nx\r\ni\r\n\x1atail\n")},
        {"undo of an update of a disk", Action::UndoUpdateDisk, catalogue},
    };
    for (const Row& row : rows) {
        if (GroupOf(row.action) != group)
            continue;
        QTest::newRow(row.name) << row.action << row.before << false;
        QTest::newRow(QByteArray(row.name) + ", clean-up fails too")
            << row.action << row.before << true;
    }
}

void FaultTest::CheckEveryFailedCall() {
    QFETCH(Action, action);
    QFETCH(QByteArray, before);
    QFETCH(bool, cleanUpFails);

    // The catalogue after one action and after a second one, without faults.
    if (action != Action::StartUp)
        app_->CreateForms();
    Restart(action, before);
    // The file just before the action: for an undo, as the delete left it.
    const QByteArray old = app_->ReadData();
    QCOMPARE(Run(action), QStringList());
    const QByteArray after = app_->ReadData();
    // A second undo has nothing left to undo, a second redo nothing left to redo.
    const QStringList secondBoxes = IsUndo(action)   ? kNothingToUndo
                                    : IsRedo(action) ? kNothingToRedo
                                                     : QStringList();
    QCOMPARE(Run(action), secondBoxes);
    const QByteArray afterTwo = app_->ReadData();
    QVERIFY(after != old || action == Action::StartUp);
    if (IsUndo(action))
        QCOMPARE(after, before);
    if (IsRedo(action))
        QCOMPARE(old, before);

    const std::uint64_t injectedBefore = FaultPlan::InjectedEver();
    int scenarios = 0;
    for (const FaultPlan::Call call : kCalls) {
        for (const int error : kErrors) {
            for (const auto repeat : {FaultPlan::Repeat::Once, FaultPlan::Repeat::FromThenOn}) {
                for (std::uint64_t k = 1;; ++k) {
                    const QString where =
                        QString("call %1, error %2, k %3, %4")
                            .arg(static_cast<int>(call))
                            .arg(error)
                            .arg(k)
                            .arg(repeat == FaultPlan::Repeat::Once ? "once" : "from then on");
                    Restart(action, before);
                    QStringList texts;
                    bool reached = false;
                    {
                        FaultPlan plan;
                        plan.Fail(call, k, error, repeat);
                        if (cleanUpFails)
                            for (const FaultPlan::Call cleanUp : kCleanUp)
                                if (cleanUp != call)
                                    plan.Fail(cleanUp, 1, kCleanUpError,
                                              FaultPlan::Repeat::AfterFirstFailure);
                        texts = Run(action);
                        reached = plan.Injected() > 0;
                    }
                    ++scenarios;
                    const QByteArray now = app_->ReadData();
                    QVERIFY2(now == old || now == after, qPrintable(where + ": " + now));
                    if (!texts.isEmpty()) {
                        const int number = NumberOf(error, call);
                        // A clean-up that fails after a failure that did not matter speaks
                        // for itself.
                        // A change that went in, whose file could not be read again,
                        // says that it is written.
                        const bool writtenUnread =
                            now == after && texts == QStringList{TForm1::WrittenUnreadText(number)};
                        QVERIFY2(texts == QStringList{MessageFor(number)} || writtenUnread ||
                                     (cleanUpFails &&
                                      texts == QStringList{MessageFor(NumberOf(
                                                   kCleanUpError, FaultPlan::Call::Close))}),
                                 qPrintable(where + ": " + texts.join('|')));
                        // An add that says it failed added nothing, unless taking it back
                        // failed too.
                        if (action == Action::Add && !cleanUpFails)
                            QVERIFY2(now == old, qPrintable(where));
                        // A disk's add that says it failed added nothing, or its window is
                        // gone: the entries went in and the grid failed to show them.
                        if ((action == Action::AddDisk || action == Action::UpdateDisk) &&
                            !cleanUpFails)
                            QVERIFY2(now == old || !Form6->Visible(), qPrintable(where));
                    } else {
                        // Only a failure that cannot matter goes unreported.
                        QVERIFY2(now == after, qPrintable(where));
                    }
                    // Listed once: a message's arguments are made whether it fails or not.
                    if (!cleanUpFails) {
                        const QStringList left = Leftovers();
                        QVERIFY2(left.isEmpty(), qPrintable(where + ": " + left.join(' ')));
                    }

                    // The next action works and leaves nothing behind.
                    if (action == Action::StartUp)
                        app_->DestroyForms();
                    else
                        Form3->BitBtn2->Click();
                    // An undo or a redo that failed is still there to be tried again; one
                    // that went through is spent.
                    const QStringList next = now == after ? secondBoxes : QStringList();
                    QVERIFY2(Run(action) == next, qPrintable(where));
                    QVERIFY2(app_->ReadData() == (now == old ? after : afterTwo),
                             qPrintable(where));
                    // While there is no file there is no lock that makes it safe to remove what
                    // another opening may be writing.
                    if (!(cleanUpFails && before == kMissing)) {
                        const QStringList left = Leftovers();
                        QVERIFY2(left.isEmpty(), qPrintable(where + ": " + left.join(' ')));
                    }
                    if (!reached)
                        break;
                    QVERIFY2(k < 1000, qPrintable(where));
                }
            }
        }
    }
    qInfo("%d scenarios, %llu faults injected", scenarios,
          static_cast<unsigned long long>(FaultPlan::InjectedEver() - injectedBefore));
}

QTEST_MAIN(FaultTest)
#include "tst_faults.moc"
