// The list of disks (Ctrl+K): every disk of the rows shown, ordered as the sort by disk orders
// them, with its entries and newest date; a disk shown alone by the grid's filter, renamed
// through the input query or deleted, each in one rewrite that keeps every other byte and is
// one change for Ctrl+Z; a file changed by another program is not overwritten, and a file held
// after a change went through does not read as a failed change.

#include "support/AppFixture.h"

#include "MainCommands.h"
#include "RecordGrid.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit6.h"
#include "Unit8.h"

#include "rows/DiskQuery.h"
#include "textfile/io/FaultPlan.h"
#include "vcl/Application.h"
#include "vcl/BitBtn.h"
#include "vcl/CheckBox.h"
#include "vcl/CodePageText.h"
#include "vcl/InputQuery.h"
#include "vcl/Label.h"
#include "vcl/LabeledEdit.h"
#include "vcl/ListView.h"
#include "vcl/Memo.h"
#include "vcl/grid/StringGrid.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <memory>
#include <optional>
#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// Compared with the last box alone, because a deletion asks its question before this text comes
// up.
const QString kChanged = QString::fromUtf8("Записи изменились в файле, каталог показан заново.");

#if defined(_WIN32)
// The error the fault plan gives a lock that fails, in the platform's own numbering: Windows
// reports a file held by another program this way.
constexpr int kHeld = ERROR_SHARING_VIOLATION;
#else
// What a non-blocking lock reports on POSIX systems when another holder has it.
constexpr int kHeld = EWOULDBLOCK;
#endif

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Answers the input query as soon as it is up: keeps what it showed, puts the answer in its
// field (any text, as a paste could) and presses Enter; without an answer, Escape.
class QueryAnswer {
public:
    // Must be built before the click or key that opens the query: the query is answered while that
    // click is still being handled, so the timer has to be running by then.
    explicit QueryAnswer(std::optional<QString> answer) : answer_(std::move(answer)) {
        timer_.setInterval(5);
        // The lambda holds this without a context object. The timer is a member, so the connection
        // ends with it and cannot fire on a destroyed answer.
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }

    int Asked() const noexcept { return asked_; }
    QString Caption() const { return caption_; }
    QString Prompt() const { return prompt_; }
    QString Shown() const { return shown_; }

private:
    void Poll() {
        // The query is made by the code under test, so no pointer to it is at hand and it is
        // looked for among the top-level windows on each tick.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* query = qobject_cast<vcl::TInputQuery*>(window);
            // A query already closed but not yet destroyed is hidden; without this check it would
            // be counted and answered a second time.
            if (!query || !query->isVisible())
                continue;
            // Counted per tick that finds a query up, so one that stayed open after its key, or
            // came up again, makes the count 2 and fails the tests that expect 1.
            ++asked_;
            // The texts are read before any key is sent, since Enter or Escape closes the query
            // and may take its controls with it.
            caption_ = query->findChild<vcl::TLabel*>(QStringLiteral("Caption"))->Caption();
            prompt_ = query->Edit()->EditLabelCaption();
            shown_ = query->Edit()->text();
            // An empty string is still an answer and is entered with Enter; only a missing value
            // cancels.
            if (answer_) {
                query->Edit()->setText(*answer_);
                QTest::keyClick(query->Edit(), Qt::Key_Return);
            } else {
                QTest::keyClick(query->Edit(), Qt::Key_Escape);
            }
            // The key may have destroyed the query, and the list of windows was taken before it,
            // so the loop does not go on to the next window.
            return;
        }
    }

    std::optional<QString> answer_;
    QTimer timer_;
    int asked_ = 0;
    QString caption_;
    QString prompt_;
    QString shown_;
};

} // namespace

// Each test function, and each row of its data, runs between its own init() and cleanup(), so no
// file, form or undo step passes from one to the next. The helpers act through keys and clicks and
// return what the user would see, mostly the texts of the boxes that came up.
class DisksWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsRenamesMergesAndDeletes_data();
    void listsRenamesMergesAndDeletes();
    void opensOnTheCurrentRowsDisk();
    void showFiltersTheGridByTheWholeDisk();
    void showIsOneFilterAmongTheOthers();
    void listUnderAFilterHasItsRowsOnly();
    void renamedDiskShownAloneStaysShown();
    void changedDiskUnderASortIsSortedAnew();
    void badNamesAreRefused_data();
    void badNamesAreRefused();
    void questionsAnsweredNoWriteNothing();
    void changedFileIsNotOverwritten_data();
    void changedFileIsNotOverwritten();
    void heldFileAfterTheChangeIsNoFailure_data();
    void heldFileAfterTheChangeIsNoFailure();
    void screenReaderHearsTheRows();
    void layoutAndKeys();

private:
    // Writes the file, then creates and shows the forms. A second call within one test needs the
    // forms destroyed first.
    void Start(const QByteArray& bytes);
    // Ctrl+K in the grid, as the user opens the window.
    void Open();
    // The list as "disk|entries|date" lines.
    QStringList Listed() const;
    // Makes the disk current in the list by its exact text. A disk not listed fails the test, but
    // QFAIL leaves this helper only, with the current item unchanged.
    void Choose(const QString& disk);
    // Renames the current disk through the input query; the boxes' texts.
    QStringList Rename(const QString& name, QueryAnswer* answer = nullptr);
    // Deletes the current disk by its button, answering yes; the first text returned is the
    // question.
    QStringList Delete();
    // Presses Ctrl+Z in the main grid. An empty result means the change was undone without a word;
    // with nothing to undo, the box saying so is returned.
    QStringList Undo();
    // Every row the grid shows, in its order, as "number|name|disk|date".
    QStringList ShownRows() const;
    // The grid shows what a fill from the file shows, row for row.
    void CheckGridShowsTheFile();

    // Held by pointer so that init() can make a new fixture and cleanup() can end it before the
    // next test starts.
    std::unique_ptr<AppFixture> app_;
};

