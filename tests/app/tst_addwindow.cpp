// The add window: entries typed into its fields and appended to data.txt, and the way back.

#include "support/AppFixture.h"

#include "Unit1.h"
#include "Unit2.h"

#include "vcl/Application.h"
#include "vcl/BitBtn.h"
#include "vcl/Colors.h"
#include "vcl/LabeledEdit.h"
#include "vcl/grid/StringGrid.h"

#include <QApplication>
#include <QFile>
#include <QTest>

class AddWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void mainWindowOpensIt();
    void cyrillicTextsGiveTheirBytes();
    void enterInAnyFieldAdds_data();
    void enterInAnyFieldAdds();
    void threeEmptyFieldsAddAnEmptyEntry();
    void severalAddsThenBackShowThemAll();
    void removedFileIsCreatedAgain();
    void entryIsAlwaysWhole_data();
    void entryIsAlwaysWhole();
    void failedAddLeavesTheFileAsItWas_data();
    void failedAddLeavesTheFileAsItWas();
    void backShowsTheFileAsItIsNow();
    void escapeDoesNothingAndCloseOnlyHides();
    void layout_data();
    void layout();
    void tabOrderAndFocus();

private:
    void OpenAddWindow();
    void Type(vcl::TLabeledEdit* edit, const QString& text);
    void PressAdd();

    // Made anew by init. Form1 and Form2 are used only after its CreateForms has run.
    std::unique_ptr<AppFixture> app_;
};

void AddWindowTest::init() {
    app_ = std::make_unique<AppFixture>();
}
// Dropped here rather than left to the next init, so that one fixture has gone before the next is
// constructed.
void AddWindowTest::cleanup() {
    app_.reset();
}

// A test that needs entries in data.txt from the start writes them before this call, since
// CreateForms already fills the grid from the file. A QVERIFY that fails in here returns from this
// helper only: the test counts as failed, but its body goes on.
void AddWindowTest::OpenAddWindow() {
    app_->CreateForms();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // The window is opened by the main window's own button and not by a direct Show, so that
    // button's handler is under test as well.
    QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton);
    QVERIFY(Form2->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(Form2));
}

// The focus moves first, as it does for a user who goes from field to field.
void AddWindowTest::Type(vcl::TLabeledEdit* edit, const QString& text) {
    edit->setFocus();
    TypeText(edit, text);
}

void AddWindowTest::PressAdd() {
    QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
}

void AddWindowTest::mainWindowOpensIt() {
    OpenAddWindow();
    // Pressing "Добавить" again only brings the shown window forward.
    Type(Form2->LabeledEdit1, "kept");
    QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton);
    QVERIFY(Form2->isVisible());
    // The text typed before the second click is still there, so showing a window that is already
    // shown does not empty its fields.
    QCOMPARE(Form2->LabeledEdit1->Text(), std::string("kept"));
}

void AddWindowTest::cyrillicTextsGiveTheirBytes() {
    OpenAddWindow();
    Type(Form2->LabeledEdit1, QString::fromUtf8("Ёжик в тумане"));
    Type(Form2->LabeledEdit2, QString::fromUtf8("Диск №7"));
    Type(Form2->LabeledEdit3, QString::fromUtf8("31.12.1999 г."));
    PressAdd();

    // The file holds Windows-1251, one byte a letter: Ё is A8, № is B9, г is E3. The literal is
    // broken after \xB9 because a hex escape takes in as many hex digits as follow, and the 7 of
    // "№7" would become part of it.
    QCOMPARE(app_->ReadData(), QByteArray("\xA8\xE6\xE8\xEA \xE2 \xF2\xF3\xEC\xE0\xED\xE5\r\n"
                                          "\xC4\xE8\xF1\xEA \xB9"
                                          "7\r\n"
                                          "31.12.1999 \xE3.\r\n"));
    // A successful add empties the three fields and leaves the window open for the next entry.
    QCOMPARE(Form2->LabeledEdit1->text(), QString());
    QCOMPARE(Form2->LabeledEdit2->text(), QString());
    QCOMPARE(Form2->LabeledEdit3->text(), QString());
    QVERIFY(Form2->isVisible());
    // The grid is not touched until "Назад".
    QCOMPARE(Form1->StringGrid1->RowCount(), 2);
    // A grid without entries has two rows, the header and one empty row. Had the add refilled it,
    // the row count would still be 2 but this cell would hold the name.
    QCOMPARE(Form1->StringGrid1->Cell(1, 1), std::string());
}

