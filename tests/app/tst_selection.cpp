// Many entries at once in the main window: Del on the selected rows (with its question, in a
// sorted view, the stale and the failed cases, its undo), Ctrl+A, Ctrl+C with the clipboard's
// two forms, Ctrl+X, Ctrl+V of a spreadsheet's text, and files and folders dropped on the
// window through real drop events.

#include "support/AppFixture.h"

#include "Unit1.h"
#include "Unit6.h"

#include "csv/ClipboardTable.h"
#include "csv/ERefusal.h"
#include "vcl/Application.h"
#include "vcl/CheckListBox.h"
#include "vcl/CodePageText.h"
#include "vcl/LabeledEdit.h"
#include "vcl/grid/StringGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// Entry 3 is an identical copy of entry 1.
const QStringList kNames{"Кино", "Музыка", "Кино", "Сказки", "Атлас"};
// The three lists go together by index: entry 2 is Музыка, CD, 2002. A change to one needs the
// same change in the others, and many expected texts below spell these values out.
const QStringList kDisks{"DVD", "CD", "DVD", "CD", "DVD"};
const QStringList kDates{"2001", "2002", "2001", "1999", "2005"};

// An empty field is still a line of its own: a name alone gives the name followed by two empty
// lines.
QByteArray Entry(const QString& name, const QString& disk, const QString& date) {
    return FileBytes(name) + "\r\n" + FileBytes(disk) + "\r\n" + FileBytes(date) + "\r\n";
}

// The catalogue of the entries at these places (from 1), in the file's order.
QByteArray Catalogue(const QList<int>& entries = {1, 2, 3, 4, 5}) {
    // An empty list gives no bytes at all, which is the file expected once every entry is deleted.
    QByteArray bytes;
    for (const int entry : entries)
        bytes += Entry(kNames[entry - 1], kDisks[entry - 1], kDates[entry - 1]);
    return bytes;
}

// The question names the number of entries, so comparing it also checks how many rows the program
// took as selected.
QString Question(int n) {
    return QString::fromUtf8("Удалить записей: %1?").arg(n);
}

QString Added(int n) {
    return QString::fromUtf8("Добавлено записей: %1.").arg(n);
}

const QString kStale = QString::fromUtf8("Записи изменились в файле, каталог показан заново.");
// The captions of the two buttons in their order, joined by a bar as the catcher reports them.
const QString kYesNo = QString::fromUtf8("Да|Нет");

// Built by the same function that words the refusal, so the tests pin the reason, the line and the
// character but not the wording. Lines count from 1, and the character is left at 0 where the
// reason names none.
QString Refusal(csv::ERefusal::Reason reason, long long line, char32_t character = 0) {
    return vcl::TApplication::MessageText(
        QString::fromStdString(csv::ERefusal::MessageFor(reason, line, character)));
}

// Puts the table rows into the fixed frame copied HTML has. The sizes are passed along so that the
// length does not rest on a closing null.
QString Html(const QByteArray& rows) {
    return QString::fromUtf8(QByteArray(csv::ClipboardTable::kHtmlStart.data(),
                                        qsizetype(csv::ClipboardTable::kHtmlStart.size())) +
                             rows +
                             QByteArray(csv::ClipboardTable::kHtmlEnd.data(),
                                        qsizetype(csv::ClipboardTable::kHtmlEnd.size())));
}

// Puts plain text on the clipboard without an HTML form, so a paste has the text alone to go by.
void SetClipboard(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

} // namespace

class SelectionTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void deleteRemovesTheSelectedRowsEntries_data();
    void deleteRemovesTheSelectedRowsEntries();
    void deleteKeepsEveryOtherByte_data();
    void deleteKeepsEveryOtherByte();
    void deleteOnAnEmptyCatalogueDoesNothing();
    void staleRowsWriteNothing();
    void otherChangedEntriesAreShownAfterwards();
    void failedDeleteLeavesTheFile();
    void rightClickInTheSelectionKeepsIt();
    void copyPutsTheCellsInBothForms_data();
    void copyPutsTheCellsInBothForms();
    void copiedRowsPasteBackByteForByte();
    void pasteAppendsTheTextsEntries_data();
    void pasteAppendsTheTextsEntries();
    void cutCopiesThenDeletes_data();
    void cutCopiesThenDeletes();
    void droppedItems_data();
    void droppedItems();