void DisksWindowTest::init() {
    app_ = std::make_unique<AppFixture>();
}

void DisksWindowTest::cleanup() {
    app_.reset();
}

void DisksWindowTest::Start(const QByteArray& bytes) {
    // The bytes go in before the forms exist, so what the forms load is this file.
    app_->WriteData(bytes);
    app_->CreateForms();
    Form1->Show();
    // Key presses and focus need a window that is really on screen, so the test waits for it here.
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    Form1->StringGrid1->setFocus();
}

void DisksWindowTest::Open() {
    // The list or another form may have been the active window, and the key has to reach the main
    // grid.
    Form1->activateWindow();
    Form1->StringGrid1->setFocus();
    QTest::keyClick(Form1->StringGrid1, Qt::Key_K, Qt::ControlModifier);
    // The key press returns with the window still up, so the tests can go on to work in it.
    QVERIFY(Form8->isVisible());
}

QStringList DisksWindowTest::Listed() const {
    // The cells are joined as they stand, so an entry without a date leaves a bar at the end, as
    // in "диск 10|1|".
    QStringList lines;
    for (int index = 0; index < Form8->ListView1->Count(); ++index)
        lines << Form8->ListView1->Item(index).cells.join(QLatin1Char('|'));
    return lines;
}

void DisksWindowTest::Choose(const QString& disk) {
    // The comparison is case-sensitive, so "cd-7" and "CD-7" are chosen apart. Entries without a
    // disk are chosen by the label the list gives them.
    for (int index = 0; index < Form8->ListView1->Count(); ++index)
        if (Form8->ListView1->Item(index).cells.value(0) == disk) {
            Form8->ListView1->SetItemIndex(index);
            return;
        }
    QFAIL(qPrintable("no disk " + disk + " in the list"));
}

// A caller that wants to look at the query passes its own answer, already polling, and the name is
// then not used. Otherwise one is made here; two at once would both try to answer the same query.
QStringList DisksWindowTest::Rename(const QString& name, QueryAnswer* answer) {
    // In place before the click, because the refusals and the merge question come up while the
    // click is handled.
    MessageBoxCatcher boxes;
    std::optional<QueryAnswer> own;
    if (!answer)
        own.emplace(name);
    QTest::mouseClick(Form8->BitBtn2, Qt::LeftButton);
    return boxes.Texts();
}

QStringList DisksWindowTest::Delete() {
    MessageBoxCatcher boxes;
    QTest::mouseClick(Form8->BitBtn3, Qt::LeftButton);
    return boxes.Texts();
}

QStringList DisksWindowTest::Undo() {
    MessageBoxCatcher boxes;
    Form1->activateWindow();
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Z, Qt::ControlModifier);
    return boxes.Texts();
}