void AddWindowTest::enterInAnyFieldAdds_data() {
    QTest::addColumn<int>("field");
    QTest::newRow("Имя") << 1;
    QTest::newRow("Диск") << 2;
    QTest::newRow("Дата") << 3;
}

void AddWindowTest::enterInAnyFieldAdds() {
    QFETCH(int, field);
    OpenAddWindow();
    Type(Form2->LabeledEdit1, " a ");
    Type(Form2->LabeledEdit2, "b");
    Type(Form2->LabeledEdit3, "c");
    vcl::TLabeledEdit* edits[] = {Form2->LabeledEdit1, Form2->LabeledEdit2, Form2->LabeledEdit3};
    // The field number counts from 1 and the array from 0, so "Дата" with its 3 is edits[2].
    edits[field - 1]->setFocus();
    QTest::keyClick(edits[field - 1], Qt::Key_Return);
    // No trimming: the spaces are stored as typed.
    QCOMPARE(app_->ReadData(), QByteArray(" a \r\nb\r\nc\r\n"));
}

void AddWindowTest::threeEmptyFieldsAddAnEmptyEntry() {
    app_->WriteData("A\r\nB\r\nC\r\n");
    OpenAddWindow();
    PressAdd();
    // An entry is three lines even when its texts are empty, so the add writes three bare line
    // ends, six bytes.
    QCOMPARE(app_->ReadData(), QByteArray("A\r\nB\r\nC\r\n\r\n\r\n\r\n"));

    QTest::mouseClick(Form2->BitBtn2, Qt::LeftButton);
    const vcl::TStringGrid& grid = *Form1->StringGrid1;
    // The header and two entries make three rows. The second entry has its number in column 0
    // although its texts are empty.
    QCOMPARE(grid.RowCount(), 3);
    QCOMPARE(grid.Cell(0, 2), std::string("2"));
    QCOMPARE(grid.Cell(1, 2), std::string());
}

void AddWindowTest::severalAddsThenBackShowThemAll() {
    app_->WriteData("old\r\nd0\r\nt0\r\n");
    OpenAddWindow();
    // Three adds in a row without leaving the window; none of them may depend on a refill of the
    // grid in between.
    for (int i = 1; i <= 3; ++i) {
        Type(Form2->LabeledEdit1, QString::fromUtf8("запись %1").arg(i));
        Type(Form2->LabeledEdit2, QString("d%1").arg(i));
        Type(Form2->LabeledEdit3, QString("t%1").arg(i));
        PressAdd();
    }
    // "Назад" must drop this text: it appears neither in the emptied field nor as a sixth row of
    // the grid.
    Type(Form2->LabeledEdit1, "typed but not added");
    QTest::mouseClick(Form2->BitBtn2, Qt::LeftButton);

    QVERIFY(!Form2->isVisible());
    QCOMPARE(Form2->LabeledEdit1->text(), QString());
    const vcl::TStringGrid& grid = *Form1->StringGrid1;
    // One header row, the old entry and the three added ones.
    QCOMPARE(grid.RowCount(), 5);
    QCOMPARE(grid.Cell(1, 1), std::string("old"));
    // Row 1 is the old entry, so the entry added with i stands in row i + 1: row 4 has the number
    // 4 and shows "запись 3" with the date t3.
    for (int r = 2; r <= 4; ++r) {
        QCOMPARE(grid.Cell(0, r), std::to_string(r));
        QCOMPARE(grid.Cell(1, r), Bytes(QString::fromUtf8("запись %1").arg(r - 1)));
        // Appended rather than "t" + ...: g++ 12 at -O2 reports a false overlap and overflow
        // inside the standard library's operator+ for a literal and a temporary string.
        std::string date = "t";
        date += std::to_string(r - 1);
        QCOMPARE(grid.Cell(3, r), date);
    }
}

