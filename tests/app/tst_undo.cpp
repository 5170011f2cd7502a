// Ctrl+Z in the main window: the file as it was just before the newest change of any kind (an
// add, a delete, an edit, an append of many entries at once), byte for byte, while the file is
// still as that change left it, and only then; step by step back to the start of the run.
// Ctrl+Y makes the change taken back last again, byte for byte, while the file is as the undo
// left it. Another program's change drops the whole history.

#include "FileIdentity.h"
#include "support/AppFixture.h"

#include "RecordFile.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit5.h"

#include "vcl/BitBtn.h"
#include "vcl/LabeledEdit.h"
#include "vcl/grid/StringGrid.h"

#include <algorithm>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTest>

namespace {

const QString kNothingToUndo = QString::fromUtf8("Нечего отменять.");
const QString kNothingToRedo = QString::fromUtf8("Нечего повторять.");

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
    void undoOfAnAddToNoFileLeavesItEmpty();
    void nothingToUndo_data();
    void nothingToUndo();
    void everyChangeIsUndoneNewestFirstAndRedone();
    void redoKeys_data();
    void redoKeys();
    void newChangeDropsWhatCouldBeRedone();
    void outsideChangeDropsTheWholeHistory_data();
    void outsideChangeDropsTheWholeHistory();
    void changeThatFailedKeepsTheUndoBefore_data();
    void changeThatFailedKeepsTheUndoBefore();
    void deleteThatDeletedNothingKeepsTheUndo();
    void heldFileFailsAndCanBeTriedAgain_data();
    void heldFileFailsAndCanBeTriedAgain();
    void heldFileFailsTheRedoAndCanBeTriedAgain();

private:
    // Makes a change of that kind ("delete N", "edit N", "add", "append") through the windows, or
    // as a feature that appends several entries at once does; returns the boxes' texts.
    QStringList Change(const QString& change);
    // Deletes the entry with that number through the delete window.
    QStringList Delete(const QString& number);
    // One entry through the add window, which stays open.
    QStringList Add(const QString& name);
    // Ctrl+Z in the main window; returns the boxes shown.
    QStringList Undo(QList<int>* icons = nullptr, QStringList* captions = nullptr);
    // Ctrl+Y, or another key that redoes; returns the boxes shown.
    QStringList Redo(int key = Qt::Key_Y, Qt::KeyboardModifiers held = Qt::ControlModifier);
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

QStringList UndoTest::Change(const QString& change) {
    if (change.startsWith("delete "))
        return Delete(change.mid(7));
    if (change == "add")
        return Add("new");
    MessageBoxCatcher boxes;
    if (change.startsWith("edit ")) {
        // F2 is the grid's, which takes the focus only in a shown window.
        Form1->Show();
        (void)QTest::qWaitForWindowExposed(Form1);
        Form1->StringGrid1->SetCurrent(1, change.mid(5).toInt());
        Form1->StringGrid1->setFocus();
        QTest::keyClick(Form1->StringGrid1, Qt::Key_F2);
        Form5->LabeledEdit1->SetText("E");
        Form5->LabeledEdit3->SetText("e");
        QTest::mouseClick(Form5->BitBtn1, Qt::LeftButton);
        return boxes.Texts();
    }
    textfile::TextFile file(RecordFileName);
    OpenForAppending(file);
    for (const char* name : {"i1", "i2", "i3"}) {
        file.WriteLn(name);
        file.WriteLn("d");
        file.WriteLn("t");
    }
    Form1->KeepChange(file.CloseKeepingChange(), 0);
    return boxes.Texts();
}

QStringList UndoTest::Delete(const QString& number) {
    MessageBoxCatcher boxes;
    QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton);
    Form3->LabeledEdit1->setFocus();
    TypeText(Form3->LabeledEdit1, number);
    QTest::mouseClick(Form3->BitBtn1, Qt::LeftButton);
    return boxes.Texts();
}

QStringList UndoTest::Add(const QString& name) {
    MessageBoxCatcher boxes;
    QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton);
    Form2->LabeledEdit1->setFocus();
    TypeText(Form2->LabeledEdit1, name);
    QTest::keyClick(Form2->LabeledEdit1, Qt::Key_Return);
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