QStringList DisksWindowTest::ShownRows() const {
    const vcl::TStringGrid& grid = *Form1->StringGrid1;
    QStringList rows;
    // Starts below the header. A grid with no entries still has one blank row, which comes out as
    // a line too.
    for (int row = grid.FixedRows(); row < grid.RowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col <= 3; ++col)
            cells << QString::fromStdString(grid.Cell(col, row));
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Takes the rows as the change left them, fills the grid from the file and compares. A row left
// stale, misplaced or misnumbered by a change made in place shows up as a difference. The grid
// stays refilled afterwards.
void DisksWindowTest::CheckGridShowsTheFile() {
    const QStringList shown = ShownRows();
    RefillGrid(*Form1->StringGrid1, true);
    // The number column is part of the comparison, so the rows have to be numbered again after the
    // fill.
    NumberRows(*Form1->StringGrid1);
    QCOMPARE(shown, ShownRows());
}

// Both "renamed" and "deleted" start from "before", as the test undoes the rename before it
// deletes. The values of a row must follow the order of the columns here.
void DisksWindowTest::listsRenamesMergesAndDeletes_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("disk");
    QTest::addColumn<QString>("name");
    // The question a name already listed asks, or none.
    QTest::addColumn<QString>("merge");
    QTest::addColumn<QByteArray>("renamed");
    QTest::addColumn<QByteArray>("deleted");

    // Entries a and c have an empty disk line and are listed together, last, with the newer of
    // 1.1.2001 and 3.3.2003. Renaming them fills in the empty lines, and as CD-1 is already
    // listed, it asks first.
    QTest::newRow("empty disk texts")
        << QByteArray("a\r\n\r\n1.1.2001\r\nb\r\nCD-1\r\n2.2.2002\r\nc\r\n\r\n3.3.2003\r\n")
        << QStringList{"CD-1|1|2.2.2002", Utf8("(без диска)|2|3.3.2003")} << Utf8("(без диска)")
        << "CD-1" << Utf8("Диск «CD-1» уже есть (записей: 1). Объединить?")
        << QByteArray("a\r\nCD-1\r\n1.1.2001\r\nb\r\nCD-1\r\n2.2.2002\r\nc\r\nCD-1\r\n3.3.2003\r\n")
        << QByteArray("b\r\nCD-1\r\n2.2.2002\r\n");
    // Names that differ in case are two disks, and renaming one to the other is a merge. For cd-7
    // the bare year 2005 is newer than 1.2.2003 and is listed just as it was written.
    QTest::newRow("case twins")
        << QByteArray("a\r\ncd-7\r\n2005\r\nb\r\nCD-7\r\n12.03.2005\r\nc\r\ncd-7\r\n1.2.2003\r\n")
        << QStringList{"CD-7|1|12.03.2005", "cd-7|2|2005"} << "cd-7"
        << "CD-7" << Utf8("Диск «CD-7» уже есть (записей: 1). Объединить?")
        << QByteArray("a\r\nCD-7\r\n2005\r\nb\r\nCD-7\r\n12.03.2005\r\nc\r\nCD-7\r\n1.2.2003\r\n")
        << QByteArray("b\r\nCD-7\r\n12.03.2005\r\n");
    // "Диск 2" comes before "Диск 10", and the capital before its lower-case twin. A date that
    // cannot be read is listed as its text, and an empty one as an empty cell.
    QTest::newRow("Cyrillic")
        << FileBytes(Utf8("а\r\nдиск 10\r\n\r\nб\r\nДиск 2\r\n5.5.1999\r\nв\r\nДиск 10\r\n"
                          "нет даты\r\n"))
        << QStringList{Utf8("Диск 2|1|5.5.1999"), Utf8("Диск 10|1|нет даты"), Utf8("диск 10|1|")}
        << Utf8("Диск 2") << Utf8("Фото") << QString()
        << FileBytes(Utf8("а\r\nдиск 10\r\n\r\nб\r\nФото\r\n5.5.1999\r\nв\r\nДиск 10\r\n"
                          "нет даты\r\n"))
        << FileBytes(Utf8("а\r\nдиск 10\r\n\r\nв\r\nДиск 10\r\nнет даты\r\n"));
    // Numbers in names are ordered by value, 1, 2, 10, where a plain text order would give 1, 10,
    // 2. Renaming the last listed disk to CD-3 changes the first entry of the file.
    QTest::newRow("numbers in names")
        << QByteArray("a\r\nCD-10\r\n1.1.2010\r\nb\r\nCD-2\r\n1.1.2002\r\nc\r\nCD-1\r\n"
                      "1.1.2001\r\n")
        << QStringList{"CD-1|1|1.1.2001", "CD-2|1|1.1.2002", "CD-10|1|1.1.2010"} << "CD-10"
        << "CD-3" << QString()
        << QByteArray("a\r\nCD-3\r\n1.1.2010\r\nb\r\nCD-2\r\n1.1.2002\r\nc\r\nCD-1\r\n"
                      "1.1.2001\r\n")
        << QByteArray("b\r\nCD-2\r\n1.1.2002\r\nc\r\nCD-1\r\n1.1.2001\r\n");
    // Only the entry renamed is written anew, with CR LF ends; its neighbours keep their bare LF,
    // so the file then holds both kinds. A deletion leaves the other lines as they were.
    QTest::newRow("LF lines")
        << QByteArray("a\nCD-1\n1.1.2001\nb\nCD-2\n2.2.2002\nc\nCD-1\n3.3.2003\n")
        << QStringList{"CD-1|2|3.3.2003", "CD-2|1|2.2.2002"} << "CD-2"
        << "CD-3" << QString()
        << QByteArray("a\nCD-1\n1.1.2001\nb\r\nCD-3\r\n2.2.2002\r\nc\nCD-1\n3.3.2003\n")
        << QByteArray("a\nCD-1\n1.1.2001\nc\nCD-1\n3.3.2003\n");
    // The Ctrl-Z character ends the entries: the CD-1 after it is neither counted nor renamed, and
    // stays byte for byte. The literal is split after \x1a because C and D are hex digits and
    // would be read as part of the escape.
    QTest::newRow("Ctrl-Z tail") << QByteArray(
                                        "a\r\nCD-1\r\n1.1.2001\r\nb\r\nCD-2\r\n2.2.2002\r\n\x1a"
                                        "CD-1\r\n")
                                 << QStringList{"CD-1|1|1.1.2001", "CD-2|1|2.2.2002"} << "CD-1"
                                 << "CD-5" << QString()
                                 << QByteArray(
                                        "a\r\nCD-5\r\n1.1.2001\r\nb\r\nCD-2\r\n2.2.2002\r\n\x1a"
                                        "CD-1\r\n")
                                 << QByteArray("b\r\nCD-2\r\n2.2.2002\r\n\x1a"
                                               "CD-1\r\n");
    // X is in entries 1, 3 and 5, so one change has to touch three separate places. Its newest
    // date, 1.1.2003, is in the middle one, so taking the first or last entry's date would fail.
    QTest::newRow("one disk spread over the file")
        << QByteArray("1\r\nX\r\n1.1.2001\r\n2\r\nY\r\n1.1.2002\r\n3\r\nX\r\n1.1.2003\r\n"
                      "4\r\nY\r\n1.1.2004\r\n5\r\nX\r\n1.1.2000\r\n")
        << QStringList{"X|3|1.1.2003", "Y|2|1.1.2004"} << "X"
        << "Z" << QString()
        << QByteArray("1\r\nZ\r\n1.1.2001\r\n2\r\nY\r\n1.1.2002\r\n3\r\nZ\r\n1.1.2003\r\n"
                      "4\r\nY\r\n1.1.2004\r\n5\r\nZ\r\n1.1.2000\r\n")
        << QByteArray("2\r\nY\r\n1.1.2002\r\n4\r\nY\r\n1.1.2004\r\n");
    // The last entry ends inside its disk line, yet counts, giving X two entries. Renaming
    // completes it with an empty date line; deleting the disk leaves an empty file.
    QTest::newRow("an entry cut short")
        << QByteArray("a\r\nX\r\n1.1.2001\r\nb\r\nX") << QStringList{"X|2|1.1.2001"} << "X"
        << "Y" << QString() << QByteArray("a\r\nY\r\n1.1.2001\r\nb\r\nY\r\n\r\n") << QByteArray("");
}

