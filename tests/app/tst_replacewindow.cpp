// The replace window: Ctrl+H replaces a text in the chosen fields of every entry the grid
// shows, or of its selected rows, in one rewrite that keeps every other byte of the file, and
// only while the file still holds what the grid shows.

#include "FileIdentity.h"
#include "support/AppFixture.h"

#include "Unit1.h"
#include "Unit7.h"

#include "textfile/TextFile.h"
#include "textfile/io/FaultPlan.h"
#include "vcl/Application.h"
#include "vcl/BitBtn.h"
#include "vcl/CheckBox.h"
#include "vcl/ComboBox.h"
#include "vcl/Label.h"
#include "vcl/LabeledEdit.h"
#include "vcl/grid/StringGrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

namespace {

// Expected when the replace finds that an entry it would change no longer holds the texts the grid
// showed: nothing is written, and the grid is filled anew from the file.
const QString kChanged = QString::fromUtf8("Записи изменились в файле, каталог показан заново.");
const QString kNotFound = QString::fromUtf8("Не найдено.");

// The count is of entries, not of fields or matches: an entry with the text in both its name and
// its disk adds one.
QString Replaced(int entries) {
    return QString::fromUtf8("Заменено записей: %1.").arg(entries);
}

// Where to replace, as the drop-down offers it.
enum Field { AllFields = 0, Name = 1, Disk = 2, Date = 3 };

} // namespace

// A test goes through the helpers in order: Start writes the file and shows the grid, SelectRows
// picks rows where wanted, Open brings up the window, Set fills it in and ReplaceAll clicks the
// button and hands back the message texts. The selection has to come before Open, as the window
// settles at opening whether it offers the selected rows. The results are then read from the
// file's bytes and from the grid's cells.
class ReplaceWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Qt Test pairs a test with its data by name, the test's own plus "_data", and runs it once
    // for each row; a test and its data slot are renamed together.
    void replacesByteForByte_data();
    void replacesByteForByte();
    void sortedViewReplacesTheEntriesItsRowsShow();
    void firstChangedEntryIsCurrentAndInView();
    void selectionIsOfferedOnlyForSeveralRows();
    void emptyFindTextDoesNothing();
    void changedFileIsNotOverwritten_data();
    void changedFileIsNotOverwritten();
    void writerAsTheRewriteBegins_data();
    void writerAsTheRewriteBegins();
    void failedReplaceKeepsTheFileAndTheWindow();
    void undoGivesTheFileBack();
    void manyEntriesUndoneAndRedone();
    void layout_data();
    void layout();
    void keys();

private:
    void Start(const QByteArray& bytes);
    // Opens the window from the grid with Ctrl+H, as the user does.
    void Open();
    // The defaults give the widest search: every field, a part of a field, either case. The check
    // box for the selected rows is not set here, so it stays as Open or the test left it.
    void Set(const QString& found, const QString& replacement, int field = AllFields,
             bool whole = false, bool matchCase = false);
    // Returns the texts of the message boxes shown during the click, in one list; an empty list
    // means that the click brought up no box.
    QStringList ReplaceAll();
    // Selects the grid's rows from top to bottom, as Shift+Down does.
    void SelectRows(int top, int bottom);

    // Made anew for each test and each data row, so no file, form or undo step is carried from one
    // to the next.
    std::unique_ptr<AppFixture> app_;
};

void ReplaceWindowTest::init() {
    app_ = std::make_unique<AppFixture>();
}

void ReplaceWindowTest::cleanup() {
    // Qt Test calls this after a failed test too, so the forms and the files go before the next
    // row sets up its own.
    app_.reset();
}

void ReplaceWindowTest::Start(const QByteArray& bytes) {
    // The bytes are written before the forms exist, so the grid's first fill already shows them.
    app_->WriteData(bytes);
    app_->CreateForms();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    Form1->StringGrid1->setFocus();
}

void ReplaceWindowTest::Open() {
    // After a replace or a look at the window the main form may no longer be active; it is
    // activated and its grid focused again, so that Open works a second time within one test.
    Form1->activateWindow();
    Form1->StringGrid1->setFocus();
    QTest::keyClick(Form1->StringGrid1, Qt::Key_H, Qt::ControlModifier);
    QVERIFY(Form7->isVisible());
}

void ReplaceWindowTest::Set(const QString& found, const QString& replacement, int field, bool whole,
                            bool matchCase) {
    Form7->LabeledEdit1->SetText(Bytes(found));
    Form7->LabeledEdit2->SetText(Bytes(replacement));
    // The index follows the enum above, whose values are the places of the items in the drop-down.
    Form7->ComboBox1->SetItemIndex(field);
    Form7->CheckBox1->SetChecked(whole);
    Form7->CheckBox2->SetChecked(matchCase);
}

QStringList ReplaceWindowTest::ReplaceAll() {
    // The catcher has to stand before the click: the boxes come up while the click is still being
    // handled, and it would not return with one left open.
    MessageBoxCatcher boxes;
    QTest::mouseClick(Form7->BitBtn1, Qt::LeftButton);
    return boxes.Texts();
}

// Rows count from 1, as row 0 is the header, and bottom is included. Shift+Down is pressed bottom
// - top times: rows 2 to 3 take one press, and equal values take none and leave one row. The
// checks at the end make sure that the selection is the one asked for.
void ReplaceWindowTest::SelectRows(int top, int bottom) {
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    grid.SetCurrent(1, top);
    grid.setFocus();
    for (int row = top; row < bottom; ++row)
        QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(grid.Selection().Top, top);
    QCOMPARE(grid.Selection().Bottom, bottom);
}

