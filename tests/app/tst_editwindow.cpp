// The edit window: opened from a row of the main grid by F2, Enter or a double click, it
// writes that one entry anew where it stands, keeping every other byte of the file.

#include "FileIdentity.h"
#include "support/AppFixture.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Unit5.h"

#include "textfile/io/FaultPlan.h"
#include "vcl/Application.h"
#include "vcl/BitBtn.h"
#include "vcl/Colors.h"
#include "vcl/LabeledEdit.h"
#include "vcl/grid/StringGrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

namespace {

// Compared whole with the text of the message box, so a change of wording in the program has to be
// made here as well.
const QString kChanged = QString::fromUtf8("Запись изменилась в файле, каталог показан заново.");

} // namespace

// The tests drive the real forms through the globals Form1, Form2 and Form5, and check three
// things: the bytes on disk, the grid, and the message boxes. A test begins with Start, which sets
// up file and forms; Open, SetTexts and Save then follow the user's steps in that order.
class EditWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Qt Test pairs a test with its table by name: the slot ending in _data fills the rows, and
    // the test of the same name runs once per row. Renaming one without the other cuts the test
    // off from its rows.
    void keysOpenItOnADataRow_data();
    void keysOpenItOnADataRow();
    void keysOpenNothingOnTheEmptyRowOfAnEmptyFile_data();
    void keysOpenNothingOnTheEmptyRowOfAnEmptyFile();
    void enterElsewhereKeepsItsRole();
    void escapeAndCloseLeaveWithoutWriting();
    void layoutIsTheAddWindows_data();
    void layoutIsTheAddWindows();
    void nameAndKeys();
    void saveWritesOnlyThatEntry_data();
    void saveWritesOnlyThatEntry();
    void typedCyrillicOverTheSelectedName();
    void entryIsFoundByItsNumberCell();
    void editedRowStaysCurrentAndInView();
    void saveThatChangesNothingWritesNothing();
    void changedEntryIsNotOverwritten_data();
    void changedEntryIsNotOverwritten();
    void failedSaveKeepsWindowAndTexts();
    void writerBetweenReadingAndRewriteIsKept();

private:
    // Comes first in a test, since the forms are used only after it has run. A QVERIFY that fails
    // in a helper such as this leaves the helper alone: the test is marked failed, but its next
    // line still runs.
    void Start(const QByteArray& bytes);
    // Opens the edit window for the row as the user does, with F2.
    void Open(int row);
    void SetTexts(const QString& name, const QString& disk, const QString& date);
    // Presses the save button and returns the texts of the message boxes shown meanwhile. An empty
    // list means that no box came up.
    QStringList Save();
    QStringList GridColumn(int col) const;

    std::unique_ptr<AppFixture> app_;
};

// Runs before each test and before each row of a table, so one row's file does not reach the next.
void EditWindowTest::init() {
    app_ = std::make_unique<AppFixture>();
}

// Qt Test calls this after a failed test too, so the fixture is gone before the next init builds
// another.
void EditWindowTest::cleanup() {
    app_.reset();
}

void EditWindowTest::Start(const QByteArray& bytes) {
    // The bytes are on disk before the forms are created, so whichever later step reads the file
    // finds them.
    app_->WriteData(bytes);
    app_->CreateForms();
    Form1->Show();
    // Focus and mouse positions mean something only once the window is on screen, so the tests
    // wait for that here.
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    Form1->StringGrid1->setFocus();
}

void EditWindowTest::Open(int row) {
    // Row 0 is the header, so data rows count from 1: Open(2) opens the second row.
    Form1->StringGrid1->SetCurrent(1, row);
    Form1->StringGrid1->setFocus();
    QTest::keyClick(Form1->StringGrid1, Qt::Key_F2);
    QVERIFY(Form5->isVisible());
}

// Puts the texts in directly, without key presses. What the field does with typed characters is
// tested in typedCyrillicOverTheSelectedName.
void EditWindowTest::SetTexts(const QString& name, const QString& disk, const QString& date) {
    Form5->LabeledEdit1->SetText(Bytes(name));
    Form5->LabeledEdit2->SetText(Bytes(disk));
    Form5->LabeledEdit3->SetText(Bytes(date));
}

