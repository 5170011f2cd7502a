// A disk the catalogue holds, read anew in the disk window: the box that offers it and its
// count, the question, the file byte for byte against a model written from the rules of the
// update, its undo and redo, the refusals and failures that leave the file as it was, and the
// window opened for a disk.

#include "support/AppFixture.h"

#include "Unit1.h"
#include "Unit3.h"
#include "Unit6.h"
#include "Unit8.h"

#include "textfile/ErrorNumber.h"
#include "textfile/InOutError.h"
#include "vcl/Application.h"
#include "vcl/BitBtn.h"
#include "vcl/CheckListBox.h"
#include "vcl/CodePageText.h"
#include "vcl/LabeledEdit.h"
#include "vcl/ListView.h"
#include "vcl/grid/StringGrid.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>

namespace {

const QDateTime kFileTime(QDate(2031, 5, 17), QTime(12, 0));
const QByteArray kFileDate("17.05.2031");

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// A file of five bytes, as old as every other the tests make.
void Make(const QString& folder, const QString& name) {
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + QLatin1Char('/') + name);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.fileName()));
    QCOMPARE(file.write("12345"), qint64(5));
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(kFileTime, QFileDevice::FileModificationTime));
}

QByteArray Entry(const QByteArray& name, const QByteArray& disk, const QByteArray& date) {
    return name + "\r\n" + disk + "\r\n" + date + "\r\n";
}

QString BoxFor(int number) {
    return vcl::TApplication::MessageText(
        QString::fromStdString(textfile::EInOutError::MessageFor(number)));
}

// The file as reading it gives it: entries of three lines up to a Ctrl-Z where an entry would
// begin, each with its bytes as they stand and its texts (a line's text is its bytes without
// the LF and without any CR); then the bytes from the Ctrl-Z on.
struct ModelEntry {
    QByteArray bytes;
    QByteArray name;
    QByteArray disk;
};

struct ModelFile {
    std::vector<ModelEntry> entries;
    QByteArray tail;
};

ModelFile Parse(const QByteArray& file) {
    ModelFile model;
    qsizetype at = 0;
    while (at < file.size()) {
        if (file[at] == '\x1a') {
            model.tail = file.mid(at);
            break;
        }
        ModelEntry entry;
        for (int line = 0; line < 3 && at < file.size(); ++line) {
            const qsizetype lf = file.indexOf('\n', at);
            const qsizetype end = lf < 0 ? file.size() : lf + 1;
            const QByteArray bytes = file.mid(at, end - at);
            entry.bytes += bytes;
            QByteArray text = bytes;
            text.replace("\n", "").replace("\r", "");
            if (line == 0)
                entry.name = text;
            if (line == 1)
                entry.disk = text;
            at = end;
        }
        model.entries.push_back(entry);
    }
    return model;
}

// What the update makes of the file: every entry of the disk goes, and the new entries, in
// the list's order, stand where the first of them stood; everything else as it was.
QByteArray Updated(const QByteArray& before, const QByteArray& disk, const QList<QByteArray>& names,
                   const QByteArray& date) {
    const ModelFile model = Parse(before);
    QByteArray after;
    bool placed = false;
    for (const ModelEntry& entry : model.entries) {
        if (entry.disk != disk) {
            after += entry.bytes;
            continue;
        }
        if (placed)
            continue;
        placed = true;
        for (const QByteArray& name : names)
            after += Entry(name, disk, date);
    }
    return after + model.tail;
}

// The question, its counts by name as often as each stands.
QString Question(const QByteArray& before, const QByteArray& disk, const QList<QByteArray>& names) {
    std::map<QByteArray, int> balance;
    int old = 0;
    for (const ModelEntry& entry : Parse(before).entries)
        if (entry.disk == disk) {
            ++balance[entry.name];
            ++old;
        }
    int added = 0;
    for (const QByteArray& name : names) {
        if (balance[name] > 0)
            --balance[name];
        else
            ++added;
    }
    int gone = 0;
    for (const auto& [name, left] : balance)
        gone += left;
    return Utf8("Диск «%1»: было записей %2, станет %3 (новых: %4, исчезнувших: %5). Заменить?")
        .arg(vcl::CodePageText::ToQString(disk.toStdString()))
        .arg(old)
        .arg(names.size())
        .arg(added)
        .arg(gone);
}