void ReplaceWindowTest::replacesByteForByte_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("matchCase");
    // The selected rows, or 0 and 0 for every row.
    QTest::addColumn<int>("top");
    // The last selected row, itself included.
    QTest::addColumn<int>("bottom");
    // The whole file expected afterwards, line ends and the bytes of unchanged entries included.
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("changed");

    // Three entries: a on CD-7, b on CD-8 with cd-7 as its date, and one with CD-7 as both name
    // and disk. The text thus stands in each of the three fields and in both cases, so a wrong
    // field or a wrong case shows in the bytes.
    const QByteArray disks("a\r\nCD-7\r\n2006\r\nb\r\nCD-8\r\ncd-7\r\nCD-7\r\nCD-7\r\n2007\r\n");
    // Entries 1 and 3 change on their disk line. The name CD-7 of entry 3 stays, being another
    // field, and so does the date cd-7 of entry 2.
    QTest::newRow("a disk relabelled")
        << disks << "CD-7"
        << "DVD-7" << int(Disk) << false << true << 0 << 0
        << QByteArray("a\r\nDVD-7\r\n2006\r\nb\r\nCD-8\r\ncd-7\r\nCD-7\r\nDVD-7\r\n2007\r\n") << 2;
    // Four fields change, the disk of entry 1, the date of entry 2 and the name and disk of entry
    // 3, yet the message counts three entries.
    QTest::newRow("every field, either case")
        << disks << "cd-7"
        << "DVD-7" << int(AllFields) << false << false << 0 << 0
        << QByteArray("a\r\nDVD-7\r\n2006\r\nb\r\nCD-8\r\nDVD-7\r\nDVD-7\r\nDVD-7\r\n2007\r\n")
        << 3;
    QTest::newRow("the name alone")
        << disks << "CD"
        << "X" << int(Name) << false << false << 0 << 0
        << QByteArray("a\r\nCD-7\r\n2006\r\nb\r\nCD-8\r\ncd-7\r\nX-7\r\nCD-7\r\n2007\r\n") << 1;
    // An empty replacement cuts the found part out: the date cd-7 becomes cd, and the disks with
    // -7 in them stay.
    QTest::newRow("the date alone, a part of it")
        << disks << "-7"
        << "" << int(Date) << false << false << 0 << 0
        << QByteArray("a\r\nCD-7\r\n2006\r\nb\r\nCD-8\r\ncd\r\nCD-7\r\nCD-7\r\n2007\r\n") << 1;
    // CD and cd equal the whole field when case is ignored, while CD-7 merely begins with it. Both
    // changed fields belong to one entry, so the count is 1.
    QTest::newRow("the whole field only") << QByteArray("CD\r\nCD-7\r\ncd\r\n") << "CD"
                                          << "DVD" << int(AllFields) << true << false << 0 << 0
                                          << QByteArray("DVD\r\nCD-7\r\nDVD\r\n") << 1;
    // Entries 1 and 4 hold the same x but lie outside rows 2 to 3, so they keep it.
    QTest::newRow("in the selected rows only")
        << QByteArray("x\r\n1\r\n1\r\nx\r\n2\r\n2\r\nx\r\n3\r\n3\r\nx\r\n4\r\n4\r\n") << "x"
        << "y" << int(AllFields) << false << false << 2 << 3
        << QByteArray("x\r\n1\r\n1\r\ny\r\n2\r\n2\r\ny\r\n3\r\n3\r\nx\r\n4\r\n4\r\n") << 2;
    // The replacement goes in as typed, whatever the case of what it replaces, and the rest of the
    // field stays: ФИЛЬМЫ becomes КиноЫ.
    QTest::newRow("Cyrillic in either case")
        << FileBytes(QString::fromUtf8("Фильм\r\nДиск\r\n1\r\nФИЛЬМЫ\r\nфильм\r\n2\r\n"))
        << QString::fromUtf8("фильм") << QString::fromUtf8("Кино") << int(AllFields) << false
        << false << 0 << 0
        << FileBytes(QString::fromUtf8("Кино\r\nДиск\r\n1\r\nКиноЫ\r\nКино\r\n2\r\n")) << 2;
    QTest::newRow("Cyrillic, the case matched")
        << FileBytes(QString::fromUtf8("Фильм\r\nДиск\r\n1\r\nФИЛЬМЫ\r\nфильм\r\n2\r\n"))
        << QString::fromUtf8("фильм") << QString::fromUtf8("Кино") << int(AllFields) << false
        << true << 0 << 0
        << FileBytes(QString::fromUtf8("Фильм\r\nДиск\r\n1\r\nФИЛЬМЫ\r\nКино\r\n2\r\n")) << 1;
    QTest::newRow("Ё is ё, never е")
        << FileBytes(QString::fromUtf8("Ёлка\r\nёлка\r\n1\r\nелка\r\nЕлка\r\n2\r\n"))
        << QString::fromUtf8("ёлка") << QString::fromUtf8("ель") << int(AllFields) << false << false
        << 0 << 0 << FileBytes(QString::fromUtf8("ель\r\nель\r\n1\r\nелка\r\nЕлка\r\n2\r\n")) << 1;
    QTest::newRow("removed") << QByteArray("a (copy)\r\nd\r\n1\r\nb\r\nd (copy)\r\n2\r\n")
                             << " (copy)"
                             << "" << int(AllFields) << false << false << 0 << 0
                             << QByteArray("a\r\nd\r\n1\r\nb\r\nd\r\n2\r\n") << 2;
    // The text is found, but putting it back gives the same name, so the entry does not count as
    // changed and the message is the one for nothing found. The AB on the disk line is outside the
    // chosen field.
    QTest::newRow("the same text in its own case again is no change")
        << QByteArray("ab\r\nAB\r\n1\r\n") << "ab"
        << "ab" << int(Name) << false << false << 0 << 0 << QByteArray("ab\r\nAB\r\n1\r\n") << 0;
    QTest::newRow("nothing found")
        << disks << "DVD"
        << "CD" << int(AllFields) << false << false << 0 << 0 << disks << 0;
    QTest::newRow("found only in a field not chosen")
        << disks << "2006"
        << "x" << int(Name) << false << false << 0 << 0 << disks << 0;
    // Three entries read from mixed line ends: a, 1, x with LF alone; b2, 2, y with a lone CR
    // inside the name and another after y; and c, 3, z, where the last line has no end.
    const QByteArray odd("a\n1\nx\nb\r2\n2\ny\r\r\nc\n3\r\nz");
    // A lone CR is no part of the text reading gives, so the grid shows none, and an entry
    // written anew holds what the grid shows.
    QTest::newRow("LF-only lines and lone CRs kept where nothing changes")
        << odd << "x"
        << "X" << int(Date) << false << false << 0 << 0
        << QByteArray("a\r\n1\r\nX\r\nb\r2\n2\ny\r\r\nc\n3\r\nz") << 1;
    // The search goes by the text shown, so b2 is found although the file has a CR between its two
    // characters. The new entry loses both of its lone CRs and gets CR LF on its three lines; its
    // neighbours keep their bytes.
    QTest::newRow("an entry with lone CRs written anew")
        << odd << "b2"
        << "B" << int(Name) << false << false << 0 << 0
        << QByteArray("a\n1\nx\nB\r\n2\r\ny\r\nc\n3\r\nz") << 1;
    // Writing entry 3 anew ends its three lines with CR LF: the LF after c is replaced, and Z gets
    // the line end that z lacked.
    QTest::newRow("the last entry without a line end")
        << odd << "z"
        << "Z" << int(AllFields) << false << false << 0 << 0
        << QByteArray("a\n1\nx\nb\r2\n2\ny\r\r\nc\r\n3\r\nZ\r\n") << 1;
    // The second entry stops after its disk, without a date line and without an end on its last
    // line.
    const QByteArray incomplete("a\r\nd\r\nx\r\nb\r\nd");
    // A changed entry is written with all three lines, so the missing date becomes an empty one:
    // D, then a line holding nothing but its CR LF.
    QTest::newRow("an incomplete last entry, made whole")
        << incomplete << "d"
        << "D" << int(Disk) << false << false << 0 << 0
        << QByteArray("a\r\nD\r\nx\r\nb\r\nD\r\n\r\n") << 2;
    // The change is in entry 1 alone, so the short entry at the end is copied as it stands and
    // gains neither a date nor a line end.
    QTest::newRow("an incomplete last entry, kept")
        << incomplete << "a"
        << "A" << int(Name) << false << false << 0 << 0 << QByteArray("A\r\nd\r\nx\r\nb\r\nd") << 1;
    // Reading stops at the Ctrl-Z, so the "a" behind it must be neither found nor changed. The NUL
    // is added as an array of one byte because a C string would end at it.
    const QByteArray tail = QByteArray("\x1Atail a\r\n") + QByteArray(1, '\0') + "more";
    const QByteArray ctrlZ = "a\r\n1\r\nx\r\nb\r\n2\r\ny\r\n" + tail;
    QTest::newRow("the bytes from a Ctrl-Z on kept")
        << ctrlZ << "a"
        << "A" << int(AllFields) << false << false << 0 << 0
        << "A\r\n1\r\nx\r\nb\r\n2\r\ny\r\n" + tail << 1;

    // Enough entries for their new texts to be made on other threads, in many batches: every
    // other one changes, every third one's lines end in an LF alone (written anew with CR LF
    // where it changes), and the bytes from a Ctrl-Z on stay.
    QByteArray many;
    // Built next to the input under the same rules. Entry 0 changes and goes from LF to CR LF,
    // entry 2 changes and had CR LF already, and entry 3 stays on CD-8 with its LF alone.
    QByteArray manyAfter;
    int manyChanged = 0;
    for (int entry = 0; entry < 40000; ++entry) {
        const QByteArray end = entry % 3 == 0 ? "\n" : "\r\n";
        const QByteArray name = "n" + QByteArray::number(entry);
        const QByteArray disk = entry % 2 == 0 ? "CD-7" : "CD-8";
        many += name + end + disk + end + "2006" + end;
        if (entry % 2 == 0) {
            manyAfter += name + "\r\nDVD-7\r\n2006\r\n";
            ++manyChanged;
        } else {
            manyAfter += name + end + disk + end + "2006" + end;
        }
    }
    // Of the 40000 entries the 20000 with an even number change.
    QTest::newRow("many entries") << many + tail << "CD-7"
                                  << "DVD-7" << int(Disk) << false << true << 0 << 0
                                  << manyAfter + tail << manyChanged;
}

