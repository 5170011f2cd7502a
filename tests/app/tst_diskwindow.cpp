// The window that adds a disk's contents: folders and whole trees made by the test read into
// its list, the entries it appends byte for byte, the folders it refuses, the reading that
// never holds the window nor the program's end, and a real ISO 9660 image with its label.

#include "support/AppFixture.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"

#include "disk/Detached.h"
#include "disk/FolderReader.h"
#include "disk/TreeWalk.h"
#include "disk/Volumes.h"
#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"
#include "textfile/io/FaultPlan.h"
#include "vcl/Application.h"
#include "vcl/BitBtn.h"
#include "vcl/CheckListBox.h"
#include "vcl/CodePageText.h"
#include "vcl/Label.h"
#include "vcl/LabeledEdit.h"
#include "vcl/grid/StringGrid.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

using textfile::FaultPlan;

namespace {

// Every file the test makes is this old, so that the newest date is known.
const QDateTime kFileTime(QDate(2031, 5, 17), QTime(12, 0));
// Must name the same day as kFileTime above, in the day.month.year form the window proposes and
// writes into entries.
const QString kFileDate = QStringLiteral("17.05.2031");

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// "name/" is a folder, "folder/name" lies in one, anything else is a file of five bytes.
void Make(const QString& root, const QString& item) {
    const QString path = root + QLatin1Char('/') + item;
    // A folder gets no date set here, so folders carry the day the test runs, which is why
    // expected dates rest on files.
    if (item.endsWith(QLatin1Char('/'))) {
        QVERIFY(QDir().mkpath(path));
        return;
    }
    // Makes the folders on the way, so "docs/one" needs no "docs/" before it.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    // Five bytes give the "5 байт" that tests expect as a file's note.
    QCOMPARE(file.write("12345"), qint64(5));
    // The bytes must reach the system before the date is set, or the later write would give the
    // file the present time again.
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(kFileTime, QFileDevice::FileModificationTime));
}

#if defined(_WIN32)
// On Windows hidden and system items are so by their attributes, not by their names.
void MarkHidden(const QString& root, const QString& item, DWORD attribute) {
    const QString path = QDir::toNativeSeparators(root + QLatin1Char('/') + item);
    // Lists of items differ between data rows, so an item that was not made is passed over.
    if (!QFileInfo::exists(path))
        return;
    const auto* wide = reinterpret_cast<const wchar_t*>(path.utf16());
    // The attribute is added to those the item already has, not put in their place.
    QVERIFY(::SetFileAttributesW(wide, ::GetFileAttributesW(wide) | attribute));
}
#endif

// An entry as it stands in data.txt: name, disk and date, each ended by CR LF. Entry("a", "D",
// kFileDate) gives a, D and 17.05.2031 on three lines.
QByteArray Entry(const QString& name, const QString& disk, const QString& date) {
    return FileBytes(name) + "\r\n" + FileBytes(disk) + "\r\n" + FileBytes(date) + "\r\n";
}

// Builds the expected text with the program's own functions, so the tests do not depend on the
// language in which the system words its errors.
QString BoxFor(int number) {
    return vcl::TApplication::MessageText(
        QString::fromStdString(textfile::EInOutError::MessageFor(number)));
}

// Holds the reading thread inside the listing of a folder until it is let go. Every wait of
// it has an end: a test that fails leaves no thread held for ever, nor one waiting for a
// thread that never comes.
class Gate {
public:
    Gate() = default;
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    // Let go when it goes too, and gone only once the thread has left it: a check that fails
    // ends its test early, and a thread held for ever would hang every test after it.
    ~Gate() {
        std::unique_lock lock(mutex_);
        open_ = true;
        wake_.notify_all();
        left_wake_.wait_for(lock, kLongest, [this] { return waiting_ == 0; });
    }
    void Wait() {
        std::unique_lock lock(mutex_);
        entered_ = true;
        ++waiting_;
        entered_wake_.notify_all();
        wake_.wait_for(lock, kLongest, [this] { return open_; });
        --waiting_;
        left_wake_.notify_all();
    }
    // Whether the thread came to the gate within a minute.
    [[nodiscard]] bool WaitEntered() {
        std::unique_lock lock(mutex_);
        return entered_wake_.wait_for(lock, kLongest, [this] { return entered_; });
    }
    void Open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        wake_.notify_all();
    }

private:
    static constexpr std::chrono::seconds kLongest{60};

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable entered_wake_;
    std::condition_variable left_wake_;
    // The threads now inside Wait. The destructor may finish only when this is 0.
    int waiting_ = 0;
    bool open_ = false;
    bool entered_ = false;
};

// What the disk window and its threads are doing, for a wait that ran out.
QByteArray ReadingState() {
    return QByteArray("reading: ") + (Form6 && Form6->Reading() ? "yes" : "no") +
           ", reading threads: " + QByteArray::number(disk::FolderReader::Running()) +
           ", threads of the disk window: " + QByteArray::number(disk::Detached::Running()) +
           ", of them not begun: " + QByteArray::number(disk::Detached::Unstarted()) +
           ", reading threads in the walk: " + QByteArray::number(disk::FolderReader::Walking());
}

} // namespace

class DiskWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void ctrlDOpensItAndEscapeGoesBack_data();
    void ctrlDOpensItAndEscapeGoesBack();
    void folderIsListedAndAdded_data();
    void folderIsListedAndAdded();
    void uncheckedItemsAreNotAdded();
    void changedDiskAndDateAreUsed();
    void unreadableFolderAddsNothing_data();
    void unreadableFolderAddsNothing();
    void failedAppendAddsNothing();
    void ctrlZTakesTheWholeAdditionBack_data();
    void ctrlZTakesTheWholeAdditionBack();
    void typedFolderIsReadBeforeAnythingIsAdded();
    void backWhileReadingLeavesNothingBehind();
    void newFolderWhileReadingShowsOnlyTheNew();
    void isoImageShowsItsLabel();
    void driveRootShowsItsLabel();
    void layout();

    void wholeTreeIsListedAndAdded_data();
    void wholeTreeIsListedAndAdded();
    void listAgreesWithTheGridSortedByName();
    void linksAreListedNotFollowed();
    void subfolderNotReadIsOneGreyedLine_data();
    void subfolderNotReadIsOneGreyedLine();
    void newestDateOfTheTree();
    void longPaths();
    void treeStopsAtItsMostFiles_data();
    void treeStopsAtItsMostFiles();
    void choiceIsKeptForTheNextCtrlD();
    void countWhileReadingAndBackAtOnce();
    void readerGoesWithoutWaitingForAHeldRead();
    void programEndsDuringAHeldRead();
    void disksAreAskedOffTheWindowsThread();
    void readsAreWaitedForWithoutTheDisks();

    void archivesAreListedWithWhatIsInside_data();
    void archivesAreListedWithWhatIsInside();
    void archivesAreFilesUnlessAsked();
    void archivesAreLookedIntoByNameReadByContents_data();
    void archivesAreLookedIntoByNameReadByContents();
    void archiveNotOpenedIsOneGreyedLine();
    void archiveContentsCountTowardsTheMostFiles();
    void backAtOnceWhileAnArchiveIsRead();

private:
    void Open();
    // Reads the folder into the window and waits for the list.
    void Choose(const QString& folder);
    // The same for the whole tree below the folder.
    void ChooseTree(const QString& folder);
    // Waits for the list the window reads.
    static void WaitForTheList();
    // Waits until every reading thread has finished, so that a fault plan may go.
    static void WaitForReaders();
    QStringList Captions() const;
    QStringList Notes() const;

    // The archive of that name, made by support/make_archives.py, copied into the folder
    // with the disk's date; skips the test where it could not be made.
    void PutArchive(const QString& name, const QString& folder);

    std::unique_ptr<AppFixture> app_;
    std::unique_ptr<QTemporaryDir> disks_;
    // Where the archives were made, once for every test; empty, with the reason, when not.
    std::unique_ptr<QTemporaryDir> made_;
    QString archives_;
    QString noArchives_;
};

// The archives are made by Python and the system's tools; under wine, where those are not,
// scripts/test-windows makes them on the Linux side and says where.
void DiskWindowTest::initTestCase() {
#if defined(_WIN32)
    archives_ = qEnvironmentVariable("KARTOTEKA_TEST_ARCHIVES");
    if (archives_.isEmpty() || !QFileInfo(archives_).isDir()) {
        archives_.clear();
        noArchives_ = "No archives were made for the test (scripts/test-windows makes them).";
    }
#else
    const QString python = QStandardPaths::findExecutable("python3");
    const QString script = QFINDTESTDATA("support/make_archives.py");
    if (python.isEmpty() || script.isEmpty()) {
        noArchives_ = "python3 or support/make_archives.py is missing: no archives to read.";
        return;
    }
    made_ = std::make_unique<QTemporaryDir>();
    QVERIFY(made_->isValid());
    QProcess maker;
    maker.setProcessChannelMode(QProcess::ForwardedChannels);
    maker.start(python, {script, made_->path()});
    QVERIFY2(maker.waitForFinished(120000), "support/make_archives.py did not end");
    QCOMPARE(maker.exitCode(), 0);
    archives_ = made_->path();
#endif
}

void DiskWindowTest::PutArchive(const QString& name, const QString& folder) {
    if (archives_.isEmpty())
        QSKIP(qPrintable(noArchives_));
    const QString made = archives_ + QLatin1Char('/') + name;
    if (!QFileInfo::exists(made))
        QSKIP(qPrintable(name + " could not be made here (its tool is not installed)."));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QLatin1Char('/') + name;
    QVERIFY(QFile::copy(made, path));
    QFile copy(path);
    QVERIFY(copy.open(QIODevice::ReadWrite));
    QVERIFY(copy.setFileTime(kFileTime, QFileDevice::FileModificationTime));
}

void DiskWindowTest::init() {
    app_ = std::make_unique<AppFixture>();
    disks_ = std::make_unique<QTemporaryDir>();
    QVERIFY(disks_->isValid());
}