QStringList UndoTest::Redo(int key, Qt::KeyboardModifiers held) {
    MessageBoxCatcher boxes;
    if (key < 0x80)
        QTest::keyClick(Form1->StringGrid1, static_cast<Qt::Key>(key), held);
    else
        QTest::sendKeyEvent(QTest::Press, Form1->StringGrid1, static_cast<Qt::Key>(key),
                            held & Qt::ShiftModifier ? QString(QChar(key))
                                                     : QString(QChar(key)).toLower(),
                            held);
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
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("currentRow");

    const QByteArray plain("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\nc\r\n3\r\nz\r\n");
    const QByteArray odd("a\n1\nx\nb\r2\n2\ny\r\r\nc\n3\r\nz");
    const QByteArray ctrlZ("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n\x1Atail\r\n\0more", 31);
    const QByteArray duplicates("b\r\n2\r\ny\r\na\r\n1\r\nx\r\nc\r\n3\r\nz\r\na\r\n1\r\nx\r\n");
    const QByteArray incomplete("a\r\n1");
    const QStringList abc{"a", "b", "c"};
    const QStringList odd3{"a", "b2", "c"};

    // A delete shows the first entry that came back.
    QTest::newRow("delete, plain") << plain << "delete 2" << abc << 2;
    QTest::newRow("delete, LF-only lines and lone CRs") << odd << "delete 1" << odd3 << 1;
    QTest::newRow("delete, bytes after a Ctrl-Z")
        << ctrlZ << "delete 2" << QStringList{"a", "b"} << 2;
    QTest::newRow("delete, duplicates come back in their places")
        << duplicates << "delete 4" << QStringList{"b", "a", "c", "a"} << 2;
    QTest::newRow("delete, the only entry, incomplete")
        << incomplete << "delete 1" << QStringList{"a"} << 1;

    // An edit shows the entry it changed.
    QTest::newRow("edit, plain") << plain << "edit 2" << abc << 2;
    QTest::newRow("edit, LF-only lines and lone CRs") << odd << "edit 2" << odd3 << 2;
    QTest::newRow("edit, in front of a Ctrl-Z") << ctrlZ << "edit 2" << QStringList{"a", "b"} << 2;
    QTest::newRow("edit, one of duplicates")
        << duplicates << "edit 4" << QStringList{"b", "a", "c", "a"} << 4;
    QTest::newRow("edit, the only entry, incomplete")
        << incomplete << "edit 1" << QStringList{"a"} << 1;

    // An add or an append shows the row before it: the last one left.
    for (const QString change : {"add", "append"}) {
        const QByteArray prefix = change.toLatin1() + ", ";
        QTest::newRow(prefix + "plain") << plain << change << abc << 3;
        QTest::newRow(prefix + "LF-only lines, lone CRs, no last line end")
            << odd << change << odd3 << 3;
        QTest::newRow(prefix + "in front of a Ctrl-Z")
            << ctrlZ << change << QStringList{"a", "b"} << 2;
        QTest::newRow(prefix + "duplicates")
            << duplicates << change << QStringList{"b", "a", "c", "a"} << 4;
        QTest::newRow(prefix + "incomplete last entry")
            << incomplete << change << QStringList{"a"} << 1;
        QTest::newRow(prefix + "lone CR at the very end")
            << QByteArray("a\r\n1\r\nx\r") << change << QStringList{"a"} << 1;
        QTest::newRow(prefix + "empty file") << QByteArray() << change << QStringList{""} << 1;
    }
}