// The number of the first entry of the disk, from 1.
int FirstOf(const QByteArray& before, const QByteArray& disk) {
    const ModelFile model = Parse(before);
    for (std::size_t i = 0; i < model.entries.size(); ++i)
        if (model.entries[i].disk == disk)
            return static_cast<int>(i) + 1;
    return 0;
}

} // namespace

class DiskUpdateTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void updateReplacesTheDisksEntries_data();
    void updateReplacesTheDisksEntries();
    void boxCountsTheDiskByteForByte_data();
    void boxCountsTheDiskByteForByte();
    void folderOfAKnownDiskChecksTheBox();
    void uncheckedBoxAppends();
    void answeredNoWritesNothing();
    void fileChangedMeanwhileWritesNothing();
    void failureLeavesTheFile_data();
    void failureLeavesTheFile();
    void filterAndSortStay();
    void showForDiskKeepsTheDisk();
    void disksWindowOpensItForTheDisk();

private:
    // The main window on the file, and the disk window reading a folder of these files; then
    // "Диск" holds the disk.
    void Open(const QByteArray& file, const QStringList& files, const QByteArray& disk);
    void Choose(const QString& folder);
    void WaitForTheRead();
    QString Folder() const { return disks_->filePath("disk"); }

    std::unique_ptr<AppFixture> app_;
    std::unique_ptr<QTemporaryDir> disks_;
};

void DiskUpdateTest::init() {
    app_ = std::make_unique<AppFixture>();
    disks_ = std::make_unique<QTemporaryDir>();
    QVERIFY(disks_->isValid());
}

void DiskUpdateTest::cleanup() {
    app_.reset();
    disks_.reset();
}

void DiskUpdateTest::Choose(const QString& folder) {
    Form6->ChooseFolder(folder);
    WaitForTheRead();
}

// The result comes as an event; a minute, as under wine on a busy machine the first read of a
// run has taken more than 20 s.
void DiskUpdateTest::WaitForTheRead() {
    QTRY_VERIFY2_WITH_TIMEOUT(!Form6->Reading(), "the folder's read to end", 60000);
}

void DiskUpdateTest::Open(const QByteArray& file, const QStringList& files,
                          const QByteArray& disk) {
    app_->WriteData(file);
    QVERIFY(QDir().mkpath(Folder()));
    for (const QString& name : files)
        Make(Folder(), name);
    app_->CreateForms();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QTest::keyClick(Form1->StringGrid1, Qt::Key_D, Qt::ControlModifier);
    QVERIFY(Form6->Visible());
    Choose(Folder());
    QCOMPARE(Form6->CheckListBox1->Count(), files.size());
    Form6->LabeledEdit2->SetText(disk.toStdString());
}