void DiskWindowTest::cleanup() {
    app_.reset();
    // A read given up is still at work for a while: none reaches the next test function.
    WaitForReaders();
    disks_.reset();
}

// Goes through the key on the grid, as the user does. A test that needs entries in the file must
// write them before this, because the forms are made here.
void DiskWindowTest::Open() {
    app_->CreateForms();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QTest::keyClick(Form1->StringGrid1, Qt::Key_D, Qt::ControlModifier);
    QVERIFY(Form6->Visible());
}

void DiskWindowTest::Choose(const QString& folder) {
    Form6->ChooseFolder(folder);
    WaitForTheList();
}

void DiskWindowTest::WaitForTheList() {
    // The result comes as an event; waiting for it alone keeps thousands of runs quick.
    QVERIFY2(
        ProcessEventsUntil([] { return !Form6->Reading(); }),
        ("the disk window's list did not come within a minute; " + ReadingState()).constData());
}

// The box is checked before the folder is chosen. If a folder is already shown, checking the box
// reads that one again as a tree, and the choice that follows takes its place.
void DiskWindowTest::ChooseTree(const QString& folder) {
    Form6->CheckBox1->setChecked(true);
    Choose(folder);
}

void DiskWindowTest::WaitForReaders() {
    // The reading threads only: the disks' question never meets a fault plan nor a gate of
    // the test, and a slow answer of the system is no reason to wait.
    QVERIFY2(ProcessEventsUntil([] { return disk::FolderReader::Running() == 0; }),
             ("a reading thread was still at work after a minute; " + ReadingState()).constData());
}

QStringList DiskWindowTest::Captions() const {
    QStringList captions;
    for (int i = 0; i < Form6->CheckListBox1->Count(); ++i)
        captions << Form6->CheckListBox1->Item(i).caption;
    return captions;
}

QStringList DiskWindowTest::Notes() const {
    QStringList notes;
    for (int i = 0; i < Form6->CheckListBox1->Count(); ++i)
        notes << Form6->CheckListBox1->Item(i).note;
    return notes;
}

void DiskWindowTest::ctrlDOpensItAndEscapeGoesBack_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Ctrl+D") << int(Qt::Key_D);
    // The Russian layout names the key by its letter there.
    QTest::newRow("Ctrl+В") << 0x0412;
}

// The key event is sent with both a code and a text, since a Russian layout reports the letter В
// where a Latin one reports D.
void DiskWindowTest::ctrlDOpensItAndEscapeGoesBack() {
    QFETCH(int, key);
    app_->WriteData("A\r\nB\r\nC\r\n");
    app_->CreateForms();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QVERIFY(!Form6->Visible());
    QTest::sendKeyEvent(QTest::Press, Form1->StringGrid1, static_cast<Qt::Key>(key),
                        key == Qt::Key_D ? QString("d") : Utf8("в"), Qt::ControlModifier);
    QVERIFY(Form6->Visible());
    // Activation comes from the window system later, so it is waited for. The folder field must
    // then have the focus, ready for typing.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(Form6));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form6->LabeledEdit1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!Form6->Visible());
    // Opening the window and going back must not write to the file.
    QCOMPARE(app_->ReadData(), QByteArray("A\r\nB\r\nC\r\n"));
}

// Here make is what lies in the folder, listed and notes are the lines the window must show in
// order, and added are the names that may be checked and end up in data.txt.
void DiskWindowTest::folderIsListedAndAdded_data() {
    QTest::addColumn<QString>("disk");
    QTest::addColumn<QStringList>("make");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("added");

    // The folder comes before the files although d sorts after a and b. Its note counts its two
    // items, while a file's note gives its size.
    QTest::newRow("plain") << "CD-7" << QStringList{"b.txt", "a.txt", "docs/one", "docs/two"}
                           << QStringList{"docs", "a.txt", "b.txt"}
                           << QStringList{Utf8("2 элемента"), Utf8("5 байт"), Utf8("5 байт")}
                           << QStringList{"docs", "a.txt", "b.txt"};
    // Folders y and Z come before all files, in an order that ignores case. Disk 2 precedes Disk
    // 10 because the digits are compared as the numbers 2 and 10, not character by character.
    QTest::newRow("name order: folders first, case aside, numbers by value")
        << "Box" << QStringList{"c", "B", "a", "Z/", "y/", "Disk 10", "Disk 2"}
        << QStringList{"y", "Z", "a", "B", "c", "Disk 2", "Disk 10"}
        << QStringList{Utf8("0 элементов"), Utf8("0 элементов"), Utf8("5 байт"), Utf8("5 байт"),
                       Utf8("5 байт"),      Utf8("5 байт"),      Utf8("5 байт")}
        << QStringList{"y", "Z", "a", "B", "c", "Disk 2", "Disk 10"};
    QTest::newRow("Cyrillic") << Utf8("Фильмы 2006")
                              << QStringList{Utf8("Ёжик в тумане.avi"), Utf8("Сказки/а")}
                              << QStringList{Utf8("Сказки"), Utf8("Ёжик в тумане.avi")}
                              << QStringList{Utf8("1 элемент"), Utf8("5 байт")}
                              << QStringList{Utf8("Сказки"), Utf8("Ёжик в тумане.avi")};
    // Such names are still listed, so the user sees what is left out and why, but they cannot be
    // checked.
    const QString reason = Utf8("вне кодовой страницы");
    QTest::newRow("outside the code page")
        << "Mix" << QStringList{Utf8("c\xF0\x9F\x98\x80.txt"), Utf8("b日本.txt"), "a.txt"}
        << QStringList{"a.txt", Utf8("b日本.txt"), Utf8("c\xF0\x9F\x98\x80.txt")}
        << QStringList{Utf8("5 байт"), reason, reason} << QStringList{"a.txt"};
#if !defined(_WIN32)
    // Only POSIX names may hold a line break.
    QTest::newRow("a line break in a name")
        << "Odd" << QStringList{"two\nlines", "tab\there", "fine"}
        << QStringList{"fine", "tab\there", "two\nlines"}
        << QStringList{Utf8("5 байт"), Utf8("управляющий символ"), Utf8("управляющий символ")}
        << QStringList{"fine"};
#endif
    // On Windows by their attributes, which the test gives them.
    QStringList hidden{".hidden", ".config/x", "shown", "box/lost+found/", "box/one"};
#if defined(_WIN32)
    hidden << "System Volume Information/x";
#endif
    // The note of box says one item although two lie in it: lost+found is left out of the count as
    // well as out of the list.
    QTest::newRow("hidden and system items left out")
        << "Hid" << hidden << QStringList{"box", "shown"}
        << QStringList{Utf8("1 элемент"), Utf8("5 байт")} << QStringList{"box", "shown"};
    // An empty folder gives no date, since there is no item to take one from.
    QTest::newRow("empty") << "Nothing" << QStringList{} << QStringList{} << QStringList{}
                           << QStringList{};
}

void DiskWindowTest::folderIsListedAndAdded() {
    QFETCH(QString, disk);
    QFETCH(QStringList, make);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, notes);
    QFETCH(QStringList, added);

    // Two entries already stand in the file, so the new ones must begin at grid row 3 and follow
    // these bytes unchanged.
    const QByteArray before("X\r\nx\r\n1\r\nY\r\ny\r\n2\r\n");
    app_->WriteData(before);
    const QString folder = disks_->filePath(disk);
#if defined(_WIN32)
    // Wine gives files names beyond ASCII only under a UTF-8 locale of the system, and a
    // Russian Windows needs a Russian one: where ru_RU.UTF-8 is not made, it cannot.
    if (!QDir().mkpath(folder))
        QSKIP("The system cannot give a file this name here (wine without ru_RU.UTF-8).");
    // Each name's first part is tried as a folder and removed again. A system that cannot store
    // the name skips the row instead of failing it.
    for (const QString& item : make) {
        const QString first = item.section(QLatin1Char('/'), 0, 0);
        if (!QDir(folder).mkpath(first) || !QDir(folder).rmdir(first))
            QSKIP("The system cannot give a file this name here (wine without ru_RU.UTF-8).");
    }
#endif
    QVERIFY(QDir().mkpath(folder));
    for (const QString& item : make)
        Make(folder, item);
#if defined(_WIN32)
    MarkHidden(folder, ".hidden", FILE_ATTRIBUTE_HIDDEN);
    MarkHidden(folder, ".config", FILE_ATTRIBUTE_HIDDEN);
    MarkHidden(folder, "System Volume Information", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
#endif
    Open();
    Choose(folder);

    QCOMPARE(Captions(), listed);
    QCOMPARE(Notes(), notes);
    for (int i = 0; i < Form6->CheckListBox1->Count(); ++i) {
        // Whether an item can be added decides two things at once: it starts out checked, and its
        // line is enabled.
        const bool addable = added.contains(Form6->CheckListBox1->Item(i).caption);
        QCOMPARE(Form6->CheckListBox1->Checked(i), addable);
        QCOMPARE(Form6->CheckListBox1->Item(i).enabled, addable);
        // A refused item cannot be checked by hand either.
        Form6->CheckListBox1->SetChecked(i, true);
        QCOMPARE(Form6->CheckListBox1->Checked(i), addable);
    }
    // The disk field proposes the folder's own name, here the disk column of the row.
    QCOMPARE(Form6->LabeledEdit2->Text(), Bytes(disk));
    const QString date = added.isEmpty() && listed.isEmpty() ? QString() : kFileDate;
    QCOMPARE(Form6->LabeledEdit3->Text(), Bytes(date));
    // The reading notice must be gone once the list is there.
    QCOMPARE(Form6->Label1->Caption(), QString());

    MessageBoxCatcher boxes;
    Form6->BitBtn1->Click();
    QByteArray expected = before;
    for (const QString& name : added)
        expected += Entry(name, disk, date);
    QCOMPARE(app_->ReadData(), expected);
    // The count is reported even when it is 0, as for the empty folder.
    QCOMPARE(boxes.Texts(), QStringList{Utf8("Добавлено записей: %1.").arg(added.size())});
    QCOMPARE(boxes.Icons(), QList<int>{int(QMessageBox::Information)});
    if (added.isEmpty()) {
        // Nothing to add: the window stays for another folder.
        QVERIFY(Form6->Visible());
        QCOMPARE(Form1->StringGrid1->RowCount(), 3);
        return;
    }
    QVERIFY(!Form6->Visible());
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    // The heading and the two old entries make 3 rows. The plain row adds docs, a.txt and b.txt as
    // rows 3, 4 and 5, which makes 6.
    QCOMPARE(grid.RowCount(), 3 + added.size());
    // The first new entry is the current row.
    QCOMPARE(grid.Row(), 3);
    for (int i = 0; i < added.size(); ++i) {
        QCOMPARE(grid.Cell(0, 3 + i), std::to_string(3 + i));
        QCOMPARE(grid.Cell(1, 3 + i), Bytes(added[i]));
        QCOMPARE(grid.Cell(2, 3 + i), Bytes(disk));
        QCOMPARE(grid.Cell(3, 3 + i), Bytes(date));
    }
}

