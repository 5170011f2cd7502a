// Sorting the main window's view: a click on a column's header or Ctrl+1 to Ctrl+4. The rows
// keep their entries' numbers, the file is never touched, and the order lasts across refills.
#include "support/AppFixture.h"

#include "RecordGrid.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"

#include "vcl/BitBtn.h"
#include "vcl/LabeledEdit.h"
#include "vcl/grid/StringGrid.h"

#include <QAccessible>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

using Entry = QStringList; // name, disk, date

// Numbered from 1 as in the file. Sorted by name: yacht 3, Арбуз 2, арбуз 6, Ель 4, ёлка 1,
// the empty name 5 last.
const QList<Entry> kEntries{
    {"ёлка", "CD-10", "12.03.2005"}, {"Арбуз", "CD-2", "2004"}, {"yacht", "", "неизвестно"},
    {"Ель", "DVD 1", "1.2.2003"},    {"", "CD-2", ""},          {"арбуз", "Диск 9", "03.2005"},
};

QList<int> FileOrder(int count) {
    QList<int> numbers;
    for (int i = 1; i <= count; ++i)
        numbers << i;
    return numbers;
}

} // namespace

class SortViewTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sortsByClicksAndKeys_data();
    void sortsByClicksAndKeys();
    void triangleShowsTheWay_data();
    void triangleShowsTheWay();
    void currentCellStaysOnItsEntryAndInView();
    void deleteByNumberInASortedView();
    void orderLastsAcrossAddDeleteAndUndo();
    void editInASortedViewEditsWhatTheRowShows();
    void showEntryFindsTheEntrysRow();
    void findGoesDownTheRowsAsShown();

private:
    void Start(const QList<Entry>& entries);
    void ClickHeader(int col);
    void Act(const QString& action);
    // The number column as shown, and whether each row shows its own entry's texts.
    QList<int> Numbers() const;
    void VerifyRowsShowTheirEntries(const QList<Entry>& entries) const;
    QString Description() const;
    QStringList Delete(const QString& number);

    std::unique_ptr<AppFixture> app_;
};

void SortViewTest::init() {
    app_ = std::make_unique<AppFixture>();
}

void SortViewTest::cleanup() {
    app_.reset();
}

void SortViewTest::Start(const QList<Entry>& entries) {
    app_->WriteData(CatalogueOf(entries));
    app_->CreateForms();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
}

void SortViewTest::ClickHeader(int col) {
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(col, 0).center());
}

// "click N" on the header of column N, "key N" for Ctrl+N.
void SortViewTest::Act(const QString& action) {
    const QStringList parts = action.split(' ');
    const int n = parts[1].toInt();
    if (parts[0] == "click")
        ClickHeader(n);
    else
        QTest::keyClick(Form1->StringGrid1, static_cast<Qt::Key>(Qt::Key_0 + n),
                        Qt::ControlModifier);
}

QList<int> SortViewTest::Numbers() const {
    QList<int> numbers;
    const vcl::TStringGrid& grid = *Form1->StringGrid1;
    for (int row = 1; row < grid.RowCount(); ++row)
        numbers << QString::fromStdString(grid.Cell(0, row)).toInt();
    return numbers;
}

void SortViewTest::VerifyRowsShowTheirEntries(const QList<Entry>& entries) const {
    const vcl::TStringGrid& grid = *Form1->StringGrid1;
    QCOMPARE(grid.RowCount(), entries.size() + 1);
    const QList<int> numbers = Numbers();
    QList<int> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(sorted, FileOrder(static_cast<int>(entries.size())));
    for (int row = 1; row < grid.RowCount(); ++row)
        for (int col = 1; col <= 3; ++col)
            QCOMPARE(grid.Cell(col, row), Bytes(entries[numbers[row - 1] - 1][col - 1]));
    // The header texts stay empty.
    for (int col = 0; col < grid.ColCount(); ++col)
        QCOMPARE(grid.Cell(col, 0), std::string());
}

QString SortViewTest::Description() const {
    return QAccessible::queryAccessibleInterface(Form1->StringGrid1)
        ->text(QAccessible::Description);
}

QStringList SortViewTest::Delete(const QString& number) {
    MessageBoxCatcher boxes;
    QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton);
    Form3->LabeledEdit1->setFocus();
    TypeText(Form3->LabeledEdit1, number);
    QTest::mouseClick(Form3->BitBtn1, Qt::LeftButton);
    return boxes.Texts();
}