void DiskUpdateTest::updateReplacesTheDisksEntries_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("disk");
    // The folder's files, in the order the list shows them.
    QTest::addColumn<QStringList>("files");

    const QByteArray others = Entry("X", "x", "1") + Entry("Y", "y", "2");
    const QByteArray ab = Entry("a", "CD-7", "01.01.2001") + Entry("b", "CD-7", "01.01.2001");
    QTest::newRow("the same contents") << Entry("X", "x", "1") + ab + Entry("Y", "y", "2")
                                       << QByteArray("CD-7") << QStringList{"a", "b"};
    QTest::newRow("files added") << Entry("X", "x", "1") + ab << QByteArray("CD-7")
                                 << QStringList{"a", "b", "c", "d"};
    QTest::newRow("files removed")
        << ab + Entry("c", "CD-7", "1") + others << QByteArray("CD-7") << QStringList{"b"};
    QTest::newRow("files renamed")
        << others + ab << QByteArray("CD-7") << QStringList{"a", "b2", "c"};
    QTest::newRow("everything gone: the disk's entries all go")
        << Entry("X", "x", "1") + ab + Entry("Y", "y", "2") << QByteArray("CD-7") << QStringList{};
    QTest::newRow("the disk is the whole file") << ab << QByteArray("CD-7") << QStringList{"c"};
    // Its twins by case and by a space are other disks, and stay where they are.
    QTest::newRow("the disk's entries spread among others")
        << Entry("X", "x", "1") + Entry("a", "CD-7", "1") + Entry("p", "cd-7", "1") +
               Entry("Y", "y", "2") + Entry("b", "CD-7", "2") + Entry("q", "CD-7 ", "1") +
               Entry("Z", "z", "3") + Entry("c", "CD-7", "3")
        << QByteArray("CD-7") << QStringList{"a", "c", "d"};
    QTest::newRow("a name twice among the old, once among the new")
        << Entry("a", "D", "1") + Entry("a", "D", "1") + Entry("b", "D", "1") + others
        << QByteArray("D") << QStringList{"a"};
    QTest::newRow("LF lines and a Ctrl-Z tail")
        << QByteArray("X\nx\n1\na\nCD-7\n1\r\nY\r\ny\n2\nb\r\nCD-7\n2\n\x1a"
                      "c\r\nCD-7\r\n3\r\n")
        << QByteArray("CD-7") << QStringList{"a", "z"};
    QTest::newRow("lone CRs read as nothing")
        << QByteArray("X\rx\r\nC\rD-7\r\n1\r\nY\r\ny\r\n2\r\n") << QByteArray("CD-7")
        << QStringList{"n"};
    QTest::newRow("an incomplete last entry of the disk")
        << others + QByteArray("z\r\nCD-7") << QByteArray("CD-7") << QStringList{"a", "b"};
    QTest::newRow("a Cyrillic disk")
        << others + Entry(FileBytes(Utf8("Ёжик")), FileBytes(Utf8("Фильмы 2006")), "1")
        << FileBytes(Utf8("Фильмы 2006")) << QStringList{"a"};
}

void DiskUpdateTest::updateReplacesTheDisksEntries() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, disk);
    QFETCH(QStringList, files);

    Open(before, files, disk);
    const ModelFile model = Parse(before);
    const int old = static_cast<int>(
        std::count_if(model.entries.begin(), model.entries.end(),
                      [&](const ModelEntry& entry) { return entry.disk == disk; }));
    QVERIFY(!Form6->CheckBox3->isHidden());
    QVERIFY(Form6->CheckBox3->isChecked());
    QCOMPARE(Form6->CheckBox3->text(), Utf8("Заменить записи этого диска (%1)").arg(old));

    QList<QByteArray> names;
    for (const QString& file : files)
        names << FileBytes(file);
    const QByteArray date = files.isEmpty() ? QByteArray() : kFileDate;
    const QByteArray expected = Updated(before, disk, names, date);
    {
        MessageBoxCatcher boxes;
        Form6->BitBtn1->Click();
        QCOMPARE(boxes.Texts(),
                 (QStringList{Question(before, disk, names),
                              Utf8("Диск обновлён: записей %1.").arg(files.size())}));
        QCOMPARE(boxes.Buttons().value(0), Utf8("Да|Нет"));
    }
    QCOMPARE(app_->ReadData(), expected);
    QVERIFY(!Form6->Visible());
    QCOMPARE(QDir(app_->Path(".")).entryList(QDir::Files | QDir::Hidden), QStringList{"data.txt"});

    // The grid shows the new file, at the first new entry.
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    const int first = FirstOf(before, disk);
    const ModelFile now = Parse(expected);
    QCOMPARE(grid.RowCount(), std::max<int>(2, static_cast<int>(now.entries.size()) + 1));
    if (!files.isEmpty()) {
        QCOMPARE(grid.Row(), first);
        QCOMPARE(grid.Cell(1, grid.Row()), names.front().toStdString());
        QCOMPARE(grid.Cell(2, grid.Row()), disk.toStdString());
    }

    // One change: Ctrl+Z brings every byte back, Ctrl+Y makes it again.
    MessageBoxCatcher boxes;
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(app_->ReadData(), before);
    QCOMPARE(grid.Row(), first);
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(boxes.Texts(), QStringList{Utf8("Нечего отменять.")});
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(app_->ReadData(), expected);
    QCOMPARE(boxes.Texts(), QStringList{Utf8("Нечего отменять.")});
}