QStringList EditWindowTest::Save() {
    // Must exist before the click, because the boxes come up while mouseClick is still running.
    MessageBoxCatcher boxes;
    QTest::mouseClick(Form5->BitBtn1, Qt::LeftButton);
    return boxes.Texts();
}

QStringList EditWindowTest::GridColumn(int col) const {
    QStringList texts;
    const vcl::TStringGrid& grid = *Form1->StringGrid1;
    // Starts past the header. RowCount counts the header too, so a file of one entry has RowCount
    // 2 and gives one text. An empty file also has RowCount 2 and gives one empty text.
    for (int row = 1; row < grid.RowCount(); ++row)
        texts << QString::fromStdString(grid.Cell(col, row));
    return texts;
}

void EditWindowTest::keysOpenItOnADataRow_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("F2") << "F2";
    QTest::newRow("Return") << "Return";
    QTest::newRow("Enter on the keypad") << "Enter";
    QTest::newRow("double click") << "double click";
}

void EditWindowTest::keysOpenItOnADataRow() {
    QFETCH(QString, how);
    Start("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n");
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    if (how == "double click") {
        // The double click lands in column 2 and the keys are pressed from column 3, yet the
        // checks below are the same for both: the whole entry is shown and the name field has the
        // focus, whichever cell was current.
        const QPoint cell = grid.CellRect(2, 2).center();
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    } else {
        grid.SetCurrent(3, 2);
        // Qt tells the two Enter keys apart: the main one is Key_Return, the one on the keypad is
        // Key_Enter and carries KeypadModifier. The grid therefore has to accept that modifier,
        // although Shift with F2 opens nothing.
        const Qt::Key key =
            how == "F2" ? Qt::Key_F2 : (how == "Return" ? Qt::Key_Return : Qt::Key_Enter);
        QTest::keyClick(&grid, key, how == "Enter" ? Qt::KeypadModifier : Qt::NoModifier);
    }
    QVERIFY(Form5->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(Form5));
    QCOMPARE(Form5->LabeledEdit1->text(), QString("b"));
    QCOMPARE(Form5->LabeledEdit2->text(), QString("2"));
    QCOMPARE(Form5->LabeledEdit3->text(), QString("y"));
    // Focus arrives with the activation of the window, which may come after it is visible, so this
    // check is retried for a while instead of made once.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form5->LabeledEdit1));
    QCOMPARE(Form5->LabeledEdit1->selectedText(), QString("b"));
    // Opening the window must leave the file as it was.
    QCOMPARE(app_->ReadData(), QByteArray("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n"));
}

void EditWindowTest::keysOpenNothingOnTheEmptyRowOfAnEmptyFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("opens");
    QTest::newRow("empty file") << QByteArray() << false;
    // Ctrl-Z ends the text, so a file that begins with it holds no entries.
    QTest::newRow("only a Ctrl-Z") << QByteArray("\x1A") << false;
    // One entry whose three texts are empty looks the same in the grid, but is an entry.
    QTest::newRow("an entry of empty texts") << QByteArray("\r\n\r\n\r\n") << true;
}

void EditWindowTest::keysOpenNothingOnTheEmptyRowOfAnEmptyFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, opens);
    Start(bytes);
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    // The header and one row, in all three cases: the grid keeps a row even when there is no entry
    // to put in it.
    QCOMPARE(grid.RowCount(), 2);
    QTest::keyClick(&grid, Qt::Key_F2);
    QCOMPARE(Form5->isVisible(), opens);
    // Hidden again before the next attempt, so that isVisible speaks of that attempt alone. Where
    // the window did not open, this changes nothing.
    Form5->Hide();
    QTest::keyClick(&grid, Qt::Key_Return);
    QCOMPARE(Form5->isVisible(), opens);
    Form5->Hide();
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                       grid.CellRect(1, 1).center());
    QCOMPARE(Form5->isVisible(), opens);
    QCOMPARE(app_->ReadData(), bytes);
}