// Replaces once with the row's settings and compares the whole file, then reads it back line by
// line to compare it with the grid. Rows that expect no change stop early, after checking that the
// file was left alone and the window is still open.
void ReplaceWindowTest::replacesByteForByte() {
    QFETCH(QByteArray, before);
    QFETCH(QString, found);
    QFETCH(QString, replacement);
    QFETCH(int, field);
    QFETCH(bool, whole);
    QFETCH(bool, matchCase);
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(QByteArray, after);
    QFETCH(int, changed);
    Start(before);
    if (top != 0)
        SelectRows(top, bottom);
    Open();
    // The box for the selected rows is checked at opening exactly when the test selected several;
    // Set leaves it so, and this decides which rows the click works on.
    QCOMPARE(Form7->CheckBox3->Checked(), top != 0);
    Set(found, replacement, field, whole, matchCase);
    // Taken just before the click. Equal bytes alone could not tell a file left alone from one
    // rewritten with the same contents.
    const test_support::FileIdentity identity =
        test_support::IdentityOf(QFile::encodeName(app_->Path()).toStdString());

    QCOMPARE(ReplaceAll(), QStringList{changed == 0 ? kNotFound : Replaced(changed)});
    QCOMPARE(app_->ReadData(), after);
    // Hidden files are listed as well, so a temporary file left behind by the rewrite would show
    // here.
    QCOMPARE(QDir(app_->Path(".")).entryList(QDir::Files | QDir::Hidden), QStringList{"data.txt"});
    if (changed == 0) {
        // Nothing written, not even the same bytes anew; the window stays for another try.
        QVERIFY(test_support::IdentityOf(QFile::encodeName(app_->Path()).toStdString()) ==
                identity);
        QVERIFY(Form7->isVisible());
        return;
    }
    QVERIFY(!Form7->isVisible());
    // The grid shows the file as it is now.
    const vcl::TStringGrid& grid = *Form1->StringGrid1;
    // The grid's cells joined as "name|disk|date|", row after row, to be compared with the same
    // string made from the file.
    QByteArray shown;
    for (int row = 1; row < grid.RowCount(); ++row)
        for (int col = 1; col <= 3; ++col)
            shown += QByteArray::fromStdString(grid.Cell(col, row)) + "|";
    QByteArray written;
    {
        // The name is relative, so this reads the test's file as long as the fixture's directory
        // is the current one. Reading through TextFile gives lines by the same rules the expected
        // texts rest on: no lone CR, and an end at a Ctrl-Z.
        textfile::TextFile file("data.txt");
        QCOMPARE(file.Reset(), 0);
        textfile::AnsiString line;
        int read = 0;
        while (!file.Eof()) {
            file.ReadLn(line);
            written += QByteArray::fromStdString(line) + "|";
            ++read;
        }
        // Fills a short last entry up to three fields, as the grid shows empty cells there. Five
        // lines read leave 5 % 3 = 2, so one "|" is added.
        for (; read % 3 != 0; ++read)
            written += "|";
        file.Close();
    }
    QCOMPARE(shown, written);
    // The fields keep their texts for the next time.
    Open();
    QCOMPARE(Form7->LabeledEdit1->Text(), Bytes(found));
    QCOMPARE(Form7->LabeledEdit2->Text(), Bytes(replacement));
}