void DiskUpdateTest::boxCountsTheDiskByteForByte_data() {
    QTest::addColumn<QString>("typed");
    // 0: the box is not shown.
    QTest::addColumn<int>("count");

    QTest::newRow("a disk of the catalogue") << "CD-7" << 3;
    QTest::newRow("its twin by case") << "cd-7" << 1;
    QTest::newRow("with a space more") << "CD-7 " << 0;
    QTest::newRow("a part of it") << "CD" << 0;
    QTest::newRow("a disk of no entry") << "CD-8" << 0;
    QTest::newRow("Cyrillic") << Utf8("Фильмы 2006") << 2;
    // Longer than a cell keeps inside its handle, and longer than the arena keeps.
    QTest::newRow("a long text") << Utf8("Диск с фильмами, том второй") << 1;
    QTest::newRow("a very long text") << QString(70000, QLatin1Char('L')) << 1;
    // An empty field names no disk, though entries without a disk are there.
    QTest::newRow("empty") << QString() << 0;
}

void DiskUpdateTest::boxCountsTheDiskByteForByte() {
    QFETCH(QString, typed);
    QFETCH(int, count);
    const QByteArray file =
        Entry("a", "CD-7", "1") + Entry("b", "cd-7", "1") +
        Entry("c", FileBytes(Utf8("Фильмы 2006")), "1") + Entry("d", "CD-7", "1") +
        Entry("e", "", "1") + Entry("f", FileBytes(Utf8("Диск с фильмами, том второй")), "1") +
        Entry("g", QByteArray(70000, 'L'), "1") + Entry("h", FileBytes(Utf8("Фильмы 2006")), "1") +
        Entry("i", "", "") + Entry("j", "CD-7", "1");
    Open(file, {"a"}, "X");
    QVERIFY(Form6->CheckBox3->isHidden());
    // Key by key, as the user types it.
    Form6->LabeledEdit2->setFocus();
    Form6->LabeledEdit2->selectAll();
    QTest::keyClick(Form6->LabeledEdit2, Qt::Key_Delete);
    if (typed.size() < 100)
        TypeText(Form6->LabeledEdit2, typed);
    else
        Form6->LabeledEdit2->setText(typed);
    QCOMPARE(Form6->LabeledEdit2->Text(), Bytes(typed));
    QCOMPARE(!Form6->CheckBox3->isHidden(), count > 0);
    if (count == 0)
        return;
    QVERIFY(Form6->CheckBox3->isVisible());
    QVERIFY(Form6->CheckBox3->isChecked());
    QCOMPARE(Form6->CheckBox3->text(), Utf8("Заменить записи этого диска (%1)").arg(count));
    // Unchecked, it stays so while the field names a disk; gone and back, it is checked.
    Form6->CheckBox3->setChecked(false);
    Form6->LabeledEdit2->setText(typed + QLatin1Char('?'));
    QVERIFY(Form6->CheckBox3->isHidden());
    Form6->LabeledEdit2->setText(typed);
    QVERIFY(Form6->CheckBox3->isChecked());
}