// Enter on a button is the button's own; the main window has no default button to press. The
// keys and the double click are the data rows' only.
void EditWindowTest::enterElsewhereKeepsItsRole() {
    Start("a\r\n1\r\nx\r\n");
    Form1->BitBtn2->setFocus();
    QTest::keyClick(Form1->BitBtn2, Qt::Key_Return);
    QVERIFY(!Form5->isVisible());
    // F2 too is the grid's only.
    QTest::keyClick(Form1->BitBtn2, Qt::Key_F2);
    QVERIFY(!Form5->isVisible());
    // With a modifier held it is no edit either.
    Form1->StringGrid1->setFocus();
    QTest::keyClick(Form1->StringGrid1, Qt::Key_F2, Qt::ShiftModifier);
    QVERIFY(!Form5->isVisible());
    // Nor is a double click on a row's number, on the header or below the last row.
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    // The third point keeps the x of column 1 and lies 30 pixels under the only data row, so it
    // misses the rows but not the column.
    for (const QPoint& point :
         {grid.CellRect(0, 1).center(), grid.CellRect(1, 0).center(),
          QPoint(grid.CellRect(1, 1).center().x(), grid.CellRect(1, 1).bottom() + 30)}) {
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QVERIFY(!Form5->isVisible());
    }
}

void EditWindowTest::escapeAndCloseLeaveWithoutWriting() {
    const QByteArray bytes("a\r\n1\r\nx\r\n");
    Start(bytes);
    Open(1);
    // Texts that differ from the entry, so that a save made by mistake on the way out would show
    // in the file.
    SetTexts("changed", "d", "t");
    QTest::keyClick(Form5->LabeledEdit1, Qt::Key_Escape);
    QVERIFY(!Form5->isVisible());
    // Leaving this window must not end the program.
    QVERIFY(!vcl::Application->Terminated());
    QCOMPARE(app_->ReadData(), bytes);

    Open(1);
    SetTexts("changed", "d", "t");
    // The key is delivered inside Qt, where no window manager sees it, so the program itself has
    // to answer Alt+F4.
    QTest::keyClick(Form5->LabeledEdit2, Qt::Key_F4, Qt::AltModifier);
    QVERIFY(!Form5->isVisible());
    QVERIFY(!vcl::Application->Terminated());
    QCOMPARE(app_->ReadData(), bytes);

    Open(1);
    SetTexts("changed", "d", "t");
    QTest::mouseClick(Form5->BitBtn2, Qt::LeftButton);
    QVERIFY(!Form5->isVisible());
    QCOMPARE(app_->ReadData(), bytes);
    // Opened again, it shows the row's texts, not what was typed and left.
    Open(1);
    QCOMPARE(Form5->LabeledEdit1->text(), QString("a"));
}

void EditWindowTest::layoutIsTheAddWindows_data() {
    QTest::addColumn<QString>("control");
    // These are object names, looked up with findChild in both forms, so a control must bear the
    // same name in Form2 and Form5.
    for (const char* control :
         {"Image1", "LabeledEdit1", "LabeledEdit2", "LabeledEdit3", "BitBtn1", "BitBtn2"})
        QTest::newRow(control) << control;
}

void EditWindowTest::layoutIsTheAddWindows() {
    QFETCH(QString, control);
    Start("a\r\n1\r\nx\r\n");
    Form1->BitBtn1->Click();
    Open(1);
    QVERIFY(QTest::qWaitForWindowExposed(Form5));
    QCOMPARE(Form5->size(), QSize(289, 161));
    QCOMPARE(Form5->geometry(), Form2->geometry());
    QVERIFY(Form5->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(Form5->Color(), vcl::clBackground);
    // The virtual geometry spans all the screens of the desktop, so with several monitors the
    // window is centred on them together.
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    QCOMPARE(Form5->pos(), vcl::TForm::CentredOn(desktop, Form5->size()));

    auto* widget = Form5->findChild<QWidget*>(control);
    auto* model = Form2->findChild<QWidget*>(control);
    QVERIFY(widget && model);
    QCOMPARE(widget->geometry(), model->geometry());
    // There is one meta-object per class, so this asks for exactly the same class; a subclass on
    // one side would fail.
    QCOMPARE(widget->metaObject(), model->metaObject());
    if (auto* edit = qobject_cast<vcl::TLabeledEdit*>(widget)) {
        auto* modelEdit = qobject_cast<vcl::TLabeledEdit*>(model);
        QCOMPARE(edit->Color(), modelEdit->Color());
        // The label has its own geometry, which the comparison of the edits above does not cover.
        QCOMPARE(edit->EditLabel()->geometry(), modelEdit->EditLabel()->geometry());
        QCOMPARE(edit->EditLabel()->text(), modelEdit->EditLabel()->text());
    }
}

void EditWindowTest::nameAndKeys() {
    Start("a\r\n1\r\nx\r\n");
    Open(1);
    QCOMPARE(Form5->accessibleName(), QString::fromUtf8("Изменение записи"));
    QCOMPARE(Form5->BitBtn1->text(), QString::fromUtf8("Сохранить"));
    QCOMPARE(Form5->BitBtn1->Kind(), vcl::TBitBtn::bkOK);
    QCOMPARE(Form5->BitBtn2->text(), QString::fromUtf8("Назад"));
    QCOMPARE(Form5->BitBtn2->Kind(), vcl::TBitBtn::bkIgnore);
    // Tab order as seen from LabeledEdit1, where the focus starts. That field stands last, so the
    // fifth Tab also proves that the order closes into a ring.
    const QList<QWidget*> order{Form5->LabeledEdit2, Form5->LabeledEdit3, Form5->BitBtn1,
                                Form5->BitBtn2, Form5->LabeledEdit1};
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form5->LabeledEdit1));
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // Enter in any field saves.
    Form5->LabeledEdit3->setFocus();
    Form5->LabeledEdit3->SetText("z");
    QTest::keyClick(Form5->LabeledEdit3, Qt::Key_Return);
    QVERIFY(!Form5->isVisible());
    QCOMPARE(app_->ReadData(), QByteArray("a\r\n1\r\nz\r\n"));
}