void DiskWindowTest::uncheckedItemsAreNotAdded() {
    const QString folder = disks_->filePath("D");
    for (const char* item : {"a", "b", "c"})
        Make(folder, item);
    Open();
    Choose(folder);
    // Space on the current item, as the user unchecks it.
    Form6->CheckListBox1->setFocus();
    // Index 1 is b, the second of the three files in name order.
    Form6->CheckListBox1->setCurrentIndex(Form6->CheckListBox1->model()->index(1, 0));
    QTest::keyClick(Form6->CheckListBox1, Qt::Key_Space);
    QVERIFY(!Form6->CheckListBox1->Checked(1));
    MessageBoxCatcher boxes;
    Form6->BitBtn1->Click();
    // Only b is missing: the items before and after it keep their check marks and their order.
    QCOMPARE(app_->ReadData(), Entry("a", "D", kFileDate) + Entry("c", "D", kFileDate));
    QCOMPARE(boxes.Texts(), QStringList{Utf8("Добавлено записей: 2.")});
}

// The window only proposes the folder's name and the newest date. What stands in the two fields
// when BitBtn1 is pressed goes into the entries.
void DiskWindowTest::changedDiskAndDateAreUsed() {
    const QString folder = disks_->filePath("D");
    Make(folder, "a");
    Open();
    Choose(folder);
    Form6->LabeledEdit2->SetText(Bytes(Utf8("Диск №5")));
    Form6->LabeledEdit3->SetText("1999");
    MessageBoxCatcher boxes;
    Form6->BitBtn1->Click();
    QCOMPARE(app_->ReadData(), Entry("a", Utf8("Диск №5"), "1999"));
}

// The number column is the system error whose text the message box must show, and it differs
// between Windows and POSIX for the same folder.
void DiskWindowTest::unreadableFolderAddsNothing_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("number");
#if defined(_WIN32)
    QTest::newRow("missing") << "missing" << int(ERROR_PATH_NOT_FOUND);
    // Wine says a name that is no folder is no valid name; Windows is said to answer 267.
    QTest::newRow("a file") << "file" << int(ERROR_INVALID_NAME);
#else
    QTest::newRow("missing") << "missing" << textfile::FromErrno(ENOENT);
    QTest::newRow("a file") << "file" << textfile::FromErrno(ENOTDIR);
#endif
    QTest::newRow("no right to it") << "locked" << int(textfile::ErrorNumber::AccessDenied);
}

void DiskWindowTest::unreadableFolderAddsNothing() {
    QFETCH(QString, item);
    QFETCH(int, number);
    app_->WriteData("A\r\nB\r\nC\r\n");
    Make(disks_->path(), "file");
    const QString folder = disks_->filePath(item);
    // A pointer, because only the locked folder may need a plan, and the plan has to go before the
    // end of the test.
    std::unique_ptr<FaultPlan> plan;
    if (item == "locked") {
        Make(folder, "inside");
        // Where the test may read anything (root, or Windows, where the folder's rights are
        // not permission bits), the system is made to refuse it.
        const bool refused =
            QFile::setPermissions(folder, QFileDevice::Permissions()) && !QDir(folder).isReadable();
        // Taking the rights away was not enough on this system, so the first listing of a folder
        // is made to fail with the same error instead.
        if (!refused) {
            plan = std::make_unique<FaultPlan>();
#if defined(_WIN32)
            plan->Fail(FaultPlan::Call::List, 1, ERROR_ACCESS_DENIED);
#else
            plan->Fail(FaultPlan::Call::List, 1, EACCES);
#endif
        }
    }
    Open();
    MessageBoxCatcher boxes;
    Choose(folder);
    QTRY_COMPARE(boxes.Texts(), QStringList{BoxFor(number)});
    // From here on listings are no longer made to fail, and the rights given back below let the
    // temporary folder be removed.
    plan.reset();
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(Form6->CheckListBox1->Count(), 0);
    QCOMPARE(Form6->Label1->Caption(), QString());
    Form6->BitBtn1->Click();
    // Pressing the button with no list shown may read the typed folder once more, so that reading
    // has to end before the file is compared.
    QTRY_VERIFY_WITH_TIMEOUT(!Form6->Reading(), 20000);
    QCOMPARE(app_->ReadData(), QByteArray("A\r\nB\r\nC\r\n"));
    QVERIFY(Form6->Visible());
}

void DiskWindowTest::failedAppendAddsNothing() {
    app_->WriteData("A\r\nB\r\nC\r\n");
    const QString folder = disks_->filePath("D");
    for (const char* item : {"a", "b", "c"})
        Make(folder, item);
    Open();
    Choose(folder);
    MessageBoxCatcher boxes;
    {
        // The lock is held only for the first press, so the second one below finds the file free.
        const ForeignLock held(app_->Path());
        Form6->BitBtn1->Click();
    }
    // The box must name the sharing failure, and no count of added entries may appear beside it.
    QCOMPARE(boxes.Texts(), QStringList{BoxFor(textfile::ErrorNumber::SharingViolation)});
    QCOMPARE(app_->ReadData(), QByteArray("A\r\nB\r\nC\r\n"));
    // The window stays with its list, and the next try adds all three.
    QVERIFY(Form6->Visible());
    Form6->BitBtn1->Click();
    QCOMPARE(app_->ReadData(), QByteArray("A\r\nB\r\nC\r\n") + Entry("a", "D", kFileDate) +
                                   Entry("b", "D", kFileDate) + Entry("c", "D", kFileDate));
}

// The entries column is how many the grid reads from those bytes. An incomplete last entry counts
// as one.
void DiskWindowTest::ctrlZTakesTheWholeAdditionBack_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("entries");
    QTest::newRow("whole entries") << QByteArray("X\r\nx\r\n1\r\n") << 1;
    // Bytes alone can show this: the missing line end after Y has to be missing again once the
    // addition is taken back.
    QTest::newRow("LF alone, an incomplete entry") << QByteArray("X\nx\n1\nY") << 2;
    // The append meets a file whose end lies beyond the Ctrl-Z, and the undo has to bring those
    // unread bytes back too.
    QTest::newRow("bytes after a Ctrl-Z") << QByteArray("X\r\nx\r\n1\r\n\x1atail\r\n") << 1;
    QTest::newRow("no file") << QByteArray() << 0;
}

void DiskWindowTest::ctrlZTakesTheWholeAdditionBack() {
    QFETCH(QByteArray, before);
    QFETCH(int, entries);
    if (!before.isEmpty())
        app_->WriteData(before);
    const QString folder = disks_->filePath("D");
    for (const char* item : {"a", "b", "c"})
        Make(folder, item);
    Open();
    // Empty bytes stand for a data.txt that does not exist when the entries are appended.
    if (before.isEmpty())
        QFile::remove(app_->Path());
    Choose(folder);
    {
        MessageBoxCatcher boxes;
        Form6->BitBtn1->Click();
        QCOMPARE(boxes.Texts(), QStringList{Utf8("Добавлено записей: 3.")});
    }
    // Without this check, an addition that wrote nothing would let the undo below pass.
    QVERIFY(app_->ReadData() != before);

    MessageBoxCatcher boxes;
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(boxes.Texts(), QStringList());
    // All three go at once, and every byte that was there before is back.
    QCOMPARE(app_->ReadData(), before);
    // The grid never has fewer than two rows, the heading and one blank. No entry or one gives 2
    // rows, two entries give 3.
    QCOMPARE(Form1->StringGrid1->RowCount(), std::max(2, entries + 1));
    QCOMPARE(Form1->StringGrid1->Cell(1, 1), entries == 0 ? "" : "X");
    // The three entries were one change, so nothing is left for a second Ctrl+Z. It must say so
    // and write nothing.
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(boxes.Texts(), QStringList{Utf8("Нечего отменять.")});
    QCOMPARE(app_->ReadData(), before);
}

// Enter means two things here. While the typed folder differs from the one listed, it reads the
// folder. Once the list belongs to that folder, it adds the checked items.
void DiskWindowTest::typedFolderIsReadBeforeAnythingIsAdded() {
    const QString first = disks_->filePath("first");
    const QString second = disks_->filePath("second");
    Make(first, "one");
    Make(second, "two");
    Open();
    Choose(first);
    // Typed over and Enter pressed: the new folder is read, nothing is added yet.
    Form6->LabeledEdit1->setFocus();
    Form6->LabeledEdit1->selectAll();
    TypeText(Form6->LabeledEdit1, QDir::toNativeSeparators(second));
    MessageBoxCatcher boxes;
    QTest::keyClick(Form6->LabeledEdit1, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!Form6->Reading(), 20000);
    QCOMPARE(app_->ReadData(), QByteArray());
    // The list and the disk name must already belong to the second folder, with nothing left of
    // the first.
    QCOMPARE(Captions(), QStringList{"two"});
    QCOMPARE(Form6->LabeledEdit2->Text(), "second");
    QTest::keyClick(Form6->LabeledEdit1, Qt::Key_Return);
    QCOMPARE(app_->ReadData(), Entry("two", "second", kFileDate));
    QCOMPARE(boxes.Texts(), QStringList{Utf8("Добавлено записей: 1.")});
}