// Ctrl+D on a disk the catalogue has: its folder's name, as the read gives "Диск", brings the
// box, and "Добавить" asks.
void DiskUpdateTest::folderOfAKnownDiskChecksTheBox() {
    const QByteArray before = Entry("old", "CD-7", "1") + Entry("X", "x", "1");
    app_->WriteData(before);
    const QString folder = disks_->filePath("CD-7");
    Make(folder, "new");
    app_->CreateForms();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QTest::keyClick(Form1->StringGrid1, Qt::Key_D, Qt::ControlModifier);
    QVERIFY(Form6->CheckBox3->isHidden());
    Choose(folder);
    QCOMPARE(Form6->LabeledEdit2->Text(), "CD-7");
    QVERIFY(Form6->CheckBox3->isVisible());
    QVERIFY(Form6->CheckBox3->isChecked());
    QCOMPARE(Form6->CheckBox3->text(), Utf8("Заменить записи этого диска (1)"));
    MessageBoxCatcher boxes;
    QTest::keyClick(Form6->LabeledEdit1, Qt::Key_Return);
    QCOMPARE(boxes.Texts(),
             (QStringList{Utf8("Диск «CD-7»: было записей 1, станет 1 (новых: 1, исчезнувших: "
                               "1). Заменить?"),
                          Utf8("Диск обновлён: записей 1.")}));
    QCOMPARE(app_->ReadData(), Entry("new", "CD-7", kFileDate) + Entry("X", "x", "1"));
    // Shown again, the window reads the folder again and offers the disk again, checked.
    QTest::keyClick(Form1->StringGrid1, Qt::Key_D, Qt::ControlModifier);
    WaitForTheRead();
    QVERIFY(Form6->CheckBox3->isVisible());
    QVERIFY(Form6->CheckBox3->isChecked());
}

void DiskUpdateTest::uncheckedBoxAppends() {
    const QByteArray before = Entry("a", "CD-7", "1") + Entry("X", "x", "1");
    Open(before, {"a", "b"}, "CD-7");
    Form6->CheckBox3->setFocus();
    QTest::keyClick(Form6->CheckBox3, Qt::Key_Space);
    QVERIFY(!Form6->CheckBox3->isChecked());
    MessageBoxCatcher boxes;
    Form6->BitBtn1->Click();
    QCOMPARE(boxes.Texts(), QStringList{Utf8("Добавлено записей: 2.")});
    QCOMPARE(app_->ReadData(),
             before + Entry("a", "CD-7", kFileDate) + Entry("b", "CD-7", kFileDate));
}

void DiskUpdateTest::answeredNoWritesNothing() {
    const QByteArray before = Entry("a", "CD-7", "1") + Entry("X", "x", "1");
    Open(before, {"b"}, "CD-7");
    {
        MessageBoxCatcher boxes(Qt::Key_Escape);
        Form6->BitBtn1->Click();
        QCOMPARE(boxes.Texts().size(), 1);
    }
    QCOMPARE(app_->ReadData(), before);
    QVERIFY(Form6->Visible());
    QCOMPARE(Form6->CheckListBox1->Count(), 1);
    MessageBoxCatcher boxes;
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(boxes.Texts(), QStringList{Utf8("Нечего отменять.")});
}

// Another program changed the disk's entries after the grid showed them: nothing is written,
// and the grid shows the file as it is.
void DiskUpdateTest::fileChangedMeanwhileWritesNothing() {
    const QByteArray before = Entry("X", "x", "1") + Entry("a", "CD-7", "1");
    Open(before, {"b"}, "CD-7");
    const QByteArray changed = Entry("X", "x", "1") + Entry("a2", "CD-7", "1");
    app_->WriteData(changed);
    MessageBoxCatcher boxes;
    Form6->BitBtn1->Click();
    QCOMPARE(boxes.Texts().size(), 2);
    QCOMPARE(boxes.Texts().at(1), Utf8("Записи изменились в файле, каталог показан заново."));
    QCOMPARE(app_->ReadData(), changed);
    QCOMPARE(Form1->StringGrid1->Cell(1, 2), "a2");
    QVERIFY(Form6->Visible());
    // Asked again, it replaces what the file holds now.
    Form6->BitBtn1->Click();
    QCOMPARE(app_->ReadData(), Entry("X", "x", "1") + Entry("b", "CD-7", kFileDate));
}

