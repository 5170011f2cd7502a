// "Показывать только найденные" in the find window: the main grid shows only the rows whose
// name, disk or date holds the text, as it is typed, through every change of the file and in
// every order, and every command acts on what the rows show. The file is never touched by it.
#include "support/AppFixture.h"

#include "RecordGrid.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"

#include "vcl/Application.h"
#include "vcl/BitBtn.h"
#include "vcl/CheckBox.h"
#include "vcl/Label.h"
#include "vcl/LabeledEdit.h"
#include "vcl/grid/StringGrid.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <random>

namespace {

using Entry = QStringList; // name, disk, date

// Numbered from 1 as in the file. By name: Андрей 4, Зеркало 1, Ностальгия 3, Солярис 2,
// Сталкер 5, ёлка 6 (Ё after Е, so last but the empty one), and the empty name 7.
const QList<Entry> kFilms{
    {"Зеркало", "DVD 1", "1975"},
    {"Солярис", "Тарковский", "1972"},
    {"Ностальгия", "Тарковский 2", "1983"},
    {"Андрей Рублёв", "CD-7", "1966"},
    {"Сталкер", "ТАРКОВСКИЙ", "25.05.1979"},
    {"ЁЛКА", "Диск ёж", "31.12.1999"},
    {"", "cd-2", "unknown"},
};

const QByteArray kBom = "\xEF\xBB\xBF";

QString Count(qsizetype found, qsizetype of) {
    return QString::fromUtf8("Найдено: %1 из %2").arg(found).arg(of);
}

} // namespace

class FilterTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsOnlyWhatMatches_data();
    void showsOnlyWhatMatches();
    void narrowsAndWidensAsTheTextIsTyped();
    void funnelMarksTheFilter_data();
    void funnelMarksTheFilter();
    void lastsAcrossChangesInEveryOrder_data();
    void lastsAcrossChangesInEveryOrder();
    void commandsActOnWhatIsShown();
    void nothingFoundShowsOneEmptyRow();
    void showAllAndTheNextStart();
    void findGoesToTheNextShownMatch();
    void countsInThousands();
    void typingFastIntoAMillionRows();

private:
    void Start(const QList<Entry>& entries);
    // The box checked and the text typed into the field, key by key.
    void Filter(const QString& text);
    void Sort(int col, bool twice);
    // The number column as shown.
    QList<int> Numbers() const;
    // Every row shows its entry's texts, and the numbers are of entries that hold the text.
    void VerifyRows(const QList<Entry>& entries, const QString& text) const;
    QString Description() const;
    QStringList Delete(const QString& number);
    static bool Holds(const Entry& entry, const QString& text);

    std::unique_ptr<AppFixture> app_;
};

void FilterTest::init() {
    app_ = std::make_unique<AppFixture>();
}

void FilterTest::cleanup() {
    app_.reset();
}

void FilterTest::Start(const QList<Entry>& entries) {
    app_->WriteData(CatalogueOf(entries));
    app_->CreateForms();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
}