void DiskWindowTest::backWhileReadingLeavesNothingBehind() {
    const QString folder = disks_->filePath("slow");
    Make(folder, "a");
    Open();
    auto gate = std::make_shared<Gate>();
    MessageBoxCatcher boxes;
    {
        FaultPlan plan;
        plan.Before(FaultPlan::Call::List, 1, [gate] { gate->Wait(); });
        Form6->ChooseFolder(folder);
        QVERIFY2(gate->WaitEntered(),
                 ("the read never came to the gate; " + ReadingState()).constData());
        QVERIFY(Form6->Reading());
        QCOMPARE(Form6->Label1->Caption(), Utf8("Чтение…"));
        // The window answers while the disk is read, and goes back at once.
        QTest::keyClick(Form6->LabeledEdit1, Qt::Key_Escape);
        QVERIFY(!Form6->Visible());
        gate->Open();
        WaitForReaders();
        QCoreApplication::processEvents();
    }
    QVERIFY(!Form6->Visible());
    QCOMPARE(Form6->CheckListBox1->Count(), 0);
    QCOMPARE(Form6->LabeledEdit2->Text(), "");
    QCOMPARE(boxes.Texts(), QStringList());
}

void DiskWindowTest::newFolderWhileReadingShowsOnlyTheNew() {
    const QString slow = disks_->filePath("slow");
    const QString fast = disks_->filePath("fast");
    Make(slow, "old");
    Make(fast, "new");
    Open();
    auto gate = std::make_shared<Gate>();
    {
        FaultPlan plan;
        plan.Before(FaultPlan::Call::List, 1, [gate] { gate->Wait(); });
        Form6->ChooseFolder(slow);
        QVERIFY2(gate->WaitEntered(),
                 ("the read never came to the gate; " + ReadingState()).constData());
        Form6->ChooseFolder(fast);
        gate->Open();
        WaitForTheList();
        WaitForReaders();
        QCoreApplication::processEvents();
    }
    QCOMPARE(Captions(), QStringList{"new"});
    QCOMPARE(Form6->LabeledEdit2->Text(), "fast");
}

// A real disk image: an ISO 9660 file system with a Joliet label, mounted where the machine
// lets the test mount it.
void DiskWindowTest::isoImageShowsItsLabel() {
#if defined(_WIN32)
    QSKIP("Disk images are made with Debian's genisoimage and mounted by Linux; not on Windows.");
#else
    const QString label = Utf8("Фильмы 2006");
    const QString genisoimage = QStandardPaths::findExecutable("genisoimage");
    if (genisoimage.isEmpty())
        QSKIP("genisoimage is not installed (scripts/setup installs it).");
    const QString content = disks_->filePath("content");
    Make(content, Utf8("Ёжик в тумане.avi"));
    Make(content, "Extras/trailer.avi");
    Make(content, "Extras/Making of/part 1.avi");
    // ISO 9660 keeps a year well before 2031, so these are older than the others.
    QCOMPARE(
        QProcess::execute("touch", {"-d", "2006-03-04 12:00", content + "/Extras",
                                    content + "/Extras/trailer.avi", content + "/Extras/Making of",
                                    content + "/Extras/Making of/part 1.avi",
                                    content + Utf8("/Ёжик в тумане.avi")}),
        0);
    const QString image = disks_->filePath("disk.iso");
    QCOMPARE(QProcess::execute(genisoimage, {"-quiet", "-J", "-r", "-input-charset", "utf-8", "-V",
                                             label, "-o", image, content}),
             0);
    QFile disk(image);
    QVERIFY(disk.open(QIODevice::ReadOnly));
    QCOMPARE(disk::Volumes::IsoLabel(disk), label);

    // A loop mount as the kernel has it, or else the image through FUSE at the place a
    // desktop mounts a disk, a folder named by its label.
    QString mountPoint = disks_->filePath("mnt");
    QVERIFY(QDir().mkpath(mountPoint));
    QStringList unmount;
    QStringList lazyUnmount;
    QString how;
    QProcess mount;
    mount.setStandardErrorFile(QProcess::nullDevice());
    mount.start("mount", {"-o", "loop,ro", "-t", "iso9660", image, mountPoint});
    if (::geteuid() == 0 && mount.waitForFinished() && mount.exitStatus() == QProcess::NormalExit &&
        mount.exitCode() == 0) {
        unmount = {"umount", mountPoint};
        lazyUnmount = {"umount", "-l", mountPoint};
    } else {
        how = "loop mount refused; ";
        mountPoint = disks_->filePath("media/" + label);
        QVERIFY(QDir().mkpath(mountPoint));
        const QString fuseiso = QStandardPaths::findExecutable("fuseiso");
        if (fuseiso.isEmpty() || QProcess::execute(fuseiso, {image, mountPoint}) != 0)
            QSKIP(qPrintable(how + "fuseiso " +
                             (fuseiso.isEmpty() ? "is not installed" : "could not mount it") +
                             ": the image cannot be mounted here."));
        unmount = {"fusermount", "-u", mountPoint};
        lazyUnmount = {"fusermount", "-u", "-z", mountPoint};
    }
    // No mount outlives the test: a reading thread of the window or a question about the
    // disks that still holds the disk makes an unmount fail (seen on a busy machine), so the
    // window goes first, the unmount is tried again for a while, and at last the disk is let
    // go lazily, to be unmounted once nothing uses it.
    struct Unmount {
        QStringList command;
        QStringList lazy;
        ~Unmount() {
            if (Form6 != nullptr)
                Form6->Hide();
            for (int attempt = 0; attempt < 50; ++attempt) {
                if (QProcess::execute(command.front(), command.mid(1)) == 0)
                    return;
                QThread::msleep(100);
            }
            QProcess::execute(lazy.front(), lazy.mid(1));
        }
    } unmounted{unmount, lazyUnmount};

    Open();
    Choose(mountPoint);
    QCOMPARE(Captions(), (QStringList{"Extras", Utf8("Ёжик в тумане.avi")}));
    QCOMPARE(Form6->LabeledEdit2->Text(), Bytes(label));
    MessageBoxCatcher boxes;
    Form6->BitBtn1->Click();
    QCOMPARE(app_->ReadData(), Entry("Extras", label, "04.03.2006") +
                                   Entry(Utf8("Ёжик в тумане.avi"), label, "04.03.2006"));

    // The whole disk, its subfolders too.
    QTest::keyClick(Form1->StringGrid1, Qt::Key_D, Qt::ControlModifier);
    WaitForTheList();
    Form6->CheckBox1->setChecked(true);
    WaitForTheList();
    QCOMPARE(Captions(), (QStringList{Utf8("Ёжик в тумане.avi"), "Extras/trailer.avi",
                                      "Extras/Making of/part 1.avi"}));
    QCOMPARE(Form6->LabeledEdit2->Text(), Bytes(label));
    QCOMPARE(Form6->LabeledEdit3->Text(), "04.03.2006");
    // The folder it is mounted in, read whole, stops at the disk: another file system.
    Choose(disks_->path());
    const QString mounted = QDir(disks_->path()).relativeFilePath(mountPoint);
    const int at = static_cast<int>(Captions().indexOf(mounted));
    QVERIFY2(at >= 0, qPrintable(Captions().join(", ")));
    QCOMPARE(Form6->CheckListBox1->Item(at).note, Utf8("другая файловая система"));
    QVERIFY(!Form6->CheckListBox1->Item(at).enabled);
    QVERIFY(!Captions().contains(mounted + "/Extras/trailer.avi"));
    QVERIFY(Captions().contains(Utf8("content/Extras/Making of/part 1.avi")));
#endif
}

// A drive's root, whose label the system reads from the drive: under wine the drive that
// scripts/test-windows gives the test, with the label it wrote there.
void DiskWindowTest::driveRootShowsItsLabel() {
#if !defined(_WIN32)
    QSKIP("Drives with labels are Windows'; here the disk image's test reads a label.");
#else
    // Both values come from the environment, so the test is skipped on a machine where no drive
    // was prepared.
    const QString drive = qEnvironmentVariable("KARTOTEKA_TEST_DRIVE");
    const QString label = qEnvironmentVariable("KARTOTEKA_TEST_DRIVE_LABEL");
    if (drive.isEmpty() || !QFileInfo::exists(drive))
        QSKIP("No drive was prepared for the test (scripts/test-windows gives wine one).");
    Open();
    Choose(drive);
    QCOMPARE(Captions(), (QStringList{"Films", "readme.txt"}));
    QCOMPARE(Form6->LabeledEdit2->Text(), Bytes(label));
    // A folder on it is not the whole disk: it goes by its own name.
    Choose(drive + "Films");
    QCOMPARE(Form6->LabeledEdit2->Text(), "Films");
    // The whole drive, its folders' files by their paths.
    ChooseTree(drive);
    QCOMPARE(Captions(), (QStringList{"readme.txt", "Films\\1999\\Matrix.avi"}));
    QCOMPARE(Form6->LabeledEdit2->Text(), Bytes(label));
#endif
}