void EditWindowTest::saveWritesOnlyThatEntry_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("after");

    const QByteArray plain("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\nc\r\n3\r\nz\r\n");
    QTest::newRow("plain, first") << plain << 1
                                  << QByteArray("N\r\nD\r\nT\r\nb\r\n2\r\ny\r\nc\r\n3\r\nz\r\n");
    QTest::newRow("plain, middle")
        << plain << 2 << QByteArray("a\r\n1\r\nx\r\nN\r\nD\r\nT\r\nc\r\n3\r\nz\r\n");
    QTest::newRow("plain, last") << plain << 3
                                 << QByteArray("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\nN\r\nD\r\nT\r\n");
    // LF ends a line and a CR right before it belongs to the line end; any other CR is part of the
    // text. The nine lines thus make three entries: "a", "1", "x"; then "b\r2", "2", "y\r"; then
    // "c", "3", "z", the last with no line end.
    const QByteArray odd("a\n1\nx\nb\r2\n2\ny\r\r\nc\n3\r\nz");
    QTest::newRow("LF-only lines and lone CRs, first")
        << odd << 1 << QByteArray("N\r\nD\r\nT\r\nb\r2\n2\ny\r\r\nc\n3\r\nz");
    // The new entry is written with CR LF, while its neighbours keep their bare LFs: line ends are
    // not evened out over the file.
    QTest::newRow("LF-only lines and lone CRs, the one with them")
        << odd << 2 << QByteArray("a\n1\nx\nN\r\nD\r\nT\r\nc\n3\r\nz");
    // The last line had no end; written anew, it gets one.
    QTest::newRow("LF-only lines and lone CRs, last without a line end")
        << odd << 3 << QByteArray("a\n1\nx\nb\r2\n2\ny\r\r\nN\r\nD\r\nT\r\n");
    // The length is given because the bytes contain a NUL, where the constructor without a length
    // would stop. The text has 30 characters and the literal's closing NUL makes 31, so that NUL
    // is in the file as well, before and after.
    const QByteArray ctrlZ("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n\x1Atail\r\n\0more", 31);
    QTest::newRow("Ctrl-Z tail, before it")
        << ctrlZ << 2 << QByteArray("a\r\n1\r\nx\r\nN\r\nD\r\nT\r\n\x1Atail\r\n\0more", 31);
    // Entries 1 and 3 are alike in every byte, so only the place in the file can tell which of
    // them the row means.
    const QByteArray duplicates("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\na\r\n1\r\nx\r\n");
    QTest::newRow("duplicates, the first copy")
        << duplicates << 1 << QByteArray("N\r\nD\r\nT\r\nb\r\n2\r\ny\r\na\r\n1\r\nx\r\n");
    QTest::newRow("duplicates, the second copy")
        << duplicates << 3 << QByteArray("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\nN\r\nD\r\nT\r\n");
    // The last entry has a name and a disk but no date. It still has a row: it stays unfinished
    // when another entry is saved, and becomes three full lines when it is saved itself.
    const QByteArray incomplete("a\r\n1\r\nx\r\nb\r\n2");
    QTest::newRow("incomplete last entry, before it")
        << incomplete << 1 << QByteArray("N\r\nD\r\nT\r\nb\r\n2");
    QTest::newRow("incomplete last entry, itself")
        << incomplete << 2 << QByteArray("a\r\n1\r\nx\r\nN\r\nD\r\nT\r\n");
    QTest::newRow("the only entry, of empty texts")
        << QByteArray("\r\n\r\n\r\n") << 1 << QByteArray("N\r\nD\r\nT\r\n");
}