// In a sorted view the rows are the entries their numbers name; the sort stays.
void ReplaceWindowTest::sortedViewReplacesTheEntriesItsRowsShow() {
    Start("c\r\nx\r\n1\r\na\r\nx\r\n2\r\nd\r\nx\r\n3\r\nb\r\nx\r\n4\r\n");
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    // Column 1 is the name, and false sorts it upwards, as the row order below shows.
    grid.SortBy(1, false);
    // a (2), b (4), c (1), d (3): the middle two rows are entries 4 and 1.
    QCOMPARE(grid.Cell(1, 2), std::string("b"));
    SelectRows(2, 3);
    Open();
    Set("x", "y", Disk);
    QCOMPARE(ReplaceAll(), QStringList{Replaced(2)});
    // The changed entries stay at their own places in the file, first and last; the sort order of
    // the view does not reach it.
    QCOMPARE(app_->ReadData(),
             QByteArray("c\r\ny\r\n1\r\na\r\nx\r\n2\r\nd\r\nx\r\n3\r\nb\r\ny\r\n4\r\n"));
    QCOMPARE(grid.SortCol(), 1);
    // Each row as its number, name and disk run together: "4by" is entry 4, named b, now on disk
    // y.
    QStringList rows;
    for (int row = 1; row < grid.RowCount(); ++row)
        rows << QString::fromStdString(grid.Cell(0, row) + grid.Cell(1, row) + grid.Cell(2, row));
    QCOMPARE(rows, QStringList({"2ax", "4by", "1cy", "3dx"}));
    // Entry 1, the first changed in the file, is current.
    QCOMPARE(grid.Cell(0, grid.Row()), std::string("1"));
}

void ReplaceWindowTest::firstChangedEntryIsCurrentAndInView() {
    QByteArray bytes;
    // Entries 260 to 300 are on disk "old", which makes 41, and they begin far below the rows in
    // view at the start.
    for (int i = 1; i <= 300; ++i)
        bytes += "n" + QByteArray::number(i) + "\r\n" + (i >= 260 ? "old" : "d") + "\r\nt\r\n";
    Start(bytes);
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    // Starting from the first row, the current row can reach 260 only through the replace itself.
    grid.SetCurrent(1, 1);
    Open();
    Set("old", "new", Disk, true);
    QCOMPARE(ReplaceAll(), QStringList{Replaced(41)});
    QCOMPARE(grid.Row(), 260);
    QCOMPARE(grid.Cell(2, 260), std::string("new"));
    QCOMPARE(grid.Cell(2, 259), std::string("d"));
    // The 300 entries and the header row: the replace neither adds nor drops an entry.
    QCOMPARE(grid.RowCount(), 301);
    QVERIFY(grid.TopRow() <= 260 && 260 < grid.TopRow() + grid.VisibleRowCount());
}