void UndoTest::undoGivesTheOldFileBack() {
    QFETCH(QByteArray, before);
    QFETCH(QString, change);
    QFETCH(QStringList, names);
    QFETCH(int, currentRow);
    app_->WriteData(before);
    app_->CreateForms();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QCOMPARE(Change(change), QStringList());
    const QByteArray after = app_->ReadData();
    QVERIFY(after != before);

    QCOMPARE(Undo(), QStringList());
    QCOMPARE(app_->ReadData(), before);
    QCOMPARE(GridColumn(1), names);
    QStringList numbers;
    for (int i = 1; i <= names.size(); ++i)
        numbers << QString::number(i);
    QCOMPARE(GridColumn(0), numbers);
    QCOMPARE(Form1->StringGrid1->Row(), currentRow);
    QCOMPARE(Leftovers(), QStringList());

    // The only change is taken back: nothing is left to undo.
    QCOMPARE(Undo(), QStringList{kNothingToUndo});
    QCOMPARE(app_->ReadData(), before);

    // Ctrl+Y makes it again, byte for byte, and shows the entry the undo showed: for an add,
    // the last row, which is the entry added again.
    QCOMPARE(Redo(), QStringList());
    QCOMPARE(app_->ReadData(), after);
    const bool appended = change == "add" || change == "append";
    QCOMPARE(Form1->StringGrid1->Row(),
             appended ? Form1->StringGrid1->RowCount() - 1
                      : std::min(currentRow, Form1->StringGrid1->RowCount() - 1));
    QCOMPARE(Leftovers(), QStringList());
    QCOMPARE(Redo(), QStringList{kNothingToRedo});
    QCOMPARE(app_->ReadData(), after);
    // And back once more.
    QCOMPARE(Undo(), QStringList());
    QCOMPARE(app_->ReadData(), before);
}

// The add made the file; without it there are no entries, as in an empty file.
void UndoTest::undoOfAnAddToNoFileLeavesItEmpty() {
    app_->CreateForms();
    QVERIFY(QFile::remove(app_->Path()));
    QCOMPARE(Add("new"), QStringList());
    QCOMPARE(app_->ReadData(), QByteArray("new\r\n\r\n\r\n"));
    QCOMPARE(Undo(), QStringList());
    QCOMPARE(app_->ReadData(), QByteArray());
    QCOMPARE(GridColumn(1), QStringList{""});
    QCOMPARE(Undo(), QStringList{kNothingToUndo});
    QCOMPARE(Redo(), QStringList());
    QCOMPARE(app_->ReadData(), QByteArray("new\r\n\r\n\r\n"));
    QCOMPARE(GridColumn(1), QStringList{"new"});
}

void UndoTest::nothingToUndo_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("since");
    QTest::newRow("no change made") << ""
                                    << "nothing";
    for (const QString change : {"delete 1", "edit 2", "add", "append"}) {
        const QByteArray prefix = change.toLatin1() + ", then ";
        QTest::newRow(prefix + "another opening's append") << change << "append";
        QTest::newRow(prefix + "an edit of the first byte that keeps the size and the time")
            << change << "edit first";
        QTest::newRow(prefix + "an edit of the last byte that keeps the size and the time")
            << change << "edit last";
        QTest::newRow(prefix + "the file cut back by another program") << change << "cut";
        QTest::newRow(prefix + "another program's rewrite") << change << "replace";
        QTest::newRow(prefix + "the file removed") << change << "remove";
        QTest::newRow(prefix + "an undo") << change << "undo";
    }
}

void UndoTest::nothingToUndo() {
    QFETCH(QString, change);
    QFETCH(QString, since);
    const QByteArray before("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n");
    app_->WriteData(before);
    app_->CreateForms();
    if (!change.isEmpty())
        QCOMPARE(Change(change), QStringList());
    const QString path = app_->Path();
    if (since == "append") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write("c\r\n3\r\nz\r\n");
    } else if (since.startsWith("edit")) {
        // Same size, same modification time, one byte else: only the bytes tell.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
        QVERIFY(file.seek(since == "edit first" ? 0 : file.size() - 3));
        file.write("B");
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        file.close();
    } else if (since == "cut") {
        // After an add, what it was before the change, but not what the change left.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(change == "add" || change == "append" ? before.size() : 3));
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
    // And the undo is spent.
    QCOMPARE(Undo(), QStringList{kNothingToUndo});
    // After another program's change, nothing is left to redo either; after an undo of our
    // own, the undone change can be made again.
    if (since == "undo") {
        QCOMPARE(Redo(), QStringList());
        QVERIFY(app_->ReadData() != now);
    } else {
        QCOMPARE(Redo(), QStringList{kNothingToRedo});
        QCOMPARE(app_->ReadData(), now);
        QVERIFY(IdentityOf(path) == identity);
    }
}