void DiskUpdateTest::failureLeavesTheFile_data() {
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<int>("number");
    QTest::newRow("held by another program")
        << "held" << int(textfile::ErrorNumber::SharingViolation);
    QTest::newRow("a full disk") << "full" << int(textfile::ErrorNumber::DiskFull);
}

void DiskUpdateTest::failureLeavesTheFile() {
    QFETCH(QString, obstacle);
    QFETCH(int, number);
    const QByteArray before = Entry("a", "CD-7", "1") + QByteArray("X\nx\n1\n");
    Open(before, {"a", "b", "c"}, "CD-7");
    {
        MessageBoxCatcher boxes;
        std::unique_ptr<FileSizeLimit> limit;
        std::unique_ptr<ForeignLock> lock;
        if (obstacle == "full")
            limit = std::make_unique<FileSizeLimit>(before.size() + 8);
        else
            lock = std::make_unique<ForeignLock>(app_->Path());
        Form6->BitBtn1->Click();
        QCOMPARE(boxes.Texts().size(), 2);
        QCOMPARE(boxes.Texts().at(1), BoxFor(number));
    }
    QCOMPARE(app_->ReadData(), before);
    QCOMPARE(QDir(app_->Path(".")).entryList(QDir::Files | QDir::Hidden), QStringList{"data.txt"});
    QVERIFY(Form6->Visible());
    {
        MessageBoxCatcher boxes;
        QTest::keyClick(Form1->StringGrid1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(boxes.Texts(), QStringList{Utf8("Нечего отменять.")});
    }
    // The next try goes through.
    MessageBoxCatcher boxes;
    Form6->BitBtn1->Click();
    QCOMPARE(app_->ReadData(), Entry("a", "CD-7", kFileDate) + Entry("b", "CD-7", kFileDate) +
                                   Entry("c", "CD-7", kFileDate) + QByteArray("X\nx\n1\n"));
}

// The grid's sort and filter stay through the update, which shows through them as an add does.
void DiskUpdateTest::filterAndSortStay() {
    const QByteArray before = Entry("m", "CD-7", "1") + Entry("xa", "x", "1") +
                              Entry("mm", "CD-7", "1") + Entry("xb", "x", "1");
    Open(before, {"m1", "m2", "n"}, "CD-7");
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    grid.SortBy(1, true);
    grid.FilterBy("m");
    QTRY_VERIFY(!grid.Filtering());
    QCOMPARE(grid.RowCount(), 3);
    // The count is the catalogue's, not the rows a filter shows.
    Form6->LabeledEdit2->SetText("x");
    QCOMPARE(Form6->CheckBox3->text(), Utf8("Заменить записи этого диска (2)"));
    Form6->LabeledEdit2->SetText("CD-7");
    MessageBoxCatcher boxes;
    Form6->BitBtn1->Click();
    QCOMPARE(app_->ReadData(), Entry("m1", "CD-7", kFileDate) + Entry("m2", "CD-7", kFileDate) +
                                   Entry("n", "CD-7", kFileDate) + Entry("xa", "x", "1") +
                                   Entry("xb", "x", "1"));
    QTRY_VERIFY(!grid.Filtering());
    QCOMPARE(grid.ShownFilterText(), "m");
    QCOMPARE(grid.SortCol(), 1);
    QVERIFY(grid.SortDescending());
    QCOMPARE(grid.RowCount(), 3);
    QCOMPARE(grid.Cell(1, 1), "m2");
    QCOMPARE(grid.Cell(1, 2), "m1");
    QCOMPARE(grid.Cell(1, grid.Row()), "m1");
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(app_->ReadData(), before);
    QTRY_VERIFY(!grid.Filtering());
    QCOMPARE(grid.ShownFilterText(), "m");
    QCOMPARE(grid.Cell(1, 1), "mm");
}

// As the disks window's "Обновить…" opens it: "Диск" holds the disk, the folder is to be
// chosen, the box checked; and the folder read keeps the disk.
void DiskUpdateTest::showForDiskKeepsTheDisk() {
    const QByteArray before =
        Entry("a", "CD-7", "1") + Entry("X", "x", "1") + Entry("b", "CD-7", "1");
    Open(before, {"n"}, "CD-7");
    Form6->CheckBox3->setChecked(false);
    Form6->ShowForDisk("CD-7");
    QVERIFY(Form6->Visible());
    QCOMPARE(Form6->LabeledEdit1->text(), QString());
    QCOMPARE(Form6->CheckListBox1->Count(), 0);
    QCOMPARE(Form6->LabeledEdit2->Text(), "CD-7");
    QVERIFY(Form6->CheckBox3->isVisible());
    QVERIFY(Form6->CheckBox3->isChecked());
    QCOMPARE(Form6->CheckBox3->text(), Utf8("Заменить записи этого диска (2)"));
    // Nothing to add before a folder is read.
    {
        MessageBoxCatcher boxes;
        Form6->BitBtn1->Click();
        QCOMPARE(boxes.Texts(), QStringList());
        QCOMPARE(app_->ReadData(), before);
    }
    Choose(Folder());
    QCOMPARE(Form6->LabeledEdit2->Text(), "CD-7");
    QCOMPARE(Form6->LabeledEdit3->Text(), kFileDate.toStdString());
    MessageBoxCatcher boxes;
    Form6->BitBtn1->Click();
    QCOMPARE(boxes.Texts().value(1), Utf8("Диск обновлён: записей 1."));
    QCOMPARE(app_->ReadData(), Entry("n", "CD-7", kFileDate) + Entry("X", "x", "1"));
    // Opened by Ctrl+D again, the folder names the disk as before.
    QTest::keyClick(Form1->StringGrid1, Qt::Key_D, Qt::ControlModifier);
    Choose(Folder());
    QCOMPARE(Form6->LabeledEdit2->Text(), "disk");
}

// "Обновить…" in the disks window: the disk window for the current disk, the folder to be chosen.
void DiskUpdateTest::disksWindowOpensItForTheDisk() {
    const QByteArray before =
        Entry("a", "CD-7", "1") + Entry("X", "x", "1") + Entry("b", "CD-7", "1");
    app_->WriteData(before);
    QVERIFY(QDir().mkpath(Folder()));
    Make(Folder(), "n");
    app_->CreateForms();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    Form1->StringGrid1->setFocus();
    QTest::keyClick(Form1->StringGrid1, Qt::Key_K, Qt::ControlModifier);
    QVERIFY(Form8->isVisible());
    int index = -1;
    for (int i = 0; i < Form8->ListView1->Count(); ++i)
        if (Form8->ListView1->Item(i).cells.value(0) == "CD-7")
            index = i;
    QVERIFY(index >= 0);
    Form8->ListView1->SetItemIndex(index);
    QCOMPARE(Form8->BitBtn5->text(), Utf8("Обновить…"));
    QVERIFY(Form8->rect().contains(Form8->BitBtn5->geometry()));
    QTest::mouseClick(Form8->BitBtn5, Qt::LeftButton);
    QVERIFY(!Form8->isVisible());
    QVERIFY(Form6->Visible());
    QCOMPARE(Form6->LabeledEdit1->text(), QString());
    QCOMPARE(Form6->LabeledEdit2->Text(), "CD-7");
    QVERIFY(Form6->CheckBox3->isVisible());
    QVERIFY(Form6->CheckBox3->isChecked());
    QCOMPARE(Form6->CheckBox3->text(), Utf8("Заменить записи этого диска (2)"));
    Choose(Folder());
    MessageBoxCatcher boxes;
    Form6->BitBtn1->Click();
    QCOMPARE(app_->ReadData(), Entry("n", "CD-7", kFileDate) + Entry("X", "x", "1"));
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(app_->ReadData(), before);
}

QTEST_MAIN(DiskUpdateTest)
#include "tst_diskupdate.moc"