void SortViewTest::sortsByClicksAndKeys_data() {
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QString>("description");
    const QList<int> byName{3, 2, 6, 4, 1, 5};
    // Descending turns the letters round, but a capital still comes before its small letter.
    const QList<int> byNameDown{1, 4, 2, 6, 3, 5};
    // Numbers by value; equal disks in the file's order; the empty one last.
    const QList<int> byDisk{2, 5, 1, 4, 6, 3};
    const QList<int> byDiskDown{6, 4, 1, 2, 5, 3};
    // Dates by the day, a month or a year before the days in it; then what is no date, then
    // the empty text.
    const QList<int> byDate{4, 2, 6, 1, 3, 5};
    const QList<int> byDateDown{1, 6, 2, 4, 3, 5};
    const QString nameUp = QString::fromUtf8("по имени, по возрастанию");
    const QString nameDown = QString::fromUtf8("по имени, по убыванию");
    const QString diskUp = QString::fromUtf8("по диску, по возрастанию");
    const QString diskDown = QString::fromUtf8("по диску, по убыванию");
    const QString dateUp = QString::fromUtf8("по дате, по возрастанию");
    const QString dateDown = QString::fromUtf8("по дате, по убыванию");

    QTest::newRow("nothing") << QStringList{} << FileOrder(6) << QString();
    QTest::newRow("click on name") << QStringList{"click 1"} << byName << nameUp;
    QTest::newRow("second click on name")
        << QStringList{"click 1", "click 1"} << byNameDown << nameDown;
    QTest::newRow("third click on name")
        << QStringList{"click 1", "click 1", "click 1"} << byName << nameUp;
    QTest::newRow("click on disk") << QStringList{"click 2"} << byDisk << diskUp;
    QTest::newRow("second click on disk")
        << QStringList{"click 2", "click 2"} << byDiskDown << diskDown;
    QTest::newRow("click on date") << QStringList{"click 3"} << byDate << dateUp;
    QTest::newRow("second click on date")
        << QStringList{"click 3", "click 3"} << byDateDown << dateDown;
    QTest::newRow("another column starts ascending")
        << QStringList{"click 1", "click 1", "click 3"} << byDate << dateUp;
    QTest::newRow("click on the number column's header")
        << QStringList{"click 1", "click 1", "click 0"} << FileOrder(6) << QString();
    QTest::newRow("Ctrl+2") << QStringList{"key 2"} << byName << nameUp;
    QTest::newRow("Ctrl+2 twice") << QStringList{"key 2", "key 2"} << byNameDown << nameDown;
    QTest::newRow("Ctrl+3") << QStringList{"key 3"} << byDisk << diskUp;
    QTest::newRow("Ctrl+4 twice") << QStringList{"key 4", "key 4"} << byDateDown << dateDown;
    QTest::newRow("Ctrl+1") << QStringList{"key 4", "key 1"} << FileOrder(6) << QString();
    QTest::newRow("Ctrl+1 twice") << QStringList{"key 2", "key 1", "key 1"} << FileOrder(6)
                                  << QString();
    QTest::newRow("a click, then the same column's key")
        << QStringList{"click 1", "key 2"} << byNameDown << nameDown;
}

void SortViewTest::sortsByClicksAndKeys() {
    QFETCH(QStringList, actions);
    QFETCH(QList<int>, numbers);
    QFETCH(QString, description);
    Start(kEntries);
    const QByteArray before = app_->ReadData();
    for (const QString& action : actions)
        Act(action);
    QCOMPARE(Numbers(), numbers);
    VerifyRowsShowTheirEntries(kEntries);
    QCOMPARE(Description(), description);
    // The grid's name, and the names of its header cells, stay as they are; each row's
    // header is its entry's number.
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(Form1->StringGrid1);
    QCOMPARE(grid->text(QAccessible::Name), QString::fromUtf8("Записи"));
    for (int col = 1; col < 4; ++col) {
        QAccessibleTableCellInterface* cell =
            grid->tableInterface()->cellAt(1, col)->tableCellInterface();
        QCOMPARE(cell->columnHeaderCells().size(), 1);
        QCOMPARE(cell->columnHeaderCells()[0]->text(QAccessible::Name), QString());
        QCOMPARE(cell->rowHeaderCells()[0]->text(QAccessible::Name), QString::number(numbers[0]));
    }
    QCOMPARE(app_->ReadData(), before);
}

