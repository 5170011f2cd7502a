// The delete window: the entry whose number is typed goes from data.txt with every copy of it.

#include "support/AppFixture.h"

#include "Unit1.h"
#include "Unit3.h"

#include "vcl/Application.h"
#include "vcl/BitBtn.h"
#include "vcl/LabeledEdit.h"
#include "vcl/Memo.h"
#include "vcl/grid/StringGrid.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

// Drives the delete window through the real forms, as a user would, and judges it by the bytes of
// data.txt, the grid of Form1 and the state of Form3. A test first puts the bytes it needs into
// data.txt, then OpenDeleteWindow makes the forms and presses the button in Form1 that shows
// Form3, and Delete types a number and presses BitBtn1. The write must come before the opening,
// because the grid that gives entries their numbers is filled from the file by then. The fixture
// in app_ is the one state the tests share, and it is made anew for each test and each data row.
class DeleteWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void deletesTheChosenEntry_data();
    void deletesTheChosenEntry();
    void keyThatMatchesNoRowChangesNothing_data();
    void keyThatMatchesNoRowChangesNothing();
    void escapeAndEnterPressDelete();
    void backWritesNothingAndCutsBack();
    void failedRewriteLeavesTheOldBytes();
    void heldFileIsASharingFailure();
    void closeOnlyHides();
    void layoutAndFocus_data();
    void layoutAndFocus();

private:
    void OpenDeleteWindow();
    void Delete(const QString& key);
    QStringList GridColumn(int col) const;

    std::unique_ptr<AppFixture> app_;
};

void DeleteWindowTest::init() {
    app_ = std::make_unique<AppFixture>();
}
// Runs after a failed check as well, so a window left open by one data row cannot reach the next.
void DeleteWindowTest::cleanup() {
    app_.reset();
}

// Starts the program's forms and goes through BitBtn2 of Form1, not through Form3 directly, so
// what that button does before the window shows is tested too.
void DeleteWindowTest::OpenDeleteWindow() {
    app_->CreateForms();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton);
    QVERIFY(Form3->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(Form3));
    QCOMPARE(Form3->Memo1->Lines().Count(), 0u);
}

// Needs Form3 on screen. After a failed delete the window stays open with its number, so callers
// clear LabeledEdit1 before they call this again.
void DeleteWindowTest::Delete(const QString& key) {
    Form3->LabeledEdit1->setFocus();
    TypeText(Form3->LabeledEdit1, key);
    QTest::mouseClick(Form3->BitBtn1, Qt::LeftButton);
}

// Starts at row 1 because row 0 holds the headings. A grid without entries still has one blank
// row, so the result is then a list of one empty text, not an empty list.
QStringList DeleteWindowTest::GridColumn(int col) const {
    QStringList texts;
    const vcl::TStringGrid& grid = *Form1->StringGrid1;
    for (int row = 1; row < grid.RowCount(); ++row)
        texts << QString::fromStdString(grid.Cell(col, row));
    return texts;
}