void DiskWindowTest::layout() {
    Open();
    // The list's check box below it; the buttons moved down to make room.
    QCOMPARE(Form6->size(), QSize(481, 383));
    QCOMPARE(Form6->CheckListBox1->geometry(), QRect(8, 110, 465, 210));
    QCOMPARE(Form6->CheckBox1->text(), Utf8("Все файлы из вложенных папок"));
    QCOMPARE(Form6->CheckBox1->geometry().top(), 326);
    // Archives beside it, to be asked for only with the whole tree.
    QCOMPARE(Form6->CheckBox2->text(), Utf8("Содержимое архивов"));
    QCOMPARE(Form6->CheckBox2->geometry().top(), 326);
    QVERIFY(Form6->CheckBox2->geometry().left() >= Form6->CheckBox1->geometry().right());
    QVERIFY(Form6->CheckBox2->geometry().right() <= 473);
    QCOMPARE(Form6->CheckBox2->isEnabled(), Form6->CheckBox1->isChecked());
    QCOMPARE(Form6->BitBtn1->geometry(), QRect(8, 350, 89, 25));
    QCOMPARE(Form6->BitBtn2->geometry(), QRect(382, 350, 91, 25));
    QCOMPARE(Form6->windowTitle(), "Form6");
    QCOMPARE(Form6->accessibleName(), Utf8("Добавление с диска"));
    QCOMPARE(Form6->Color(), vcl::clBackground);
    QVERIFY(Form6->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(Form6->LabeledEdit1->EditLabelCaption(), Utf8("Папка"));
    QCOMPARE(Form6->LabeledEdit2->EditLabelCaption(), Utf8("Диск"));
    QCOMPARE(Form6->LabeledEdit3->EditLabelCaption(), Utf8("Дата"));
    QCOMPARE(Form6->BitBtn1->text(), Utf8("Добавить"));
    QCOMPARE(Form6->BitBtn1->Kind(), vcl::TBitBtn::bkOK);
    QCOMPARE(Form6->BitBtn2->text(), Utf8("Назад"));
    QCOMPARE(Form6->BitBtn2->Kind(), vcl::TBitBtn::bkIgnore);
    QCOMPARE(Form6->BitBtn3->text(), Utf8("Обзор…"));
}

// Paths as the list shows them, with the system's separator.
QStringList Native(const QStringList& paths) {
    QStringList native;
    for (const QString& path : paths)
        native << QDir::toNativeSeparators(path);
    return native;
}

// With whole trees only files are lines, named by their path from the chosen folder. The folders
// themselves appear through the files in them.
void DiskWindowTest::wholeTreeIsListedAndAdded_data() {
    QTest::addColumn<QStringList>("make");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("added");

    // A folder's files first, then each subfolder's in name order, however deep.
    const QStringList deep{"b.txt",   "a/x/y/z/deep.txt", "a/10.txt", "a/2.txt",
                           "B/c.txt", "empty/",           "a/x/one"};
    // Within a, 2.txt and 10.txt come before anything in a/x. B follows a because case is ignored,
    // and empty gives no line at all.
    const QStringList deepOrder{"b.txt",   "a/2.txt",          "a/10.txt",
                                "a/x/one", "a/x/y/z/deep.txt", "B/c.txt"};
    QTest::newRow("deep") << deep << deepOrder << deepOrder;
    QStringList wide;
    QStringList wideOrder;
    // Twelve folders of three files give 36 lines. Made in counting order, they must be listed the
    // same way, so d10 comes after d9 and not after d1.
    for (int folder = 1; folder <= 12; ++folder)
        for (int file = 1; file <= 3; ++file) {
            wide << QStringLiteral("d%1/f%2").arg(folder).arg(file);
            wideOrder << QStringLiteral("d%1/f%2").arg(folder).arg(file);
        }
    QTest::newRow("wide") << wide << wideOrder << wideOrder;
    // Ё after Е and before Ж, as the grid has it.
    QTest::newRow("Cyrillic") << QStringList{Utf8("Фильмы/1999/Матрица.avi"),
                                             Utf8("Фильмы/Жук.avi"), Utf8("Фильмы/Ёлка.avi")}
                              << QStringList{Utf8("Фильмы/Ёлка.avi"), Utf8("Фильмы/Жук.avi"),
                                             Utf8("Фильмы/1999/Матрица.avi")}
                              << QStringList{Utf8("Фильмы/Ёлка.avi"), Utf8("Фильмы/Жук.avi"),
                                             Utf8("Фильмы/1999/Матрица.avi")};
    // System folders are left out at any depth, as shown/lost+found is, and in either case, as
    // RECYCLER and shown/recycler are.
    QStringList hidden{
        ".hidden/in.txt",  "shown/.dot", "shown/ok.txt", "System Volume Information/x",
        "$RECYCLE.BIN/y",  "RECYCLER/z", "lost+found/w", "shown/lost+found/v",
        "shown/recycler/u"};
    QTest::newRow("hidden and system folders left out")
        << hidden << QStringList{"shown/ok.txt"} << QStringList{"shown/ok.txt"};
    // The folder's name counts as much as the file's.
    QTest::newRow("names outside the code page inside folders")
        << QStringList{Utf8("日本/a.txt"), Utf8("ok/b日本.txt"), "ok/c.txt"}
        << QStringList{Utf8("日本/a.txt"), Utf8("ok/b日本.txt"), "ok/c.txt"}
        << QStringList{"ok/c.txt"};
    // Nothing is listed, so there is no date to propose and nothing to add or to take back.
    QTest::newRow("empty folders only")
        << QStringList{"a/", "b/c/"} << QStringList{} << QStringList{};
}

void DiskWindowTest::wholeTreeIsListedAndAdded() {
    QFETCH(QStringList, make);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, added);
    // The folder's name is what the disk field and the entries must show below.
    const QString folder = disks_->filePath("Tree");
#if defined(_WIN32)
    for (const QString& item : make) {
        const QString first = item.section(QLatin1Char('/'), 0, 0);
        if (!QDir(disks_->path()).mkpath(first) || !QDir(disks_->path()).rmdir(first))
            QSKIP("The system cannot give a file this name here (wine without ru_RU.UTF-8).");
    }
#endif
    QVERIFY(QDir().mkpath(folder));
    for (const QString& item : make)
        Make(folder, item);
#if defined(_WIN32)
    MarkHidden(folder, ".hidden", FILE_ATTRIBUTE_HIDDEN);
    MarkHidden(folder, "shown/.dot", FILE_ATTRIBUTE_HIDDEN);
#endif
    Open();
    ChooseTree(folder);

    QCOMPARE(Captions(), Native(listed));
    for (int i = 0; i < Form6->CheckListBox1->Count(); ++i) {
        const vcl::TCheckListItem& item = Form6->CheckListBox1->Item(i);
        // Expected names are written with slashes and captions with the system's separator, so the
        // caption is turned back before it is looked up.
        const bool addable = added.contains(QDir::fromNativeSeparators(item.caption));
        QCOMPARE(item.enabled, addable);
        QCOMPARE(item.checked, addable);
        QCOMPARE(item.note, addable ? Utf8("5 байт") : Utf8("вне кодовой страницы"));
    }
    QCOMPARE(Form6->LabeledEdit2->Text(), "Tree");
    const QString date = listed.isEmpty() ? QString() : kFileDate;
    QCOMPARE(Form6->LabeledEdit3->Text(), Bytes(date));

    MessageBoxCatcher boxes;
    Form6->BitBtn1->Click();
    QByteArray expected;
    // The entries hold the path as the list shows it, with backslashes on Windows.
    for (const QString& name : Native(added))
        expected += Entry(name, "Tree", date);
    QCOMPARE(app_->ReadData(), expected);
    QCOMPARE(boxes.Texts(), QStringList{Utf8("Добавлено записей: %1.").arg(added.size())});
    if (added.isEmpty())
        return;
    // One change: Ctrl+Z takes every file of the tree back at once.
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(app_->ReadData(), QByteArray());
}

// The list's order is the grid's sort by name, in both modes.
void DiskWindowTest::listAgreesWithTheGridSortedByName() {
    // Chosen to be hard to order: case, digits of equal value as in 7 and 007, a leading
    // underscore, and numbers after a space or a hyphen.
    QStringList names{"CD-10", "cd-2", "Zeta", "alpha", "7", "007", "_x", "b 10", "B 9"};
#if defined(_WIN32)
    // Windows keeps no two names that differ by case alone, and wine without ru_RU.UTF-8 makes
    // no Cyrillic ones.
    const bool cyrillic = QDir(disks_->path()).mkdir(Utf8("Ёж"));
#else
    names << "Alpha";
    const bool cyrillic = true;
#endif
    if (cyrillic)
        names << Utf8("Ёлка") << Utf8("Елка") << Utf8("Жук") << Utf8("Ель 2");
    // Each mode gets its own folder and starts with an empty data.txt, so the grid holds just the
    // names of that pass.
    for (const bool tree : {false, true}) {
        const QString folder = disks_->filePath(tree ? "tree" : "top");
        for (const QString& name : names)
            Make(folder, (tree ? QStringLiteral("sub/") : QString()) + name);
        // The old fixture has to be gone before the next is made. The assignment alone would build
        // the new one while the old still lives.
        app_.reset();
        app_ = std::make_unique<AppFixture>();
        Open();
        Form6->CheckBox1->setChecked(tree);
        Choose(folder);
        // All names are listed and therefore added, or the two orders could not be compared line
        // by line.
        QCOMPARE(Form6->CheckListBox1->Count(), names.size());
        const QStringList listed = Captions();
        MessageBoxCatcher boxes;
        Form6->BitBtn1->Click();
        // Ctrl+2 sorts the grid by name.
        QTest::keyClick(Form1->StringGrid1, Qt::Key_2, Qt::ControlModifier);
        QStringList sorted;
        for (int row = 1; row < Form1->StringGrid1->RowCount(); ++row)
            sorted << vcl::CodePageText::ToQString(Form1->StringGrid1->Cell(1, row));
        // The names were appended in the list's order, so the sort has to leave them as they are.
        QCOMPARE(listed, sorted);
    }
}

