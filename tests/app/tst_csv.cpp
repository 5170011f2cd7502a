// Ctrl+E and Ctrl+I in the main window: the catalogue out to a CSV file and a CSV file's
// entries into it, through the real windows, with the real file dialogs and message boxes,
// and files that LibreOffice writes and reads.

#include "FileIdentity.h"
#include "support/AppFixture.h"

#include "RecordGrid.h"
#include "Unit1.h"

#include "csv/CsvReader.h"
#include "textfile/io/FaultPlan.h"
#include "vcl/Application.h"
#include "vcl/grid/StringGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

using textfile::FaultPlan;

namespace {

const QByteArray kBom("\xEF\xBB\xBF");
const QByteArray kHeader = kBom + QByteArray("Имя;Диск;Дата\r\n");
// Two entries of three lines each. The second is the awkward one: its name holds the CSV
// separator, its disk looks like a formula and its date is a single space.
const QByteArray kTwo("\xC0\xE1\xE1\xE0\r\nCD 1\r\n1977\r\nB;\r\n=2+2\r\n \r\n");

// A device's failure, as the system gives it, and its box.
#if defined(_WIN32)
constexpr int kIoError = ERROR_IO_DEVICE;
const QString kIoErrorBox("I/O error 1117.");
#else
constexpr int kIoError = EIO;
// The box does not show errno as it is: EIO is 5 on Linux, and the box says 31.
const QString kIoErrorBox("I/O error 31.");
#endif

QString Exported(int n) {
    return QString::fromUtf8("Выгружено записей: %1.").arg(n);
}

QString Added(int n) {
    return QString::fromUtf8("Добавлено записей: %1.").arg(n);
}

// Answers the one file dialog that comes up with a name, or cancels it, and keeps what it
// showed: its title, its buttons and its labels.
class FileDialogAnswer {
public:
    // The dialog runs its own event loop inside the call that opens it, so the test cannot act
    // meanwhile; the timer ticks in that loop and answers from there. The object must therefore
    // exist before the key that opens the dialog is sent.
    explicit FileDialogAnswer(QString name) : name_(std::move(name)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(10);
    }

    bool Seen() const { return seen_; }
    const QString& Title() const { return title_; }
    const QStringList& Texts() const { return texts_; }
    bool Saving() const { return saving_; }
    const QString& Proposed() const { return proposed_; }

private:
    void Poll() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // A tick may come before the dialog is visible, and later ticks come while the queued
        // answer is still on its way; seen_ lets just the first useful tick answer.
        if (!dialog || !dialog->isVisible() || seen_)
            return;
        seen_ = true;
        title_ = dialog->windowTitle();
        saving_ = dialog->acceptMode() == QFileDialog::AcceptSave;
        for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            texts_ << button->text();
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            texts_ << label->text();
        // The name proposed is read before the answer below overwrites it. A dialog without this
        // line edit leaves it empty.
        if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit"))
            proposed_ = edit->text();
        // Answered from the dialog's own event loop: an answer that came while the dialog was
        // still being shown would close it before its loop runs, and the loop would wait on.
        if (name_.isEmpty()) {
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
            return;
        }
        // The whole path typed, as a user may: the folder the dialog shows is read on a thread
        // of its own and may still be the last one.
        if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit"))
            edit->setText(name_);
        else
            dialog->selectFile(name_);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    }

    QString name_;
    QTimer timer_;
    bool seen_ = false;
    bool saving_ = false;
    QString title_;
    QString proposed_;
    QStringList texts_;
};

} // namespace

class CsvTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void exportWritesTheRowsTheGridShows();
    void exportOfAnEmptyCatalogueIsTheHeader_data();
    void exportOfAnEmptyCatalogueIsTheHeader();
    void exportFollowsTheGridsOrder();
    void failedExportLeavesTheOldFile();
    void exportOntoTheCatalogueWritesNothing();
    void importAppendsAndShowsTheFirstImported();
    void importIntoAMissingCatalogue();
    void importWithoutEntriesChangesNothing();
    void importIntoAnEmptyGridShowsWhatARefillShows_data();
    void importIntoAnEmptyGridShowsWhatARefillShows();
    void refusedImportIntoAnEmptyCatalogueLeavesItsEmptyRow();
    void importRefusesAndAddsNothing_data();
    void importRefusesAndAddsNothing();
    void importOfAMissingFileIsTheIoBox();
    void undoTakesTheWholeImportBack_data();
    void undoTakesTheWholeImportBack();
    void importOfTheCatalogueItself();
    void exportThenImportGivesTheSameEntries();
    void importFailuresLeaveTheOldOrTheNewCatalogue_data();
    void importFailuresLeaveTheOldOrTheNewCatalogue();
    void keysAskInRussianDialogs_data();
    void keysAskInRussianDialogs();
    void cancelledDialogDoesNothing();
    void libreOfficeFilesAreImported_data();
    void libreOfficeFilesAreImported();
    void exportOpensInLibreOfficeWithTheSameCells();

private:
    QStringList Export(const QString& name, QList<int>* icons = nullptr);
    QStringList Import(const QString& name, QList<int>* icons = nullptr);
    QStringList GridColumn(int col) const;
    QStringList Leftovers() const;
    // Converts a file with LibreOffice; the path of what it wrote, or empty when it could not.
    QString Convert(const QString& from, const QString& to, const QString& filter,
                    const QString& inFilter = {});

    std::unique_ptr<AppFixture> app_;
};

void CsvTest::init() {
    app_ = std::make_unique<AppFixture>();
}

// Qt Test calls this after a failed test too, so the windows are gone and the old directory
// restored before init makes the next fixture.
void CsvTest::cleanup() {
    app_.reset();
}