void ReplaceWindowTest::selectionIsOfferedOnlyForSeveralRows() {
    Start("x\r\n1\r\n1\r\nx\r\n2\r\n2\r\nx\r\n3\r\n3\r\n");
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    // One row, or several cells of one row: no choice, and every row is replaced.
    grid.SetCurrent(1, 2);
    // Two cells of row 2 are selected now, which is still a single row.
    QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
    Open();
    QVERIFY(!Form7->CheckBox3->isEnabled());
    QVERIFY(!Form7->CheckBox3->Checked());
    Form7->BitBtn2->Click();
    // Several rows: offered and checked; unchecked, every row is replaced after all.
    SelectRows(1, 2);
    Open();
    QVERIFY(Form7->CheckBox3->isEnabled());
    QVERIFY(Form7->CheckBox3->Checked());
    // The rows stay selected in the grid; the unchecked box alone widens the replace from two
    // entries to three.
    Form7->CheckBox3->SetChecked(false);
    Set("x", "y");
    QCOMPARE(ReplaceAll(), QStringList{Replaced(3)});
    QCOMPARE(app_->ReadData(), QByteArray("y\r\n1\r\n1\r\ny\r\n2\r\n2\r\ny\r\n3\r\n3\r\n"));
}

void ReplaceWindowTest::emptyFindTextDoesNothing() {
    const QByteArray bytes("a\r\n1\r\nx\r\n");
    Start(bytes);
    Open();
    Set("", "y");
    // No box at all, unlike the "not found" message: with nothing to look for, no search is
    // reported.
    QCOMPARE(ReplaceAll(), QStringList());
    QCOMPARE(app_->ReadData(), bytes);
    QVERIFY(Form7->isVisible());
    // Nor on an empty catalogue, whose one row shows no entry.
    app_->DestroyForms();
    // Start makes the forms anew, so the old ones had to be destroyed first.
    Start(QByteArray());
    Open();
    Set("a", "b");
    QCOMPARE(ReplaceAll(), QStringList{kNotFound});
    QCOMPARE(app_->ReadData(), QByteArray());
}

void ReplaceWindowTest::changedFileIsNotOverwritten_data() {
    QTest::addColumn<QByteArray>("meanwhile");
    QTest::addColumn<bool>("replaces");
    // Entries 1 and 3 hold "x" when the grid is filled.
    QTest::newRow("a changed entry's texts changed")
        << QByteArray("x\r\n1\r\na\r\nb\r\n2\r\nb\r\nx\r\n3\r\nC\r\n") << false;
    // Entry 1 is now the former entry 2. Entries are checked at their places by number, so the x
    // entry that moved up from place 3 to place 2 is not looked for there.
    QTest::newRow("an entry before one gone")
        << QByteArray("b\r\n2\r\nb\r\nx\r\n3\r\nc\r\n") << false;
    QTest::newRow("the last one gone, the file shorter")
        << QByteArray("x\r\n1\r\na\r\nb\r\n2\r\nb\r\n") << false;
    // The bytes of entry 3 are still in the file, but reading ends at the Ctrl-Z in front of them,
    // so the entry counts as gone.
    QTest::newRow("hidden behind a Ctrl-Z")
        << QByteArray("x\r\n1\r\na\r\n\x1A\r\n2\r\nb\r\nx\r\n3\r\nc\r\n") << false;
    QTest::newRow("the file removed") << QByteArray("<none>") << false;
    // Only the entries that change count: the same texts at their places let it go ahead.
    QTest::newRow("an entry that does not change, changed")
        << QByteArray("x\r\n1\r\na\r\nB\r\n2\r\nB\r\nx\r\n3\r\nc\r\n") << true;
    // Entries 1 and 3 are where they were with the same texts, and the new entry 4 is carried
    // over.
    QTest::newRow("an entry added after them")
        << QByteArray("x\r\n1\r\na\r\nb\r\n2\r\nb\r\nx\r\n3\r\nc\r\nd\r\n4\r\nd\r\n") << true;
}