// An entry is three lines of the file, and key is its row number in the grid. The names column
// lists what column 1 must show afterwards, from the top.
void DeleteWindowTest::deletesTheChosenEntry_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("names");

    // Row 2 is b, 2, y. Its three lines go, and c moves up from row 3 to row 2.
    QTest::newRow("the middle one of three")
        << QByteArray("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\nc\r\n3\r\nz\r\n") << "2"
        << QByteArray("a\r\n1\r\nx\r\nc\r\n3\r\nz\r\n") << QStringList{"a", "c"};
    // Row 3 equals row 1 in all three texts, so typing 3 takes both and leaves b alone.
    QTest::newRow("two identical entries go together")
        << QByteArray("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\na\r\n1\r\nx\r\n") << "3"
        << QByteArray("b\r\n2\r\ny\r\n") << QStringList{"b"};
    // The file ends up empty but still exists, and the grid keeps its one blank row.
    QTest::newRow("the only entry")
        << QByteArray("a\r\n1\r\nx\r\n") << "1" << QByteArray() << QStringList{""};
    // Rows 1 and 3 are three empty lines each. Empty texts compare like others, so deleting row 3
    // takes row 1 with it.
    QTest::newRow("an entry of empty texts takes all such entries")
        << QByteArray("\r\n\r\n\r\na\r\n1\r\nx\r\n\r\n\r\n\r\n") << "3"
        << QByteArray("a\r\n1\r\nx\r\n") << QStringList{"a"};
    // The last entry has a name and a disk but no third line. The rewrite gives it an empty one,
    // so b, 2 becomes b, 2 and a blank line, each ended by CR LF.
    QTest::newRow("an incomplete last entry is written whole")
        << QByteArray("a\r\n1\r\nx\r\nb\r\n2") << "1" << QByteArray("b\r\n2\r\n\r\n")
        << QStringList{"b"};
    // A Ctrl-Z that begins a line is written after a CR, which reading drops again.
    QTest::newRow("LF alone, Ctrl-Z and NUL inside lines survive")
        << QByteArray("a\n1\nx\nb\x1A\n\x1A"
                      "2\n\0y\n",
                      15)
        << "1"
        << QByteArray("b\x1A\r\n\r\x1A"
                      "2\r\n\0y\r\n",
                      13)
        << QStringList{"b\x1A"};
    // What lies from a Ctrl-Z at an entry start on was never read: it is kept, byte for byte,
    // after the entries written anew.
    const QByteArray tail("\x1A"
                          "hidden\r\nby\x1A\nanother\rprogram");
    // The tail mixes CR LF, LF and CR on purpose: a rewrite that treated it as lines would change
    // its line ends. Nothing from it may show up in the grid.
    QTest::newRow("the bytes from a Ctrl-Z on are kept")
        << QByteArray("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n") + tail << "1"
        << QByteArray("b\r\n2\r\ny\r\n") + tail << QStringList{"b"};
    // With no entry left, the file must be the tail alone, without a line end put before it.
    QTest::newRow("the bytes from a Ctrl-Z on stay when the last entry goes")
        << QByteArray("a\n1\nx\n") + tail << "1" << tail << QStringList{""};
    // Reading stops at the first byte, so the a, 1 that follows is no entry. The blank row is
    // numbered 1, yet deleting it must not touch the file.
    QTest::newRow("a Ctrl-Z at the start keeps everything")
        << tail + QByteArray("\r\na\r\n1\r\n") << "1" << tail + QByteArray("\r\na\r\n1\r\n")
        << QStringList{""};
    // Far into the file, past the first piece the reader takes of it.
    QTest::newRow("the bytes from a Ctrl-Z on are kept after a long entry")
        << QByteArray("a\r\n1\r\nx\r\n") + QByteArray(100000, 'L') + "\r\n2\r\ny\r\n" + tail << "1"
        << QByteArray(100000, 'L') + "\r\n2\r\ny\r\n" + tail << QStringList{QString(100000, 'L')};
    // Both the file and the grid cell must keep the full length, so neither reading nor writing
    // may cut a line at a buffer's size.
    QTest::newRow("a line of a hundred thousand bytes survives")
        << QByteArray("a\r\n1\r\nx\r\n") + QByteArray(100000, 'L') + "\r\n2\r\ny\r\n"
        << "1" << QByteArray(100000, 'L') + "\r\n2\r\ny\r\n"
        << QStringList{QString(100000, 'L')};
}

void DeleteWindowTest::deletesTheChosenEntry() {
    QFETCH(QByteArray, before);
    QFETCH(QString, key);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, names);
    app_->WriteData(before);
    OpenDeleteWindow();
    Delete(key);

    QCOMPARE(app_->ReadData(), after);
    QCOMPARE(GridColumn(1), names);
    // The rows left are numbered from 1 without gaps: with a and c left, the numbers are 1 and 2,
    // although c was 3 before.
    QStringList numbers;
    for (int i = 1; i <= names.size(); ++i)
        numbers << QString::number(i);
    QCOMPARE(GridColumn(0), numbers);
    // A delete that worked closes the window itself and empties its fields, so the next opening
    // starts clean.
    QVERIFY(!Form3->isVisible());
    QCOMPARE(Form3->LabeledEdit1->text(), QString());
    QCOMPARE(Form3->Memo1->Lines().Count(), 0u);
    // No temporary file is left beside it.
    QCOMPARE(QDir(app_->Path(".")).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{"data.txt"});
}

// The key is compared as text with the row numbers. Read as a number, " 1" or "01" would hit row
// 1. The test's file has three entries, so 4 is the first number past the end.
void DeleteWindowTest::keyThatMatchesNoRowChangesNothing_data() {
    QTest::addColumn<QString>("key");
    QTest::newRow("empty field") << "";
    QTest::newRow("zero") << "0";
    QTest::newRow("leading space") << " 1";
    QTest::newRow("leading zero") << "01";
    QTest::newRow("letters") << "x";
    QTest::newRow("one past the last row") << "4";
}

