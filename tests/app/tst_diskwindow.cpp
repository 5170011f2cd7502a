// The window that adds a disk's contents: folders made by the test read into its list, the
// entries it appends byte for byte, the folders it refuses, the reading that never holds the
// window, and a real ISO 9660 image with its label.

#include "support/AppFixture.h"

#include "Unit1.h"
#include "Unit6.h"

#include "disk/Volumes.h"
#include "textfile/ErrorNumber.h"
#include "textfile/FaultPlan.h"
#include "textfile/InOutError.h"
#include "vcl/Application.h"
#include "vcl/BitBtn.h"
#include "vcl/CheckListBox.h"
#include "vcl/Label.h"
#include "vcl/LabeledEdit.h"
#include "vcl/grid/StringGrid.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <condition_variable>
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
const QString kFileDate = QStringLiteral("17.05.2031");

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// "name/" is a folder, "folder/name" lies in one, anything else is a file of five bytes.
void Make(const QString& root, const QString& item) {
    const QString path = root + QLatin1Char('/') + item;
    if (item.endsWith(QLatin1Char('/'))) {
        QVERIFY(QDir().mkpath(path));
        return;
    }
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write("12345"), qint64(5));
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(kFileTime, QFileDevice::FileModificationTime));
}

#if defined(_WIN32)
// On Windows hidden and system items are so by their attributes, not by their names.
void MarkHidden(const QString& root, const QString& item, DWORD attribute) {
    const QString path = QDir::toNativeSeparators(root + QLatin1Char('/') + item);
    if (!QFileInfo::exists(path))
        return;
    const auto* wide = reinterpret_cast<const wchar_t*>(path.utf16());
    QVERIFY(::SetFileAttributesW(wide, ::GetFileAttributesW(wide) | attribute));
}
#endif

QByteArray Entry(const QString& name, const QString& disk, const QString& date) {
    return FileBytes(name) + "\r\n" + FileBytes(disk) + "\r\n" + FileBytes(date) + "\r\n";
}

QString BoxFor(int number) {
    return vcl::TApplication::MessageText(
        QString::fromStdString(textfile::EInOutError::MessageFor(number)));
}

// Holds the reading thread inside the listing of a folder until it is let go.
class Gate {
public:
    void Wait() {
        std::unique_lock lock(mutex_);
        entered_ = true;
        entered_wake_.notify_all();
        wake_.wait(lock, [this] { return open_; });
    }
    void WaitEntered() {
        std::unique_lock lock(mutex_);
        entered_wake_.wait(lock, [this] { return entered_; });
    }
    void Open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        wake_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable entered_wake_;
    bool open_ = false;
    bool entered_ = false;
};

} // namespace

class DiskWindowTest : public QObject {
    Q_OBJECT

private slots:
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

private:
    void Open();
    // Reads the folder into the window and waits for the list.
    void Choose(const QString& folder);
    QStringList Captions() const;
    QStringList Notes() const;

    std::unique_ptr<AppFixture> app_;
    std::unique_ptr<QTemporaryDir> disks_;
};

void DiskWindowTest::init() {
    app_ = std::make_unique<AppFixture>();
    disks_ = std::make_unique<QTemporaryDir>();
    QVERIFY(disks_->isValid());
}

void DiskWindowTest::cleanup() {
    app_.reset();
    disks_.reset();
}

void DiskWindowTest::Open() {
    app_->CreateForms();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QTest::keyClick(Form1->StringGrid1, Qt::Key_D, Qt::ControlModifier);
    QVERIFY(Form6->Visible());
}

void DiskWindowTest::Choose(const QString& folder) {
    Form6->ChooseFolder(folder);
    // The result comes as an event; waiting for it alone keeps thousands of runs quick.
    while (Form6->Reading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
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
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(Form6));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form6->LabeledEdit1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!Form6->Visible());
    QCOMPARE(app_->ReadData(), QByteArray("A\r\nB\r\nC\r\n"));
}