// The catcher is made before the call because the box's modal loop runs inside Dispatch; once that
// returns, the texts are complete. The name is taken relative to the current directory, which is
// the fixture's. A failed export is expected to come back as a box's text, not as an exception.
QStringList CsvTest::Export(const QString& name, QList<int>* icons) {
    MessageBoxCatcher boxes;
    vcl::Application->Dispatch([&] { Form1->ExportCsv(QFile::encodeName(name).toStdString()); });
    if (icons)
        *icons = boxes.Icons();
    return boxes.Texts();
}

// The counterpart of Export, with the same rule: the returned list holds the texts of the boxes
// shown during this one call, so a test can compare the whole list and notice a second box.
QStringList CsvTest::Import(const QString& name, QList<int>* icons) {
    MessageBoxCatcher boxes;
    vcl::Application->Dispatch([&] { Form1->ImportCsv(QFile::encodeName(name).toStdString()); });
    if (icons)
        *icons = boxes.Icons();
    return boxes.Texts();
}

// Row 0 holds the column headings and is left out, so the first string belongs to grid row 1.
// Column 0 gives the row numbers, columns 1 to 3 the name, disk and date.
QStringList CsvTest::GridColumn(int col) const {
    // Byte for byte: Latin-1 gives each byte a character of its own.
    QStringList cells;
    for (int row = 1; row < Form1->StringGrid1->RowCount(); ++row) {
        const std::string_view cell = Form1->StringGrid1->CellView(col, row);
        cells << QString::fromLatin1(cell.data(), qsizetype(cell.size()));
    }
    return cells;
}

// Whatever is in the directory besides the three files the tests use themselves. Hidden entries
// are counted too, so a temporary file that an export or import left behind shows up under any
// name.
QStringList CsvTest::Leftovers() const {
    QStringList names =
        QDir(app_->Path(".")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll("data.txt");
    names.removeAll("in.csv");
    names.removeAll("out.csv");
    return names;
}

// The expected line for the second entry shows the three ways a text is protected: B; is quoted
// for its separator, =2+2 gets an apostrophe so that a spreadsheet does not compute it, and the
// lone space is quoted. The first entry needs none of this and is written plainly, in UTF-8.
void CsvTest::exportWritesTheRowsTheGridShows() {
    app_->WriteData(kTwo);
    app_->CreateForms();
    QList<int> icons;
    QCOMPARE(Export("out.csv", &icons), QStringList{Exported(2)});
    QCOMPARE(icons, QList<int>{QMessageBox::Information});
    QCOMPARE(ReadFile(app_->Path("out.csv")),
             kHeader + QByteArray("Абба;CD 1;1977\r\n\"B;\";'=2+2;\" \"\r\n"));
    QCOMPARE(app_->ReadData(), kTwo);
    QCOMPARE(Leftovers(), QStringList());
}

void CsvTest::exportOfAnEmptyCatalogueIsTheHeader_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("count");
    // Both files give a grid with a single empty row, yet the counts differ. A file of no bytes
    // has no entry and exports the header alone; three empty lines are one entry and export two
    // separators.
    QTest::newRow("empty file") << QByteArray() << QByteArray() << 0;
    QTest::newRow("one entry of empty texts")
        << QByteArray("\r\n\r\n\r\n") << QByteArray(";;\r\n") << 1;
}

void CsvTest::exportOfAnEmptyCatalogueIsTheHeader() {
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, lines);
    QFETCH(int, count);
    app_->WriteData(data);
    app_->CreateForms();
    QCOMPARE(Export("out.csv"), QStringList{Exported(count)});
    QCOMPARE(ReadFile(app_->Path("out.csv")), kHeader + lines);
}

// Another view may order the rows otherwise; the export writes them as they stand.
void CsvTest::exportFollowsTheGridsOrder() {
    app_->WriteData("a\r\n1\r\nx\r\nb\r\n2\r\ny\r\nc\r\n3\r\nz\r\n");
    app_->CreateForms();
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    // Swaps the first and third rows cell by cell, leaving the numbers in column 0 alone. The file
    // still says a, b, c, so an export taken from the file and not from the grid would fail the
    // comparison below.
    for (int col = 1; col <= 3; ++col) {
        // A copy, not a view: the next statement overwrites the cell this text comes from.
        const std::string first(grid.CellView(col, 1));
        grid.SetCell(col, 1, std::string(grid.CellView(col, 3)));
        grid.SetCell(col, 3, first);
    }
    QCOMPARE(Export("out.csv"), QStringList{Exported(3)});
    QCOMPARE(ReadFile(app_->Path("out.csv")), kHeader + "c;3;z\r\nb;2;y\r\na;1;x\r\n");
}

void CsvTest::failedExportLeavesTheOldFile() {
    app_->WriteData(kTwo);
    app_->CreateForms();
    WriteFile(app_->Path("out.csv"), "old");
    {
        // Plan and catcher live in this block only. The checks after it, and the second export,
        // run without the fault.
        FaultPlan plan;
        // The first sync fails, when the new content has already been written but is not yet
        // confirmed on the disk. The old out.csv must still be there in full.
        plan.Fail(FaultPlan::Call::Sync, 1, kIoError);
        MessageBoxCatcher boxes;
        vcl::Application->Dispatch([] { Form1->ExportCsv("out.csv"); });
        QCOMPARE(boxes.Texts(), QStringList{kIoErrorBox});
    }
    QCOMPARE(ReadFile(app_->Path("out.csv")), QByteArray("old"));
    QCOMPARE(Leftovers(), QStringList());
    QCOMPARE(app_->ReadData(), kTwo);
    // Another kind of failure: the folder in the path does not exist. One box reports it, and the
    // export does not create the folder.
    QCOMPARE(Export("missing/out.csv").size(), 1);
    QVERIFY(!QFile::exists(app_->Path("missing")));
}