private:
    // Without an argument the file holds the five entries above, which is what Catalogue() gives
    // later as the unchanged state.
    void Start(const QByteArray& bytes = Catalogue());
    // Selects from the first cell to the second by the keyboard, as a user does.
    void Select(int left, int top, int right, int bottom);
    QString Current() const;

    std::unique_ptr<AppFixture> app_;
};

void SelectionTest::init() {
    app_ = std::make_unique<AppFixture>();
    // The clipboard outlives the fixture, so a text copied by one test would otherwise still be
    // there for the next, and deleteOnAnEmptyCatalogueDoesNothing() expects it empty.
    QGuiApplication::clipboard()->clear();
}

void SelectionTest::cleanup() {
    app_.reset();
}

void SelectionTest::Start(const QByteArray& bytes) {
    app_->WriteData(bytes);
    app_->CreateForms();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // Focus arrives through the event loop; waiting for it here means a test begins with the grid
    // ready for its keys.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->StringGrid1));
}

// Starts at the top left cell and widens first down, then right. From (1, 2) to (3, 4) takes two
// Shift+Down and two Shift+Right; a single cell takes no key at all.
void SelectionTest::Select(int left, int top, int right, int bottom) {
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    grid.SetCurrent(left, top);
    for (int row = top; row < bottom; ++row)
        QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    for (int col = left; col < right; ++col)
        QTest::keyClick(&grid, Qt::Key_Right, Qt::ShiftModifier);
    // The extra parentheses keep the commas between the braces from being read as separate macro
    // arguments.
    QCOMPARE(grid.Selection(), (vcl::TGridRect{left, top, right, bottom}));
}

// The current row's number and name.
QString SelectionTest::Current() const {
    const vcl::TStringGrid& grid = *Form1->StringGrid1;
    // The number column holds the entry's place in the file, so in a sorted view this is not the
    // row's number. The view's size is passed because its text need not end with a null.
    const std::string_view number = grid.CellView(0, grid.Row());
    return QString::fromLatin1(number.data(), qsizetype(number.size())) + ' ' +
           vcl::CodePageText::ToQString(grid.CellView(1, grid.Row()));
}

void SelectionTest::deleteRemovesTheSelectedRowsEntries_data() {
    QTest::addColumn<int>("sortCol");
    QTest::addColumn<QList<int>>("cells"); // left, top, right, bottom; empty for Ctrl+A
    // The key that answers the question: Return for yes, Escape for no.
    QTest::addColumn<int>("answer");
    // The places in the original catalogue, from 1, of the entries that must still be there.
    QTest::addColumn<QList<int>>("left");
    // The number is the entry's new place in the file. In the sorted case entries 2, 3 and 4
    // remain and become 1, 2 and 3; the first row shown is then Кино, old entry 3, hence "2 Кино".
    QTest::addColumn<QString>("current");

    const int yes = Qt::Key_Return;
    // The current row stays where it was and shows what moved up into it: old entry 3, now number
    // 2.
    QTest::newRow("the current row alone")
        << 0 << QList<int>{2, 2, 2, 2} << yes << QList<int>{1, 3, 4, 5} << "2 Кино";
    // The selection covers one column, but whole entries go. Атлас moves up from place 5 to 2.
    QTest::newRow("rows 2 to 4, one column")
        << 0 << QList<int>{2, 2, 2, 4} << yes << QList<int>{1, 5} << "2 Атлас";
    // There is no row 5 any more, so the new last row becomes current.
    QTest::newRow("the last row") << 0 << QList<int>{1, 5, 3, 5} << yes << QList<int>{1, 2, 3, 4}
                                  << "4 Сказки";
    // Атлас (5) and the first Кино (1) are shown first; the other Кино stays.
    QTest::newRow("a sorted view, not the copies")
        << 1 << QList<int>{1, 1, 3, 2} << yes << QList<int>{2, 3, 4} << "2 Кино";
    // An emptied catalogue still shows one row, numbered 1 and without a name.
    QTest::newRow("every row") << 0 << QList<int>{} << yes << QList<int>{} << "1 ";
    // Nothing is deleted, so the current row is still the one where the selection ended, row 3.
    QTest::newRow("Escape says no") << 0 << QList<int>{1, 1, 1, 3} << int(Qt::Key_Escape)
                                    << QList<int>{1, 2, 3, 4, 5} << "3 Кино";
}