void EditWindowTest::saveWritesOnlyThatEntry() {
    QFETCH(QByteArray, before);
    QFETCH(int, row);
    QFETCH(QByteArray, after);
    Start(before);
    Open(row);
    SetTexts("N", "D", "T");
    QCOMPARE(Save(), QStringList());
    QCOMPARE(app_->ReadData(), after);
    QVERIFY(!Form5->isVisible());
    // The grid must show the new text without being asked, with the same row still current.
    QCOMPARE(Form1->StringGrid1->Cell(1, row), std::string("N"));
    QCOMPARE(Form1->StringGrid1->Row(), row);
    // Hidden files are listed too, so a temporary file left beside data.txt would be found.
    QCOMPARE(QDir(app_->Path(".")).entryList(QDir::Files | QDir::Hidden), QStringList{"data.txt"});
}

void EditWindowTest::typedCyrillicOverTheSelectedName() {
    Start("\xCC\xF3\xE7\xEA\xE0\r\nCD-7\r\n2006\r\n");
    Open(1);
    QCOMPARE(Form5->LabeledEdit1->text(), QString::fromUtf8("Музка"));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form5->LabeledEdit1));
    // The name was selected on opening, so the first character typed replaces "Музка" whole
    // instead of being added to it.
    TypeText(Form5->LabeledEdit1, QString::fromUtf8("Музыка✓"));
    QTest::keyClick(Form5->LabeledEdit1, Qt::Key_Return);
    // The check mark has no place in the code page, so the field refused it.
    QCOMPARE(app_->ReadData(), QByteArray("\xCC\xF3\xE7\xFB\xEA\xE0\r\nCD-7\r\n2006\r\n"));
    QCOMPARE(GridColumn(1), QStringList{QString::fromUtf8("\xCC\xF3\xE7\xFB\xEA\xE0")});
}

// Whatever order the rows stand in, a row's number cell names its entry's place in the file.
void EditWindowTest::entryIsFoundByItsNumberCell() {
    Start("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n");
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    // The rows the other way round, as an ordered view would show them.
    for (int col = 0; col < 4; ++col) {
        // Column 0, the number, is swapped with the rest, so row 1 now carries number 2 and the
        // texts of entry "b". Opening row 1 must therefore change the second entry in the file;
        // going by the row would overwrite "a".
        const std::string first = grid.Cell(col, 1);
        grid.SetCell(col, 1, grid.Cell(col, 2));
        grid.SetCell(col, 2, first);
    }
    Open(1);
    QCOMPARE(Form5->LabeledEdit1->text(), QString("b"));
    SetTexts("B", "2", "y");
    QCOMPARE(Save(), QStringList());
    QCOMPARE(app_->ReadData(), QByteArray("a\r\n1\r\nx\r\nB\r\n2\r\ny\r\n"));
}

void EditWindowTest::editedRowStaysCurrentAndInView() {
    QByteArray bytes;
    for (int i = 1; i <= 300; ++i)
        bytes += "n" + QByteArray::number(i) + "\r\nd\r\nt\r\n";
    Start(bytes);
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    // Far from the start of the list, so that a grid which fell back to its first rows after the
    // save would fail the checks below.
    grid.SetTopRow(250);
    Open(260);
    SetTexts("edited", "d", "t");
    QCOMPARE(Save(), QStringList());
    QCOMPARE(grid.Row(), 260);
    QCOMPARE(grid.Cell(1, 260), std::string("edited"));
    QCOMPARE(grid.RowCount(), 301);
    // TopRow is the first row in view and TopRow + VisibleRowCount the first one past it, hence <=
    // on one side and < on the other.
    QVERIFY(grid.TopRow() <= 260 && 260 < grid.TopRow() + grid.VisibleRowCount());
}