void AddWindowTest::removedFileIsCreatedAgain() {
    app_->WriteData("A\r\nB\r\nC\r\n");
    OpenAddWindow();
    // Removed only after the windows are open, so it is the add itself that has to create the file
    // again.
    QVERIFY(QFile::remove(app_->Path()));
    Type(Form2->LabeledEdit1, "N");
    Type(Form2->LabeledEdit2, "D");
    Type(Form2->LabeledEdit3, "T");
    PressAdd();
    QCOMPARE(app_->ReadData(), QByteArray("N\r\nD\r\nT\r\n"));
}

// An entry starts at a line number that is a multiple of three, counted from 0. When the file ends
// inside an entry, the add first fills that entry up with empty lines; otherwise the new name
// would be read as the old entry's disk or date. The bytes that were there before stay as they
// are.
void AddWindowTest::entryIsAlwaysWhole_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    const QByteArray entry = "N\r\nD\r\nT\r\n";
    QTest::newRow("empty file") << QByteArray() << entry;
    QTest::newRow("whole file") << QByteArray("a\r\nb\r\nc\r\n")
                                << QByteArray("a\r\nb\r\nc\r\n") + entry;
    // Three lines are there and only the last line end is missing, so one CR LF goes in before the
    // new entry and no empty line.
    QTest::newRow("no final line end")
        << QByteArray("a\r\nb\r\nc") << QByteArray("a\r\nb\r\nc\r\n") + entry;
    // One line of three: two empty lines complete the entry. With four lines, below, it is again
    // two, up to six.
    QTest::newRow("1 line") << QByteArray("a\r\n") << QByteArray("a\r\n\r\n\r\n") + entry;
    // Bare LF line ends count as lines and are not rewritten; what the add puts in has CR LF. Two
    // lines need one more.
    QTest::newRow("2 lines") << QByteArray("a\nb\n") << QByteArray("a\nb\n\r\n") + entry;
    QTest::newRow("4 lines") << QByteArray("a\r\nb\r\nc\r\nd\r\n")
                             << QByteArray("a\r\nb\r\nc\r\nd\r\n\r\n\r\n") + entry;
    // The CR LF after e ends the fifth line and the second CR LF is the empty sixth.
    QTest::newRow("5 lines, the last unended")
        << QByteArray("a\r\nb\r\nc\r\nd\r\ne")
        << QByteArray("a\r\nb\r\nc\r\nd\r\ne\r\n\r\n") + entry;
    // Ctrl-Z ends the text for a reader, so an entry put behind it would never be shown. The entry
    // goes in front of it, and the mark stays with whatever follows it.
    QTest::newRow("ends in Ctrl-Z")
        << QByteArray("a\r\nb\r\nc\r\n\x1A") << QByteArray("a\r\nb\r\nc\r\n") + entry + "\x1A";
    QTest::newRow("Ctrl-Z, then more bytes")
        << QByteArray("a\r\nb\r\nc\r\n\x1Ahidden\r\n")
        << QByteArray("a\r\nb\r\nc\r\n") + entry + "\x1Ahidden\r\n";
}

void AddWindowTest::entryIsAlwaysWhole() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    app_->WriteData(before);
    OpenAddWindow();
    Type(Form2->LabeledEdit1, "N");
    Type(Form2->LabeledEdit2, "D");
    Type(Form2->LabeledEdit3, "T");
    PressAdd();
    QCOMPARE(app_->ReadData(), after);

    // The new entry is the last row after the refill.
    QTest::mouseClick(Form2->BitBtn2, Qt::LeftButton);
    const vcl::TStringGrid& grid = *Form1->StringGrid1;
    // Row 0 is the header, so the last row has the index RowCount - 1, however many entries the
    // file held before.
    const int last = grid.RowCount() - 1;
    QCOMPARE(grid.Cell(1, last), std::string("N"));
    QCOMPARE(grid.Cell(2, last), std::string("D"));
    QCOMPARE(grid.Cell(3, last), std::string("T"));
}