// data.txt chosen as the export's file: the catalogue is held open while the export is written,
// so the export finds it held.
void CsvTest::exportOntoTheCatalogueWritesNothing() {
    app_->WriteData(kTwo);
    app_->CreateForms();
    QCOMPARE(Export("data.txt"), QStringList{"I/O error 32."});
    QCOMPARE(app_->ReadData(), kTwo);
    QCOMPARE(Leftovers(), QStringList());
}

void CsvTest::importAppendsAndShowsTheFirstImported() {
    app_->WriteData(kTwo);
    app_->CreateForms();
    // Four lines but three entries, as the header is recognised and skipped. The apostrophe before
    // =1 and the quotes around x;y are taken off again, and the record with one field is filled up
    // with two empty texts.
    WriteFile(app_->Path("in.csv"), kHeader + "Ёлка;DVD;2001\r\n'=1;\"x;y\"\r\nlast\r\n");
    QList<int> icons;
    QCOMPARE(Import("in.csv", &icons), QStringList{Added(3)});
    QCOMPARE(icons, QList<int>{QMessageBox::Information});
    QCOMPARE(app_->ReadData(), kTwo + "\xA8\xEB\xEA\xE0\r\nDVD\r\n2001\r\n=1\r\nx;y\r\n\r\n"
                                      "last\r\n\r\n\r\n");
    QCOMPARE(GridColumn(0), (QStringList{"1", "2", "3", "4", "5"}));
    QCOMPARE(GridColumn(2), (QStringList{"CD 1", "=2+2", "DVD", "x;y", ""}));
    // Two entries were there before, so the first imported one stands in row 3 and becomes the
    // current row.
    QCOMPARE(Form1->StringGrid1->Row(), 3);
    QCOMPARE(Leftovers(), QStringList());
}

void CsvTest::importIntoAMissingCatalogue() {
    app_->CreateForms();
    // The removal must succeed, so a data.txt has to be there once the forms exist; it is taken
    // away only after the grid was filled. The import then has to create the file anew.
    QVERIFY(QFile::remove(app_->Path()));
    // Commas, a bare LF and no header: the separator is found from the file, and the first line
    // counts as an entry because it is not the header.
    WriteFile(app_->Path("in.csv"), "a,b,c\n");
    QCOMPARE(Import("in.csv"), QStringList{Added(1)});
    QCOMPARE(app_->ReadData(), QByteArray("a\r\nb\r\nc\r\n"));
    QCOMPARE(Form1->StringGrid1->Row(), 1);
}

// After an import into a grid that shows no entry, the grid shows exactly what filling it anew
// from the file shows, numbers, order and current row alike, also where the file held more
// than the grid showed (another program wrote it, a Ctrl-Z at its start, an empty entry).
void CsvTest::importIntoAnEmptyGridShowsWhatARefillShows_data() {
    // The column before is the file as the forms read it. The column behind, when not empty,
    // replaces the file afterwards without the grid knowing, as another program would.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("behind");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("sorted");
    QTest::newRow("a few") << QByteArray() << QByteArray() << 3 << false;
    QTest::newRow("many, in chunks on other threads")
        << QByteArray() << QByteArray() << 100000 << false;
    QTest::newRow("many, sorted by name") << QByteArray() << QByteArray() << 100000 << true;
    QTest::newRow("written by another program meanwhile")
        << QByteArray() << kTwo << 100000 << false;
    QTest::newRow("one entry of empty texts")
        << QByteArray("\r\n\r\n\r\n") << QByteArray() << 100000 << false;
    QTest::newRow("a Ctrl-Z at the start") << QByteArray("\x1Atail") << QByteArray() << 3 << false;
}

void CsvTest::importIntoAnEmptyGridShowsWhatARefillShows() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, behind);
    QFETCH(int, entries);
    QFETCH(bool, sorted);
    app_->WriteData(before);
    app_->CreateForms();
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    if (sorted)
        Form1->SortByName();
    if (!behind.isEmpty())
        app_->WriteData(behind);
    QByteArray csv = kHeader;
    // The names count down, from the number of entries to 1, so sorting by name gives an order
    // other than the file's.
    for (int i = 0; i < entries; ++i)
        csv += "Имя " + QByteArray::number(entries - i) + ";Диск длиннее восьми;" +
               QByteArray::number(i % 7) + "\r\n";
    WriteFile(app_->Path("in.csv"), csv);
    QCOMPARE(Import("in.csv"), QStringList{Added(entries)});

    // What the import left in the grid is kept first, the current row included, because the refill
    // replaces the contents. The two must then agree column by column, the numbers in column 0
    // among them.
    QList<QStringList> shown;
    for (int col = 0; col <= 3; ++col)
        shown << GridColumn(col);
    const int row = grid.Row();
    RefillGrid(grid, true);
    NumberRows(grid);
    for (int col = 0; col <= 3; ++col)
        QVERIFY2(GridColumn(col) == shown[col], qPrintable(QString("column %1").arg(col)));
    // The first imported entry is current, wherever the order shows it.
    QCOMPARE(EntryOf(grid, row), EntryCount(grid) - entries + 1);
}