// Every change of the run is taken back, newest first, whatever their kinds, and made again
// oldest first.
void UndoTest::everyChangeIsUndoneNewestFirstAndRedone() {
    const QByteArray before("a\r\n1\r\nx\r\nb\n2\n y\n");
    app_->WriteData(before);
    app_->CreateForms();
    QCOMPARE(Delete("1"), QStringList());
    const QByteArray deleted = app_->ReadData();
    QCOMPARE(Add("c"), QStringList());
    const QByteArray addedOne = app_->ReadData();
    QCOMPARE(Change("edit 1"), QStringList());
    const QByteArray edited = app_->ReadData();
    QCOMPARE(Add("d"), QStringList());
    const QByteArray added = app_->ReadData();
    QCOMPARE(added, edited + "d\r\n\r\n\r\n");

    const QList<QByteArray> states{before, deleted, addedOne, edited, added};
    const QList<QStringList> names{{"a", "b"}, {"b"}, {"b", "c"}, {"E", "c"}, {"E", "c", "d"}};
    for (qsizetype i = states.size() - 1; i > 0; --i) {
        QCOMPARE(Undo(), QStringList());
        QCOMPARE(app_->ReadData(), states[i - 1]);
        QCOMPARE(GridColumn(1), names[i - 1]);
    }
    QCOMPARE(Undo(), QStringList{kNothingToUndo});
    QCOMPARE(app_->ReadData(), before);
    for (qsizetype i = 1; i < states.size(); ++i) {
        QCOMPARE(Redo(), QStringList());
        QCOMPARE(app_->ReadData(), states[i]);
        QCOMPARE(GridColumn(1), names[i]);
    }
    QCOMPARE(Redo(), QStringList{kNothingToRedo});
    QCOMPARE(app_->ReadData(), added);
    QCOMPARE(Leftovers(), QStringList());
}

void UndoTest::redoKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("held");
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << ctrl;
    QTest::newRow("Ctrl+Shift+Z") << int(Qt::Key_Z) << int(ctrl | Qt::ShiftModifier);
    // The same keys in the Russian layout, named by their letters.
    QTest::newRow("Ctrl+Н") << 0x041D << ctrl;
    QTest::newRow("Ctrl+Shift+Я") << 0x042F << int(ctrl | Qt::ShiftModifier);
}

void UndoTest::redoKeys() {
    QFETCH(int, key);
    QFETCH(int, held);
    const QByteArray before("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n");
    app_->WriteData(before);
    app_->CreateForms();
    QCOMPARE(Delete("1"), QStringList());
    const QByteArray deleted = app_->ReadData();
    QCOMPARE(Undo(), QStringList());
    QCOMPARE(Redo(key, Qt::KeyboardModifiers(held)), QStringList());
    QCOMPARE(app_->ReadData(), deleted);
    QCOMPARE(Redo(key, Qt::KeyboardModifiers(held)), QStringList{kNothingToRedo});
}

// As in every editor: what could have been redone goes with the next change.
void UndoTest::newChangeDropsWhatCouldBeRedone() {
    const QByteArray before("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n");
    app_->WriteData(before);
    app_->CreateForms();
    QCOMPARE(Delete("1"), QStringList());
    QCOMPARE(Add("c"), QStringList());
    QCOMPARE(Undo(), QStringList());
    QCOMPARE(Undo(), QStringList());
    QCOMPARE(app_->ReadData(), before);
    QCOMPARE(Add("d"), QStringList());
    const QByteArray added = app_->ReadData();
    QCOMPARE(added, before + "d\r\n\r\n\r\n");
    QCOMPARE(Redo(), QStringList{kNothingToRedo});
    QCOMPARE(app_->ReadData(), added);
    QCOMPARE(Undo(), QStringList());
    QCOMPARE(app_->ReadData(), before);
    QCOMPARE(Undo(), QStringList{kNothingToUndo});
}

void UndoTest::outsideChangeDropsTheWholeHistory_data() {
    QTest::addColumn<bool>("beforeRedo");
    QTest::newRow("before an undo") << false;
    QTest::newRow("before a redo") << true;
}