// The obstacle is a word the test turns into an object: "full" limits the size of the file, and
// the other word has the file locked. The message is the text of the one box expected.
void AddWindowTest::failedAddLeavesTheFileAsItWas_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("message");

    QTest::newRow("disk full") << QByteArray("a\r\nb\r\nc\r\n") << "full"
                               << "Disk full.";
    // Here the add has to complete the old entry as well, and that filling must be gone too after
    // the failure.
    QTest::newRow("disk full, incomplete entry") << QByteArray("a\r\nb") << "full"
                                                 << "Disk full.";
    QTest::newRow("held by another process") << QByteArray("a\r\nb\r\nc\r\n") << "lock"
                                             << "I/O error 32.";
}

void AddWindowTest::failedAddLeavesTheFileAsItWas() {
    QFETCH(QByteArray, before);
    QFETCH(QString, obstacle);
    QFETCH(QString, message);
    app_->WriteData(before);
    OpenAddWindow();
    Type(Form2->LabeledEdit1, QString::fromUtf8("Имя, что длиннее места на диске"));
    Type(Form2->LabeledEdit2, "D");
    Type(Form2->LabeledEdit3, "T");

    {
        MessageBoxCatcher boxes;
        // Pointers, since a row needs only one of the two. Both objects end with this block, so
        // the second PressAdd further down meets no obstacle.
        std::unique_ptr<FileSizeLimit> limit;
        std::unique_ptr<ForeignLock> lock;
        // Eight bytes more than the file has are allowed, while the name alone takes 31. For
        // "a\r\nb", four bytes long, the limit is 12: the four bytes that complete the old entry
        // would fit, the name would not.
        if (obstacle == "full")
            limit = std::make_unique<FileSizeLimit>(before.size() + 8);
        else
            lock = std::make_unique<ForeignLock>(app_->Path());
        PressAdd();
        QTRY_COMPARE(boxes.Texts(), QStringList{message});
    }
    QCOMPARE(app_->ReadData(), before);
    // After a failure the window stays and keeps the typed texts, so the user can try again
    // without typing them anew.
    QVERIFY(Form2->isVisible());
    QCOMPARE(Form2->LabeledEdit1->text(), QString::fromUtf8("Имя, что длиннее места на диске"));
    QCOMPARE(Form2->LabeledEdit3->text(), QString("T"));

    // Nothing is left in the way of the next try.
    PressAdd();
    QVERIFY(app_->ReadData().endsWith("D\r\nT\r\n"));
    // Four bytes are the whole of the shorter old content, "a\r\nb", and the start of the longer
    // one.
    QVERIFY(app_->ReadData().startsWith(before.left(4)));
}

void AddWindowTest::backShowsTheFileAsItIsNow() {
    app_->WriteData("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n");
    OpenAddWindow();
    // Another program shortens the file while the window is open.
    app_->WriteData("a\r\nb\r\nc\r\n");
    QTest::mouseClick(Form2->BitBtn2, Qt::LeftButton);
    const vcl::TStringGrid& grid = *Form1->StringGrid1;
    // The grid held two entries and the file now has one, so the refill must also take rows away.
    QCOMPARE(grid.RowCount(), 2);
    QCOMPARE(grid.Cell(0, 1), std::string("1"));
    QCOMPARE(grid.Cell(1, 1), std::string("a"));
}