void SelectionTest::deleteRemovesTheSelectedRowsEntries() {
    QFETCH(int, sortCol);
    QFETCH(QList<int>, cells);
    QFETCH(int, answer);
    QFETCH(QList<int>, left);
    QFETCH(QString, current);
    Start();
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    if (sortCol > 0)
        grid.SortByHeader(sortCol);
    // Ctrl+A takes all five entries; for a selection by cells the number of its rows replaces
    // this.
    int asked = 5;
    if (cells.isEmpty()) {
        QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
        // Selecting everything leaves out the header row and the number column.
        QCOMPARE(grid.Selection(), (vcl::TGridRect{1, 1, 3, 5}));
    } else {
        Select(cells[0], cells[1], cells[2], cells[3]);
        asked = cells[3] - cells[1] + 1;
    }
    {
        // This catcher gives the row's answer and ends with the block, before the one for the undo
        // starts.
        MessageBoxCatcher boxes(answer);
        QTest::keyClick(&grid, Qt::Key_Delete);
        QCOMPARE(boxes.Texts(), QStringList{Question(asked)});
        QCOMPARE(boxes.Buttons(), QStringList{kYesNo});
        QCOMPARE(boxes.Icons(), QList<int>{int(QMessageBox::Question)});
        QCOMPARE(boxes.Captions(), QStringList{ProgramTitle()});
    }
    QCOMPARE(app_->ReadData(), Catalogue(left));
    QCOMPARE(Current(), current);
    // -1 stands for a view that is not sorted; a sort in use must survive the delete.
    QCOMPARE(grid.SortCol(), sortCol > 0 ? sortCol : -1);

    // One change for Ctrl+Z, whatever was deleted.
    MessageBoxCatcher boxes;
    QTest::keyClick(&grid, Qt::Key_Z, Qt::ControlModifier);
    // After a yes this shows the entries are back at their old places; after Escape, that there
    // was nothing to take back.
    QCOMPARE(app_->ReadData(), Catalogue());
    if (answer == Qt::Key_Escape)
        QCOMPARE(boxes.Texts(), QStringList{QString::fromUtf8("Нечего отменять.")});
    else
        QCOMPARE(boxes.Texts(), QStringList());
}

// Rows with untidy bytes around or inside the deleted entry. What is left must equal the old file
// with a piece cut out, and not a file written anew with regular line ends.
void SelectionTest::deleteKeepsEveryOtherByte_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("after");

    // Entry 2 is d, then e and x with a lone CR between them, then f. Were that CR a line end, the
    // entry would stop at x, and f would stay behind and shift every field after it.
    QTest::newRow("LF alone, a lone CR and the bytes after a Ctrl-Z")
        << QByteArray("a\nb\nc\r\nd\r\ne\rx\r\nf\r\ng\r\nh\ni\r\n\x1atail\n") << 2
        << QByteArray("a\nb\nc\r\ng\r\nh\ni\r\n\x1atail\n");
    // Entry 2 has two lines and no line end; it goes as a whole, and the file ends after the first
    // entry's last CR LF.
    QTest::newRow("an entry cut short by the end")
        << QByteArray("a\r\nb\r\nc\r\nd\r\ne") << 2 << QByteArray("a\r\nb\r\nc\r\n");
    QTest::newRow("the first entry")
        << QByteArray("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n") << 1 << QByteArray("d\r\ne\r\nf\r\n");
}

void SelectionTest::deleteKeepsEveryOtherByte() {
    QFETCH(QByteArray, before);
    QFETCH(int, row);
    QFETCH(QByteArray, after);
    Start(before);
    // One cell is enough, as the delete takes the row's entry.
    Select(1, row, 1, row);
    MessageBoxCatcher boxes;
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Delete);
    QCOMPARE(boxes.Texts(), QStringList{Question(1)});
    QCOMPARE(app_->ReadData(), after);
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(app_->ReadData(), before);
    // The undo also makes the entry that came back current again.
    QCOMPARE(Form1->StringGrid1->Row(), row);
}