void DeleteWindowTest::keyThatMatchesNoRowChangesNothing() {
    QFETCH(QString, key);
    // The first and third entries are empty texts. If a key without a row were taken as an entry
    // of empty texts, these two would vanish and the comparison would show it.
    const QByteArray before("\r\n\r\n\r\na\r\n1\r\nx\r\n\r\n\r\n\r\n");
    app_->WriteData(before);
    struct stat old {};
    // The inode is taken before the window opens. Equal bytes alone could not tell an untouched
    // file from one replaced by an identical copy, whose inode would differ.
    QCOMPARE(::stat(QFile::encodeName(app_->Path()).constData(), &old), 0);
    OpenDeleteWindow();
    Delete(key);

    QCOMPARE(app_->ReadData(), before);
    struct stat now {};
    QCOMPARE(::stat(QFile::encodeName(app_->Path()).constData(), &now), 0);
    QCOMPARE(now.st_ino, old.st_ino); // not even rewritten
    QVERIFY(!Form3->isVisible());
    QCOMPARE(GridColumn(0), (QStringList{"1", "2", "3"}));
}

void DeleteWindowTest::escapeAndEnterPressDelete() {
    const QByteArray before("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n");
    app_->WriteData(before);
    OpenDeleteWindow();
    // At once, with the focus on "Удалить": Escape presses it with an empty number.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form3->BitBtn1));
    // No number has been typed, so this press matches no row: the window closes and the file keeps
    // its bytes.
    QTest::keyClick(Form3->BitBtn1, Qt::Key_Escape);
    QVERIFY(!Form3->isVisible());
    QCOMPARE(app_->ReadData(), before);

    // Escape from the number field deletes the typed number.
    QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton);
    Form3->LabeledEdit1->setFocus();
    TypeText(Form3->LabeledEdit1, "1");
    QTest::keyClick(Form3->LabeledEdit1, Qt::Key_Escape);
    QCOMPARE(app_->ReadData(), QByteArray("b\r\n2\r\ny\r\n"));

    // Enter on the focused "Удалить" presses it too.
    QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton);
    // The number is 1 again because b moved up to the first row when a was deleted.
    Form3->LabeledEdit1->setFocus();
    TypeText(Form3->LabeledEdit1, "1");
    Form3->BitBtn1->setFocus();
    QTest::keyClick(Form3->BitBtn1, Qt::Key_Return);
    // The last entry is gone: the file is empty, and the grid shows one blank row that still
    // carries the number 1.
    QCOMPARE(app_->ReadData(), QByteArray());
    QCOMPARE(GridColumn(0), QStringList{"1"});
    QCOMPARE(GridColumn(1), QStringList{""});
}

// The file is changed while the window is open. Going back must leave those new bytes alone, read
// them into the grid and drop the typed number.
void DeleteWindowTest::backWritesNothingAndCutsBack() {
    app_->WriteData("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n");
    OpenDeleteWindow();
    TypeText(Form3->LabeledEdit1, "1");
    // The grid still shows a and b at this point, so a grid of b alone afterwards proves that the
    // file was read again.
    app_->WriteData("b\r\n2\r\ny\r\n");
    QTest::mouseClick(Form3->BitBtn2, Qt::LeftButton);

    QCOMPARE(app_->ReadData(), QByteArray("b\r\n2\r\ny\r\n"));
    QCOMPARE(GridColumn(1), QStringList{"b"});
    QVERIFY(!Form3->isVisible());
    QCOMPARE(Form3->LabeledEdit1->text(), QString());
}