// Another program's change, even one put back byte for byte afterwards, ends the history:
// none of its steps is taken again.
void UndoTest::outsideChangeDropsTheWholeHistory() {
    QFETCH(bool, beforeRedo);
    const QByteArray before("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n");
    app_->WriteData(before);
    app_->CreateForms();
    QCOMPARE(Delete("1"), QStringList());
    QCOMPARE(Add("c"), QStringList());
    QCOMPARE(Add("d"), QStringList());
    if (beforeRedo)
        QCOMPARE(Undo(), QStringList());
    const QByteArray ours = app_->ReadData();
    app_->WriteData(ours + "x\r\n");
    if (beforeRedo)
        QCOMPARE(Redo(), QStringList{kNothingToRedo});
    else
        QCOMPARE(Undo(), QStringList{kNothingToUndo});
    QCOMPARE(app_->ReadData(), ours + "x\r\n");

    app_->WriteData(ours);
    QCOMPARE(Undo(), QStringList{kNothingToUndo});
    QCOMPARE(Redo(), QStringList{kNothingToRedo});
    QCOMPARE(app_->ReadData(), ours);
    QCOMPARE(Leftovers(), QStringList());
}

void UndoTest::changeThatFailedKeepsTheUndoBefore_data() {
    QTest::addColumn<QString>("failing");
    QTest::newRow("add") << "add";
    QTest::newRow("delete") << "delete 1";
    QTest::newRow("edit") << "edit 2";
}

// A change that failed wrote nothing, so the one before it is still the last.
void UndoTest::changeThatFailedKeepsTheUndoBefore() {
    QFETCH(QString, failing);
    const QByteArray before("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n");
    app_->WriteData(before);
    app_->CreateForms();
    QCOMPARE(Add("c"), QStringList());
    const QByteArray added = app_->ReadData();
    {
        ForeignLock lock(app_->Path());
        QCOMPARE(Change(failing), QStringList{"I/O error 32."});
    }
    QCOMPARE(app_->ReadData(), added);
    QCOMPARE(Undo(), QStringList());
    QCOMPARE(app_->ReadData(), before);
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

void UndoTest::heldFileFailsAndCanBeTriedAgain_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("delete") << "delete 1" << QStringList{"b"};
    QTest::newRow("edit") << "edit 1" << QStringList{"E", "b"};
    QTest::newRow("add") << "add" << QStringList{"a", "b"};
}

void UndoTest::heldFileFailsAndCanBeTriedAgain() {
    QFETCH(QString, change);
    QFETCH(QStringList, names);
    const QByteArray before("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n");
    app_->WriteData(before);
    app_->CreateForms();
    QCOMPARE(Change(change), QStringList());
    const QByteArray changed = app_->ReadData();
    {
        ForeignLock lock(app_->Path());
        QCOMPARE(Undo(), QStringList{"I/O error 32."});
    }
    QCOMPARE(app_->ReadData(), changed);
    QCOMPARE(GridColumn(1), names);
    QCOMPARE(Leftovers(), QStringList());

    QCOMPARE(Undo(), QStringList());
    QCOMPARE(app_->ReadData(), before);
    QCOMPARE(GridColumn(1), (QStringList{"a", "b"}));
}

// A redo that fails writes nothing and keeps the history: it goes through once the file is
// free, and the undo before it can be taken again.
void UndoTest::heldFileFailsTheRedoAndCanBeTriedAgain() {
    const QByteArray before("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n");
    app_->WriteData(before);
    app_->CreateForms();
    QCOMPARE(Delete("1"), QStringList());
    const QByteArray deleted = app_->ReadData();
    QCOMPARE(Add("c"), QStringList());
    const QByteArray added = app_->ReadData();
    QCOMPARE(Undo(), QStringList());
    QCOMPARE(Undo(), QStringList());
    {
        ForeignLock lock(app_->Path());
        QCOMPARE(Redo(), QStringList{"I/O error 32."});
    }
    QCOMPARE(app_->ReadData(), before);
    QCOMPARE(Leftovers(), QStringList());
    QCOMPARE(Redo(), QStringList());
    QCOMPARE(app_->ReadData(), deleted);
    QCOMPARE(Redo(), QStringList());
    QCOMPARE(app_->ReadData(), added);
    QCOMPARE(Undo(), QStringList());
    QCOMPARE(app_->ReadData(), deleted);
}

QTEST_MAIN(UndoTest)
#include "tst_undo.moc"