void DiskWindowTest::linksAreListedNotFollowed() {
#if defined(_WIN32)
    QSKIP("Links to folders are made by the test with POSIX calls.");
#else
    const QString folder = disks_->filePath("Links");
    Make(folder, "a/file");
    // A loop: a link inside a folder to the folder itself, and one to the top.
    QVERIFY(QFile::link(folder + "/a", folder + "/a/loop"));
    QVERIFY(QFile::link(folder, folder + "/a/top"));
    // A link to a file counts as a file and shows its target's size. The one to a missing target
    // is listed as well.
    QVERIFY(QFile::link(folder + "/a/file", folder + "/to-file"));
    QVERIFY(QFile::link(folder + "/missing", folder + "/nowhere"));
    Open();
    ChooseTree(folder);
    // The walk ends although two of the links lead back into the tree: they are lines of their own
    // and nothing below them is read.
    QCOMPARE(Captions(), (QStringList{"nowhere", "to-file", "a/file", "a/loop", "a/top"}));
    const QString link = Utf8("ссылка на папку");
    // The first line, nowhere, is left out of the comparison, as it leads to no file whose size
    // could be expected.
    QCOMPARE(Notes().mid(1), (QStringList{Utf8("5 байт"), Utf8("5 байт"), link, link}));
    for (int i = 0; i < Form6->CheckListBox1->Count(); ++i)
        QVERIFY(Form6->CheckListBox1->Checked(i));
#endif
}

void DiskWindowTest::subfolderNotReadIsOneGreyedLine_data() {
    QTest::addColumn<int>("call");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
#if defined(_WIN32)
    const int denied = ERROR_ACCESS_DENIED;
    const int otherDevice = ERROR_NOT_SAME_DEVICE;
#else
    const int denied = EACCES;
    const int otherDevice = EXDEV;
#endif
    // The walk opens the top, then a, b and c, in that order: the third is b.
    QTest::newRow("no right to it") << int(FaultPlan::Call::List) << denied
                                    << QString::fromStdString(textfile::EInOutError::MessageFor(
                                           int(textfile::ErrorNumber::AccessDenied)));
    QTest::newRow("another file system mounted there")
        << int(FaultPlan::Call::Status) << otherDevice << Utf8("другая файловая система");
}

// One folder in the middle of the walk fails. It must not stop the rest, open a message box or
// vanish from the list without a word.
void DiskWindowTest::subfolderNotReadIsOneGreyedLine() {
    QFETCH(int, call);
    QFETCH(int, error);
    QFETCH(QString, reason);
    const QString folder = disks_->filePath("Parts");
    for (const char* item : {"a/1", "b/2", "b/deeper/3", "c/4", "top"})
        Make(folder, item);
    Open();
    MessageBoxCatcher boxes;
    {
        FaultPlan plan;
        plan.Fail(static_cast<FaultPlan::Call>(call), 3, error);
        ChooseTree(folder);
        // The plan has to outlive the thread that asks it, so the thread is waited for inside the
        // block.
        WaitForReaders();
    }
    QCOMPARE(boxes.Texts(), QStringList());
    // The line b stands where its files would have been. Neither b/2 nor b/deeper/3 is listed, and
    // c after it is read as usual.
    QCOMPARE(Captions(), Native({"top", "a/1", "b", "c/4"}));
    QCOMPARE(Form6->CheckListBox1->Item(2).note, reason);
    QCOMPARE(Form6->CheckListBox1->Item(2).enabled, false);
    QCOMPARE(Form6->CheckListBox1->Item(2).checked, false);
    // The greyed line is not added, while the three files that were read are.
    Form6->BitBtn1->Click();
    QCOMPARE(app_->ReadData(), Entry("top", "Parts", kFileDate) +
                                   Entry(QDir::toNativeSeparators("a/1"), "Parts", kFileDate) +
                                   Entry(QDir::toNativeSeparators("c/4"), "Parts", kFileDate));
}

void DiskWindowTest::newestDateOfTheTree() {
    const QString folder = disks_->filePath("Dates");
    Make(folder, "old.txt");
    Make(folder, "a/b/c/new.txt");
    Make(folder, "z/");
    QFile newest(folder + "/a/b/c/new.txt");
    // Opened for both reading and writing so that the five bytes stay. The later date is then
    // given to the deepest file only.
    QVERIFY(newest.open(QIODevice::ReadWrite));
    QVERIFY(newest.setFileTime(QDateTime(QDate(2032, 1, 2), QTime(12, 0)),
                               QFileDevice::FileModificationTime));
    newest.close();
    // A folder's own date counts for nothing: only what is listed does.
    QVERIFY(QProcess::execute("touch", {"-d", "2040-01-01", folder + "/z"}) == 0 ||
            QFileInfo(folder + "/z").isDir());
    Open();
    ChooseTree(folder);
    QCOMPARE(Captions(), Native({"old.txt", "a/b/c/new.txt"}));
    // The date comes from the file three folders down. Neither old.txt from 2031 nor the folder z
    // decides it.
    QCOMPARE(Form6->LabeledEdit3->Text(), "02.01.2032");
}

// Far beyond the 260 characters of a Windows path.
void DiskWindowTest::longPaths() {
    const QString part = QString(40, QLatin1Char('p'));
    QString relative;
    // Each level is 40 letters, a digit and a slash, 42 characters. Eight levels make 336, and
    // with file.txt the relative path has 344.
    for (int level = 0; level < 8; ++level)
        relative += part + QString::number(level) + QLatin1Char('/');
    relative += "file.txt";
    const QString folder = disks_->filePath("Long");
    QVERIFY(QDir().mkpath(folder + QLatin1Char('/') + relative.section('/', 0, -2)));
    Make(folder, relative);
    Make(folder, "short.txt");
    QVERIFY((folder + QLatin1Char('/') + relative).size() > 300);
    Open();
    ChooseTree(folder);
    QCOMPARE(Captions(), Native({"short.txt", relative}));
    // A long path must not only be listed but also be checked, ready to be added.
    QVERIFY(Form6->CheckListBox1->Checked(1));
}

// The tree holds five files. A most of 3 cuts the walk off in the middle of folder a, while a most
// of 5 is reached exactly and must not be reported as cut off.
void DiskWindowTest::treeStopsAtItsMostFiles_data() {
    QTest::addColumn<int>("most");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<bool>("truncated");
    QTest::newRow("more files than that") << 3 << QStringList{"top", "a/1", "a/2"} << true;
    QTest::newRow("just as many") << 5 << QStringList{"top", "a/1", "a/2", "a/3", "b/4"} << false;
}

// The walk the window makes, with a smaller most than its million.
void DiskWindowTest::treeStopsAtItsMostFiles() {
    QFETCH(int, most);
    QFETCH(QStringList, listed);
    QFETCH(bool, truncated);
    const QString folder = disks_->filePath("Many");
    for (const char* item : {"top", "a/1", "a/2", "a/3", "b/4"})
        Make(folder, item);
    // Atomic because in the program the walk raises it on the reading thread while the window
    // reads it.
    std::atomic<std::uint64_t> count{0};
    const disk::TreeWalk::Progress progress{[] { return false; }, &count};
    // The plain bytes of the name serve as the sort key, which is enough for these short names.
    // The walk is called directly, so it runs on the test's own thread.
    const disk::FolderContents contents = disk::TreeWalk::Whole(
        folder, [](const QString& name, std::string& key) { key = name.toStdString(); }, progress,
        static_cast<std::size_t>(most));
    QStringList names;
    for (const disk::FolderEntry& entry : contents.Entries())
        names << entry.name;
    QCOMPARE(names, Native(listed));
    QCOMPARE(contents.Truncated(), truncated);
    // The count is of files listed, so it stops at the most too.
    QCOMPARE(count.load(), std::uint64_t(listed.size()));
}

void DiskWindowTest::choiceIsKeptForTheNextCtrlD() {
    const QString folder = disks_->filePath("Kept");
    Make(folder, "top.txt");
    Make(folder, "sub/inner.txt");
    Open();
    Choose(folder);
    QCOMPARE(Captions(), (QStringList{"sub", "top.txt"}));
    // Checked by the user: the folder shown is read again as a tree.
    QTest::mouseClick(Form6->CheckBox1, Qt::LeftButton, {}, QPoint(5, 8));
    QVERIFY(Form6->CheckBox1->isChecked());
    WaitForTheList();
    QCOMPARE(Captions(), Native({"top.txt", "sub/inner.txt"}));
    QTest::keyClick(Form6->LabeledEdit1, Qt::Key_Escape);
    QVERIFY(!Form6->Visible());
    QTest::keyClick(Form1->StringGrid1, Qt::Key_D, Qt::ControlModifier);
    QVERIFY(Form6->CheckBox1->isChecked());
    WaitForTheList();
    QCOMPARE(Captions(), Native({"top.txt", "sub/inner.txt"}));
    // And unchecked, the top level again.
    Form6->CheckBox1->setChecked(false);
    WaitForTheList();
    QCOMPARE(Captions(), (QStringList{"sub", "top.txt"}));
}

// "Чтение… N" counts what has been found while the tree is read; Escape goes back at once.
void DiskWindowTest::countWhileReadingAndBackAtOnce() {
    const QString folder = disks_->filePath("Slow");
    for (int i = 0; i < 7; ++i)
        Make(folder, QStringLiteral("a/%1").arg(i));
    Make(folder, "b/later");
    Open();
    auto gate = std::make_shared<Gate>();
    MessageBoxCatcher boxes;
    {
        FaultPlan plan;
        // The third folder opened is b, after the top and a.
        plan.Before(FaultPlan::Call::List, 3, [gate] { gate->Wait(); });
        Form6->CheckBox1->setChecked(true);
        Form6->ChooseFolder(folder);
        QVERIFY2(gate->WaitEntered(),
                 ("the read never came to the gate; " + ReadingState()).constData());
        QVERIFY(Form6->Reading());
        QTRY_COMPARE_WITH_TIMEOUT(Form6->Label1->Caption(), Utf8("Чтение… 7"), 20000);
        QTest::keyClick(Form6->LabeledEdit1, Qt::Key_Escape);
        QVERIFY(!Form6->Visible());
        QVERIFY(!Form6->Reading());
        gate->Open();
        WaitForReaders();
    }
    QCoreApplication::processEvents();
    QCOMPARE(Form6->CheckListBox1->Count(), 0);
    QCOMPARE(Form6->LabeledEdit2->Text(), "");
    QCOMPARE(boxes.Texts(), QStringList());
    QCOMPARE(app_->ReadData(), QByteArray());
}