void EditWindowTest::saveThatChangesNothingWritesNothing() {
    // Entry 2 has bare LFs and no last line end. Writing it anew, even with the same texts, would
    // give "b\r\n2\r\ny\r\n", so unchanged bytes show that the save was left out.
    const QByteArray bytes("a\r\n1\r\nx\r\nb\n2\ny");
    Start(bytes);
    const test_support::FileIdentity identity =
        test_support::IdentityOf(QFile::encodeName(app_->Path()).toStdString());
    Open(2);
    QCOMPARE(Save(), QStringList());
    QVERIFY(!Form5->isVisible());
    QCOMPARE(app_->ReadData(), bytes);
    // Equal bytes alone would not tell a file left alone from one replaced by its copy, so the
    // identity is compared too.
    QVERIFY(test_support::IdentityOf(QFile::encodeName(app_->Path()).toStdString()) == identity);
    // Nor is there anything to undo.
    MessageBoxCatcher boxes;
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(boxes.Texts(), QStringList{QString::fromUtf8("Нечего отменять.")});
}

void EditWindowTest::changedEntryIsNotOverwritten_data() {
    QTest::addColumn<QByteArray>("meanwhile");
    QTest::addColumn<bool>("saves");
    // Entry 2 is "b", "2", "y" when the window opens.
    QTest::newRow("its texts changed")
        << QByteArray("a\r\n1\r\nx\r\nb\r\n2\r\nY\r\nc\r\n3\r\nz\r\n") << false;
    // The entries move up, and place 2 now holds "c", "3", "z". The old entry is still in the
    // file, at place 1, but the save does not go looking for it.
    QTest::newRow("an entry before it gone")
        << QByteArray("b\r\n2\r\ny\r\nc\r\n3\r\nz\r\n") << false;
    QTest::newRow("it gone, the file shorter") << QByteArray("a\r\n1\r\nx\r\n") << false;
    // The Ctrl-Z stands where the name "b" was, so the text ends after the first entry and place 2
    // is empty, though bytes follow.
    QTest::newRow("hidden behind a Ctrl-Z")
        << QByteArray("a\r\n1\r\nx\r\n\x1A\r\n2\r\ny\r\n") << false;
    // A mark for the test, not file contents: the file is removed and nothing is put in its place.
    QTest::newRow("the file removed") << QByteArray("<none>") << false;
    // Only the entry counts: the same texts at its place let the save go ahead.
    QTest::newRow("an entry added after it")
        << QByteArray("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\nc\r\n3\r\nz\r\nd\r\n4\r\nw\r\n") << true;
    // Every line end differs from the file the window was opened on, yet the save goes ahead:
    // texts are compared, not bytes.
    QTest::newRow("written anew, LF alone") << QByteArray("a\n1\nx\nb\n2\ny\nc\n3\nz\n") << true;
}

void EditWindowTest::changedEntryIsNotOverwritten() {
    QFETCH(QByteArray, meanwhile);
    QFETCH(bool, saves);
    Start("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\nc\r\n3\r\nz\r\n");
    Open(2);
    SetTexts("typed", "D", "T");
    // Another program writes the file while the window is open.
    if (meanwhile == "<none>") {
        QVERIFY(QFile::remove(app_->Path()));
    } else {
        // The new contents are written beside the file and then renamed into its place, so the
        // path now leads to another file, not to the old one with new bytes.
        WriteFile(app_->Path() + ".other", meanwhile);
        QVERIFY(QFile::remove(app_->Path()));
        QVERIFY(QFile::rename(app_->Path() + ".other", app_->Path()));
    }
    // For a removed file ReadData is expected to give no bytes, and the refused save must not
    // create the file again.
    const QByteArray now = meanwhile == "<none>" ? QByteArray() : meanwhile;

    QList<int> icons;
    QStringList captions;
    QStringList texts;
    {
        // Clicks by itself instead of calling Save, because the icons and captions are needed too
        // and have to be read while the catcher is alive.
        MessageBoxCatcher boxes;
        QTest::mouseClick(Form5->BitBtn1, Qt::LeftButton);
        texts = boxes.Texts();
        icons = boxes.Icons();
        captions = boxes.Captions();
    }
    if (saves) {
        QCOMPARE(texts, QStringList());
        // Only the entry is looked for, since the bytes around it differ from one row of the table
        // to the next.
        QVERIFY(app_->ReadData().contains("typed\r\nD\r\nT\r\n"));
        QVERIFY(!Form5->isVisible());
        return;
    }
    QCOMPARE(texts, QStringList{kChanged});
    QCOMPARE(icons, QList<int>{QMessageBox::Information});
    QCOMPARE(captions, QStringList{ProgramTitle()});
    QCOMPARE(app_->ReadData(), now);
    // The grid shows the file as it is now; the window keeps what was typed.
    const vcl::TStringGrid& grid = *Form1->StringGrid1;
    // Names in these files are one character long, so the first byte of the file is the first
    // name: "b" when the entry before it is gone, "a" in most other cases. With no file the row is
    // still there, but empty. A longer first name in the table would need another check here.
    QCOMPARE(grid.Cell(1, 1), std::string(now.isEmpty() ? "" : now.left(1).constData()));
    QVERIFY(Form5->isVisible());
    QCOMPARE(Form5->LabeledEdit1->text(), QString("typed"));
    QCOMPARE(Form5->LabeledEdit3->text(), QString("T"));
}