void SelectionTest::deleteOnAnEmptyCatalogueDoesNothing() {
    Start(QByteArray());
    // One catcher for all three commands: none may ask or report, since the one row shown stands
    // for no entry.
    MessageBoxCatcher boxes;
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Delete);
    QTest::keyClick(Form1->StringGrid1, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(Form1->StringGrid1, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(boxes.Texts(), QStringList());
    QCOMPARE(app_->ReadData(), QByteArray());
    // init() cleared the clipboard, so any text here would come from the cut or the copy.
    QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
}

// Another program changed an entry the selection shows: nothing is written, the grid shows
// the file anew.
void SelectionTest::staleRowsWriteNothing() {
    Start();
    const QByteArray changed =
        Catalogue({1}) + Entry("Другое", "CD", "2002") + Catalogue({3, 4, 5});
    // Written after Start(), so the grid still shows the old second entry when the rows are
    // selected.
    app_->WriteData(changed);
    Select(1, 1, 1, 2);
    MessageBoxCatcher boxes;
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Delete);
    // The question comes first and names both rows; the file is compared after the yes. Entry 1
    // had not changed, yet it is not deleted either: it is both or none.
    QCOMPARE(boxes.Texts(), (QStringList{Question(2), kStale}));
    QCOMPARE(app_->ReadData(), changed);
    QCOMPARE(vcl::CodePageText::ToQString(Form1->StringGrid1->CellView(1, 2)),
             QString::fromUtf8("Другое"));
}

// Another program changed an entry the selection leaves out: the delete goes through, keeps
// that change, and the grid shows the file as it is, in its order.
void SelectionTest::otherChangedEntriesAreShownAfterwards() {
    Start();
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    grid.SortByHeader(1);
    // Сказки at place 4 becomes Бег, which sorts differently; the grid does not know of it yet.
    const QByteArray changed = Catalogue({1, 2, 3}) + Entry("Бег", "CD", "1999") + Catalogue({5});
    app_->WriteData(changed);
    // Атлас (5) and the first Кино (1).
    Select(1, 1, 1, 2);
    MessageBoxCatcher boxes;
    QTest::keyClick(&grid, Qt::Key_Delete);
    QCOMPARE(boxes.Texts(), QStringList{Question(2)});
    // Entries 1 and 5 are gone and the new text at place 4 is kept, although the grid had never
    // shown it.
    QCOMPARE(app_->ReadData(), Catalogue({2, 3}) + Entry("Бег", "CD", "1999"));
    QStringList rows;
    for (int row = 1; row < grid.RowCount(); ++row)
        rows << QString::fromLatin1(grid.CellView(0, row).data(),
                                    qsizetype(grid.CellView(0, row).size())) +
                    ' ' + vcl::CodePageText::ToQString(grid.CellView(1, row));
    // Numbers are places in the file and the order is by name: the file holds Музыка, Кино, Бег,
    // and the sorted view shows them the other way round.
    QCOMPARE(rows, (QStringList{"3 Бег", "2 Кино", "1 Музыка"}));
}

void SelectionTest::failedDeleteLeavesTheFile() {
    Start();
    Select(1, 2, 1, 3);
    {
        // The lock covers this one try and is released at the end of the block, before the file is
        // read.
        ForeignLock lock(app_->Path());
        MessageBoxCatcher boxes;
        QTest::keyClick(Form1->StringGrid1, Qt::Key_Delete);
        // The question is asked before the file is touched, so the error comes as a second box.
        QCOMPARE(boxes.Texts(), (QStringList{Question(2), QStringLiteral("I/O error 32.")}));
    }
    QCOMPARE(app_->ReadData(), Catalogue());
    // The next try goes through.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->StringGrid1));
    MessageBoxCatcher boxes;
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Delete);
    QCOMPARE(boxes.Texts(), QStringList{Question(2)});
    // The rows were not selected again, so this also shows that the failed try left rows 2 and 3
    // selected.
    QCOMPARE(app_->ReadData(), Catalogue({1, 4, 5}));
}

// The context menu's commands are for the whole selection a right click lands in.
void SelectionTest::rightClickInTheSelectionKeepsIt() {
    Start();
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    Select(1, 2, 3, 4);
    // The cell's rectangle is in the coordinates of the grid's viewport, while the click goes to
    // the window as a whole, so the point has to be translated.
    const QPoint inside = grid.viewport()->mapTo(Form1, grid.CellRect(2, 3).center());
    QTest::mouseClick(Form1->windowHandle(), Qt::RightButton, {}, inside);
    // The menu opens after the click has been handled, so this waits for it, and then closes it so
    // that the second click does not land in an open menu.
    QTRY_VERIFY(QApplication::activePopupWidget());
    QApplication::activePopupWidget()->close();
    QCOMPARE(grid.Selection(), (vcl::TGridRect{1, 2, 3, 4}));

    const QPoint outside = grid.viewport()->mapTo(Form1, grid.CellRect(1, 5).center());
    QTest::mouseClick(Form1->windowHandle(), Qt::RightButton, {}, outside);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QApplication::activePopupWidget()->close();
    // A click outside the selection drops it and selects the single cell under the pointer.
    QCOMPARE(grid.Selection(), (vcl::TGridRect{1, 5, 1, 5}));
}