void DeleteWindowTest::failedRewriteLeavesTheOldBytes() {
    QByteArray before;
    // The entries come to 4290 bytes, so half of that, 2145, is far too little for the 4270 bytes
    // that remain without entry 1. The rewrite has to fail after it has begun.
    for (int i = 0; i < 200; ++i)
        before += QByteArray("name ") + QByteArray::number(i) + "\r\ndisk\r\ndate\r\n";
    app_->WriteData(before);
    OpenDeleteWindow();
    {
        MessageBoxCatcher boxes;
        FileSizeLimit limit(before.size() / 2);
        Delete("1");
        QTRY_COMPARE(boxes.Texts(), QStringList{"Disk full."});
    }
    QCOMPARE(app_->ReadData(), before);
    QVERIFY(Form3->isVisible());
    // The half-written file must be gone as well, hidden ones included.
    QCOMPARE(QDir(app_->Path(".")).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{"data.txt"});

    // The next delete starts afresh and works.
    Form3->LabeledEdit1->clear();
    Delete("2");
    QVERIFY(!Form3->isVisible());
    // 199 entries and the heading row. Names count from 0 and rows from 1, so row 2 held "name 1",
    // and "name 2" has moved into its place.
    QCOMPARE(Form1->StringGrid1->RowCount(), 200);
    QCOMPARE(Form1->StringGrid1->Cell(1, 2), std::string("name 2"));
    // Exactly the 20 bytes of one entry are missing, so "name 10" and others that begin alike were
    // not taken with it.
    QCOMPARE(app_->ReadData().size(),
             before.size() - QByteArray("name 1\r\ndisk\r\ndate\r\n").size());
}

void DeleteWindowTest::heldFileIsASharingFailure() {
    const QByteArray before("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n");
    app_->WriteData(before);
    OpenDeleteWindow();
    {
        MessageBoxCatcher boxes;
        // The lock lasts to the end of this block. The bytes are read after it, and the second
        // delete then finds the file free.
        ForeignLock lock(app_->Path());
        Delete("1");
        QTRY_COMPARE(boxes.Texts(), QStringList{"I/O error 32."});
        QCOMPARE(boxes.Captions(), QStringList{ProgramTitle()});
    }
    QCOMPARE(app_->ReadData(), before);
    QVERIFY(Form3->isVisible());

    Form3->LabeledEdit1->clear();
    Delete("1");
    QCOMPARE(app_->ReadData(), QByteArray("b\r\n2\r\ny\r\n"));
}

// Unlike BitBtn2, closing neither empties the number field nor reads the file again: the grid
// keeps a although the file now holds b. The program goes on running.
void DeleteWindowTest::closeOnlyHides() {
    app_->WriteData("a\r\n1\r\nx\r\n");
    OpenDeleteWindow();
    TypeText(Form3->LabeledEdit1, "1");
    app_->WriteData("b\r\n2\r\ny\r\n");
    Form3->close();
    QVERIFY(!Form3->isVisible());
    QVERIFY(!vcl::Application->Terminated());
    QCOMPARE(Form3->LabeledEdit1->text(), QString("1"));
    QCOMPARE(GridColumn(1), QStringList{"a"});
}

void DeleteWindowTest::layoutAndFocus_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("bounds");
    QTest::newRow("BitBtn1") << "BitBtn1" << QRect(8, 128, 89, 25);
    QTest::newRow("BitBtn2") << "BitBtn2" << QRect(208, 128, 75, 25);
    QTest::newRow("LabeledEdit1") << "LabeledEdit1" << QRect(8, 56, 273, 21);
    QTest::newRow("Memo1") << "Memo1" << QRect(56, 8, 185, 89);
}

void DeleteWindowTest::layoutAndFocus() {
    QFETCH(QString, control);
    QFETCH(QRect, bounds);
    OpenDeleteWindow();
    auto* widget = Form3->findChild<QWidget*>(control);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), bounds);
    QCOMPARE(Form3->size(), QSize(289, 161));
    // Memo1 has bounds on the form but is never shown, which also keeps it out of the Tab order
    // checked below.
    QVERIFY(!Form3->Memo1->isVisible());
    QCOMPARE(Form3->BitBtn1->Kind(), vcl::TBitBtn::bkCancel);
    QCOMPARE(Form3->BitBtn2->Kind(), vcl::TBitBtn::bkIgnore);
    // Escape goes to BitBtn1, and no button answers Enter from elsewhere: Enter deletes only when
    // the button itself has the focus.
    QCOMPARE(Form3->CancelButton(), Form3->BitBtn1);
    QCOMPARE(Form3->DefaultButton(), nullptr);
    QCOMPARE(Form3->LabeledEdit1->EditLabel()->text(), QString::fromUtf8("Введите номер записи"));
    QCOMPARE(Form3->LabeledEdit1->EditLabel()->y(), 40);

    // Focus comes with the window's activation, hence the wait. Three Tabs then lead once round
    // and back to BitBtn1, where they began.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form3->BitBtn1));
    const QList<QWidget*> expected{Form3->BitBtn2, Form3->LabeledEdit1, Form3->BitBtn1};
    for (QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

QTEST_MAIN(DeleteWindowTest)
#include "tst_deletewindow.moc"