void DisksWindowTest::listsRenamesMergesAndDeletes() {
    QFETCH(QByteArray, before);
    QFETCH(QStringList, listed);
    QFETCH(QString, disk);
    QFETCH(QString, name);
    QFETCH(QString, merge);
    QFETCH(QByteArray, renamed);
    QFETCH(QByteArray, deleted);

    Start(before);
    Open();
    QCOMPARE(Listed(), listed);
    int entries = 0;
    // Adds up the middle fields, so the caption is checked against the expected list and not
    // against what the window shows.
    for (const QString& line : listed)
        entries += line.section(QLatin1Char('|'), 1, 1).toInt();
    // The line for entries without a disk stands last. It is not counted as a disk, but its
    // entries are: in the first data row two lines give 1 disk and 3 entries.
    const bool noDisk = listed.last().startsWith(Utf8("(без диска)"));
    QCOMPARE(Form8->Label1->Caption(),
             Utf8("Дисков: %1, записей: %2").arg(listed.size() - (noDisk ? 1 : 0)).arg(entries));

    // Renamed, or merged after the question, answered yes.
    Choose(disk);
    // Built here and not left to Rename(), so that the number of times the query came up can be
    // checked.
    QueryAnswer answer(name);
    QCOMPARE(Rename(name, &answer), merge.isEmpty() ? QStringList() : QStringList{merge});
    QCOMPARE(answer.Asked(), 1);
    QCOMPARE(app_->ReadData(), renamed);
    QVERIFY(Form8->isVisible());
    // The list stays open with the new name current, also when the disk was merged into one
    // already listed.
    QCOMPARE(Form8->ListView1->Item(Form8->ListView1->ItemIndex()).cells.value(0), name);
    CheckGridShowsTheFile();
    // One Ctrl+Z has to bring back every entry of the disk at once, so the bytes are compared
    // after a single undo.
    QCOMPARE(Undo(), QStringList());
    QCOMPARE(app_->ReadData(), before);

    // Deleted after the question, answered yes.
    Open();
    QCOMPARE(Listed(), listed);
    Choose(disk);
    // The count is read before the deletion, while the line is still in the list.
    const int count = Form8->ListView1->Item(Form8->ListView1->ItemIndex()).cells.value(1).toInt();
    QCOMPARE(Delete(), QStringList{Utf8("Удалить диск «%1» — записей: %2?").arg(disk).arg(count)});
    QCOMPARE(app_->ReadData(), deleted);
    // The bar closes the name, so a longer name that begins the same does not match, and neither
    // does the twin in the other case.
    QVERIFY(!Listed().join('\n').contains(disk + "|"));
    CheckGridShowsTheFile();
    QCOMPARE(Undo(), QStringList());
    QCOMPARE(app_->ReadData(), before);
}

void DisksWindowTest::opensOnTheCurrentRowsDisk() {
    Start("a\r\nA\r\n1\r\nb\r\nB\r\n2\r\nc\r\nC\r\n3\r\n");
    // The arguments are column and row. Row 1 is the first entry, so row 2 is b on disk B, which
    // is index 1 in the list, counted from 0.
    Form1->StringGrid1->SetCurrent(1, 2);
    Open();
    QCOMPARE(Form8->ListView1->ItemIndex(), 1);
    // Focus may arrive only with later events, hence the wait.
    QTRY_VERIFY(Form8->ListView1->hasFocus());
    // Escape goes back and writes nothing.
    QTest::keyClick(Form8->ListView1, Qt::Key_Escape);
    QVERIFY(!Form8->isVisible());
    // With the Russian layout, Ctrl+Л is the same key.
    Form1->StringGrid1->SetCurrent(1, 3);
    Form1->activateWindow();
    // 0x041B is the Unicode code of Л, passed as the key itself along with its text, as no QTest
    // shortcut exists for a Cyrillic letter.
    QTest::sendKeyEvent(QTest::Press, Form1->StringGrid1, static_cast<Qt::Key>(0x041B), Utf8("Л"),
                        Qt::ControlModifier);
    QVERIFY(Form8->isVisible());
    QCOMPARE(Form8->ListView1->ItemIndex(), 2);
    QCOMPARE(app_->ReadData(), QByteArray("a\r\nA\r\n1\r\nb\r\nB\r\n2\r\nc\r\nC\r\n3\r\n"));
}

void DisksWindowTest::showFiltersTheGridByTheWholeDisk() {
    // Two near misses stand beside CD-7: CD-70, which begins with it, and cd-7, which differs in
    // case. A filter by part of the text or without regard to case would show more than a and d.
    Start("a\r\nCD-7\r\n1.1.2001\r\nb\r\nCD-70\r\n2.2.2002\r\nc\r\ncd-7\r\n3.3.2003\r\n"
          "d\r\nCD-7\r\n4.4.2004\r\ne\r\n\r\n5.5.2005\r\n");
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    Open();
    Choose("CD-7");
    // Enter shows it: the disk's whole text, byte for byte, and no other.
    QTest::keyClick(Form8->ListView1, Qt::Key_Return);
    QVERIFY(!Form8->isVisible());
    QTRY_VERIFY(grid.Filtered());
    // The header and two entries.
    QCOMPARE(grid.RowCount(), 3);
    QCOMPARE(grid.Cell(1, 1), std::string("a"));
    QCOMPARE(grid.Cell(1, 2), std::string("d"));
    QCOMPARE(QAccessible::queryAccessibleInterface(&grid)->text(QAccessible::Description),
             Utf8("отбор: диск «CD-7»: 2 из 5"));
    QVERIFY(Form1->Filtered());

    // The filter stays through a change: an entry of that disk added is shown with it.
    Form2->Show();
    Form2->LabeledEdit1->SetText("f");
    Form2->LabeledEdit2->SetText("CD-7");
    Form2->LabeledEdit3->SetText("6.6.2006");
    QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
    QTest::mouseClick(Form2->BitBtn2, Qt::LeftButton);
    // The header and a, d and f: the new entry matches the filter, so it joins the rows shown.
    QTRY_COMPARE(grid.RowCount(), 4);
    QCOMPARE(grid.Cell(1, 3), std::string("f"));
    // The list under it lists that disk alone.
    Open();
    QCOMPARE(Listed(), QStringList{"CD-7|3|6.6.2006"});
    QTest::keyClick(Form8->ListView1, Qt::Key_Escape);

    // A double click on "(без диска)" shows the entries without a disk.
    Form1->activateWindow();
    // The filter has to end first: the list has only the disks of the rows shown, and under CD-7
    // there would be no line without a disk to choose.
    QTest::keyClick(&grid, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!grid.Filtered());
    Open();
    Choose(Utf8("(без диска)"));
    // The rectangle is in the viewport's coordinates, so the double click goes to the viewport and
    // not to the list itself.
    const QRect line = Form8->ListView1->visualRect(
        Form8->ListView1->model()->index(Form8->ListView1->ItemIndex(), 0));
    QTest::mouseDClick(Form8->ListView1->viewport(), Qt::LeftButton, {}, line.center());
    QVERIFY(!Form8->isVisible());
    QTRY_VERIFY(grid.Filtered());
    QCOMPARE(grid.RowCount(), 2);
    QCOMPARE(grid.Cell(1, 1), std::string("e"));
    // The total is now 6, as f was added above.
    QCOMPARE(QAccessible::queryAccessibleInterface(&grid)->text(QAccessible::Description),
             Utf8("отбор: без диска: 1 из 6"));

    // "Показать все" ends it.
    Form1->activateWindow();
    QTest::keyClick(&grid, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!grid.Filtered());
    QVERIFY(!Form1->Filtered());
    QCOMPARE(grid.RowCount(), 7);
}