void ReplaceWindowTest::changedFileIsNotOverwritten() {
    QFETCH(QByteArray, meanwhile);
    QFETCH(bool, replaces);
    Start("x\r\n1\r\na\r\nb\r\n2\r\nb\r\nx\r\n3\r\nc\r\n");
    Open();
    Set("x", "y", Name);
    // A second program writes the file while the window is open.
    if (meanwhile == "<none>") {
        QVERIFY(QFile::remove(app_->Path()));
    } else {
        // Written beside the file and renamed into its place, so the path now leads to another
        // file than the one the grid was filled from.
        WriteFile(app_->Path() + ".other", meanwhile);
        QVERIFY(QFile::remove(app_->Path()));
        QVERIFY(QFile::rename(app_->Path() + ".other", app_->Path()));
    }
    const QByteArray now = meanwhile == "<none>" ? QByteArray() : meanwhile;

    QStringList texts;
    QList<int> icons;
    {
        MessageBoxCatcher boxes;
        QTest::mouseClick(Form7->BitBtn1, Qt::LeftButton);
        texts = boxes.Texts();
        icons = boxes.Icons();
    }
    if (replaces) {
        QCOMPARE(texts, QStringList{Replaced(2)});
        QByteArray expected = now;
        // In these rows "x" stands as the name of entries 1 and 3 and nowhere else, so this gives
        // both changes and leaves the other program's own change in.
        expected.replace("x\r\n", "y\r\n");
        QCOMPARE(app_->ReadData(), expected);
        return;
    }
    QCOMPARE(texts, QStringList{kChanged});
    QCOMPARE(icons, QList<int>{QMessageBox::Information});
    QCOMPARE(app_->ReadData(), now);
    // This holds for the removed file too: data.txt is there again, empty, and no temporary file
    // is beside it.
    QCOMPARE(QDir(app_->Path(".")).entryList(QDir::Files | QDir::Hidden), QStringList{"data.txt"});
    // The grid shows the file as it is now, and the window stays with its texts.
    const vcl::TStringGrid& grid = *Form1->StringGrid1;
    // The names are one letter long, so the first byte of the file is the name of entry 1; an
    // empty file shows an empty cell.
    QCOMPARE(grid.Cell(1, 1), std::string(now.isEmpty() ? "" : now.left(1).constData()));
    QVERIFY(Form7->isVisible());
    QCOMPARE(Form7->LabeledEdit1->Text(), std::string("x"));
    // Nothing was written, so there is nothing to undo.
    MessageBoxCatcher boxes;
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(boxes.Texts(), QStringList{QString::fromUtf8("Нечего отменять.")});
}

// A second program writes as the replace begins, before its rewrite takes the file: the
// entries are checked under the rewrite's own lock, so a change to one of them is seen, and
// an entry appended is kept.
void ReplaceWindowTest::writerAsTheRewriteBegins_data() {
    QTest::addColumn<QByteArray>("written");
    // The file expected after the replace; empty where the replace has to refuse and leave what
    // the other program wrote.
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("a changed entry rewritten")
        << QByteArray("x\r\n1\r\nA\r\nb\r\n2\r\nb\r\n") << QByteArray();
    QTest::newRow("an entry appended")
        << QByteArray("x\r\n1\r\na\r\nb\r\n2\r\nb\r\nx\r\n3\r\nc\r\n")
        << QByteArray("y\r\n1\r\na\r\nb\r\n2\r\nb\r\nx\r\n3\r\nc\r\n");
}

void ReplaceWindowTest::writerAsTheRewriteBegins() {
    QFETCH(QByteArray, written);
    QFETCH(QByteArray, after);
    Start("x\r\n1\r\na\r\nb\r\n2\r\nb\r\n");
    Open();
    Set("x", "y");
    QStringList texts;
    {
        MessageBoxCatcher boxes;
        textfile::FaultPlan plan;
        // Runs inside the click, just before the first lock call, which is later than anything the
        // window could check without the lock. The plan is local to this block, so it covers this
        // one click.
        plan.Before(textfile::FaultPlan::Call::Lock, 1, [this, written] {
            WriteFile(app_->Path() + ".other", written);
            QVERIFY(QFile::remove(app_->Path()));
            QVERIFY(QFile::rename(app_->Path() + ".other", app_->Path()));
        });
        QTest::mouseClick(Form7->BitBtn1, Qt::LeftButton);
        texts = boxes.Texts();
    }
    if (after.isEmpty()) {
        QCOMPARE(texts, QStringList{kChanged});
        QCOMPARE(app_->ReadData(), written);
        // The grid was filled again after the refusal, so it shows the other program's A and not
        // the a it started with.
        QCOMPARE(Form1->StringGrid1->Cell(3, 1), std::string("A"));
    } else {
        // The appended entry holds an x as well, but the grid did not show it when the replace
        // began: it is kept as it is and not counted.
        QCOMPARE(texts, QStringList{Replaced(1)});
        QCOMPARE(app_->ReadData(), after);
    }
}

void ReplaceWindowTest::failedReplaceKeepsTheFileAndTheWindow() {
    const QByteArray bytes("x\r\n1\r\na\r\nb\r\n2\r\nb\r\n");
    Start(bytes);
    Open();
    Set("x", "y");
    {
        // Held for this block alone; with the lock gone, the next attempt gets as far as writing.
        ForeignLock lock(app_->Path());
        QCOMPARE(ReplaceAll(), QStringList{"I/O error 32."});
    }
    QCOMPARE(app_->ReadData(), bytes);
    QVERIFY(Form7->isVisible());
    QCOMPARE(QDir(app_->Path(".")).entryList(QDir::Files | QDir::Hidden), QStringList{"data.txt"});
    {
        MessageBoxCatcher boxes;
        // Half of the file's 18 bytes: the rewrite starts but cannot be finished, so the old file
        // has to survive a failure in the middle of writing.
        FileSizeLimit limit(bytes.size() / 2);
        QTest::mouseClick(Form7->BitBtn1, Qt::LeftButton);
        QCOMPARE(boxes.Texts(), QStringList{"Disk full."});
    }
    QCOMPARE(app_->ReadData(), bytes);
    QCOMPARE(QDir(app_->Path(".")).entryList(QDir::Files | QDir::Hidden), QStringList{"data.txt"});
    // Tried again, it goes through.
    QCOMPARE(ReplaceAll(), QStringList{Replaced(1)});
    QCOMPARE(app_->ReadData(), QByteArray("y\r\n1\r\na\r\nb\r\n2\r\nb\r\n"));
}