void DiskWindowTest::folderIsListedAndAdded_data() {
    QTest::addColumn<QString>("disk");
    QTest::addColumn<QStringList>("make");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("added");

    QTest::newRow("plain") << "CD-7" << QStringList{"b.txt", "a.txt", "docs/one", "docs/two"}
                           << QStringList{"docs", "a.txt", "b.txt"}
                           << QStringList{Utf8("2 элемента"), Utf8("5 байт"), Utf8("5 байт")}
                           << QStringList{"docs", "a.txt", "b.txt"};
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
    QStringList hidden{".hidden", ".config/x", "shown"};
#if defined(_WIN32)
    hidden << "System Volume Information/x";
#endif
    QTest::newRow("hidden and system items left out")
        << "Hid" << hidden << QStringList{"shown"} << QStringList{Utf8("5 байт")}
        << QStringList{"shown"};
    QTest::newRow("empty") << "Nothing" << QStringList{} << QStringList{} << QStringList{}
                           << QStringList{};
}

void DiskWindowTest::folderIsListedAndAdded() {
    QFETCH(QString, disk);
    QFETCH(QStringList, make);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, notes);
    QFETCH(QStringList, added);

    const QByteArray before("X\r\nx\r\n1\r\nY\r\ny\r\n2\r\n");
    app_->WriteData(before);
    const QString folder = disks_->filePath(disk);
#if defined(_WIN32)
    // Wine gives files names beyond ASCII only under a UTF-8 locale of the system, and a
    // Russian Windows needs a Russian one: where ru_RU.UTF-8 is not made, it cannot.
    if (!QDir().mkpath(folder))
        QSKIP("The system cannot give a file this name here (wine without ru_RU.UTF-8).");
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
        const bool addable = added.contains(Form6->CheckListBox1->Item(i).caption);
        QCOMPARE(Form6->CheckListBox1->Checked(i), addable);
        QCOMPARE(Form6->CheckListBox1->Item(i).enabled, addable);
        // A refused item cannot be checked by hand either.
        Form6->CheckListBox1->SetChecked(i, true);
        QCOMPARE(Form6->CheckListBox1->Checked(i), addable);
    }
    QCOMPARE(Form6->LabeledEdit2->Text(), Bytes(disk));
    const QString date = added.isEmpty() && listed.isEmpty() ? QString() : kFileDate;
    QCOMPARE(Form6->LabeledEdit3->Text(), Bytes(date));
    QCOMPARE(Form6->Label1->Caption(), QString());

    MessageBoxCatcher boxes;
    Form6->BitBtn1->Click();
    QByteArray expected = before;
    for (const QString& name : added)
        expected += Entry(name, disk, date);
    QCOMPARE(app_->ReadData(), expected);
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
    Form6->CheckListBox1->setCurrentIndex(Form6->CheckListBox1->model()->index(1, 0));
    QTest::keyClick(Form6->CheckListBox1, Qt::Key_Space);
    QVERIFY(!Form6->CheckListBox1->Checked(1));
    MessageBoxCatcher boxes;
    Form6->BitBtn1->Click();
    QCOMPARE(app_->ReadData(), Entry("a", "D", kFileDate) + Entry("c", "D", kFileDate));
    QCOMPARE(boxes.Texts(), QStringList{Utf8("Добавлено записей: 2.")});
}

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
    std::unique_ptr<FaultPlan> plan;
    if (item == "locked") {
        Make(folder, "inside");
        // Where the test may read anything (root, or Windows, where the folder's rights are
        // not permission bits), the system is made to refuse it.
        const bool refused =
            QFile::setPermissions(folder, QFileDevice::Permissions()) && !QDir(folder).isReadable();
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
    plan.reset();
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(Form6->CheckListBox1->Count(), 0);
    QCOMPARE(Form6->Label1->Caption(), QString());
    Form6->BitBtn1->Click();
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
        const ForeignLock held(app_->Path());
        Form6->BitBtn1->Click();
    }
    QCOMPARE(boxes.Texts(), QStringList{BoxFor(textfile::ErrorNumber::SharingViolation)});
    QCOMPARE(app_->ReadData(), QByteArray("A\r\nB\r\nC\r\n"));
    // The window stays with its list, and the next try adds all three.
    QVERIFY(Form6->Visible());
    Form6->BitBtn1->Click();
    QCOMPARE(app_->ReadData(), QByteArray("A\r\nB\r\nC\r\n") + Entry("a", "D", kFileDate) +
                                   Entry("b", "D", kFileDate) + Entry("c", "D", kFileDate));
}