// The reader goes, as the window does at the program's end, while the system still holds its
// read: nothing waits for it, and the read that comes back later finds no one to tell.
void DiskWindowTest::readerGoesWithoutWaitingForAHeldRead() {
    const QString folder = disks_->filePath("Held");
    Make(folder, "a/b");
    auto gate = std::make_shared<Gate>();
    FaultPlan plan;
    plan.Before(FaultPlan::Call::List, 2, [gate] { gate->Wait(); });
    int delivered = 0;
    {
        disk::FolderReader reader;
        reader.OnRead = [&delivered](const disk::FolderContents&) { ++delivered; };
        reader.Read(folder, true);
        QVERIFY2(gate->WaitEntered(),
                 ("the read never came to the gate; " + ReadingState()).constData());
    }
    QCOMPARE(disk::FolderReader::Running(), 1);
    gate->Open();
    WaitForReaders();
    QCoreApplication::processEvents();
    QCOMPARE(delivered, 0);
}

namespace {

// The child of programEndsDuringAHeldRead: the program as main.cpp runs it, ended while its
// disk window's read is held in the system for good.
int HeldReadProgram(int argc, char* argv[]) {
    // The forms are made as in the program itself, because its end, with their destruction, is
    // what is being tested.
    vcl::TApplication application(argc, argv);
    vcl::Application->Initialize();
    vcl::Application->CreateForm(Form1);
    vcl::Application->CreateForm(Form2);
    vcl::Application->CreateForm(Form3);
    vcl::Application->CreateForm(Form4);
    vcl::Application->CreateForm(Form5);
    vcl::Application->CreateForm(Form6);
    // Set on the reading thread and read by the timer on the main thread, hence atomic. Being
    // static, it needs no capture in either function.
    static std::atomic<bool> held{false};
    FaultPlan plan;
    plan.Before(FaultPlan::Call::List, 2, [] {
        held = true;
        // In the system, as a dead network mount holds a call.
        for (;;)
#if defined(_WIN32)
            ::Sleep(INFINITE);
#else
            ::pause();
#endif
    });
    // Runs once the event loop in Run has started, so the reading begins inside a running program.
    QTimer::singleShot(0, [] {
        Form6->Show();
        Form6->CheckBox1->setChecked(true);
        Form6->ChooseFolder(qEnvironmentVariable("KARTOTEKA_HELD_READ"));
    });
    // Looks every 10 milliseconds whether the thread is held, and only then ends the program. An
    // earlier end would not test a held read.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [] {
        if (held)
            vcl::Application->Terminate();
    });
    poll.start(10);
    vcl::Application->Run();
    // Reached only if Run returns, and the parent checks for this 0.
    return 0;
}

} // namespace

// Needs a process of its own, since the thread is never let go. The child is this same executable,
// which main turns into HeldReadProgram when it finds KARTOTEKA_HELD_READ set.
void DiskWindowTest::programEndsDuringAHeldRead() {
    const QString folder = disks_->filePath("Dead");
    Make(folder, "a/b");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KARTOTEKA_HELD_READ", folder);
    child.setProcessEnvironment(environment);
    // The child works in the temporary folder, so files it opens by a bare name stay there.
    child.setWorkingDirectory(disks_->path());
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    // Minutes only for a machine under load: a program that waited would never end.
    const bool ended = child.waitForFinished(180000);
    // A child that hangs is ended before the check fails, so that no process is left behind.
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    QVERIFY2(ended, "the program waited for a read the system holds");
    // An end alone is not enough: a crash while leaving would also finish the process, but not
    // normally with 0.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

// The drop-down opens at once while the disks have not answered, and fills when they do.
void DiskWindowTest::disksAreAskedOffTheWindowsThread() {
    app_->CreateForms();
    auto gate = std::make_shared<Gate>();
    Form6->Disks().Source = [gate] {
        gate->Wait();
        return QStringList{"/media/one", "/media/two"};
    };
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QTest::keyClick(Form1->StringGrid1, Qt::Key_D, Qt::ControlModifier);
    QVERIFY(Form6->Visible());
    QVERIFY(Form6->Disks().Asking());
    QVERIFY2(gate->WaitEntered(), "the disks were never asked for");
    QStringList before;
    QStringList after;
    // Looks for the drop-down while it is open, and closes it: at once when it has seen what
    // it is there for, or after a minute, so that the menu's own loop always ends.
    QDeadlineTimer deadline(60000);
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            if (deadline.hasExpired())
                gate->Open();
            return;
        }
        look.stop();
        for (const QAction* action : menu->actions())
            before << action->text() + (action->isEnabled() ? "" : " (greyed)");
        gate->Open();
        if (ProcessEventsUntil([] { return !Form6->Disks().Asking(); }, 20000))
            for (const QAction* action : menu->actions())
                after << action->text();
        menu->close();
    });
    look.start(10);
    QTest::keyClick(Form6->LabeledEdit1, Qt::Key_F4);
    QCOMPARE(before, QStringList{Utf8("Поиск дисков… (greyed)")});
    QCOMPARE(after, (QStringList{"/media/one", "/media/two"}));
    // The test's own question holds its gate: it must be over before the gate goes.
    QVERIFY2(
        ProcessEventsUntil([] { return disk::Detached::Running() == 0; }),
        ("the disks' question was still at work after a minute; " + ReadingState()).constData());
}

// The disks that answer late, or never, keep no read waiting: a reading test waits for the
// reading threads alone (under wine a slow answer of the system's volumes once held such a
// wait for a minute and failed it).
void DiskWindowTest::readsAreWaitedForWithoutTheDisks() {
    const QString folder = disks_->filePath("D");
    Make(folder, "a");
    app_->CreateForms();
    auto gate = std::make_shared<Gate>();
    Form6->Disks().Source = [gate] {
        gate->Wait();
        return QStringList();
    };
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QTest::keyClick(Form1->StringGrid1, Qt::Key_D, Qt::ControlModifier);
    QVERIFY2(gate->WaitEntered(), "the disks were never asked for");
    Choose(folder);
    QCOMPARE(Captions(), QStringList{"a"});
    QDeadlineTimer quick(20000);
    WaitForReaders();
    QVERIFY(!quick.hasExpired());
    QVERIFY(Form6->Disks().Asking());
    QCOMPARE(disk::FolderReader::Running(), 0);
    QCOMPARE(disk::Detached::Running(), 1);
    gate->Open();
    QVERIFY2(ProcessEventsUntil([] { return disk::Detached::Running() == 0; }),
             ("the disks' question did not end once let go; " + ReadingState()).constData());
}

void DiskWindowTest::archivesAreListedWithWhatIsInside_data() {
    QTest::addColumn<QString>("archive");
    // Paths with '/', the system's separator in the list; the archive's own line first.
    QTest::addColumn<QStringList>("listed");
    // The notes after the archive's own line; an empty one is not compared.
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("added");

    const QString after = "z/after.txt";
    const QString five = Utf8("5 байт");
    QTest::newRow("zip, UTF-8 names, in the archive's order, its folders no lines")
        << "utf8.zip"
        << QStringList{"utf8.zip", "utf8.zip/b.txt", Utf8("utf8.zip/Фильмы/1999/Матрица.avi"),
                       "utf8.zip/a.txt", after}
        << QStringList{Utf8("2 байт"), Utf8("700 байт"), Utf8("1 байт"), five}
        << QStringList{"utf8.zip", "utf8.zip/b.txt", Utf8("utf8.zip/Фильмы/1999/Матрица.avi"),
                       "utf8.zip/a.txt", after};
    const QStringList oem{"oem.zip", Utf8("oem.zip/Документы/Отчёт.doc"),
                          Utf8("oem.zip/Письмо.txt"), after};
    QTest::newRow("zip, names in 866 without the UTF-8 flag")
        << "oem.zip" << oem << QStringList{Utf8("10 байт"), Utf8("4 байт"), five} << oem;
    for (const char* kind : {"films.tar.gz", "films.tar.bz2", "films.tar.xz", "films.tar"}) {
        const QString name = kind;
        const QStringList films{name, name + Utf8("/films/Матрица.avi"), name + "/films/a.txt",
                                after};
        QTest::newRow(kind) << name << films << QStringList{Utf8("6 байт"), Utf8("1 байт"), five}
                            << films;
    }
    const QStringList iso{"disk.iso", "disk.iso/readme.txt", Utf8("disk.iso/Фильмы/Матрица.avi"),
                          after};
    QTest::newRow("ISO 9660 image from genisoimage")
        << "disk.iso" << iso << QStringList{Utf8("7 байт"), Utf8("1,5 КБ"), five} << iso;
    QTest::newRow("damaged: what came before, then why no more")
        << "damaged.zip" << QStringList{"damaged.zip", "damaged.zip/one.txt", "damaged.zip", after}
        << QStringList{Utf8("40 байт"), Utf8("архив повреждён"), five}
        << QStringList{"damaged.zip", "damaged.zip/one.txt", after};
    QTest::newRow("encrypted files, their names in the clear")
        << "secret.zip" << QStringList{"secret.zip", "secret.zip/hidden.txt", after}
        << QStringList{Utf8("11 байт"), five}
        << QStringList{"secret.zip", "secret.zip/hidden.txt", after};
    QTest::newRow("encrypted list of files: a password asked for")
        << "secret.7z" << QStringList{"secret.7z", "secret.7z", after}
        << QStringList{Utf8("архив зашифрован"), five} << QStringList{"secret.7z", after};
    QTest::newRow("an archive inside is a file of it, not entered")
        << "outer.zip"
        << QStringList{"outer.zip", "outer.zip/inner.zip", "outer.zip/note.txt", after}
        << QStringList{QString(), Utf8("4 байт"), five}
        << QStringList{"outer.zip", "outer.zip/inner.zip", "outer.zip/note.txt", after};
    QTest::newRow("names outside the code page")
        << "far.zip" << QStringList{"far.zip", Utf8("far.zip/日本.txt"), "far.zip/ok.txt", after}
        << QStringList{Utf8("вне кодовой страницы"), Utf8("2 байт"), five}
        << QStringList{"far.zip", "far.zip/ok.txt", after};
    QTest::newRow("no archive, by its contents, whatever its name")
        << "fake.zip" << QStringList{"fake.zip", "fake.zip", after}
        << QStringList{Utf8("архив неизвестного вида"), five} << QStringList{"fake.zip", after};
}