// Refused after many entries: the grid still shows its one empty row.
void CsvTest::refusedImportIntoAnEmptyCatalogueLeavesItsEmptyRow() {
    app_->WriteData("");
    app_->CreateForms();
    // The faulty record, with four fields, comes last, so the import has taken 200000 good ones
    // before it must refuse. Neither file nor grid may keep any of them.
    QByteArray many;
    for (int i = 0; i < 200000; ++i)
        many += "name;disk;date\r\n";
    WriteFile(app_->Path("in.csv"), many + "x;y;z;w\r\n");
    QList<int> icons;
    QCOMPARE(Import("in.csv", &icons).size(), 1);
    QCOMPARE(icons, QList<int>{QMessageBox::Critical});
    QCOMPARE(app_->ReadData(), QByteArray());
    // The heading row and one empty row, which carries the number 1 although the catalogue has no
    // entry.
    QCOMPARE(Form1->StringGrid1->RowCount(), 2);
    for (int col = 0; col <= 3; ++col)
        QCOMPARE(GridColumn(col), QStringList{col == 0 ? "1" : ""});
    QCOMPARE(Leftovers(), QStringList());
}

void CsvTest::importWithoutEntriesChangesNothing() {
    app_->WriteData(kTwo);
    app_->CreateForms();
    // The content alone would not tell an untouched file from one replaced by an equal copy, so
    // the file's identity is compared as well.
    const test_support::FileIdentity before =
        test_support::IdentityOf(QFile::encodeName(app_->Path()).toStdString());
    // The header and two blank lines: neither is an entry, so the box reports 0, as a success and
    // not as an error.
    WriteFile(app_->Path("in.csv"), kHeader + "\r\n\r\n");
    QCOMPARE(Import("in.csv"), QStringList{Added(0)});
    QCOMPARE(app_->ReadData(), kTwo);
    QVERIFY(test_support::IdentityOf(QFile::encodeName(app_->Path()).toStdString()) == before);
}

void CsvTest::importRefusesAndAddsNothing_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("box");
    const QString nothing = QString::fromUtf8(" Ничего не добавлено.");
    QTest::newRow("four fields") << QByteArray("a;b;c\r\nd;e;f;g\r\n")
                                 << QString::fromUtf8("Строка 2: в записи больше трёх полей.") +
                                        nothing;
    QTest::newRow("a line break in a field")
        << QByteArray("a\r\n\r\n\"b\nc\"\r\n")
        << QString::fromUtf8("Строка 3: поле содержит перевод строки.") + nothing;
    // The euro sign in front passes, so the box has to name the character that really is missing,
    // here the second field's.
    QTest::newRow("a character the code page lacks")
        << QByteArray("a\r\n€;∞\r\n")
        << QString::fromUtf8("Строка 2: символа «∞» U+221E нет в кодовой странице.") + nothing;
    QTest::newRow("an unclosed quote")
        << QByteArray("a\r\nb\r\n\"c\r\n")
        << QString::fromUtf8("Строка 3: кавычка не закрыта.") + nothing;
    // The mark at the start binds the file to UTF-8. A byte that does not fit is refused and not
    // read in the code page instead.
    QTest::newRow("marked UTF-8 that is none")
        << kBom + QByteArray("a\r\n\xC0\r\n")
        << QString::fromUtf8("Строка 2: байты не в UTF-8, хотя файл помечен как UTF-8.") + nothing;
    // Far beyond what the append keeps in memory, so that it has already written to the file.
    QByteArray many;
    for (int i = 0; i < 200000; ++i)
        many += "name;disk;date\r\n";
    QTest::newRow("after many entries")
        << many + "x;y;z;w\r\n"
        << QString::fromUtf8("Строка 200001: в записи больше трёх полей.") + nothing;
}

void CsvTest::importRefusesAndAddsNothing() {
    QFETCH(QByteArray, csv);
    QFETCH(QString, box);
    app_->WriteData(kTwo);
    app_->CreateForms();
    // Makes the second row current, so the check of Row below can tell a refused import that moved
    // the selection, to the first row or to the end, from one that left it alone.
    Form1->StringGrid1->SetCurrent(1, 2);
    WriteFile(app_->Path("in.csv"), csv);
    QList<int> icons;
    QCOMPARE(Import("in.csv", &icons), QStringList{box});
    QCOMPARE(icons, QList<int>{QMessageBox::Critical});
    QCOMPARE(app_->ReadData(), kTwo);
    QCOMPARE(GridColumn(3), (QStringList{"1977", " "}));
    QCOMPARE(Form1->StringGrid1->Row(), 2);
    QCOMPARE(Leftovers(), QStringList());
}

void CsvTest::undoTakesTheWholeImportBack_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("rows");
    // The column rows is the number of entries the grid shows before the import, and so also the
    // number it must show after the undo.
    QTest::newRow("whole entries") << kTwo << 3 << 2;
    // The last entry lacks its date and its line end. The import has to begin on an entry of its
    // own, so it completes this one first; the undo must take that completion back too and leave
    // exactly a, CR LF, b.
    QTest::newRow("an incomplete last entry without its line end")
        << QByteArray("a\r\nb") << 3 << 1;
    QTest::newRow("many, beyond what the append keeps in memory") << kTwo << 100000 << 2;
}

void CsvTest::undoTakesTheWholeImportBack() {
    QFETCH(QByteArray, before);
    QFETCH(int, entries);
    QFETCH(int, rows);
    app_->WriteData(before);
    app_->CreateForms();
    Form1->Show();
    // The key below is sent to the grid as a user's would be, so the window must be up first.
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QByteArray csv = kHeader;
    for (int i = 0; i < entries; ++i)
        csv += "n" + QByteArray::number(i) + ";d;t\r\n";
    WriteFile(app_->Path("in.csv"), csv);
    QCOMPARE(Import("in.csv"), QStringList{Added(entries)});
    // RowCount includes the heading row, hence the one subtracted.
    QCOMPARE(Form1->StringGrid1->RowCount() - 1, rows + entries);

    // No box is expected. The catcher is there so that one that did come up would be answered and
    // show its text in the comparison, where without a catcher it would only be closed.
    MessageBoxCatcher boxes;
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(boxes.Texts(), QStringList());
    // The comparison is byte for byte with the file before the import, so a leftover line end
    // would fail it.
    QCOMPARE(app_->ReadData(), before);
    QCOMPARE(Form1->StringGrid1->RowCount() - 1, rows);
    // After the undo the last remaining row is current: row 2 for two entries, row 1 for one.
    QCOMPARE(Form1->StringGrid1->Row(), rows);
    QCOMPARE(Leftovers(), QStringList());
}