void SortViewTest::triangleShowsTheWay_data() {
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("up");
    QTest::newRow("none") << QStringList{} << -1 << false;
    QTest::newRow("name ascending") << QStringList{"click 1"} << 1 << true;
    QTest::newRow("name descending") << QStringList{"click 1", "click 1"} << 1 << false;
    QTest::newRow("date ascending") << QStringList{"key 4"} << 3 << true;
    QTest::newRow("file order") << QStringList{"key 4", "click 0"} << -1 << false;
}

// The mark is the only ink in the header row: its narrowest row points the way.
void SortViewTest::triangleShowsTheWay() {
    QFETCH(QStringList, actions);
    QFETCH(int, col);
    QFETCH(bool, up);
    Start(kEntries);
    for (const QString& action : actions)
        Act(action);
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    const QImage image = grid.viewport()->grab().toImage();
    for (int c = 0; c < grid.ColCount(); ++c) {
        // Inside the cell, off its grid lines.
        const QRect cell = grid.CellRect(c, 0).adjusted(1, 1, -1, -1);
        QList<int> widths;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            int dark = 0;
            for (int x = cell.left(); x <= cell.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 64 ? 1 : 0;
            if (dark > 0)
                widths << dark;
        }
        if (c != col) {
            QVERIFY2(widths.isEmpty(), qPrintable(QString("column %1").arg(c)));
            continue;
        }
        QVERIFY(widths.size() >= 3);
        if (up)
            QVERIFY(widths.first() < widths.last());
        else
            QVERIFY(widths.first() > widths.last());
        QVERIFY(std::is_sorted(widths.begin(), widths.end()) ||
                std::is_sorted(widths.rbegin(), widths.rend()));
    }
}

void SortViewTest::currentCellStaysOnItsEntryAndInView() {
    // Many entries, so the view scrolls: entry k is "name <k>" with a disk that reverses
    // the order.
    QList<Entry> entries;
    for (int i = 1; i <= 300; ++i)
        entries << Entry{QString("name %1").arg(i), QString("disk %1").arg(1000 - i), "2005"};
    Start(entries);
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    grid.setFocus();
    ShowEntry(grid, 40);
    const int offset = grid.Row() - grid.TopRow();
    for (const QString& action : QStringList{"click 2", "click 2", "click 1", "key 1", "key 3"}) {
        Act(action);
        QCOMPARE(grid.Cell(0, grid.Row()), std::string("40"));
        QCOMPARE(grid.Cell(1, grid.Row()), std::string("name 40"));
        QVERIFY(grid.Row() >= grid.TopRow());
        QVERIFY(grid.Row() < grid.TopRow() + grid.VisibleRowCount());
        // Where the view can, the row stays where it was on the screen.
        if (grid.Row() - offset >= 1 && grid.Row() - offset + grid.VisibleRowCount() <= 300)
            QCOMPARE(grid.Row() - grid.TopRow(), offset);
        QCOMPARE(grid.Selection(),
                 (vcl::TGridRect{grid.Col(), grid.Row(), grid.Col(), grid.Row()}));
    }
}

void SortViewTest::deleteByNumberInASortedView() {
    Start(kEntries);
    Act("click 1");
    // Row 2 shows "Арбуз", entry 2; its number deletes it and nothing else.
    QCOMPARE(Form1->StringGrid1->Cell(0, 2), std::string("2"));
    QCOMPARE(Delete("2"), QStringList());
    QList<Entry> left = kEntries;
    left.removeAt(1);
    QCOMPARE(app_->ReadData(), CatalogueOf(left));
    // Still by name, renumbered by the places in the file: yacht 2, арбуз 5, Ель 3, ёлка 1.
    QCOMPARE(Numbers(), (QList<int>{2, 5, 3, 1, 4}));
    VerifyRowsShowTheirEntries(left);
    QCOMPARE(Description(), QString::fromUtf8("по имени, по возрастанию"));
}