void SelectionTest::copyPutsTheCellsInBothForms_data() {
    QTest::addColumn<int>("sortCol");
    QTest::addColumn<QList<int>>("cells"); // left, top, right, bottom; empty for Ctrl+A
    // Cells are parted by tabs and each row ends with CR LF, the last one and a single cell
    // included.
    QTest::addColumn<QString>("text");
    // The table rows alone; Html() adds the frame around them.
    QTest::addColumn<QByteArray>("html");

    QTest::newRow("the current cell") << 0 << QList<int>{1, 2, 1, 2} << "Музыка\r\n"
                                      << QByteArray("<tr><td>Музыка</td></tr>\r\n");
    // Only the selected columns are copied. Unlike the delete, the copy goes by cells and not by
    // whole entries.
    QTest::newRow("two rows, the disk and the date")
        << 0 << QList<int>{2, 1, 3, 2} << "DVD\t2001\r\nCD\t2002\r\n"
        << QByteArray("<tr><td>DVD</td><td>2001</td></tr>\r\n"
                      "<tr><td>CD</td><td>2002</td></tr>\r\n");
    // Sorted by name, Атлас comes first although it is last in the file; the copy follows the
    // view.
    QTest::newRow("in the order shown")
        << 1 << QList<int>{1, 1, 1, 3} << "Атлас\r\nКино\r\nКино\r\n"
        << QByteArray("<tr><td>Атлас</td></tr>\r\n<tr><td>Кино</td></tr>\r\n"
                      "<tr><td>Кино</td></tr>\r\n");
    QTest::newRow("every row") << 0 << QList<int>{}
                               << "Кино\tDVD\t2001\r\nМузыка\tCD\t2002\r\nКино\tDVD\t2001\r\n"
                                  "Сказки\tCD\t1999\r\nАтлас\tDVD\t2005\r\n"
                               << QByteArray(
                                      "<tr><td>Кино</td><td>DVD</td><td>2001</td></tr>\r\n"
                                      "<tr><td>Музыка</td><td>CD</td><td>2002</td></tr>\r\n"
                                      "<tr><td>Кино</td><td>DVD</td><td>2001</td></tr>\r\n"
                                      "<tr><td>Сказки</td><td>CD</td><td>1999</td></tr>\r\n"
                                      "<tr><td>Атлас</td><td>DVD</td><td>2005</td></tr>\r\n");
}

void SelectionTest::copyPutsTheCellsInBothForms() {
    QFETCH(int, sortCol);
    QFETCH(QList<int>, cells);
    QFETCH(QString, text);
    QFETCH(QByteArray, html);
    Start();
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    if (sortCol > 0)
        grid.SortByHeader(sortCol);
    if (cells.isEmpty())
        QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
    else
        Select(cells[0], cells[1], cells[2], cells[3]);
    MessageBoxCatcher boxes;
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    // Both forms must be on the clipboard after one Ctrl+C, since the program that pastes chooses
    // which one it takes.
    QCOMPARE(data->text(), text);
    QCOMPARE(data->html(), Html(html));
    QCOMPARE(boxes.Texts(), QStringList());
    QCOMPARE(app_->ReadData(), Catalogue());
}