void FilterTest::Filter(const QString& text) {
    if (!Form4->isVisible())
        QTest::keyClick(Form1->StringGrid1, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(Form4->isVisible());
    if (!Form4->CheckBox1->Checked())
        QTest::mouseClick(Form4->CheckBox1, Qt::LeftButton, {},
                          Form4->CheckBox1->rect().bottomLeft() + QPoint(8, -8));
    QVERIFY(Form4->CheckBox1->Checked());
    Form4->LabeledEdit1->setFocus();
    Form4->LabeledEdit1->selectAll();
    QTest::keyClick(Form4->LabeledEdit1, Qt::Key_Delete);
    TypeText(Form4->LabeledEdit1, text);
    QTRY_VERIFY(!Form1->StringGrid1->Filtering());
}

void FilterTest::Sort(int col, bool twice) {
    for (int i = 0; i < (twice ? 2 : 1); ++i)
        QTest::keyClick(Form1->StringGrid1, static_cast<Qt::Key>(Qt::Key_1 + col),
                        Qt::ControlModifier);
}

QList<int> FilterTest::Numbers() const {
    QList<int> numbers;
    const vcl::TStringGrid& grid = *Form1->StringGrid1;
    for (int row = 1; row < grid.RowCount(); ++row)
        numbers << QString::fromStdString(grid.Cell(0, row)).toInt();
    return numbers;
}

bool FilterTest::Holds(const Entry& entry, const QString& text) {
    // The find's folding: capital and small letters alike, Ё with ё but not with Е.
    for (const QString& cell : entry)
        if (cell.contains(text, Qt::CaseInsensitive))
            return true;
    return false;
}

void FilterTest::VerifyRows(const QList<Entry>& entries, const QString& text) const {
    const vcl::TStringGrid& grid = *Form1->StringGrid1;
    QList<int> expected;
    for (int i = 0; i < entries.size(); ++i)
        if (text.isEmpty() || Holds(entries[i], text))
            expected << i + 1;
    QList<int> numbers = Numbers();
    if (expected.isEmpty()) {
        QCOMPARE(grid.RowCount(), 2);
        for (int col = 0; col < 4; ++col)
            QCOMPARE(grid.Cell(col, 1), std::string());
        return;
    }
    for (int row = 1; row < grid.RowCount(); ++row)
        for (int col = 1; col <= 3; ++col)
            QCOMPARE(grid.Cell(col, row), Bytes(entries[numbers[row - 1] - 1][col - 1]));
    std::sort(numbers.begin(), numbers.end());
    QCOMPARE(numbers, expected);
    // The header texts stay empty.
    for (int col = 0; col < grid.ColCount(); ++col)
        QCOMPARE(grid.Cell(col, 0), std::string());
}

QString FilterTest::Description() const {
    return QAccessible::queryAccessibleInterface(Form1->StringGrid1)
        ->text(QAccessible::Description);
}

QStringList FilterTest::Delete(const QString& number) {
    MessageBoxCatcher boxes;
    QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton);
    Form3->LabeledEdit1->setFocus();
    TypeText(Form3->LabeledEdit1, number);
    QTest::mouseClick(Form3->BitBtn1, Qt::LeftButton);
    return boxes.Texts();
}