void SortViewTest::orderLastsAcrossAddDeleteAndUndo() {
    Start(kEntries);
    Act("click 1");
    Act("click 1");
    QList<Entry> entries = kEntries;

    // Add "Банан": descending by name it stands between Ель and арбуз.
    {
        MessageBoxCatcher boxes;
        Form1->BitBtn1->Click();
        Form2->LabeledEdit1->SetText(Bytes("Банан"));
        Form2->LabeledEdit2->SetText(Bytes("CD-1"));
        Form2->LabeledEdit3->SetText(Bytes("2006"));
        Form2->BitBtn1->Click();
        Form2->BitBtn2->Click();
        QCOMPARE(boxes.Texts(), QStringList());
    }
    entries << Entry{"Банан", "CD-1", "2006"};
    QCOMPARE(Numbers(), (QList<int>{1, 4, 7, 2, 6, 3, 5}));
    VerifyRowsShowTheirEntries(entries);

    // Delete ёлка, entry 1, shown first.
    QCOMPARE(Delete("1"), QStringList());
    const QList<Entry> afterDelete = entries.mid(1);
    QCOMPARE(app_->ReadData(), CatalogueOf(afterDelete));
    QCOMPARE(Numbers(), (QList<int>{3, 6, 1, 5, 2, 4}));
    VerifyRowsShowTheirEntries(afterDelete);

    // Ctrl+Z: the file back, still sorted, the entry that came back current.
    {
        MessageBoxCatcher boxes;
        QTest::keyClick(Form1->StringGrid1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(boxes.Texts(), QStringList());
    }
    QCOMPARE(app_->ReadData(), CatalogueOf(entries));
    QCOMPARE(Numbers(), (QList<int>{1, 4, 7, 2, 6, 3, 5}));
    VerifyRowsShowTheirEntries(entries);
    QCOMPARE(Form1->StringGrid1->Cell(0, Form1->StringGrid1->Row()), std::string("1"));
    QCOMPARE(Description(), QString::fromUtf8("по имени, по убыванию"));

    // "Назад" in the delete window refills too.
    QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton);
    QTest::mouseClick(Form3->BitBtn2, Qt::LeftButton);
    QCOMPARE(Numbers(), (QList<int>{1, 4, 7, 2, 6, 3, 5}));

    // The order is not stored: the next start shows the file's order.
    app_->DestroyForms();
    app_->CreateForms();
    QCOMPARE(Numbers(), FileOrder(7));
    QCOMPARE(Description(), QString());
}

void SortViewTest::editInASortedViewEditsWhatTheRowShows() {
    Start(kEntries);
    Act("click 1");
    // Row 1 shows "yacht", entry 3; renamed "Банан" it moves behind арбуз.
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    grid.SetCurrent(1, 1);
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_F2);
    QVERIFY(Form5->isVisible());
    Form5->LabeledEdit1->SetText(Bytes("Банан"));
    {
        MessageBoxCatcher boxes;
        QTest::mouseClick(Form5->BitBtn1, Qt::LeftButton);
        QCOMPARE(boxes.Texts(), QStringList());
    }
    QList<Entry> entries = kEntries;
    entries[2][0] = "Банан";
    QCOMPARE(app_->ReadData(), CatalogueOf(entries));
    QCOMPARE(Numbers(), (QList<int>{2, 6, 3, 4, 1, 5}));
    VerifyRowsShowTheirEntries(entries);
    QCOMPARE(grid.Cell(0, grid.Row()), std::string("3"));
}

void SortViewTest::showEntryFindsTheEntrysRow() {
    Start(kEntries);
    Act("key 3");
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    for (int entry = 1; entry <= 6; ++entry) {
        ShowEntry(grid, entry);
        QCOMPARE(grid.Cell(0, grid.Row()), std::to_string(entry));
    }
}

void SortViewTest::findGoesDownTheRowsAsShown() {
    // Every entry holds "CD"; by disk descending the rows are 6, 4, 1, 2, 5, 3, and only
    // 1, 2 and 5 have "CD" in their disks, 3 nowhere.
    Start(kEntries);
    Act("click 2");
    Act("click 2");
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    ShowEntry(grid, 6);
    QTest::keyClick(Form1->StringGrid1, Qt::Key_F, Qt::ControlModifier);
    Form4->LabeledEdit1->SetText("CD");
    QStringList found;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(Form4->LabeledEdit1, Qt::Key_Return);
        found << QString::fromStdString(grid.Cell(0, grid.Row()));
    }
    QCOMPARE(found, (QStringList{"1", "2", "5", "1"}));
}

QTEST_MAIN(SortViewTest)
#include "tst_sortview.moc"