void DisksWindowTest::showIsOneFilterAmongTheOthers() {
    // The text "a" matches a and ab, while disk X holds a and b, so both filters show two rows and
    // the names tell them apart.
    Start("a\r\nX\r\n1\r\nab\r\nY\r\n2\r\nb\r\nX\r\n3\r\n");
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    // The find window's filter first: the disk's takes its place and unchecks it.
    Form4->Show();
    Form4->LabeledEdit1->SetText("a");
    Form4->CheckBox1->SetChecked(true);
    QTRY_VERIFY(grid.Filtered());
    QCOMPARE(grid.RowCount(), 3);
    Form4->Hide();
    Open();
    // X has one entry here, not two, as b is hidden by the find window's filter.
    QCOMPARE(Listed(), QStringList({"X|1|1", "Y|1|2"}));
    Choose("X");
    QTest::mouseClick(Form8->BitBtn1, Qt::LeftButton);
    // The cast gives null both without a query and with one of another kind, so passing it is what
    // makes the static_cast below valid.
    QTRY_VERIFY(dynamic_cast<const vcl::TDiskQuery*>(grid.Query()));
    QCOMPARE(static_cast<const vcl::TDiskQuery*>(grid.Query())->Disk(), std::string("X"));
    QVERIFY(!Form4->CheckBox1->Checked());
    QCOMPARE(grid.RowCount(), 3);
    QCOMPARE(grid.Cell(1, 1), std::string("a"));
    // Entry b was hidden when the disk was chosen. It shows now because the disk's filter replaces
    // the earlier one and is not applied on top of it.
    QCOMPARE(grid.Cell(1, 2), std::string("b"));
    // And the find window's filter then takes the disk's place.
    Form4->Show();
    // The box was unchecked by the disk's filter, so checking it is a real change and sets the
    // text filter going.
    Form4->CheckBox1->SetChecked(true);
    // A text filter has no query object, so a null query with a filter text tells it from the
    // disk's filter.
    QTRY_VERIFY(!grid.Query());
    QCOMPARE(grid.FilterText(), std::string("a"));
    QCOMPARE(grid.RowCount(), 3);
    QCOMPARE(grid.Cell(1, 2), std::string("ab"));
}

void DisksWindowTest::listUnderAFilterHasItsRowsOnly() {
    Start("a\r\nX\r\n1\r\nab\r\nY\r\n2\r\nb\r\nX\r\n3\r\nc\r\nZ\r\n4\r\n");
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    Form4->Show();
    // The text matches ab and b, so one of X's two entries is hidden.
    Form4->LabeledEdit1->SetText("b");
    Form4->CheckBox1->SetChecked(true);
    QTRY_VERIFY(grid.Filtered());
    Form4->Hide();
    Open();
    QCOMPARE(Listed(), QStringList({"X|1|3", "Y|1|2"}));
    QCOMPARE(Form8->Label1->Caption(), Utf8("Дисков: 2, записей: 2"));
    // Renamed: only the entries shown, as every command acts on the rows shown.
    Choose("X");
    QCOMPARE(Rename("W"), QStringList());
    // Entry a keeps X: it is on the same disk but was not among the rows shown.
    QCOMPARE(app_->ReadData(),
             QByteArray("a\r\nX\r\n1\r\nab\r\nY\r\n2\r\nb\r\nW\r\n3\r\nc\r\nZ\r\n4\r\n"));
    QVERIFY(grid.Filtered());

    // A filter that found nothing lists nothing, and nothing can be done.
    Form4->LabeledEdit1->SetText("nothing");
    QTRY_COMPARE(grid.FilteredRows(), 0);
    Open();
    QCOMPARE(Listed(), QStringList());
    QCOMPARE(Form8->Label1->Caption(), Utf8("Дисков: 0, записей: 0"));
    QVERIFY(!Form8->BitBtn1->isEnabled());
    QVERIFY(!Form8->BitBtn2->isEnabled());
    QVERIFY(!Form8->BitBtn3->isEnabled());

    // An empty catalogue lists no disk either.
    app_->DestroyForms();
    Start("");
    Open();
    QCOMPARE(Listed(), QStringList());
}