void CsvTest::importOfAMissingFileIsTheIoBox() {
    app_->WriteData(kTwo);
    app_->CreateForms();
    // A missing file has its own wording and not a numbered I/O error, so the box must match this
    // text exactly.
    QCOMPARE(Import("none.csv"), QStringList{"File not found."});
    QCOMPARE(app_->ReadData(), kTwo);
}

// The catalogue read as CSV while it is to be appended to: the two openings shut each other
// out, so nothing is read into itself.
void CsvTest::importOfTheCatalogueItself() {
    app_->WriteData(kTwo);
    app_->CreateForms();
    QCOMPARE(Import("data.txt"), QStringList{"I/O error 32."});
    QCOMPARE(app_->ReadData(), kTwo);
}

void CsvTest::exportThenImportGivesTheSameEntries() {
    // Every byte a line can hold, at the start, inside and at the end of a text, with the
    // formulas' characters and apostrophes; a Ctrl-Z only where an entry does not begin.
    QByteArray catalogue;
    // Each byte value but CR and LF makes one entry, 254 in all. For the letter A the texts are
    // nA, Ax and =A'A followed by a space: the byte ends the name, begins the disk and stands
    // inside the date. The n in front keeps a Ctrl-Z from being the first byte of an entry.
    for (int i = 0; i < 256; ++i) {
        const QByteArray one(1, static_cast<char>(i));
        if (one == "\r" || one == "\n")
            continue;
        catalogue += "n" + one + "\r\n" + one + "x" + "\r\n=" + one + "'" + one + " \r\n";
    }
    app_->WriteData(catalogue);
    app_->CreateForms();
    // Kept from the grid as read from the file; after the round trip through CSV the grid must
    // show the same bytes.
    QList<QStringList> before;
    for (int col = 1; col <= 3; ++col)
        before << GridColumn(col);
    QCOMPARE(Export("out.csv"), QStringList{Exported(254)});
    // Empties the file only; the grid still shows the old rows. The import must therefore bring
    // the grid in line with the file, or the columns would hold the old and the new entries
    // together.
    app_->WriteData({});
    QCOMPARE(Import("out.csv"), QStringList{Added(254)});
    for (int col = 1; col <= 3; ++col)
        QCOMPARE(GridColumn(col), before[col - 1]);
}

// Every call the import makes fails in turn: the catalogue is the old one or the old one with
// every new entry, and a failure's box says which failure it was.
// Into a catalogue with entries, and into an empty one: after every failure the file is the
// old or the new one, and the grid shows what it holds.
void CsvTest::importFailuresLeaveTheOldOrTheNewCatalogue_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("two entries") << kTwo;
    QTest::newRow("empty") << QByteArray();
}

void CsvTest::importFailuresLeaveTheOldOrTheNewCatalogue() {
    QFETCH(QByteArray, before);
    const QByteArray csv = kHeader + "n1;d1;t1\r\nn2;d2;t2\r\n";
    // The only other state allowed: both new entries whole, behind the old ones. A file with one
    // of them, or with part of a line, equals neither and fails.
    const QByteArray after = before + "n1\r\nd1\r\nt1\r\nn2\r\nd2\r\nt2\r\n";
    const int error = kIoError;
    app_->WriteData(before);
    app_->CreateForms();
    WriteFile(app_->Path("in.csv"), csv);
    for (const FaultPlan::Call call :
         {FaultPlan::Call::Open, FaultPlan::Call::Lock, FaultPlan::Call::Read,
          FaultPlan::Call::Write, FaultPlan::Call::Sync, FaultPlan::Call::Truncate,
          FaultPlan::Call::Close, FaultPlan::Call::Status, FaultPlan::Call::List}) {
        // No upper bound is written because the number of calls is not known here. If the import
        // made two syncs, k = 1 and k = 2 would each fail one, and k = 3 would meet no call and
        // end the loop. That last round is a clean import and is checked like the others.
        for (std::uint64_t k = 1;; ++k) {
            // File and grid are both put back before the plan exists, so the fault hits the import
            // and not this preparation.
            app_->WriteData(before);
            RefillGrid(*Form1->StringGrid1, true);
            NumberRows(*Form1->StringGrid1);
            QStringList boxes;
            bool injected = false;
            {
                // The plan ends with this block, before the checks refill the grid; otherwise the
                // fault could strike there. Its count has to be taken while it still lives.
                FaultPlan plan;
                plan.Fail(call, k, error);
                boxes = Import("in.csv");
                injected = plan.Injected() > 0;
            }
            const QString where = QString("call %1, k %2").arg(int(call)).arg(k);
            const QByteArray now = app_->ReadData();
            // The message carries the kind of call and k, as a bare failure in this loop would not
            // tell which fault caused it.
            QVERIFY2(now == before || now == after, qPrintable(where));
            // The grid shows the file, unless the refill after a whole import is what failed.
            if (now == before || boxes.value(0) == Added(2)) {
                // Compares the grid with a fresh refill from the same file, the numbers included.
                // This catches an import that put the file back but left imported rows on the
                // screen, or the reverse.
                QList<QStringList> shown;
                for (int col = 0; col <= 3; ++col)
                    shown << GridColumn(col);
                RefillGrid(*Form1->StringGrid1, true);
                NumberRows(*Form1->StringGrid1);
                for (int col = 0; col <= 3; ++col)
                    QVERIFY2(GridColumn(col) == shown[col], qPrintable(where));
            }
            // Exactly one box per import, be it the count of added entries or the error; a failure
            // may neither pass in silence nor be reported twice.
            QCOMPARE(boxes.size(), 1);
            // A whole new catalogue may still come with an error, when the failing call came after
            // the entries were in the file. An old catalogue must come with one, since success may
            // not be claimed for it.
            if (now == after)
                QVERIFY2(boxes.front() == Added(2) || boxes.front().startsWith("I/O error"),
                         qPrintable(where + ": " + boxes.front()));
            else
                QVERIFY2(boxes.front().startsWith("I/O error"),
                         qPrintable(where + ": " + boxes.front()));
            QCOMPARE(Leftovers(), QStringList());
            if (!injected)
                break;
        }
    }
    // And the next import works.
    app_->WriteData(before);
    // The loop leaves the grid as its last round did, so it is brought back to the restored file
    // before the closing import.
    RefillGrid(*Form1->StringGrid1, true);
    NumberRows(*Form1->StringGrid1);
    QCOMPARE(Import("in.csv"), QStringList{Added(2)});
    QCOMPARE(app_->ReadData(), after);
}