void FilterTest::showsOnlyWhatMatches_data() {
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("numbers");

    QTest::newRow("in a name") << kFilms << "ркал" << QList<int>{1};
    QTest::newRow("in a disk") << kFilms << "DVD" << QList<int>{1};
    QTest::newRow("in a date") << kFilms << "05.19" << QList<int>{5};
    QTest::newRow("in all three columns") << kFilms << "19" << QList<int>{1, 2, 3, 4, 5, 6};
    QTest::newRow("Cyrillic, small finds capital") << kFilms << "тарковский" << QList<int>{2, 3, 5};
    QTest::newRow("Cyrillic, capital finds small") << kFilms << "ТаРкОвСкИй" << QList<int>{2, 3, 5};
    QTest::newRow("Latin case") << kFilms << "CD-" << QList<int>{4, 7};
    QTest::newRow("ё finds Ё") << kFilms << "ёлка" << QList<int>{6};
    QTest::newRow("Ё finds ё") << kFilms << "ЁЖ" << QList<int>{6};
    QTest::newRow("е is not ё") << kFilms << "елка" << QList<int>{};
    QTest::newRow("ё is not е") << kFilms << "рублев" << QList<int>{};
    QTest::newRow("none") << kFilms << "Бергман" << QList<int>{};
    QTest::newRow("not across two cells") << kFilms << "ЗеркалоDVD" << QList<int>{};
    QTest::newRow("the number column is not searched") << kFilms << "6" << QList<int>{4};
    QTest::newRow("all") << kFilms << "" << QList<int>{1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("a space") << kFilms << " " << QList<int>{1, 3, 4, 6};
    QTest::newRow("one entry that matches")
        << QList<Entry>{{"Солярис", "", ""}} << "сол" << QList<int>{1};
    QTest::newRow("one entry that does not")
        << QList<Entry>{{"Солярис", "", ""}} << "x" << QList<int>{};
    QTest::newRow("an empty file") << QList<Entry>{} << "x" << QList<int>{};
}

void FilterTest::showsOnlyWhatMatches() {
    QFETCH(QList<Entry>, entries);
    QFETCH(QString, text);
    QFETCH(QList<int>, numbers);
    Start(entries);
    const QByteArray before = app_->ReadData();
    Filter(text);
    VerifyRows(entries, text);
    if (!numbers.isEmpty())
        QCOMPARE(Numbers(), numbers);
    QCOMPARE(Form4->LabeledEdit1->text(), text);
    if (text.isEmpty()) {
        // An empty field shows every row: no filter, nothing counted.
        QVERIFY(!Form1->StringGrid1->Filtered());
        QCOMPARE(Form4->Label2->Caption(), QString());
        QCOMPARE(Description(), QString());
    } else {
        QCOMPARE(Form4->Label2->Caption(), Count(numbers.size(), entries.size()));
        QCOMPARE(Description(), QString::fromUtf8("отбор «%1»: %2 из %3")
                                    .arg(text)
                                    .arg(numbers.size())
                                    .arg(entries.size()));
    }
    QCOMPARE(app_->ReadData(), before);
}

// Each character typed or erased changes the rows at once, without Enter; the box off shows
// every row again.
void FilterTest::narrowsAndWidensAsTheTextIsTyped() {
    Start(kFilms);
    Filter("");
    const QStringList steps{"с",     "ст",   "ста", "стал", "сталк", "сталкх",
                            "сталк", "стал", "ста", "ст",   "с",     ""};
    for (const QString& text : steps) {
        if (text.size() > Form4->LabeledEdit1->text().size())
            TypeText(Form4->LabeledEdit1, text.right(1));
        else
            QTest::keyClick(Form4->LabeledEdit1, Qt::Key_Backspace);
        QCOMPARE(Form4->LabeledEdit1->text(), text);
        QTRY_VERIFY(!Form1->StringGrid1->Filtering());
        VerifyRows(kFilms, text);
    }
    Filter("ст");
    QCOMPARE(Numbers(), (QList<int>{3, 5}));
    QTest::keyClick(Form4->CheckBox1, Qt::Key_Space);
    QVERIFY(!Form4->CheckBox1->Checked());
    QCOMPARE(Numbers(), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    QCOMPARE(Form4->Label2->Caption(), QString());
    // Checked again, the text in the field filters at once.
    QTest::keyClick(Form4->CheckBox1, Qt::Key_Space);
    QCOMPARE(Numbers(), (QList<int>{3, 5}));
    QCOMPARE(Form4->Label2->Caption(), Count(2, 7));
}

void FilterTest::funnelMarksTheFilter_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<bool>("funnel");
    QTest::newRow("no filter") << "" << false << false;
    QTest::newRow("a filter") << "с" << false << true;
    QTest::newRow("a filter that finds nothing") << "Бергман" << false << true;
    QTest::newRow("a filter beside the sort's triangle") << "с" << true << true;
    QTest::newRow("the sort alone") << "" << true << false;
}

// The funnel is the only ink in the top left cell: rows of ink that narrow downwards to a
// spout; the sort's triangle stays in its own column.
void FilterTest::funnelMarksTheFilter() {
    QFETCH(QString, text);
    QFETCH(bool, sorted);
    QFETCH(bool, funnel);
    Start(kFilms);
    Filter(text);
    if (sorted)
        Sort(1, false);
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    const QImage image = grid.viewport()->grab().toImage();
    auto inkRows = [&image](QRect cell) {
        QList<int> widths;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            int dark = 0;
            for (int x = cell.left(); x <= cell.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 64 ? 1 : 0;
            if (dark > 0)
                widths << dark;
        }
        return widths;
    };
    const QList<int> widths = inkRows(grid.CellRect(0, 0).adjusted(1, 1, -1, -1));
    if (!funnel) {
        QVERIFY(widths.isEmpty());
    } else {
        QVERIFY(widths.size() >= 5);
        QVERIFY(widths.first() > widths.last());
        QCOMPARE(widths.last(), 1);
        QVERIFY(std::is_sorted(widths.rbegin(), widths.rend()));
    }
    QCOMPARE(inkRows(grid.CellRect(1, 0).adjusted(1, 1, -1, -1)).isEmpty(), !sorted);
    QVERIFY(inkRows(grid.CellRect(2, 0).adjusted(1, 1, -1, -1)).isEmpty());
}

void FilterTest::lastsAcrossChangesInEveryOrder_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("descending");
    QTest::newRow("the file's order") << 0 << false;
    QTest::newRow("by name") << 1 << false;
    QTest::newRow("by name, descending") << 1 << true;
    QTest::newRow("by disk") << 2 << false;
    QTest::newRow("by disk, descending") << 2 << true;
    QTest::newRow("by date") << 3 << false;
    QTest::newRow("by date, descending") << 3 << true;
}