void DisksWindowTest::renamedDiskShownAloneStaysShown() {
    Start("a\r\nX\r\n1\r\nb\r\nY\r\n2\r\nc\r\nX\r\n3\r\n");
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    Open();
    Choose("X");
    QTest::mouseClick(Form8->BitBtn1, Qt::LeftButton);
    QTRY_VERIFY(grid.Filtered());
    Open();
    QCOMPARE(Listed(), QStringList{"X|2|3"});
    // The filter is for X, which no entry has any longer after this. It has to follow to the new
    // name, or the grid would be left with no rows.
    QCOMPARE(Rename("W"), QStringList());
    QCOMPARE(app_->ReadData(), QByteArray("a\r\nW\r\n1\r\nb\r\nY\r\n2\r\nc\r\nW\r\n3\r\n"));
    QVERIFY(dynamic_cast<const vcl::TDiskQuery*>(grid.Query()));
    QCOMPARE(static_cast<const vcl::TDiskQuery*>(grid.Query())->Disk(), std::string("W"));
    QCOMPARE(grid.RowCount(), 3);
    QCOMPARE(QAccessible::queryAccessibleInterface(&grid)->text(QAccessible::Description),
             Utf8("отбор: диск «W»: 2 из 3"));
    QCOMPARE(Listed(), QStringList{"W|2|3"});
    // Deleted, the disk leaves the filter with nothing to show.
    QCOMPARE(Delete(), QStringList{Utf8("Удалить диск «W» — записей: 2?")});
    QCOMPARE(app_->ReadData(), QByteArray("b\r\nY\r\n2\r\n"));
    // The filter still asks for W, so nothing is shown although entry b remains in the file.
    QCOMPARE(grid.FilteredRows(), 0);
    QCOMPARE(Listed(), QStringList());
}

// Changed in place, the grid keeps the user's order: the renamed rows stand where the sort
// puts their new name, the deleted ones leave it, as a fill from the file would show them.
void DisksWindowTest::changedDiskUnderASortIsSortedAnew() {
    Start("a\r\nX\r\n1\r\nb\r\nY\r\n2\r\nc\r\nX\r\n3\r\nd\r\nW\r\n4\r\n");
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    // Column 2 is the disk. The numbers in the rows below are places in the file, not in the sort,
    // so d stands first with number 4.
    grid.SortByHeader(2);
    QCOMPARE(ShownRows(), (QStringList{"4|d|W|4", "1|a|X|1", "3|c|X|3", "2|b|Y|2"}));
    Open();
    Choose("X");
    QCOMPARE(Rename("Z"), QStringList());
    // As Z, the two rows move from before Y to after it, and keep the file's order between them, a
    // before c.
    QCOMPARE(ShownRows(), (QStringList{"4|d|W|4", "2|b|Y|2", "1|a|Z|1", "3|c|Z|3"}));
    CheckGridShowsTheFile();
    Open();
    Choose("Y");
    QCOMPARE(Delete(), QStringList{Utf8("Удалить диск «Y» — записей: 1?")});
    // With b gone from the file, the entries after it move up by one: c from 3 to 2 and d from 4
    // to 3.
    QCOMPARE(ShownRows(), (QStringList{"3|d|W|4", "1|a|Z|1", "2|c|Z|3"}));
    CheckGridShowsTheFile();
}

void DisksWindowTest::badNamesAreRefused_data() {
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<QStringList>("boxes");

    // No value makes the answer press Escape; the row "empty" below presses Enter on an empty
    // field and is refused with a box.
    QTest::newRow("cancelled") << std::optional<QString>() << QStringList();
    // Accepting the name unchanged closes the query with no box and, as the test checks later, no
    // step for Ctrl+Z.
    QTest::newRow("the same name") << std::optional<QString>("CD-1") << QStringList();
    QTest::newRow("a line break") << std::optional<QString>("CD\n2")
                                  << QStringList{
                                         Utf8("В имени диска не может быть перевода строки.")};
    QTest::newRow("a carriage return")
        << std::optional<QString>("CD\r2")
        << QStringList{Utf8("В имени диска не может быть перевода строки.")};
    // The Chinese character is the one that cannot be written in a Cyrillic code page; a single
    // such character has the whole name refused.
    QTest::newRow("outside the code page")
        << std::optional<QString>(Utf8("CD-€\u4e2d"))
        << QStringList{Utf8("В имени диска есть знаки, которых нет в кодовой странице.")};
    QTest::newRow("empty") << std::optional<QString>("")
                           << QStringList{Utf8("Имя диска не может быть пустым.")};
}

void DisksWindowTest::badNamesAreRefused() {
    QFETCH(std::optional<QString>, name);
    QFETCH(QStringList, boxes);
    const QByteArray before("a\r\nCD-1\r\n1\r\nb\r\nCD-2\r\n2\r\n");
    Start(before);
    Open();
    Choose("CD-1");
    {
        // The block ends this catcher before Undo() sets up its own.
        MessageBoxCatcher catcher;
        QueryAnswer answer(name);
        // F2 in the list opens the same query as the button.
        QTest::keyClick(Form8->ListView1, Qt::Key_F2);
        QCOMPARE(answer.Asked(), 1);
        QCOMPARE(answer.Caption(), Utf8("Переименование диска"));
        QCOMPARE(answer.Prompt(), Utf8("Новое имя"));
        QCOMPARE(answer.Shown(), QStringLiteral("CD-1"));
        QCOMPARE(catcher.Texts(), boxes);
    }
    QCOMPARE(app_->ReadData(), before);
    // Equal bytes alone would not show a rewrite that changed nothing; an empty undo history does.
    QCOMPARE(Undo(), QStringList{Utf8("Нечего отменять.")});
}