void ReplaceWindowTest::undoGivesTheFileBack() {
    const QByteArray bytes("x\n1\na\r\nb\r2\r\nx\r\nc\r\n\x1Atail x");
    // The second entry's lone CR is no text of it, and goes when it is written anew.
    Start(bytes);
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    // By disk, downwards: entry 2 with disk x comes before entry 1 with disk 1, so rows and entry
    // numbers differ through the replace and the undo.
    grid.SortBy(2, true);
    Open();
    Set("x", "yy");
    QCOMPARE(ReplaceAll(), QStringList{Replaced(2)});
    QCOMPARE(app_->ReadData(), QByteArray("yy\r\n1\r\na\r\nb2\r\nyy\r\nc\r\n\x1Atail x"));
    {
        MessageBoxCatcher boxes;
        QTest::keyClick(&grid, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(boxes.Texts(), QStringList());
    }
    // The bytes come back and not just the texts: the LF line ends of entry 1 and the lone CR in
    // entry 2, both lost in the replace, are there again.
    QCOMPARE(app_->ReadData(), bytes);
    // ShownRow gives the row in which entry 1 stands now, since the sort outlasts the undo.
    QCOMPARE(grid.Cell(1, grid.ShownRow(1)), std::string("x"));
    QCOMPARE(grid.SortCol(), 2);
    // One change, one undo.
    MessageBoxCatcher boxes;
    QTest::keyClick(&grid, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(boxes.Texts(), QStringList{QString::fromUtf8("Нечего отменять.")});
}

// A replace whose rows were searched in parts and whose texts were made on other threads is
// one step, undone and redone byte for byte.
void ReplaceWindowTest::manyEntriesUndoneAndRedone() {
    QByteArray before;
    QByteArray after;
    // Names run from x0 to x4 over and over and the date is x, so two fields change in each entry,
    // while the disk, the entry's number, tells them apart.
    for (int entry = 0; entry < 70000; ++entry) {
        QByteArray name = "x" + QByteArray::number(entry % 5);
        before += name + "\r\n" + QByteArray::number(entry) + "\r\nx\r\n";
        // The replace alters name itself, so the line for the old file has to be built first.
        after += name.replace("x", "yy") + "\r\n" + QByteArray::number(entry) + "\r\nyy\r\n";
    }
    Start(before);
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    // Sorted, so that the parts of the search find their rows out of the file's order.
    grid.SortBy(2, true);
    Open();
    Set("x", "yy");
    QCOMPARE(ReplaceAll(), QStringList{Replaced(70000)});
    QCOMPARE(app_->ReadData(), after);
    // One catcher spans the undo, the redo and the second undo; its empty list at the end shows
    // that none of them asked or complained.
    MessageBoxCatcher boxes;
    QTest::keyClick(&grid, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(app_->ReadData(), before);
    QTest::keyClick(&grid, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(app_->ReadData(), after);
    QTest::keyClick(&grid, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(app_->ReadData(), before);
    QCOMPARE(boxes.Texts(), QStringList());
}

void ReplaceWindowTest::layout_data() {
    QTest::addColumn<QString>("control");
    // Left, top, width and height within the window.
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QString>("caption");
    QTest::newRow("LabeledEdit1") << "LabeledEdit1" << QRect(8, 24, 314, 21) << "Найти";
    QTest::newRow("LabeledEdit2") << "LabeledEdit2" << QRect(8, 64, 314, 21) << "Заменить на";
    QTest::newRow("Label1") << "Label1" << QRect(8, 96, 32, 13) << "Где";
    // A drop-down has no caption of its own; the text here is its accessible name, the same as the
    // label beside it.
    QTest::newRow("ComboBox1") << "ComboBox1" << QRect(40, 92, 153, 21) << "Где";
    QTest::newRow("CheckBox1") << "CheckBox1" << QRect(8, 120, 314, 17) << "Только поле целиком";
    QTest::newRow("CheckBox2") << "CheckBox2" << QRect(8, 138, 314, 17) << "С учётом регистра";
    QTest::newRow("CheckBox3") << "CheckBox3" << QRect(8, 156, 314, 17)
                               << "Только в выделенных строках";
    QTest::newRow("BitBtn1") << "BitBtn1" << QRect(8, 177, 113, 25) << "Заменить все";
    // Its right edge is 231 + 91 = 322, the same as that of the edits, 8 + 314.
    QTest::newRow("BitBtn2") << "BitBtn2" << QRect(231, 177, 91, 25) << "Назад";
}

// Each row opens the window afresh, checks the window itself and then the one control the row
// names, in the way that suits the control's type.
void ReplaceWindowTest::layout() {
    QFETCH(QString, control);
    QFETCH(QRect, bounds);
    QFETCH(QString, caption);
    const QByteArray bytes("a\r\n1\r\nx\r\n");
    Start(bytes);
    Open();
    QVERIFY(QTest::qWaitForWindowExposed(Form7));
    QCOMPARE(Form7->size(), QSize(330, 210));
    QCOMPARE(Form7->windowTitle(), QString("Form7"));
    QCOMPARE(Form7->accessibleName(), QString::fromUtf8("Замена"));
    QVERIFY(Form7->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(Form7->Color(), vcl::clBackground);
    QCOMPARE(Form7->font(), Form1->font());
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    QCOMPARE(Form7->pos(), vcl::TForm::CentredOn(desktop, Form7->size()));
    QCOMPARE(Form7->DefaultButton(), Form7->BitBtn1);
    QCOMPARE(Form7->BitBtn1->Kind(), vcl::TBitBtn::bkOK);
    QCOMPARE(Form7->BitBtn2->Kind(), vcl::TBitBtn::bkIgnore);

    // Looked up by object name, so the controls have to carry the names used in the data rows.
    auto* widget = Form7->findChild<QWidget*>(control);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), bounds);
    if (auto* edit = qobject_cast<vcl::TLabeledEdit*>(widget)) {
        QCOMPARE(edit->EditLabel()->text(), caption);
        QCOMPARE(edit->accessibleName(), caption);
        // QRect::bottom() is the last row of pixels inside, hence the + 1; the label then ends 3
        // pixels above the edit. For LabeledEdit1 that is 20 + 1 + 3 = 24.
        QCOMPARE(edit->EditLabel()->geometry().bottom() + 1 + 3, bounds.top());
        QCOMPARE(edit->Color(), vcl::clActiveBorder);
        QCOMPARE(edit->Text(), std::string());
    } else if (auto* box = qobject_cast<vcl::TComboBox*>(widget)) {
        QCOMPARE(box->accessibleName(), caption);
        QCOMPARE(box->count(), 4);
        QCOMPARE(box->itemText(0), QString::fromUtf8("Во всех полях"));
        QCOMPARE(box->itemText(1), QString::fromUtf8("Имя"));
        QCOMPARE(box->itemText(2), QString::fromUtf8("Диск"));
        QCOMPARE(box->itemText(3), QString::fromUtf8("Дата"));
        QCOMPARE(box->ItemIndex(), 0);
        QVERIFY(!box->isEditable());
    } else if (auto* check = qobject_cast<vcl::TCheckBox*>(widget)) {
        QCOMPARE(check->text(), caption);
        QVERIFY(!check->Checked());
    } else if (auto* label = qobject_cast<vcl::TLabel*>(widget)) {
        QCOMPARE(label->Caption(), caption);
    } else {
        QCOMPARE(qobject_cast<QAbstractButton*>(widget)->text(), caption);
    }
    // Opening the window read and wrote nothing.
    QCOMPARE(app_->ReadData(), bytes);
}

void ReplaceWindowTest::keys() {
    const QByteArray bytes("x\r\n1\r\na\r\n");
    Start(bytes);
    Open();
    // Focus arrives with the window's activation, which may take a few turns of the event loop, so
    // the check is repeated until it holds.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form7->LabeledEdit1));
    // What Tab reaches from the first edit on; the first edit closes the list, so the round is
    // checked to its end.
    const QList<QWidget*> order{Form7->LabeledEdit2, Form7->ComboBox1, Form7->CheckBox1,
                                Form7->CheckBox2,    Form7->BitBtn1,   Form7->BitBtn2,
                                Form7->LabeledEdit1};
    // The selection check box is off while it cannot be had, and Tab passes it by.
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    // Space turns a check box; Escape leaves without writing.
    Form7->CheckBox2->setFocus();
    QTest::keyClick(Form7->CheckBox2, Qt::Key_Space);
    QVERIFY(Form7->CheckBox2->Checked());
    // A second Space turns the case box off again.
    QTest::keyClick(Form7->CheckBox2, Qt::Key_Space);
    // With a text that would be found filled in, an unchanged file shows that Escape did not
    // replace.
    Set("x", "y");
    QTest::keyClick(Form7->LabeledEdit2, Qt::Key_Escape);
    QVERIFY(!Form7->isVisible());
    QCOMPARE(app_->ReadData(), bytes);

    // Ctrl+Р, the same key with the Russian layout on, opens it with its texts kept; Enter
    // from a field, the drop-down or a check box replaces.
    Form1->activateWindow();
    QTest::sendKeyEvent(QTest::Press, Form1->StringGrid1, static_cast<Qt::Key>(0x0420),
                        QString::fromUtf8("р"), Qt::ControlModifier);
    QVERIFY(Form7->isVisible());
    QCOMPARE(Form7->LabeledEdit1->Text(), std::string("x"));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form7->LabeledEdit1));
    // The kept text is selected, so typing takes its place.
    QCOMPARE(Form7->LabeledEdit1->selectedText(), QString("x"));
    for (QWidget* control :
         QList<QWidget*>{Form7->LabeledEdit1, Form7->ComboBox1, Form7->CheckBox1}) {
        Open();
        const QByteArray old = app_->ReadData();
        control->setFocus();
        MessageBoxCatcher boxes;
        QTest::keyClick(control, Qt::Key_Return);
        QCOMPARE(boxes.Texts(), QStringList{Replaced(1)});
        QVERIFY(app_->ReadData() != old);
        // Turns the pair round for the next pass, so that there is something to find again: x
        // becomes y, then y becomes x, then x becomes y. The window keeps these texts when it is
        // opened again.
        Set(old.startsWith("x") ? "y" : "x", old.startsWith("x") ? "x" : "y");
    }
    // Enter on "Назад" is that button's own.
    Open();
    Form7->BitBtn2->setFocus();
    // The last pass left y in the file and y as the text to find, so the file would change if
    // Enter reached the default button instead.
    const QByteArray old = app_->ReadData();
    QTest::keyClick(Form7->BitBtn2, Qt::Key_Return);
    QVERIFY(!Form7->isVisible());
    QCOMPARE(app_->ReadData(), old);
}

QTEST_MAIN(ReplaceWindowTest)
#include "tst_replacewindow.moc"