void CsvTest::keysAskInRussianDialogs_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("saving");
    QTest::newRow("Ctrl+E") << int(Qt::Key_E) << true;
    // With a Russian layout the same physical key reports the Cyrillic letter as its key code, so
    // the program has to know both codes for one command.
    QTest::newRow("Ctrl+У, the same key in the Russian layout") << 0x0423 << true;
    QTest::newRow("Ctrl+I") << int(Qt::Key_I) << false;
    QTest::newRow("Ctrl+Ш, the same key in the Russian layout") << 0x0428 << false;
}

void CsvTest::keysAskInRussianDialogs() {
    QFETCH(int, key);
    QFETCH(bool, saving);
    app_->WriteData(kTwo);
    app_->CreateForms();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    if (!saving)
        WriteFile(app_->Path("in.csv"), "new;entry;here\r\n");
    // Both helpers must be ready before the key goes out, because the key event returns only after
    // the dialog and the box that follows are closed. They do not get in each other's way: one
    // answers file dialogs only, the other message boxes only.
    FileDialogAnswer answer(app_->Path(saving ? "out.csv" : "in.csv"));
    MessageBoxCatcher boxes;
    // QTest::keyClick works out the text from a Latin-1 key. For a Cyrillic one the event is built
    // by hand, with the lower-case letter as its text, since Shift is not held.
    if (key < 0x80)
        QTest::keyClick(Form1->StringGrid1, Qt::Key(key), Qt::ControlModifier);
    else
        QTest::sendKeyEvent(QTest::Press, Form1->StringGrid1, static_cast<Qt::Key>(key),
                            QString(QChar(key)).toLower(), Qt::ControlModifier);
    QVERIFY(answer.Seen());
    QCOMPARE(answer.Saving(), saving);
    QCOMPARE(answer.Title(), saving ? QString::fromUtf8("Выгрузка записей в CSV")
                                    : QString::fromUtf8("Загрузка записей из CSV"));
    // Qt's own texts, in Russian.
    QVERIFY2(answer.Texts().contains(QString::fromUtf8("Отмена")),
             qPrintable(answer.Texts().join('|')));
    QVERIFY2(answer.Texts().contains(saving ? QString::fromUtf8("&Сохранить")
                                            : QString::fromUtf8("&Открыть")),
             qPrintable(answer.Texts().join('|')));
    QVERIFY2(answer.Texts().contains(QString::fromUtf8("&Имя файла:")),
             qPrintable(answer.Texts().join('|')));
    if (saving) {
        // The dialog proposed data.csv, while the file was written under the typed name: the
        // proposal is a suggestion and does not bind the user.
        QCOMPARE(answer.Proposed(), QString("data.csv"));
        QCOMPARE(boxes.Texts(), QStringList{Exported(2)});
        QVERIFY(ReadFile(app_->Path("out.csv")).startsWith(kHeader));
    } else {
        QCOMPARE(boxes.Texts(), QStringList{Added(1)});
        QCOMPARE(app_->ReadData(), kTwo + "new\r\nentry\r\nhere\r\n");
    }
}

void CsvTest::cancelledDialogDoesNothing() {
    app_->WriteData(kTwo);
    app_->CreateForms();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    for (const Qt::Key key : {Qt::Key_E, Qt::Key_I}) {
        // An empty name makes the helper cancel the dialog.
        FileDialogAnswer answer({});
        MessageBoxCatcher boxes;
        QTest::keyClick(Form1->StringGrid1, key, Qt::ControlModifier);
        QVERIFY(answer.Seen());
        // Cancelling is no failure, so neither an error nor a count of 0 entries may be shown.
        QCOMPARE(boxes.Texts(), QStringList());
    }
    QCOMPARE(app_->ReadData(), kTwo);
    QCOMPARE(Leftovers(), QStringList());
}