void DisksWindowTest::questionsAnsweredNoWriteNothing() {
    const QByteArray before("a\r\nCD-1\r\n1\r\nb\r\nCD-2\r\n2\r\n");
    Start(before);
    Open();
    Choose("CD-2");
    {
        // Escape answers No. The name is typed and accepted first, so it is the merge question
        // that is declined, not the query.
        MessageBoxCatcher boxes(Qt::Key_Escape);
        QueryAnswer answer(QStringLiteral("CD-1"));
        QTest::mouseClick(Form8->BitBtn2, Qt::LeftButton);
        QCOMPARE(boxes.Texts(),
                 QStringList{Utf8("Диск «CD-1» уже есть (записей: 1). Объединить?")});
        QCOMPARE(boxes.Buttons(), QStringList{Utf8("Да|Нет")});
    }
    {
        MessageBoxCatcher boxes(Qt::Key_Escape);
        // The Delete key in the list asks the same question as the button.
        QTest::keyClick(Form8->ListView1, Qt::Key_Delete);
        QCOMPARE(boxes.Texts(), QStringList{Utf8("Удалить диск «CD-2» — записей: 1?")});
    }
    QCOMPARE(app_->ReadData(), before);
    QCOMPARE(Listed(), QStringList({"CD-1|1|1", "CD-2|1|2"}));
}

void DisksWindowTest::changedFileIsNotOverwritten_data() {
    QTest::addColumn<bool>("rename");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QStringList>("listed");
    // The list is opened on two entries of X. In this text the second has become Y; in the next it
    // is gone.
    const QByteArray changed("a\r\nX\r\n1\r\nb\r\nY\r\n2\r\n");
    const QByteArray shorter("a\r\nX\r\n1\r\n");
    const QStringList both{"X|1|1", "Y|1|2"};
    QTest::newRow("rename, an entry changed") << true << changed << both;
    QTest::newRow("rename, the file cut short") << true << shorter << QStringList{"X|1|1"};
    QTest::newRow("delete, an entry changed") << false << changed << both;
    QTest::newRow("delete, the file cut short") << false << shorter << QStringList{"X|1|1"};
}

void DisksWindowTest::changedFileIsNotOverwritten() {
    QFETCH(bool, rename);
    QFETCH(QByteArray, written);
    QFETCH(QStringList, listed);
    Start("a\r\nX\r\n1\r\nb\r\nX\r\n2\r\n");
    Open();
    // The line chosen stands for two entries as they were read; the write that follows makes that
    // knowledge out of date.
    Choose("X");
    // Another program writes the file while the list is open.
    app_->WriteData(written);
    const QStringList texts = rename ? Rename("Z") : Delete();
    // A rename shows this box alone, while a deletion has its question before it.
    QCOMPARE(texts.last(), kChanged);
    QCOMPARE(app_->ReadData(), written);
    // The list and the grid show the file as it is now.
    QCOMPARE(Listed(), listed);
    // Three lines make an entry, and the header is one row more: 6 line ends give 3 rows, 3 give
    // 2.
    QCOMPARE(Form1->StringGrid1->RowCount(), static_cast<int>(written.count('\n') / 3 + 1));
    // A change that was refused leaves no step to undo.
    QCOMPARE(Undo(), QStringList{Utf8("Нечего отменять.")});
}

void DisksWindowTest::heldFileAfterTheChangeIsNoFailure_data() {
    // The number picks the case of the switch in the test: 0 and 1 work in the list of disks, 2 in
    // the grid, 3 in the delete window.
    QTest::addColumn<int>("action");
    QTest::addColumn<QByteArray>("after");
    // The changes that saw the file hold just the grid's rows change the grid in place, so no
    // re-read follows them that a held file could meet.
    QTest::addColumn<bool>("rereads");
    QTest::newRow("a disk renamed")
        << 0 << QByteArray("a\r\nZ\r\n1\r\nb\r\nY\r\n2\r\nc\r\nZ\r\n3\r\n") << false;
    QTest::newRow("a disk deleted") << 1 << QByteArray("b\r\nY\r\n2\r\n") << false;
    QTest::newRow("the selection deleted") << 2 << QByteArray("c\r\nX\r\n3\r\n") << false;
    QTest::newRow("the delete window")
        << 3 << QByteArray("b\r\nY\r\n2\r\nc\r\nX\r\n3\r\n") << false;
}

// Another program holds the file from just after the rewrite on: each k is the first sharing
// lock to fail, until the one of the re-read after a rewrite that went through.
void DisksWindowTest::heldFileAfterTheChangeIsNoFailure() {
    QFETCH(int, action);
    QFETCH(QByteArray, after);
    QFETCH(bool, rereads);
    const QByteArray before("a\r\nX\r\n1\r\nb\r\nY\r\n2\r\nc\r\nX\r\n3\r\n");
    Start(before);
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    bool met = false;
    bool wentThrough = false;
    // The limit of 50 keeps the loop finite when the rewrite never succeeds; the checks after the
    // loop then fail.
    for (std::uint64_t k = 1; k < 50 && !met; ++k) {
        app_->WriteData(before);
        // Each round begins with the grid and the file in step, whatever the round before left.
        RefillGrid(grid, true);
        NumberRows(grid);
        if (action <= 1) {
            Open();
            Choose("X");
        }
        {
            MessageBoxCatcher boxes;
            // The plan lives as long as this block. Once it ends, locks succeed again, which the
            // wait for the grid and the undo below rely on.
            textfile::FaultPlan plan;
            // From the k-th lock on every one fails, as with a program that keeps the file; a
            // single failure could be hidden by a retry.
            plan.Fail(textfile::FaultPlan::Call::Lock, k, kHeld,
                      textfile::FaultPlan::Repeat::FromThenOn);
            switch (action) {
            case 0: {
                QueryAnswer answer(QStringLiteral("Z"));
                QTest::mouseClick(Form8->BitBtn2, Qt::LeftButton);
                break;
            }
            case 1:
                QTest::mouseClick(Form8->BitBtn3, Qt::LeftButton);
                break;
            case 2:
                grid.SetCurrent(1, 1);
                // Extends the selection from row 1 to row 2, so a and b are deleted and c is left.
                QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
                vcl::Application->Dispatch([] { Form1->DeleteSelected(); });
                break;
            default:
                Form3->Show();
                // Entry 1 is a, so the file then begins with b.
                Form3->LabeledEdit1->SetText("1");
                QTest::mouseClick(Form3->BitBtn1, Qt::LeftButton);
                break;
            }
            // The file does not hold the change, so there is nothing to undo and the next k is
            // tried.
            if (app_->ReadData() != after)
                continue;
            // The change is in: the box says so, not that something failed.
            QStringList texts = boxes.Texts();
            // The question before a deletion comes up in every round and says nothing about the
            // outcome.
            texts.removeIf([](const QString& text) { return text.endsWith('?'); });
            if (texts.isEmpty()) {
                // k lies past every lock the action takes: written, and nothing said.
                wentThrough = true;
                // The first byte of the expected file is the name of its first entry, as the names
                // are one letter long.
                QCOMPARE(grid.Cell(1, 1), std::string(after.left(1).constData()));
                // Leaves the loop without the undo below, so the grid is still as the change left
                // it when it is compared with the file at the end.
                break;
            }
            met = true;
            QCOMPARE(texts, QStringList{Utf8("Изменение записано в файл, но прочитать его заново "
                                             "сейчас нельзя (I/O error 32): каталог будет "
                                             "показан, как только файл прочитается.")});
            // A header and one blank row: the grid shows no entries while the file cannot be read,
            // not the old ones.
            QCOMPARE(grid.RowCount(), 2);
            QCOMPARE(grid.Cell(1, 1), std::string());
        }
        // Once the file can be read, the grid shows it, without a key pressed.
        QTRY_COMPARE(grid.Cell(1, 1), std::string(after.left(1).constData()));
        // For the renamed disk, 9 line ends make 3 entries, and the header makes 4 rows.
        QCOMPARE(grid.RowCount(), static_cast<int>(after.count('\n') / 3 + 1));
        // The change is one for Ctrl+Z, as any other.
        QCOMPARE(Undo(), QStringList());
        QCOMPARE(app_->ReadData(), before);
    }
    if (rereads)
        QVERIFY2(met, "no k met the re-read after the rewrite");
    else
        QVERIFY2(wentThrough, "no k let the rewrite through without a box");
    // Changed in place, the grid shows what the file holds.
    if (wentThrough)
        CheckGridShowsTheFile();
}

