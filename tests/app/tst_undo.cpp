// Ctrl+Z in the main window: the file as it was just before the last delete, byte for byte,
// while the file is still as that delete left it, and only then.

#include "FileIdentity.h"
#include "support/AppFixture.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include "vcl/BitBtn.h"
#include "vcl/LabeledEdit.h"
#include "vcl/grid/StringGrid.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTest>

namespace {

const QString kNothingToUndo = QString::fromUtf8("Нечего отменять.");

// A file that is not there has no identity: an empty one.
test_support::FileIdentity IdentityOf(const QString& path) {
    if (!QFile::exists(path))
        return {};
    return test_support::IdentityOf(QFile::encodeName(path).toStdString());
}

} // namespace

class UndoTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void undoGivesTheOldFileBack_data();
    void undoGivesTheOldFileBack();
    void nothingToUndo_data();
    void nothingToUndo();
    void deleteThatDeletedNothingKeepsTheUndo();
    void heldFileFailsAndCanBeTriedAgain();

private:
    // Deletes the entry with that number through the delete window; returns the boxes' texts.
    QStringList Delete(const QString& number);
    // Ctrl+Z in the main window; returns the boxes shown.
    QStringList Undo(QList<int>* icons = nullptr, QStringList* captions = nullptr);
    QStringList GridColumn(int col) const;
    QStringList Leftovers() const;

    std::unique_ptr<AppFixture> app_;
};

void UndoTest::init() {
    app_ = std::make_unique<AppFixture>();
}

void UndoTest::cleanup() {
    app_.reset();
}

QStringList UndoTest::Delete(const QString& number) {
    MessageBoxCatcher boxes;
    QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton);
    Form3->LabeledEdit1->setFocus();
    TypeText(Form3->LabeledEdit1, number);
    QTest::mouseClick(Form3->BitBtn1, Qt::LeftButton);
    return boxes.Texts();
}

QStringList UndoTest::Undo(QList<int>* icons, QStringList* captions) {
    MessageBoxCatcher boxes;
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Z, Qt::ControlModifier);
    if (icons)
        *icons = boxes.Icons();
    if (captions)
        *captions = boxes.Captions();
    return boxes.Texts();
}

QStringList UndoTest::GridColumn(int col) const {
    QStringList texts;
    const vcl::TStringGrid& grid = *Form1->StringGrid1;
    for (int row = 1; row < grid.RowCount(); ++row)
        texts << QString::fromStdString(grid.Cell(col, row));
    return texts;
}

QStringList UndoTest::Leftovers() const {
    QStringList names =
        QDir(app_->Path(".")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll("data.txt");
    return names;
}

void UndoTest::undoGivesTheOldFileBack_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("currentRow");

    QTest::newRow("plain") << QByteArray("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\nc\r\n3\r\nz\r\n") << "2"
                           << QStringList{"a", "b", "c"} << 2;
    QTest::newRow("LF-only lines and lone CRs") << QByteArray("a\n1\nx\nb\r2\n2\ny\r\r\nc\n3\r\nz")
                                                << "1" << QStringList{"a", "b2", "c"} << 1;
    QTest::newRow("bytes after a Ctrl-Z")
        << QByteArray("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n\x1Atail\r\n\0more", 31) << "2"
        << QStringList{"a", "b"} << 2;
    QTest::newRow("duplicates deleted together come back in their places")
        << QByteArray("b\r\n2\r\ny\r\na\r\n1\r\nx\r\nc\r\n3\r\nz\r\na\r\n1\r\nx\r\n") << "4"
        << QStringList{"b", "a", "c", "a"} << 2;
    QTest::newRow("the only entry, incomplete")
        << QByteArray("a\r\n1") << "1" << QStringList{"a"} << 1;
}