// After every change the rows shown are those of the whole view, in its order, that hold the
// text: the same as the box off shows, less the others.
void FilterTest::lastsAcrossChangesInEveryOrder() {
    QFETCH(int, col);
    QFETCH(bool, descending);
    const QString text = QString::fromUtf8("тарковский");
    Start(kFilms);
    Sort(col, descending);
    Filter(text);
    QList<Entry> entries = kFilms;
    auto verify = [&] {
        VerifyRows(entries, text);
        const QList<int> filtered = Numbers();
        QCOMPARE(Form4->Label2->Caption(), Count(filtered.size(), entries.size()));
        QVERIFY(Description().endsWith(QString::fromUtf8("отбор «%1»: %2 из %3")
                                           .arg(text)
                                           .arg(filtered.size())
                                           .arg(entries.size())));
        QTest::keyClick(Form4->CheckBox1, Qt::Key_Space);
        QList<int> all = Numbers();
        all.removeIf([&](int number) { return !Holds(entries[number - 1], text); });
        QCOMPARE(filtered, all);
        QTest::keyClick(Form4->CheckBox1, Qt::Key_Space);
        QCOMPARE(Numbers(), filtered);
    };
    verify();

    // An add that matches shows; one that does not stays hidden.
    {
        MessageBoxCatcher boxes;
        Form1->BitBtn1->Click();
        for (const Entry& entry : {Entry{"Иваново детство", "Тарковский 3", "1962"},
                                   Entry{"Жертвоприношение", "", ""}}) {
            Form2->LabeledEdit1->SetText(Bytes(entry[0]));
            Form2->LabeledEdit2->SetText(Bytes(entry[1]));
            Form2->LabeledEdit3->SetText(Bytes(entry[2]));
            Form2->BitBtn1->Click();
            entries << entry;
        }
        Form2->BitBtn2->Click();
        QCOMPARE(boxes.Texts(), QStringList());
    }
    QCOMPARE(app_->ReadData(), CatalogueOf(entries));
    verify();

    // A delete of a shown entry.
    QCOMPARE(Delete("3"), QStringList());
    entries.removeAt(2);
    QCOMPARE(app_->ReadData(), CatalogueOf(entries));
    verify();

    // An edit of the first shown row: made not to match, it goes.
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    grid.SetCurrent(1, 1);
    const int edited = QString::fromStdString(grid.Cell(0, 1)).toInt();
    Form1->activateWindow();
    grid.setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&grid));
    QTest::keyClick(&grid, Qt::Key_F2);
    QVERIFY(Form5->isVisible());
    Form5->LabeledEdit2->SetText(Bytes("DVD 9"));
    {
        MessageBoxCatcher boxes;
        QTest::mouseClick(Form5->BitBtn1, Qt::LeftButton);
        QCOMPARE(boxes.Texts(), QStringList());
    }
    entries[edited - 1][1] = "DVD 9";
    QCOMPARE(app_->ReadData(), CatalogueOf(entries));
    verify();

    // Its undo brings it back into the rows shown.
    {
        MessageBoxCatcher boxes;
        QTest::keyClick(Form1->StringGrid1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(boxes.Texts(), QStringList());
    }
    entries = kFilms;
    entries.removeAt(2);
    entries << Entry{"Иваново детство", "Тарковский 3", "1962"}
            << Entry{"Жертвоприношение", "", ""};
    QCOMPARE(app_->ReadData(), CatalogueOf(entries));
    verify();
    QCOMPARE(grid.Cell(0, grid.Row()), std::to_string(edited));
}