void EditWindowTest::failedSaveKeepsWindowAndTexts() {
    const QByteArray bytes("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n");
    Start(bytes);
    Open(2);
    SetTexts("typed", "D", "T");
    {
        // Held for this block only, so the later attempts find the file free.
        ForeignLock lock(app_->Path());
        QCOMPARE(Save(), QStringList{"I/O error 32."});
    }
    QCOMPARE(app_->ReadData(), bytes);
    QVERIFY(Form5->isVisible());
    QCOMPARE(Form5->LabeledEdit1->text(), QString("typed"));
    QCOMPARE(QDir(app_->Path(".")).entryList(QDir::Files | QDir::Hidden), QStringList{"data.txt"});
    {
        MessageBoxCatcher boxes;
        // The file has 18 bytes, so the limit is 20. The result would need 22: 9 for the first
        // entry and 13 for "typed", "D", "T" with their line ends. The write therefore starts
        // within the limit and fails on the way, and the old bytes must survive that.
        FileSizeLimit limit(bytes.size() + 2);
        QTest::mouseClick(Form5->BitBtn1, Qt::LeftButton);
        QCOMPARE(boxes.Texts(), QStringList{"Disk full."});
    }
    QCOMPARE(app_->ReadData(), bytes);
    QVERIFY(Form5->isVisible());

    // Tried again, it goes through.
    QCOMPARE(Save(), QStringList());
    QCOMPARE(app_->ReadData(), QByteArray("a\r\n1\r\nx\r\ntyped\r\nD\r\nT\r\n"));
}

// Another program appends just before the save takes the file: the save reads and writes it
// under one lock, so what was added is read with the rest and kept; nothing can come in
// between the reading and the writing.
void EditWindowTest::writerBetweenReadingAndRewriteIsKept() {
    const QByteArray bytes("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n");
    Start(bytes);
    Open(1);
    SetTexts("typed", "D", "T");
    QStringList texts;
    {
        MessageBoxCatcher boxes;
        // Made after Open, so that the lock it acts before is the one taken by the save, and ended
        // with this block, before the result is read.
        textfile::FaultPlan plan;
        plan.Before(textfile::FaultPlan::Call::Lock, 1, [this] {
            // The file object closes at the end of the lambda, so the added entry is on disk
            // before the save goes on to take its lock.
            QFile file(app_->Path());
            QVERIFY(file.open(QIODevice::Append));
            file.write("c\r\n3\r\nz\r\n");
        });
        QTest::mouseClick(Form5->BitBtn1, Qt::LeftButton);
        texts = boxes.Texts();
    }
    QCOMPARE(texts, QStringList());
    // Entry 1 is replaced and the entry added meanwhile stands at the end. A save working from
    // what was read when the window opened would have lost it.
    QCOMPARE(app_->ReadData(), QByteArray("typed\r\nD\r\nT\r\nb\r\n2\r\ny\r\nc\r\n3\r\nz\r\n"));
    QVERIFY(!Form5->isVisible());
}

// Supplies main with a QApplication and runs the private slots as tests. The .moc include has to
// stay after the class, since a Q_OBJECT class defined in a .cpp file gets its generated code that
// way.
QTEST_MAIN(EditWindowTest)
#include "tst_editwindow.moc"
