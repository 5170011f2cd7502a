// The file system's odd corners under the real windows: a disk that fills up, also under an
// undo, a read-only file system, the folder removed while the program runs, a link and permission
// bits.

#include "support/AppFixture.h"
#include "support/SmallDisk.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include "vcl/BitBtn.h"
#include "vcl/LabeledEdit.h"
#include "vcl/grid/StringGrid.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kCatalogue("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n");

QStringList Names(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace

class FileSystemTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fullDiskKeepsEveryEntry();
    void undoOnAFullDiskWorksOnceThereIsRoom();
    void readOnlyFileSystemIsAccessDenied_data();
    void readOnlyFileSystemIsAccessDenied();
    void removedFolderIsReportedAndSurvived();
    void deleteKeepsLinkAndPermissions_data();
    void deleteKeepsLinkAndPermissions();

private:
    // Presses "Добавить" in the add window with the texts given; returns the boxes' texts.
    QStringList Add(const QString& name);
    // Deletes the entry with that number through the delete window; returns the boxes' texts.
    QStringList Delete(const QString& number);
    // Ctrl+Z in the main window; returns the boxes' texts.
    QStringList Undo();

    std::unique_ptr<AppFixture> app_;
};

void FileSystemTest::init() {
    app_ = std::make_unique<AppFixture>();
}

void FileSystemTest::cleanup() {
    app_.reset();
}

QStringList FileSystemTest::Add(const QString& name) {
    MessageBoxCatcher boxes;
    Form2->LabeledEdit1->setText(name);
    Form2->LabeledEdit2->setText("disk");
    Form2->LabeledEdit3->setText("date");
    Form2->BitBtn1->Click();
    return boxes.Texts();
}

QStringList FileSystemTest::Delete(const QString& number) {
    {
        // Back first, so that the grid shows the file as it is now; what that says is not
        // the delete's.
        MessageBoxCatcher back;
        Form3->BitBtn2->Click();
    }
    MessageBoxCatcher boxes;
    Form1->BitBtn2->Click();
    Form3->LabeledEdit1->setText(number);
    Form3->BitBtn1->Click();
    return boxes.Texts();
}

QStringList FileSystemTest::Undo() {
    MessageBoxCatcher boxes;
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Z, Qt::ControlModifier);
    return boxes.Texts();
}

void FileSystemTest::fullDiskKeepsEveryEntry() {
    constexpr long long kSize = 256 << 10;
    SmallDisk disk(app_->Path("disk"), kSize);
    if (!disk.Mounted())
        QSKIP(qPrintable(disk.Error()));
    const QString data = disk.Folder() + "/data.txt";
    // Room for the catalogue, but not twice: the rewrite of a delete must fail at first.
    WriteFile(disk.Folder() + "/ballast", QByteArray(kSize / 2, 'b'));
    QDir::setCurrent(disk.Folder());
    app_->CreateForms();

    const QString name = QString(1000, 'n');
    int added = 0;
    QByteArray before = ReadFile(data);
    for (;; ++added) {
        const QStringList boxes = Add(name + QString::number(added));
        if (!boxes.isEmpty()) {
            QCOMPARE(boxes, QStringList{"Disk full."});
            break;
        }
        before = ReadFile(data);
        QVERIFY(added < 1000);
    }
    QVERIFY(added > 10);
    QCOMPARE(ReadFile(data), before);
    QCOMPARE(before.count("\r\n"), 3 * added);
    QCOMPARE(Names(disk.Folder()), (QStringList{"ballast", "data.txt"}));
    // The fields keep what failed, for another try.
    QCOMPARE(Form2->LabeledEdit1->text(), name + QString::number(added));

    // No room for the new file of a delete: the old one stays whole.
    QCOMPARE(Delete("1"), QStringList{"Disk full."});
    QCOMPARE(ReadFile(data), before);
    QCOMPARE(Names(disk.Folder()), (QStringList{"ballast", "data.txt"}));

    // With room again, both work.
    QVERIFY(QFile::remove(disk.Folder() + "/ballast"));
    QCOMPARE(Delete("1"), QStringList());
    QCOMPARE(ReadFile(data), before.mid(before.indexOf("date\r\n") + 6));
    QCOMPARE(Add("after"), QStringList());
    QVERIFY(ReadFile(data).endsWith("after\r\ndisk\r\ndate\r\n"));
    QCOMPARE(Names(disk.Folder()), QStringList{"data.txt"});
    QDir::setCurrent(app_->Path("."));
}

void FileSystemTest::undoOnAFullDiskWorksOnceThereIsRoom() {
    constexpr long long kSize = 512 << 10;
    SmallDisk disk(app_->Path("disk"), kSize);
    if (!disk.Mounted())
        QSKIP(qPrintable(disk.Error()));
    const QString data = disk.Folder() + "/data.txt";
    QByteArray before;
    for (int i = 0; i < 1000; ++i)
        before += "entry " + QByteArray::number(i) + "\r\n" + QByteArray(80, 'd') + "\r\ndate\r\n";
    WriteFile(data, before);
    WriteFile(disk.Folder() + "/ballast", QByteArray(150 << 10, 'b'));
    QDir::setCurrent(disk.Folder());
    app_->CreateForms();
    QCOMPARE(Delete("1"), QStringList());
    const QByteArray deleted = ReadFile(data);
    QCOMPARE(deleted, before.mid(before.indexOf("date\r\n") + 6));

    // What is left now is too little for the undo's new file, which is made whole next to the
    // old one before it takes the name.
    WriteFile(disk.Folder() + "/more ballast", QByteArray(200 << 10, 'm'));
    QCOMPARE(Undo(), QStringList{"Disk full."});
    QCOMPARE(ReadFile(data), deleted);
    QCOMPARE(Names(disk.Folder()), (QStringList{"ballast", "data.txt", "more ballast"}));
    QCOMPARE(Form1->StringGrid1->RowCount(), 1000);

    // With room again it works.
    QVERIFY(QFile::remove(disk.Folder() + "/more ballast"));
    QCOMPARE(Undo(), QStringList());
    QCOMPARE(ReadFile(data), before);
    QCOMPARE(Names(disk.Folder()), (QStringList{"ballast", "data.txt"}));
    QCOMPARE(Form1->StringGrid1->RowCount(), 1001);
    QCOMPARE(Form1->StringGrid1->Row(), 1);
    QDir::setCurrent(app_->Path("."));
}