void DisksWindowTest::screenReaderHearsTheRows() {
    // The third entry has neither disk nor date, to hear how a line with empty parts is read.
    Start("a\r\nCD-7\r\n12.03.2005\r\nb\r\nCD-7\r\n1.1.2001\r\nc\r\n\r\n\r\n");
    Open();
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(Form8);
    QCOMPARE(window->text(QAccessible::Name), Utf8("Диски"));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(Form8->ListView1);
    QCOMPARE(list->text(QAccessible::Name), Utf8("Список дисков"));
    QAccessibleTableInterface* table = list->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 2);
    // The first cell speaks for the whole line, with the count put in words.
    QCOMPARE(table->cellAt(0, 0)->text(QAccessible::Name), Utf8("CD-7, записей: 2, 12.03.2005"));
    // Without a date the name ends after the count, with no comma left over.
    QCOMPARE(table->cellAt(1, 0)->text(QAccessible::Name), Utf8("(без диска), записей: 1"));
    QCOMPARE(table->columnDescription(1), Utf8("Записей"));
    for (const auto& [button, name] :
         {std::pair{Form8->BitBtn1, "Показать"}, std::pair{Form8->BitBtn2, "Переименовать…"},
          std::pair{Form8->BitBtn3, "Удалить"}, std::pair{Form8->BitBtn4, "Назад"}})
        QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name),
                 Utf8(name));
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(Form8->Label1);
    // The line without a disk adds its entry to the total but is no disk.
    QCOMPARE(status->text(QAccessible::Name), Utf8("Дисков: 1, записей: 3"));
}

void DisksWindowTest::layoutAndKeys() {
    Start("a\r\nX\r\n1\r\n");
    Open();
    QVERIFY(Form8->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Form6 is the model: size and colours are compared with it, so a change to one window has to
    // be made in the other too.
    QCOMPARE(Form8->size(), Form6->size());
    QCOMPARE(Form8->palette().color(QPalette::Window), Form6->palette().color(QPalette::Window));
    QCOMPARE(Form8->ListView1->palette().color(QPalette::Base),
             Form6->CheckListBox1->palette().color(QPalette::Base));
    QCOMPARE(Form8->ListView1->model()->headerData(0, Qt::Horizontal).toString(), Utf8("Диск"));
    QCOMPARE(Form8->ListView1->model()->headerData(2, Qt::Horizontal).toString(), Utf8("Дата"));
    // Every control lies inside the window.
    for (QWidget* control : Form8->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        QVERIFY2(Form8->rect().contains(control->geometry()), qPrintable(control->objectName()));
    QCOMPARE(Form8->DefaultButton(), Form8->BitBtn1);
    QCOMPARE(Form8->CancelButton(), Form8->BitBtn4);
    // "Назад" writes nothing.
    QTest::mouseClick(Form8->BitBtn4, Qt::LeftButton);
    QVERIFY(!Form8->isVisible());
    // "Диски…" in the context menu.
    Form1->activateWindow();
    // Without this flag the loop would pass silently if the menu had no such item.
    bool listed = false;
    for (const vcl::TMenuItem& item : TMainCommands::MenuItems(*Form1))
        if (item.Caption == Utf8("Диски…")) {
            listed = true;
            QCOMPARE(item.ShortCut, QKeySequence(Qt::CTRL | Qt::Key_K));
            // Called directly, as choosing the item would; the window was closed above, so its
            // being visible afterwards comes from this call.
            item.OnClick();
        }
    QVERIFY(listed);
    QVERIFY(Form8->isVisible());
    QCOMPARE(app_->ReadData(), QByteArray("a\r\nX\r\n1\r\n"));
}

// Makes a main() with a QApplication, which the widgets need. The class with Q_OBJECT is declared
// in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(DisksWindowTest)
#include "tst_diskswindow.moc"