// Each archive with its contents after it, then the rest of the tree; added with the disk's
// date, which is the archive's own, not that of what is inside (2040).
void DiskWindowTest::archivesAreListedWithWhatIsInside() {
    QFETCH(QString, archive);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, notes);
    QFETCH(QStringList, added);
    const QString folder = disks_->filePath("Disk");
    PutArchive(archive, folder);
    Make(folder, "z/after.txt");
    Open();
    Form6->CheckBox1->setChecked(true);
    Form6->CheckBox2->setChecked(true);
    Choose(folder);

    QCOMPARE(Captions(), Native(listed));
    const QStringList shown = Notes();
    for (int i = 0; i < notes.size(); ++i)
        if (!notes[i].isEmpty())
            QCOMPARE(shown[i + 1], notes[i]);
    for (int i = 0; i < Form6->CheckListBox1->Count(); ++i) {
        const vcl::TCheckListItem& item = Form6->CheckListBox1->Item(i);
        const bool addable = added.contains(QDir::fromNativeSeparators(item.caption)) &&
                             !(i > 0 && item.caption == archive);
        QCOMPARE(item.enabled, addable);
        QCOMPARE(item.checked, addable);
    }
    QCOMPARE(Form6->LabeledEdit3->Text(), Bytes(kFileDate));

    MessageBoxCatcher boxes;
    Form6->BitBtn1->Click();
    QByteArray expected;
    for (const QString& name : Native(added))
        expected += Entry(name, "Disk", kFileDate);
    QCOMPARE(app_->ReadData(), expected);
    QCOMPARE(boxes.Texts(), QStringList{Utf8("Добавлено записей: %1.").arg(added.size())});
}

// Unasked, or with the top level only, an archive is a file like any other; the choice is
// kept for the next Ctrl+D.
void DiskWindowTest::archivesAreFilesUnlessAsked() {
    const QString folder = disks_->filePath("Disk");
    PutArchive("utf8.zip", folder);
    Open();
    QVERIFY(!Form6->CheckBox2->isEnabled());
    Choose(folder);
    QCOMPARE(Captions(), QStringList{"utf8.zip"});
    ChooseTree(folder);
    QCOMPARE(Captions(), QStringList{"utf8.zip"});
    QVERIFY(Form6->CheckBox2->isEnabled());
    // Checked by the user: the tree is read again, with what is inside.
    QTest::mouseClick(Form6->CheckBox2, Qt::LeftButton, {}, QPoint(5, 8));
    QVERIFY(Form6->CheckBox2->isChecked());
    WaitForTheList();
    QCOMPARE(Captions().size(), 4);
    QTest::keyClick(Form6->LabeledEdit1, Qt::Key_Escape);
    QTest::keyClick(Form1->StringGrid1, Qt::Key_D, Qt::ControlModifier);
    QVERIFY(Form6->CheckBox2->isChecked());
    WaitForTheList();
    QCOMPARE(Captions().size(), 4);
    // The top level looks into nothing, and the box waits, greyed, with its choice.
    Form6->CheckBox1->setChecked(false);
    WaitForTheList();
    QCOMPARE(Captions(), QStringList{"utf8.zip"});
    QVERIFY(!Form6->CheckBox2->isEnabled());
    QVERIFY(Form6->CheckBox2->isChecked());
}

void DiskWindowTest::archivesAreLookedIntoByNameReadByContents_data() {
    QTest::addColumn<QString>("made");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("an ending in capitals")
        << "utf8.zip"
        << "FILMS.ZIP"
        << QStringList{"FILMS.ZIP", "FILMS.ZIP/b.txt", Utf8("FILMS.ZIP/Фильмы/1999/Матрица.avi"),
                       "FILMS.ZIP/a.txt"};
    QTest::newRow("a gzipped tar named as a rar")
        << "films.tar.gz"
        << "films.rar"
        << QStringList{"films.rar", Utf8("films.rar/films/Матрица.avi"), "films.rar/films/a.txt"};
    QTest::newRow("a 7z named as a zip, read as the 7z it is")
        << "secret.7z"
        << "secret.zip" << QStringList{"secret.zip", "secret.zip"};
    // Documents that are zip files inside are no archives to their users.
    QTest::newRow("a zip named as a document") << "utf8.zip"
                                               << "report.docx" << QStringList{"report.docx"};
    QTest::newRow("a zip with no ending") << "utf8.zip"
                                          << "films" << QStringList{"films"};
}

void DiskWindowTest::archivesAreLookedIntoByNameReadByContents() {
    QFETCH(QString, made);
    QFETCH(QString, named);
    QFETCH(QStringList, listed);
    const QString folder = disks_->filePath("Disk");
    PutArchive(made, folder);
    QVERIFY(QFile::rename(folder + QLatin1Char('/') + made, folder + QLatin1Char('/') + named));
    std::atomic<std::uint64_t> count{0};
    const disk::TreeWalk::Progress progress{[] { return false; }, &count};
    const disk::FolderContents contents = disk::TreeWalk::Whole(
        folder, [](const QString& name, std::string& key) { key = name.toStdString(); }, progress,
        disk::FolderContents::kMostFiles, true);
    QStringList names;
    for (const disk::FolderEntry& entry : contents.Entries())
        names << entry.name;
    QCOMPARE(names, Native(listed));
}

void DiskWindowTest::archiveNotOpenedIsOneGreyedLine() {
    const QString folder = disks_->filePath("Disk");
    PutArchive("utf8.zip", folder);
    Make(folder, "z/after.txt");
    Open();
    MessageBoxCatcher boxes;
    {
        FaultPlan plan;
#if defined(_WIN32)
        plan.Fail(FaultPlan::Call::Open, 1, ERROR_ACCESS_DENIED);
#else
        plan.Fail(FaultPlan::Call::Open, 1, EACCES);
#endif
        Form6->CheckBox1->setChecked(true);
        Form6->CheckBox2->setChecked(true);
        Choose(folder);
        WaitForReaders();
    }
    QCOMPARE(boxes.Texts(), QStringList());
    QCOMPARE(Captions(), Native({"utf8.zip", "utf8.zip", "z/after.txt"}));
    QCOMPARE(Form6->CheckListBox1->Item(1).note,
             QString::fromStdString(
                 textfile::EInOutError::MessageFor(int(textfile::ErrorNumber::AccessDenied))));
    QVERIFY(!Form6->CheckListBox1->Item(1).enabled);
    QVERIFY(Form6->CheckListBox1->Item(0).enabled);
}

void DiskWindowTest::archiveContentsCountTowardsTheMostFiles() {
    const QString folder = disks_->filePath("Many");
    PutArchive("utf8.zip", folder);
    Make(folder, "z/after.txt");
    std::atomic<std::uint64_t> count{0};
    const disk::TreeWalk::Progress progress{[] { return false; }, &count};
    const disk::FolderContents contents = disk::TreeWalk::Whole(
        folder, [](const QString& name, std::string& key) { key = name.toStdString(); }, progress,
        3, true);
    QStringList names;
    for (const disk::FolderEntry& entry : contents.Entries())
        names << entry.name;
    QCOMPARE(names,
             Native({"utf8.zip", "utf8.zip/b.txt", Utf8("utf8.zip/Фильмы/1999/Матрица.avi")}));
    QVERIFY(contents.Truncated());
    QCOMPARE(count.load(), std::uint64_t(3));
}

// An archive held in its reading (a slow disk) holds neither the window nor its "Назад".
void DiskWindowTest::backAtOnceWhileAnArchiveIsRead() {
    const QString folder = disks_->filePath("Slow");
    PutArchive("utf8.zip", folder);
    Open();
    auto gate = std::make_shared<Gate>();
    MessageBoxCatcher boxes;
    {
        FaultPlan plan;
        plan.Before(FaultPlan::Call::Open, 1, [gate] { gate->Wait(); });
        Form6->CheckBox1->setChecked(true);
        Form6->CheckBox2->setChecked(true);
        Form6->ChooseFolder(folder);
        QVERIFY2(gate->WaitEntered(),
                 ("the read never came to the gate; " + ReadingState()).constData());
        QVERIFY(Form6->Reading());
        QTRY_COMPARE_WITH_TIMEOUT(Form6->Label1->Caption(), Utf8("Чтение… 1"), 20000);
        QTest::keyClick(Form6->LabeledEdit1, Qt::Key_Escape);
        QVERIFY(!Form6->Visible());
        QVERIFY(!Form6->Reading());
        gate->Open();
        WaitForReaders();
    }
    QCoreApplication::processEvents();
    QCOMPARE(Form6->CheckListBox1->Count(), 0);
    QCOMPARE(boxes.Texts(), QStringList());
}

// Written out instead of QTEST_MAIN because the same executable also serves as the child. The
// variable is looked at first, since the child makes its own application object and there may be
// only one.
int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsSet("KARTOTEKA_HELD_READ"))
        return HeldReadProgram(argc, argv);
    QApplication application(argc, argv);
    // Fixes the resolution at 96 dots per inch, so fonts, and with them the layout in pixels, do
    // not depend on the screen.
    application.setAttribute(Qt::AA_Use96Dpi, true);
    DiskWindowTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_diskwindow.moc"