void FileSystemTest::readOnlyFileSystemIsAccessDenied_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("start-up reads") << "start-up" << true << QStringList();
    QTest::newRow("start-up cannot create")
        << "start-up" << false << QStringList{"File access denied."};
    QTest::newRow("add") << "add" << true << QStringList{"File access denied."};
    QTest::newRow("delete") << "delete" << true << QStringList{"File access denied."};
}

void FileSystemTest::readOnlyFileSystemIsAccessDenied() {
    QFETCH(QString, action);
    QFETCH(bool, withFile);
    QFETCH(QStringList, boxes);
    SmallDisk disk(app_->Path("disk"), 64 << 10);
    if (!disk.Mounted())
        QSKIP(qPrintable(disk.Error()));
    const QString data = disk.Folder() + "/data.txt";
    if (withFile)
        WriteFile(data, kCatalogue);
    if (!disk.MakeReadOnly())
        QSKIP(qPrintable(disk.Error()));
    QDir::setCurrent(disk.Folder());

    QStringList shown;
    {
        MessageBoxCatcher catcher;
        app_->CreateForms();
        shown = catcher.Texts();
    }
    if (action == "add")
        shown += Add("x");
    else if (action == "delete")
        shown += Delete("1");
    QCOMPARE(shown, boxes);
    QCOMPARE(ReadFile(data), withFile ? kCatalogue : QByteArray("<missing>"));
    QCOMPARE(Names(disk.Folder()), withFile ? QStringList{"data.txt"} : QStringList());
    // What was there is shown all the same.
    if (withFile)
        QCOMPARE(Form1->StringGrid1->Cell(1, 2), std::string("d"));
    QDir::setCurrent(app_->Path("."));
}

void FileSystemTest::removedFolderIsReportedAndSurvived() {
    const QString folder = app_->Path("gone");
    QVERIFY(QDir().mkpath(folder));
    WriteFile(folder + "/data.txt", kCatalogue);
    QDir::setCurrent(folder);
    app_->CreateForms();
    QCOMPARE(Add("x"), QStringList());

    QVERIFY(QDir(folder).removeRecursively());
    QCOMPARE(Add("y"), QStringList{"File not found."});
    QCOMPARE(Delete("1"), QStringList{"File not found."});
    {
        MessageBoxCatcher boxes;
        app_->DestroyForms();
        app_->CreateForms();
        QCOMPARE(boxes.Texts(), QStringList{"File not found."});
    }
    // Nothing was created anywhere, and the windows still work.
    QVERIFY(!QDir(folder).exists());
    QVERIFY(Form1->isEnabled());
    QDir::setCurrent(app_->Path("."));
    QCOMPARE(Add("z"), QStringList());
    QCOMPARE(app_->ReadData(), QByteArray("z\r\ndisk\r\ndate\r\n"));
}

void FileSystemTest::deleteKeepsLinkAndPermissions_data() {
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<int>("permissions");
    QTest::newRow("plain file, 0600") << false << 0600;
    QTest::newRow("plain file, 0644") << false << 0644;
    QTest::newRow("link, 0640") << true << 0640;
}

void FileSystemTest::deleteKeepsLinkAndPermissions() {
    QFETCH(bool, throughLink);
    QFETCH(int, permissions);
    const QString real = throughLink ? app_->Path("store/real.txt") : app_->Path();
    if (throughLink) {
        QVERIFY(QDir().mkpath(app_->Path("store")));
        QCOMPARE(::symlink("store/real.txt", "data.txt"), 0);
    }
    WriteFile(real, kCatalogue);
    QCOMPARE(::chmod(QFile::encodeName(real).constData(), static_cast<mode_t>(permissions)), 0);
    app_->CreateForms();
    QCOMPARE(Delete("1"), QStringList());
    QCOMPARE(ReadFile(real), QByteArray("d\r\ne\r\nf\r\n"));
    struct stat status {};
    QCOMPARE(::lstat(QFile::encodeName(real).constData(), &status), 0);
    QCOMPARE(static_cast<int>(status.st_mode & 07777), permissions);
    if (throughLink) {
        QCOMPARE(QFile::symLinkTarget(app_->Path()), real);
        QCOMPARE(Names(app_->Path("store")), QStringList{"real.txt"});
    }
    QCOMPARE(Names(app_->Path(".")),
             throughLink ? (QStringList{"data.txt", "store"}) : QStringList{"data.txt"});
}

QTEST_MAIN(FileSystemTest)
#include "tst_filesystem.moc"