// Every byte an entry's text can hold, copied out and pasted back into an empty catalogue.
void SelectionTest::copiedRowsPasteBackByteForByte() {
    // 254 values: CR and LF are left out because they end a line of the file. Tabs, quotes,
    // semicolons, the null and the Ctrl-Z are in, and these are the ones a text form with
    // separators could lose.
    QByteArray usable;
    for (int byte = 0; byte < 256; ++byte)
        if (byte != '\r' && byte != '\n')
            usable += char(byte);
    QByteArray bytes;
    // Each text begins with a letter: a Ctrl-Z at the start of a line ends the file's data.
    for (qsizetype at = 0; at < usable.size(); at += 30)
        bytes += "a" + usable.mid(at, 10) + "\r\nb" + usable.mid(at + 10, 10) + "\r\nc" +
                 usable.mid(at + 20, 10) + " \r\n";
    // Texts a careless copy would alter: one that starts with an apostrophe and an equals sign,
    // and one that is a single space. Neither may come back escaped or trimmed.
    bytes += "'=1\r\n \r\n-\r\n";
    Start(bytes);
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    // The row count includes the header.
    const int rows = grid.RowCount() - 1;

    // The file is emptied behind the program's back while the grid still shows the old rows. The
    // paste goes to the file as it is now, so the result is the copied entries once and not twice.
    app_->WriteData(QByteArray());
    MessageBoxCatcher boxes;
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(boxes.Texts(), QStringList{Added(rows)});
    QCOMPARE(app_->ReadData(), bytes);
}

void SelectionTest::pasteAppendsTheTextsEntries_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("added");
    // The one box the paste must show: a count, or the reason for a refusal.
    QTest::addColumn<QString>("box");

    // As LibreOffice Calc puts three columns on the clipboard: tabs, LF, quotes where a cell
    // needs them.
    QTest::newRow("three columns from a spreadsheet")
        << "Фильм\tDVD-7\t12.03.2005\n\"a \"\"b\"\"\"\tCD;1\t\n"
        << Entry("Фильм", "DVD-7", "12.03.2005") + Entry("a \"b\"", "CD;1", "") << Added(2);
    // A first line holding the column names is not taken as an entry, so the count is 1.
    QTest::newRow("a header line is skipped") << "Имя\tДиск\tДата\r\nx\ty\tz\r\n"
                                              << Entry("x", "y", "z") << Added(1);
    // Fields a line does not have become empty ones, as an entry always has three lines in the
    // file.
    QTest::newRow("one column, LF alone")
        << "a\nb" << Entry("a", "", "") + Entry("b", "", "") << Added(2);
    // The semicolon separates fields only for want of a tab: in the spreadsheet case above, CD;1
    // stays one field.
    QTest::newRow("semicolons where there is no tab") << "a;b;c\r\n"
                                                      << Entry("a", "b", "c") << Added(1);
    // Even with nothing to add the paste answers, with a count of 0.
    QTest::newRow("nothing") << "" << QByteArray() << Added(0);
    // The first line would do by itself, but one bad line refuses the whole paste. The line in the
    // message is 2, where the four fields are.
    QTest::newRow("four fields") << "a\tb\r\nc\td\te\tf\r\n"
                                 << QByteArray()
                                 << Refusal(csv::ERefusal::Reason::TooManyFields, 2);
    // The three bytes are U+65E5 in UTF-8, the character the message has to name. The valid line
    // before it is not added either.
    QTest::newRow("a character the code page lacks")
        << "a\r\n\xE6\x97\xA5\r\n"
        << QByteArray() << Refusal(csv::ERefusal::Reason::NotInCodePage, 2, 0x65E5);
}

void SelectionTest::pasteAppendsTheTextsEntries() {
    QFETCH(QString, text);
    QFETCH(QByteArray, added);
    QFETCH(QString, box);
    Start();
    SetClipboard(text);
    {
        MessageBoxCatcher boxes;
        QTest::keyClick(Form1->StringGrid1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(boxes.Texts(), QStringList{box});
    }
    QCOMPARE(app_->ReadData(), Catalogue() + added);
    // A refused or empty paste has changed nothing, so there is no current entry or undo to check.
    if (added.isEmpty())
        return;
    // The first one pasted is current, and Ctrl+Z takes them all back.
    QCOMPARE(Form1->StringGrid1->Row(), 6);
    MessageBoxCatcher boxes;
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(app_->ReadData(), Catalogue());
}

void SelectionTest::cutCopiesThenDeletes_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("yes") << int(Qt::Key_Return) << Catalogue({1, 4, 5});
    QTest::newRow("no: copied only") << int(Qt::Key_Escape) << Catalogue();
}