namespace {

// CRC-32 as zip has it.
quint32 Crc32(const QByteArray& bytes) {
    // Starts with all bits set and inverts at the end, as the format demands. Without bytes the
    // two cancel out and the result is 0.
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        // Through unsigned char, as a plain char may be signed: a byte of 0x80 or more would
        // otherwise be extended and disturb the upper 24 bits.
        crc ^= static_cast<unsigned char>(c);
        // Takes the byte bit by bit, lowest first. The expression 0u - (crc & 1u) is a mask of all
        // ones when the bit shifted out is set and zero when it is not, so the polynomial is
        // applied just in the first case.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Low byte first, as zip stores its numbers: 0x1234 becomes 34 12.
void Put16(QByteArray& out, quint32 value) {
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

void Put32(QByteArray& out, quint32 value) {
    // The low half goes first, which continues the same byte order: 0x04034b50 is written as 50 4B
    // 03 04, the letters PK and two control bytes.
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A zip of stored files, the first of them uncompressed and first as OpenDocument asks.
QByteArray StoredZip(const QList<QPair<QByteArray, QByteArray>>& files) {
    // One pass fills both parts: zip takes each file's header, name and content, while directory
    // collects the matching records that must stand behind the last file. An end record then says
    // where the directory begins.
    QByteArray zip;
    QByteArray directory;
    for (const auto& [name, content] : files) {
        // Taken before anything of this file is appended, so it points to the start of its local
        // header, as the directory record requires.
        const quint32 offset = quint32(zip.size());
        const quint32 crc = Crc32(content);
        // The stretch of fields, from the version needed to the length of the extra field, that
        // the local header and the directory record have in the same order. Built once, it keeps
        // the two from disagreeing.
        QByteArray common;
        Put16(common, 10);   // version needed
        Put16(common, 0);    // flags
        Put16(common, 0);    // stored
        Put16(common, 0);    // time
        // The day fills the low five bits and the month the next four, so 0x21 is month 1 and day
        // 1; the year counts from 1980 and is 0.
        Put16(common, 0x21); // date: 1980-01-01
        Put32(common, crc);
        // The size comes twice, compressed and uncompressed; a stored file has the same for both.
        Put32(common, quint32(content.size()));
        Put32(common, quint32(content.size()));
        Put16(common, quint32(name.size()));
        Put16(common, 0); // extra
        Put32(zip, 0x04034b50);
        zip += common + name + content;
        Put32(directory, 0x02014b50);
        Put16(directory, 20); // made by
        directory += common;
        Put16(directory, 0); // comment
        Put16(directory, 0); // disk
        Put16(directory, 0); // internal attributes
        Put32(directory, 0); // external attributes
        Put32(directory, offset);
        directory += name;
    }
    // Must be read before the directory is appended, for afterwards the size would be that of
    // files and directory together.
    const quint32 directoryOffset = quint32(zip.size());
    zip += directory;
    Put32(zip, 0x06054b50);
    Put16(zip, 0);
    Put16(zip, 0);
    // The number of files on this disk and then in the whole archive, equal since there is only
    // one disk.
    Put16(zip, quint32(files.size()));
    Put16(zip, quint32(files.size()));
    Put32(zip, quint32(directory.size()));
    Put32(zip, directoryOffset);
    Put16(zip, 0);
    return zip;
}

QByteArray Escaped(const QString& text) {
    // The quote in a text becomes an entity that XML knows too, so the result can stand in the
    // document as it is.
    return text.toHtmlEscaped().toUtf8();
}

// A spreadsheet of text cells, one row a list.
QByteArray Ods(const QList<QStringList>& rows) {
    // The cells are written as declared strings, so that texts such as =1+1 or +7 reach the
    // spreadsheet as they stand and are not taken for a formula or a number.
    QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\">"
        "<office:body><office:spreadsheet><table:table table:name=\"Disks\">";
    for (const QStringList& row : rows) {
        content += "<table:table-row>";
        for (const QString& cell : row) {
            // An empty text still needs its cell, or the ones behind it would move a column to the
            // left: the entry without a disk would have its date there.
            if (cell.isEmpty())
                content += "<table:table-cell/>";
            else
                content += "<table:table-cell office:value-type=\"string\"><text:p>" +
                           Escaped(cell) + "</text:p></table:table-cell>";
        }
        content += "</table:table-row>";
    }
    content += "</table:table></office:spreadsheet></office:body></office:document-content>";
    const QByteArray manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest "
        "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.2\">"
        "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
        "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
        "<manifest:file-entry manifest:full-path=\"content.xml\" "
        "manifest:media-type=\"text/xml\"/></manifest:manifest>";
    // The order of the list is the order in the archive, and mimetype has to be the first.
    return StoredZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                      {"META-INF/manifest.xml", manifest},
                      {"content.xml", content}});
}

// Texts a catalogue has, and those a spreadsheet might change: numbers with a nought in
// front, a date, a formula, separators and quotes, letters of both alphabets.
const QList<QStringList> kSheet = {
    {QString::fromUtf8("Имя"), QString::fromUtf8("Диск"), QString::fromUtf8("Дата")},
    {QString::fromUtf8("Ёжик в тумане"), "DVD-5", "12.05.2006"},
    {QString::fromUtf8("Битлз; \"Abbey Road\""), "CD 007", "1969"},
    {"=1+1", "+7", QString::fromUtf8("-")},
    {QString::fromUtf8("Пустой диск"), "", "2001, autumn"},
    {"@home", "x", ""},
};

} // namespace

QString CsvTest::Convert(const QString& from, const QString& to, const QString& filter,
                         const QString& inFilter) {
    // Searched on the PATH; without the program the result is an empty string, the same as after a
    // failed conversion. The tests therefore look for soffice themselves and skip before they call
    // this.
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty())
        return {};
    const QString out = app_->Path("converted");
    QDir().mkpath(out);
    // A profile of its own inside the test's directory keeps the conversion apart from the
    // settings and any running LibreOffice of the user, and it disappears with the directory.
    QStringList arguments{"-env:UserInstallation=" +
                              QUrl::fromLocalFile(app_->Path("profile")).toString(),
                          "--headless", "--norestore"};
    if (!inFilter.isEmpty())
        arguments << "--infilter=" + inFilter;
    arguments << "--convert-to" << to + (filter.isEmpty() ? QString() : ":" + filter) << "--outdir"
              << out << from;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(soffice, arguments);
    // Three minutes, as a first start also has to create the profile. After the kill the second
    // wait lets the process end before the QProcess object is destroyed.
    if (!process.waitForFinished(180000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // LibreOffice keeps the base name and changes the ending: sheet.ods converted to csv is looked
    // for as converted/sheet.csv. Success is judged by this file alone, not by the exit code.
    const QString written = out + "/" + QFileInfo(from).completeBaseName() + "." + to;
    return QFile::exists(written) ? written : QString();
}

void CsvTest::libreOfficeFilesAreImported_data() {
    QTest::addColumn<QString>("filter");
    // Separator, quote, character set (76 UTF-8, 34 Windows-1251), first line, column types,
    // language, every text quoted.
    QTest::newRow("commas, UTF-8") << QString("Text - txt - csv (StarCalc):44,34,76");
    // The first two numbers are character codes: 44 is a comma, 59 a semicolon and 9 a tab, and 34
    // the double quote. The importer gets none of this and has to find separator and character set
    // from the file.
    QTest::newRow("semicolons, Windows-1251") << QString("Text - txt - csv (StarCalc):59,34,34");
    QTest::newRow("tabs, UTF-8, every text quoted")
        << QString("Text - txt - csv (StarCalc):9,34,76,1,,0,true");
}

void CsvTest::libreOfficeFilesAreImported() {
#if defined(_WIN32)
    QSKIP("LibreOffice is the Linux machine's");
#endif
    QFETCH(QString, filter);
    if (QStandardPaths::findExecutable("soffice").isEmpty())
        QSKIP("no soffice (Debian's libreoffice-calc-nogui) on this machine");
    WriteFile(app_->Path("sheet.ods"), Ods(kSheet));
    const QString csv = Convert(app_->Path("sheet.ods"), "csv", filter);
    QVERIFY2(!csv.isEmpty(), "LibreOffice made no CSV of the sheet");
    // Moved to the name the import uses, out of the folder Convert writes to.
    QVERIFY(QFile::rename(csv, app_->Path("in.csv")));

    app_->WriteData({});
    app_->CreateForms();
    // The first row of the sheet is the header, which the import drops: six rows give five
    // entries.
    QCOMPARE(Import("in.csv"), QStringList{Added(int(kSheet.size()) - 1)});
    QByteArray expected;
    // Starts at 1 for the same reason. The expected bytes are in the catalogue's code page,
    // whichever character set the CSV was in.
    for (qsizetype row = 1; row < kSheet.size(); ++row)
        for (const QString& cell : kSheet[row])
            expected += FileBytes(cell) + "\r\n";
    QCOMPARE(app_->ReadData(), expected);
}

// The export opened in LibreOffice, its texts as texts, and saved again as CSV: the same
// cells, a formula's among them as its text, never as what it computes.
void CsvTest::exportOpensInLibreOfficeWithTheSameCells() {
#if defined(_WIN32)
    QSKIP("LibreOffice is the Linux machine's");
#endif
    if (QStandardPaths::findExecutable("soffice").isEmpty())
        QSKIP("no soffice (Debian's libreoffice-calc-nogui) on this machine");
    QByteArray catalogue;
    // Filled alongside the catalogue from the same texts, in the code page's bytes, so that the
    // cells read back at the end can be compared directly.
    std::vector<csv::CsvReader::Entry> entries;
    for (qsizetype row = 1; row < kSheet.size(); ++row) {
        csv::CsvReader::Entry entry;
        for (int col = 0; col < 3; ++col) {
            entry[std::size_t(col)] = Bytes(kSheet[row][col]);
            catalogue += FileBytes(kSheet[row][col]) + "\r\n";
        }
        entries.push_back(entry);
    }
    app_->WriteData(catalogue);
    app_->CreateForms();
    QCOMPARE(Export("out.csv"), QStringList{Exported(int(entries.size()))});

    // Semicolons, quotes, UTF-8, from line 1, every column as text.
    const QString ods = Convert(app_->Path("out.csv"), "ods", {},
                                "Text - txt - csv (StarCalc):59,34,76,1,1/2/2/2/3/2");
    QVERIFY2(!ods.isEmpty(), "LibreOffice made no spreadsheet of the export");
    QVERIFY(QFile::rename(ods, app_->Path("export.ods")));
    const QString back =
        Convert(app_->Path("export.ods"), "csv", "Text - txt - csv (StarCalc):44,34,76");
    QVERIFY2(!back.isEmpty(), "LibreOffice made no CSV of its spreadsheet");
    const QByteArray text = ReadFile(back);
    QVERIFY2(!text.contains(",2,") && text.contains("=1+1"), text.constData());

    // Read back with the program's own reader, so the header and the protecting apostrophes are
    // handled just as in an import.
    csv::CsvReader reader(QFile::encodeName(back).toStdString());
    reader.Open();
    std::vector<csv::CsvReader::Entry> cells;
    csv::CsvReader::Entry entry;
    while (reader.Next(entry))
        cells.push_back(entry);
    // Checked before the loop, which uses the index of one list for the other; a failing
    // comparison leaves the test here.
    QCOMPARE(cells.size(), entries.size());
    for (std::size_t i = 0; i < cells.size(); ++i)
        for (std::size_t col = 0; col < 3; ++col)
            QCOMPARE(QByteArray::fromStdString(cells[i][col]),
                     QByteArray::fromStdString(entries[i][col]));
}

QTEST_MAIN(CsvTest)
#include "tst_csv.moc"