void UndoTest::undoGivesTheOldFileBack() {
    QFETCH(QByteArray, before);
    QFETCH(QString, key);
    QFETCH(QStringList, names);
    QFETCH(int, currentRow);
    app_->WriteData(before);
    app_->CreateForms();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QCOMPARE(Delete(key), QStringList());
    QVERIFY(app_->ReadData() != before);

    QCOMPARE(Undo(), QStringList());
    QCOMPARE(app_->ReadData(), before);
    QCOMPARE(GridColumn(1), names);
    QStringList numbers;
    for (int i = 1; i <= names.size(); ++i)
        numbers << QString::number(i);
    QCOMPARE(GridColumn(0), numbers);
    QCOMPARE(Form1->StringGrid1->Row(), currentRow);
    QCOMPARE(Leftovers(), QStringList());

    // One level: the next Ctrl+Z does not redo.
    QCOMPARE(Undo(), QStringList{kNothingToUndo});
    QCOMPARE(app_->ReadData(), before);
}

void UndoTest::nothingToUndo_data() {
    QTest::addColumn<QString>("since");
    QTest::newRow("no delete made") << "nothing";
    QTest::newRow("after an add") << "add";
    QTest::newRow("after another opening's append") << "append";
    QTest::newRow("after an edit that keeps the size and the time") << "edit";
    QTest::newRow("after another program's rewrite") << "replace";
    QTest::newRow("after the file was removed") << "remove";
    QTest::newRow("after an undo") << "undo";
}

void UndoTest::nothingToUndo() {
    QFETCH(QString, since);
    const QByteArray before("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n");
    app_->WriteData(before);
    app_->CreateForms();
    if (since != "nothing")
        QCOMPARE(Delete("1"), QStringList());
    const QString path = app_->Path();
    if (since == "add") {
        MessageBoxCatcher boxes;
        Form1->BitBtn1->Click();
        Form2->LabeledEdit1->setText("c");
        Form2->BitBtn1->Click();
        Form2->BitBtn2->Click();
        QCOMPARE(boxes.Texts(), QStringList());
    } else if (since == "append") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write("c\r\n3\r\nz\r\n");
    } else if (since == "edit") {
        // Same size, same modification time, one byte else: only the bytes tell.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
        QVERIFY(file.seek(0));
        file.write("B");
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        file.close();
    } else if (since == "replace") {
        WriteFile(path + ".new", "b\r\n2\r\nY\r\n");
        // Windows renames over no file, so the old one goes first.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(path + ".new", path));
    } else if (since == "remove") {
        QVERIFY(QFile::remove(path));
    } else if (since == "undo") {
        QCOMPARE(Undo(), QStringList());
    }
    const QByteArray now = app_->ReadData();
    const test_support::FileIdentity identity = IdentityOf(path);

    QList<int> icons;
    QStringList captions;
    QCOMPARE(Undo(&icons, &captions), QStringList{kNothingToUndo});
    QCOMPARE(icons, QList<int>{QMessageBox::Information});
    QCOMPARE(captions, QStringList{ProgramTitle()});
    // Nothing written.
    QCOMPARE(app_->ReadData(), now);
    QVERIFY(IdentityOf(path) == identity);
    QCOMPARE(Leftovers(), QStringList());
}

void UndoTest::deleteThatDeletedNothingKeepsTheUndo() {
    const QByteArray before("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n");
    app_->WriteData(before);
    app_->CreateForms();
    QCOMPARE(Delete("2"), QStringList());
    QCOMPARE(Delete("7"), QStringList());
    QCOMPARE(app_->ReadData(), QByteArray("a\r\n1\r\nx\r\n"));
    QCOMPARE(Undo(), QStringList());
    QCOMPARE(app_->ReadData(), before);
}

void UndoTest::heldFileFailsAndCanBeTriedAgain() {
    const QByteArray before("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n");
    app_->WriteData(before);
    app_->CreateForms();
    QCOMPARE(Delete("1"), QStringList());
    const QByteArray deleted = app_->ReadData();
    {
        ForeignLock lock(app_->Path());
        QCOMPARE(Undo(), QStringList{"I/O error 32."});
    }
    QCOMPARE(app_->ReadData(), deleted);
    QCOMPARE(GridColumn(1), QStringList{"b"});
    QCOMPARE(Leftovers(), QStringList());

    QCOMPARE(Undo(), QStringList());
    QCOMPARE(app_->ReadData(), before);
    QCOMPARE(GridColumn(1), (QStringList{"a", "b"}));
}

QTEST_MAIN(UndoTest)
#include "tst_undo.moc"