void AddWindowTest::escapeDoesNothingAndCloseOnlyHides() {
    OpenAddWindow();
    Type(Form2->LabeledEdit1, "x");
    QTest::keyClick(Form2->LabeledEdit1, Qt::Key_Escape);
    QVERIFY(Form2->isVisible());
    // Escape neither adds the entry nor closes the window.
    QCOMPARE(app_->ReadData(), QByteArray());

    // Written behind the grid's back: a refill on closing would show "a" in the first row.
    app_->WriteData("a\r\nb\r\nc\r\n");
    Form2->close();
    QVERIFY(!Form2->isVisible());
    // Closing the add window must not end the program as closing the main one may.
    QVERIFY(!vcl::Application->Terminated());
    // Closing neither refills the grid nor empties the fields.
    QCOMPARE(Form1->StringGrid1->Cell(1, 1), std::string());
    QCOMPARE(Form2->LabeledEdit1->text(), QString("x"));
}

void AddWindowTest::layout_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("bounds");

    QTest::newRow("Image1") << "Image1" << QRect(0, 0, 289, 161);
    QTest::newRow("LabeledEdit1") << "LabeledEdit1" << QRect(8, 24, 273, 21);
    QTest::newRow("LabeledEdit2") << "LabeledEdit2" << QRect(8, 64, 273, 21);
    QTest::newRow("LabeledEdit3") << "LabeledEdit3" << QRect(8, 104, 273, 21);
    QTest::newRow("BitBtn1") << "BitBtn1" << QRect(8, 128, 89, 25);
    QTest::newRow("BitBtn2") << "BitBtn2" << QRect(192, 128, 91, 25);
}

void AddWindowTest::layout() {
    QFETCH(QString, control);
    QFETCH(QRect, bounds);
    OpenAddWindow();
    // Found by object name, so the controls must keep the names the table uses.
    auto* widget = Form2->findChild<QWidget*>(control);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), bounds);
    QCOMPARE(Form2->size(), QSize(289, 161));
    QCOMPARE(Form2->Color(), vcl::clBackground);

    if (auto* edit = qobject_cast<vcl::TLabeledEdit*>(widget)) {
        QCOMPARE(edit->Color(), vcl::clActiveBorder);
        // The label sits above its field with a gap of three pixels. QRect::bottom is the last row
        // inside, hence the + 1. For the field at y 24 the label starts at 8 and is 13 high: its
        // bottom is 20, and 20 + 1 + 3 gives 24.
        QLabel* label = edit->EditLabel();
        QCOMPARE(label->x(), bounds.x());
        QCOMPARE(label->geometry().bottom() + 1 + 3, bounds.y());
        QCOMPARE(label->y(), bounds.y() - 16);
    }
}

void AddWindowTest::tabOrderAndFocus() {
    OpenAddWindow();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form2->LabeledEdit1));
    QCOMPARE(Form2->LabeledEdit1->EditLabel()->text(), QString::fromUtf8("Имя"));
    QCOMPARE(Form2->LabeledEdit2->EditLabel()->text(), QString::fromUtf8("Диск"));
    QCOMPARE(Form2->LabeledEdit3->EditLabel()->text(), QString::fromUtf8("Дата"));
    QCOMPARE(Form2->BitBtn1->Kind(), vcl::TBitBtn::bkOK);
    QCOMPARE(Form2->BitBtn2->Kind(), vcl::TBitBtn::bkIgnore);

    // The focus is in the first field now, so the list begins with the second one and ends with
    // the first, where Tab comes round again.
    const QList<QWidget*> expected{Form2->LabeledEdit2, Form2->LabeledEdit3, Form2->BitBtn1,
                                   Form2->BitBtn2, Form2->LabeledEdit1};
    for (QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }

    // The field that last had the focus has it again when the window comes back.
    Form2->LabeledEdit3->setFocus();
    // Alt+F4 closes the window from the keyboard with the focus still in the third field.
    QTest::keyClick(Form2->LabeledEdit3, Qt::Key_F4, Qt::AltModifier);
    QVERIFY(!Form2->isVisible());
    QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowExposed(Form2));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form2->LabeledEdit3));
}

QTEST_MAIN(AddWindowTest)
#include "tst_addwindow.moc"