// The edit, the delete by number and the export act on the rows shown, byte for byte; a
// number the filter hides deletes nothing.
void FilterTest::commandsActOnWhatIsShown() {
    Start(kFilms);
    Filter("тарковский");
    QCOMPARE(Numbers(), (QList<int>{2, 3, 5}));
    const QByteArray before = app_->ReadData();

    // Entry 1 exists but is not shown: nothing is deleted, nothing is written.
    QCOMPARE(Delete("1"), QStringList());
    QCOMPARE(app_->ReadData(), before);
    QCOMPARE(Numbers(), (QList<int>{2, 3, 5}));
    QCOMPARE(Delete(""), QStringList());
    QCOMPARE(app_->ReadData(), before);

    // The export writes what is shown, in the order shown.
    Sort(1, true);
    QCOMPARE(Numbers(), (QList<int>{5, 2, 3}));
    {
        MessageBoxCatcher boxes;
        vcl::Application->Dispatch([] { Form1->ExportCsv("out.csv"); });
        QCOMPARE(boxes.Texts(), QStringList{QString::fromUtf8("Выгружено записей: 3.")});
    }
    QCOMPARE(ReadFile(app_->Path("out.csv")),
             kBom + QString::fromUtf8("Имя;Диск;Дата\r\nСталкер;ТАРКОВСКИЙ;25.05.1979\r\n"
                                      "Солярис;Тарковский;1972\r\nНостальгия;Тарковский 2;1983\r\n")
                        .toUtf8());

    // The edit of the second row edits entry 2, and only it.
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    grid.SetCurrent(1, 2);
    Form1->activateWindow();
    grid.setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&grid));
    QTest::keyClick(&grid, Qt::Key_F2);
    QCOMPARE(Form5->LabeledEdit1->text(), QString::fromUtf8("Солярис"));
    Form5->LabeledEdit3->SetText(Bytes("1972!"));
    QTest::mouseClick(Form5->BitBtn1, Qt::LeftButton);
    QList<Entry> entries = kFilms;
    entries[1][2] = "1972!";
    QCOMPARE(app_->ReadData(), CatalogueOf(entries));

    // A shown number deletes its entry.
    QCOMPARE(Delete("5"), QStringList());
    entries.removeAt(4);
    QCOMPARE(app_->ReadData(), CatalogueOf(entries));
    QCOMPARE(Numbers(), (QList<int>{2, 3}));

    // An import: what matches of it shows, the first new entry current where it is shown.
    WriteFile(app_->Path("in.csv"),
              QString::fromUtf8("Другое;x;y\r\nИваново детство;Тарковский 3;1962\r\n").toUtf8());
    {
        MessageBoxCatcher boxes;
        vcl::Application->Dispatch([] { Form1->ImportCsv("in.csv"); });
        QCOMPARE(boxes.Texts(), QStringList{QString::fromUtf8("Добавлено записей: 2.")});
    }
    entries << Entry{"Другое", "x", "y"} << Entry{"Иваново детство", "Тарковский 3", "1962"};
    QCOMPARE(app_->ReadData(), CatalogueOf(entries));
    QCOMPARE(Numbers(), (QList<int>{2, 3, 8}));
    // Entry 7, the first new one, is hidden; its place would be last, so the last row is
    // current.
    QCOMPARE(grid.Cell(0, grid.Row()), std::string("8"));
    QCOMPARE(Form4->Label2->Caption(), Count(3, 8));
}

// No row holds the text: one empty row, numbered nothing, which no command takes for an entry.
void FilterTest::nothingFoundShowsOneEmptyRow() {
    Start(kFilms);
    Filter("Бергман");
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    QCOMPARE(grid.RowCount(), 2);
    QCOMPARE(grid.DataRow(1), -1);
    QCOMPARE(Form4->Label2->Caption(), Count(0, 7));
    QCOMPARE(Description(), QString::fromUtf8("отбор «Бергман»: 0 из 7"));
    const QByteArray before = app_->ReadData();

    Form1->activateWindow();
    grid.setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&grid));
    QTest::keyClick(&grid, Qt::Key_F2);
    QVERIFY(!Form5->isVisible());
    {
        MessageBoxCatcher boxes;
        vcl::Application->Dispatch([] { Form1->ExportCsv("out.csv"); });
        QCOMPARE(boxes.Texts(), QStringList{QString::fromUtf8("Выгружено записей: 0.")});
    }
    QCOMPARE(ReadFile(app_->Path("out.csv")),
             kBom + QString::fromUtf8("Имя;Диск;Дата\r\n").toUtf8());
    QCOMPARE(Delete(""), QStringList());
    QCOMPARE(app_->ReadData(), before);
    // F3 and Enter find nothing among no rows.
    QTest::keyClick(Form4->LabeledEdit1, Qt::Key_Return);
    QCOMPARE(Form4->Label1->Caption(), QString::fromUtf8("Не найдено"));
}