void DiskWindowTest::ctrlZTakesTheWholeAdditionBack_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("entries");
    QTest::newRow("whole entries") << QByteArray("X\r\nx\r\n1\r\n") << 1;
    QTest::newRow("LF alone, an incomplete entry") << QByteArray("X\nx\n1\nY") << 2;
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
    if (before.isEmpty())
        QFile::remove(app_->Path());
    Choose(folder);
    {
        MessageBoxCatcher boxes;
        Form6->BitBtn1->Click();
        QCOMPARE(boxes.Texts(), QStringList{Utf8("Добавлено записей: 3.")});
    }
    QVERIFY(app_->ReadData() != before);

    MessageBoxCatcher boxes;
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(boxes.Texts(), QStringList());
    // All three go at once, and every byte that was there before is back.
    QCOMPARE(app_->ReadData(), before);
    QCOMPARE(Form1->StringGrid1->RowCount(), std::max(2, entries + 1));
    QCOMPARE(Form1->StringGrid1->Cell(1, 1), entries == 0 ? "" : "X");
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(boxes.Texts(), QStringList{Utf8("Нечего отменять.")});
    QCOMPARE(app_->ReadData(), before);
}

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
    Gate gate;
    MessageBoxCatcher boxes;
    {
        FaultPlan plan;
        plan.Before(FaultPlan::Call::List, 1, [&gate] { gate.Wait(); });
        Form6->ChooseFolder(folder);
        gate.WaitEntered();
        QVERIFY(Form6->Reading());
        QCOMPARE(Form6->Label1->Caption(), Utf8("Чтение…"));
        // The window answers while the disk is read, and goes back at once.
        QTest::keyClick(Form6->LabeledEdit1, Qt::Key_Escape);
        QVERIFY(!Form6->Visible());
        gate.Open();
        QTest::qWait(200);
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
    Gate gate;
    {
        FaultPlan plan;
        plan.Before(FaultPlan::Call::List, 1, [&gate] { gate.Wait(); });
        Form6->ChooseFolder(slow);
        gate.WaitEntered();
        Form6->ChooseFolder(fast);
        gate.Open();
        QTRY_VERIFY_WITH_TIMEOUT(!Form6->Reading(), 20000);
        QTest::qWait(100);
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
    // ISO 9660 keeps a year well before 2031, so these are older than the others.
    QCOMPARE(QProcess::execute("touch", {"-d", "2006-03-04 12:00", content + "/Extras",
                                         content + "/Extras/trailer.avi",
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
    QString how;
    QProcess mount;
    mount.setStandardErrorFile(QProcess::nullDevice());
    mount.start("mount", {"-o", "loop,ro", "-t", "iso9660", image, mountPoint});
    if (::geteuid() == 0 && mount.waitForFinished() && mount.exitStatus() == QProcess::NormalExit &&
        mount.exitCode() == 0) {
        unmount = {"umount", mountPoint};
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
    }
    struct Unmount {
        QStringList command;
        ~Unmount() { QProcess::execute(command.front(), command.mid(1)); }
    } unmounted{unmount};

    Open();
    Choose(mountPoint);
    QCOMPARE(Captions(), (QStringList{"Extras", Utf8("Ёжик в тумане.avi")}));
    QCOMPARE(Form6->LabeledEdit2->Text(), Bytes(label));
    MessageBoxCatcher boxes;
    Form6->BitBtn1->Click();
    QCOMPARE(app_->ReadData(), Entry("Extras", label, "04.03.2006") +
                                   Entry(Utf8("Ёжик в тумане.avi"), label, "04.03.2006"));
#endif
}

// A drive's root, whose label the system reads from the drive: under wine the drive that
// scripts/test-windows gives the test, with the label it wrote there.
void DiskWindowTest::driveRootShowsItsLabel() {
#if !defined(_WIN32)
    QSKIP("Drives with labels are Windows'; here the disk image's test reads a label.");
#else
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
#endif
}

void DiskWindowTest::layout() {
    Open();
    QCOMPARE(Form6->size(), QSize(481, 361));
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

QTEST_MAIN(DiskWindowTest)
#include "tst_diskwindow.moc"