void SelectionTest::cutCopiesThenDeletes() {
    QFETCH(int, answer);
    QFETCH(QByteArray, after);
    Start();
    // Entries 2 and 3 with all their columns, so the clipboard holds the complete texts.
    Select(1, 2, 3, 3);
    // The one catcher answers the question with the row's key and must see no second box,
    // whichever the answer.
    MessageBoxCatcher boxes(answer);
    // By the key the Russian layout names.
    for (const auto action : {QTest::Press, QTest::Release})
        QTest::sendKeyEvent(action, Form1->StringGrid1, Qt::Key(u'Ч'), QString::fromUtf8("ч"),
                            Qt::ControlModifier);
    QCOMPARE(boxes.Texts(), QStringList{Question(2)});
    // Expected after a no as well: the copy is made whether or not the entries are then deleted.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QString::fromUtf8("Музыка\tCD\t2002\r\nКино\tDVD\t2001\r\n"));
    QCOMPARE(app_->ReadData(), after);
}

void SelectionTest::droppedItems_data() {
    QTest::addColumn<QStringList>("items"); // names in a scratch folder; "/" is the folder
    // Whether the window takes the drop. The drag entering and the drop itself must agree on it.
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QByteArray>("added");

    // What the dropped list's two lines give: the second has one field, so its disk and date are
    // empty.
    const QByteArray two = Entry("x", "y", "z") + Entry("u", "", "");
    QTest::newRow("a CSV file") << QStringList{"list.csv"} << true << Added(2) << two;
    QTest::newRow("a text file, capitals") << QStringList{"LIST.TXT"} << true << Added(2) << two;
    QTest::newRow("a folder") << QStringList{"/"} << true << QString() << QByteArray();
    // Either file would be taken alone; two at once are not.
    QTest::newRow("two files") << QStringList{"list.csv", "more.csv"} << false << QString()
                               << QByteArray();
    QTest::newRow("a picture") << QStringList{"photo.png"} << false << QString() << QByteArray();
    // The name ends like a list's, but the URL is not a local file.
    QTest::newRow("a web address")
        << QStringList{"http://example.org/list.csv"} << false << QString() << QByteArray();
}

void SelectionTest::droppedItems() {
    QFETCH(QStringList, items);
    QFETCH(bool, accepted);
    QFETCH(QString, box);
    QFETCH(QByteArray, added);
    QTemporaryDir dropped;
    // Gives the scratch folder one file, so the folder case has something to show in its list.
    QFile(dropped.filePath("inside.txt")).open(QIODevice::WriteOnly);
    QList<QUrl> urls;
    for (const QString& item : items) {
        if (item.startsWith("http")) {
            urls << QUrl(item);
            continue;
        }
        if (item == "/") {
            urls << QUrl::fromLocalFile(dropped.path());
            continue;
        }
        // Every file gets the same good list, the picture included, so its refusal can only come
        // from its name.
        WriteFile(dropped.filePath(item), "x;y;z\r\nu\r\n");
        urls << QUrl::fromLocalFile(dropped.filePath(item));
    }
    Start();
    QMimeData data;
    data.setUrls(urls);
    // Where a file manager drops it: on the grid, which passes it to the window.
    QWidget* target = Form1->StringGrid1->viewport();
    const QPoint at(20, 40);
    // A real drop comes after an enter event, so the test sends both, with the actions a file
    // manager would offer.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QCOMPARE(enter.isAccepted(), accepted);

    MessageBoxCatcher boxes;
    // Sent even when the enter event was refused: the drop has to refuse by itself too.
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QCOMPARE(drop.isAccepted(), accepted);
    if (!box.isEmpty())
        QTRY_COMPARE(boxes.Texts(), QStringList{box});
    if (items == QStringList{"/"}) {
        // A folder adds nothing by itself; it opens the other window with the folder's path filled
        // in and its one file listed.
        QTRY_VERIFY(Form6->isVisible());
        QCOMPARE(Form6->LabeledEdit1->text(), QDir::toNativeSeparators(dropped.path()));
        QTRY_COMPARE(Form6->CheckListBox1->Count(), 1);
    } else {
        QVERIFY(!Form6->isVisible());
    }
    // Whatever was queued has run by now.
    QCoreApplication::processEvents();
    // Checked again after the queue has run, to catch a second box or one that a refused drop
    // should not have brought.
    QCOMPARE(boxes.Texts(), box.isEmpty() ? QStringList() : QStringList{box});
    QCOMPARE(app_->ReadData(), Catalogue() + added);
}

// Makes main() with a QApplication, which the clipboard and the drag events need, and runs the
// private slots. The moc include below belongs to the class defined in this source.
QTEST_MAIN(SelectionTest)
#include "tst_selection.moc"