// "Показать все" and Ctrl+Shift+F turn the filter off, also with the window closed; the
// filter is not stored, so the next start shows every row.
void FilterTest::showAllAndTheNextStart() {
    Start(kFilms);
    Filter("тарковский");
    QTest::keyClick(Form4->LabeledEdit1, Qt::Key_Escape);
    QVERIFY(!Form4->isVisible());
    // The window closed, the filter stays.
    QCOMPARE(Numbers(), (QList<int>{2, 3, 5}));
    QTest::keyClick(Form1->StringGrid1, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Numbers(), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    QVERIFY(!Form4->CheckBox1->Checked());
    QCOMPARE(Form4->LabeledEdit1->text(), QString::fromUtf8("тарковский"));
    QCOMPARE(Description(), QString());
    QVERIFY(!Form1->Filtered());

    // With the Russian layout on, the same key is Ctrl+Shift+А.
    Filter("тарковский");
    QCOMPARE(Numbers(), (QList<int>{2, 3, 5}));
    QTest::sendKeyEvent(QTest::Press, Form1->StringGrid1, static_cast<Qt::Key>(0x0410),
                        QString::fromUtf8("А"), Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Numbers(), (QList<int>{1, 2, 3, 4, 5, 6, 7}));

    Filter("тарковский");
    app_->DestroyForms();
    app_->CreateForms();
    QCOMPARE(Numbers(), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    QVERIFY(!Form4->CheckBox1->Checked());
}

// Enter, "Найти" and F3 go to the next shown row that holds the text, round from the last to
// the first: under a filter by the same text, simply the next row shown.
void FilterTest::findGoesToTheNextShownMatch() {
    Start(kFilms);
    Sort(3, false);
    Filter("тарковский");
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    // By date: 1972 (2), 25.05.1979 (5), 1983 (3).
    QCOMPARE(Numbers(), (QList<int>{2, 5, 3}));
    grid.SetCurrent(1, 1);
    QStringList found;
    for (int i = 0; i < 2; ++i) {
        QTest::keyClick(Form4->LabeledEdit1, Qt::Key_Return);
        found << QString::fromStdString(grid.Cell(0, grid.Row()));
    }
    QTest::mouseClick(Form4->BitBtn1, Qt::LeftButton);
    found << QString::fromStdString(grid.Cell(0, grid.Row()));
    Form4->BitBtn2->Click();
    QTest::keyClick(&grid, Qt::Key_F3);
    found << QString::fromStdString(grid.Cell(0, grid.Row()));
    QCOMPARE(found, (QStringList{"5", "3", "2", "5"}));
    QCOMPARE(Form4->Label1->Caption(), QString());
}

// "1 000 000": groups of three digits.
void FilterTest::countsInThousands() {
    QList<Entry> entries;
    for (int i = 0; i < 1234; ++i)
        entries << Entry{QString("name %1").arg(i), "disk", "day"};
    Start(entries);
    Filter("name");
    QCOMPARE(Form4->Label2->Caption(), QString::fromUtf8("Найдено: 1 234 из 1 234"));
    Filter("name 1");
    QCOMPARE(Form4->Label2->Caption(), QString::fromUtf8("Найдено: 345 из 1 234"));
}

// A million rows: each key is taken at once, the search of the text before it dropped, and
// the rows shown at the end are the last text's.
void FilterTest::typingFastIntoAMillionRows() {
    constexpr int kEntries = 1000000;
    std::mt19937 random(29);
    QByteArray bytes;
    bytes.reserve(kEntries * 24);
    int expected = 0;
    const QByteArray word = FileBytes("кот");
    for (int i = 0; i < kEntries; ++i) {
        // Names of four letters from a few: "кот" in some of them.
        QByteArray name;
        for (int c = 0; c < 4; ++c)
            name += word[static_cast<int>(random() % 3)];
        expected += name.contains(word) ? 1 : 0;
        bytes += name + "\r\nD\r\n" + QByteArray::number(i % 31) + "\r\n";
    }
    app_->WriteData(bytes);
    app_->CreateForms();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    QCOMPARE(grid.RowCount(), kEntries + 1);

    QTest::keyClick(&grid, Qt::Key_F, Qt::ControlModifier);
    Form4->CheckBox1->SetChecked(true);
    Form4->LabeledEdit1->setFocus();
    bool gaveWay = false;
    const QString text = QString::fromUtf8("кот");
    for (int i = 0; i < text.size(); ++i) {
        TypeText(Form4->LabeledEdit1, text.mid(i, 1));
        QCOMPARE(Form4->LabeledEdit1->text(), text.left(i + 1));
        // The key's handler returned before the search of its text was done.
        gaveWay = gaveWay || grid.Filtering();
    }
    QVERIFY(gaveWay);
    QCOMPARE(grid.FilterText(), Bytes(text));
    QTRY_VERIFY_WITH_TIMEOUT(!grid.Filtering(), 60000);
    QCOMPARE(grid.ShownFilterText(), Bytes(text));
    QCOMPARE(grid.FilteredRows(), expected);
    QCOMPARE(Form4->Label2->Caption().remove(' '), Count(expected, kEntries).remove(' '));
    for (int row = 1; row < std::min(grid.RowCount(), 2000); ++row)
        QVERIFY(grid.CellView(1, row).find(Bytes(text)) != std::string_view::npos);
}

QTEST_MAIN(FilterTest)
#include "tst_filter.moc"
