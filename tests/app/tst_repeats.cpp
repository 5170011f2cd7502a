// "На нескольких дисках" (Ctrl+Shift+D) and "Только на одном диске" (Ctrl+Shift+U): the main
// grid shows only the entries whose file name is on several disks, or on one disk only, as
// the find window's filter shows its rows: the funnel, the description, through every change,
// in every order the header gives, one filter at a time. The file is never touched by it.
#include "support/AppFixture.h"

#include "MainCommands.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit4.h"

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

namespace {

using Entry = QStringList; // name, disk, date

// Numbered from 1 as in the file. On several disks: Сталкер.avi (1 on CD-1, 3 on CD-2) and
// Ёлка.jpg (7 on CD-10, 8 on CD-2); on one disk: Зеркало.avi (2 and 6, both on CD-1) and
// Солярис.avi (4); entry 5 is a folder, without a file name.
const QList<Entry> kShelf{
    {"D:\\Фильмы\\Сталкер.avi", "CD-1", "1979"},
    {"Зеркало.avi", "CD-1", "1975"},
    {"/media/cd/сталкер.AVI", "CD-2", "2001"},
    {"Солярис.avi", "CD-3", "1972"},
    {"Фильмы/", "CD-2", "2002"},
    {"Зеркало.avi", "CD-1", "1976"},
    {"E:\\Фото\\Ёлка.jpg", "CD-10", "1999"},
    {"ёлка.jpg", "CD-2", "2000"},
};

struct Keys {
    Qt::Key key;
    QString text;
};

} // namespace

class RepeatsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keysShowTheRepeats_data();
    void keysShowTheRepeats();
    void countsForEachCatalogue_data();
    void countsForEachCatalogue();
    void headerSortsTheRowsShown();
    void extraCopiesDeletedInOneStepAndBack();
    void lastsThroughAnAddAndItsUndo();
    void oneFilterAtATime();
    void inTheMenuUnderRepeats();

private:
    void Start(const QList<Entry>& entries);
    void Press(Qt::Key key, const QString& text = {});
    QList<int> Numbers() const;
    QString Description() const;
    bool Funnel() const;

    std::unique_ptr<AppFixture> app_;
};

void RepeatsTest::init() {
    app_ = std::make_unique<AppFixture>();
}

void RepeatsTest::cleanup() {
    app_.reset();
}

void RepeatsTest::Start(const QList<Entry>& entries) {
    app_->WriteData(CatalogueOf(entries));
    app_->CreateForms();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
}

// Ctrl+Shift and the key, on the grid; a Cyrillic key as the Russian layout sends it.
void RepeatsTest::Press(Qt::Key key, const QString& text) {
    if (text.isEmpty())
        QTest::keyClick(Form1->StringGrid1, key, Qt::ControlModifier | Qt::ShiftModifier);
    else
        QTest::sendKeyEvent(QTest::Press, Form1->StringGrid1, key, text,
                            Qt::ControlModifier | Qt::ShiftModifier);
}

QList<int> RepeatsTest::Numbers() const {
    QList<int> numbers;
    const vcl::TStringGrid& grid = *Form1->StringGrid1;
    for (int row = 1; row < grid.RowCount(); ++row)
        numbers << QString::fromStdString(grid.Cell(0, row)).toInt();
    return numbers;
}

QString RepeatsTest::Description() const {
    return QAccessible::queryAccessibleInterface(Form1->StringGrid1)
        ->text(QAccessible::Description);
}

// Ink in the top left cell: the filter's funnel.
bool RepeatsTest::Funnel() const {
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    const QImage image = grid.viewport()->grab().toImage();
    const QRect cell = grid.CellRect(0, 0).adjusted(1, 1, -1, -1);
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (qGray(image.pixel(x, y)) < 64)
                return true;
    return false;
}

void RepeatsTest::keysShowTheRepeats_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("several");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QString>("description");
    // By file name (Ё before С), then by disk (CD-2 before CD-10), then by place.
    QTest::newRow("Ctrl+Shift+D") << int(Qt::Key_D) << QString() << true << QList<int>{8, 7, 1, 3}
                                  << "отбор: на нескольких дисках: 4 из 8";
    QTest::newRow("Ctrl+Shift+В") << 0x0412 << "В" << true << QList<int>{8, 7, 1, 3}
                                  << "отбор: на нескольких дисках: 4 из 8";
    QTest::newRow("Ctrl+Shift+U") << int(Qt::Key_U) << QString() << false << QList<int>{2, 6, 4}
                                  << "отбор: только на одном диске: 3 из 8";
    QTest::newRow("Ctrl+Shift+Г") << 0x0413 << "Г" << false << QList<int>{2, 6, 4}
                                  << "отбор: только на одном диске: 3 из 8";
}

void RepeatsTest::keysShowTheRepeats() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(bool, several);
    QFETCH(QList<int>, numbers);
    QFETCH(QString, description);
    Start(kShelf);
    const QByteArray before = app_->ReadData();
    QVERIFY(!Funnel());
    Press(static_cast<Qt::Key>(key), text);
    QCOMPARE(Numbers(), numbers);
    const vcl::TStringGrid& grid = *Form1->StringGrid1;
    for (int row = 1; row < grid.RowCount(); ++row)
        for (int col = 1; col <= 3; ++col)
            QCOMPARE(grid.Cell(col, row), Bytes(kShelf[numbers[row - 1] - 1][col - 1]));
    QCOMPARE(Description(), description);
    QVERIFY(Funnel());
    QCOMPARE(Form1->ShowsSeveralDisks(), several);
    QCOMPARE(Form1->ShowsOneDisk(), !several);
    QVERIFY(Form1->Filtered());
    // Its own order is no column's.
    QCOMPARE(grid.SortCol(), -1);
    QVERIFY(!Form1->SortedByNumber());
    QCOMPARE(app_->ReadData(), before);

    // "Показать все" ends it.
    QTest::keyClick(Form1->StringGrid1, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Numbers(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    QCOMPARE(Description(), QString());
    QVERIFY(!Form1->Filtered());
    QVERIFY(!Form1->ShowsSeveralDisks() && !Form1->ShowsOneDisk());
    QVERIFY(Form1->SortedByNumber());
    QVERIFY(!Funnel());
}

void RepeatsTest::countsForEachCatalogue_data() {
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<QList<int>>("several");
    QTest::addColumn<QList<int>>("one");
    QTest::newRow("an empty file") << QList<Entry>{} << QList<int>{} << QList<int>{};
    QTest::newRow("nothing twice")
        << QList<Entry>{{"a.txt", "X", ""}, {"b.txt", "Y", ""}} << QList<int>{} << QList<int>{1, 2};
    QTest::newRow("everything on two disks")
        << QList<Entry>{{"b", "Y", ""}, {"a", "X", ""}, {"B", "X", ""}, {"a", "Y", ""}}
        << QList<int>{2, 4, 3, 1} << QList<int>{};
    QTest::newRow("a name on three disks, one twice") << QList<Entry>{{"x/song.mp3", "CD-3", ""},
                                                                      {"y\\SONG.mp3", "CD-1", ""},
                                                                      {"song.mp3", "CD-2", ""},
                                                                      {"song.mp3", "CD-1", ""},
                                                                      {"", "CD-1", ""}}
                                                      << QList<int>{2, 4, 3, 1} << QList<int>{};
}

// The rows and the counts of both filters; a filter that shows nothing shows one empty row.
void RepeatsTest::countsForEachCatalogue() {
    QFETCH(QList<Entry>, entries);
    QFETCH(QList<int>, several);
    QFETCH(QList<int>, one);
    Start(entries);
    for (const bool severalDisks : {true, false}) {
        const QList<int>& expected = severalDisks ? several : one;
        Press(severalDisks ? Qt::Key_D : Qt::Key_U);
        if (expected.isEmpty()) {
            QCOMPARE(Form1->StringGrid1->RowCount(), 2);
            QCOMPARE(Form1->StringGrid1->DataRow(1), -1);
            QCOMPARE(Form1->StringGrid1->Cell(1, 1), std::string());
        } else {
            QCOMPARE(Numbers(), expected);
        }
        QCOMPARE(Description(),
                 QString::fromUtf8(severalDisks ? "отбор: на нескольких дисках: %1 из %2"
                                                : "отбор: только на одном диске: %1 из %2")
                     .arg(expected.size())
                     .arg(entries.size()));
    }
}

// A click on a header sorts the rows shown by that column, the number's gives the file's
// order; the filter stays, and so does the sort through a refill.
void RepeatsTest::headerSortsTheRowsShown() {
    Start(kShelf);
    Press(Qt::Key_D);
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    const auto clickHeader = [&grid](int col) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(col, 0).center());
    };
    clickHeader(1);
    // Punctuation, then Latin, then Cyrillic letters: the whole names now.
    QCOMPARE(Numbers(), (QList<int>{3, 1, 7, 8}));
    QCOMPARE(Description(),
             QString::fromUtf8("по имени, по возрастанию; отбор: на нескольких дисках: 4 из 8"));
    QVERIFY(!grid.QueryOrdered());
    clickHeader(1);
    QCOMPARE(Numbers(), (QList<int>{8, 7, 1, 3}));
    clickHeader(0);
    QCOMPARE(Numbers(), (QList<int>{1, 3, 7, 8}));
    QCOMPARE(Description(), QString::fromUtf8("отбор: на нескольких дисках: 4 из 8"));
    QVERIFY(Form1->SortedByNumber());
    QTest::keyClick(&grid, Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(Numbers(), (QList<int>{1, 3, 8, 7}));
    // The key again brings the filter's own order back.
    Press(Qt::Key_D);
    QCOMPARE(Numbers(), (QList<int>{8, 7, 1, 3}));
}

// Sorted by disk, the copies on CD-2 stand together: selected and deleted in one step, they
// leave no file name on several disks; Ctrl+Z brings them back into the filter.
void RepeatsTest::extraCopiesDeletedInOneStepAndBack() {
    Start(kShelf);
    Press(Qt::Key_D);
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    QTest::keyClick(&grid, Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(Numbers(), (QList<int>{1, 3, 8, 7}));
    grid.SetCurrent(1, 2);
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    {
        MessageBoxCatcher boxes;
        QTest::keyClick(&grid, Qt::Key_Delete);
        QCOMPARE(boxes.Texts(), QStringList{QString::fromUtf8("Удалить записей: 2?")});
    }
    QList<Entry> left = kShelf;
    left.removeAt(7);
    left.removeAt(2);
    QCOMPARE(app_->ReadData(), CatalogueOf(left));
    QCOMPARE(grid.RowCount(), 2);
    QCOMPARE(grid.DataRow(1), -1);
    QCOMPARE(Description(),
             QString::fromUtf8("по диску, по возрастанию; отбор: на нескольких дисках: 0 из 6"));
    QTest::keyClick(&grid, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(app_->ReadData(), CatalogueOf(kShelf));
    QCOMPARE(Numbers(), (QList<int>{1, 3, 8, 7}));
    QVERIFY(Form1->ShowsSeveralDisks());
}

// A new copy on another disk joins the filter at its name's place; the undo takes it out.
void RepeatsTest::lastsThroughAnAddAndItsUndo() {
    Start(kShelf);
    Press(Qt::Key_D);
    QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton);
    Form2->LabeledEdit1->SetText(Bytes("F:\\Солярис.avi"));
    Form2->LabeledEdit2->SetText(Bytes("CD-9"));
    Form2->LabeledEdit3->SetText(Bytes("2003"));
    QTest::mouseClick(Form2->BitBtn1, Qt::LeftButton);
    // "Назад" shows the file as it is now.
    QTest::mouseClick(Form2->BitBtn2, Qt::LeftButton);
    QCOMPARE(Numbers(), (QList<int>{8, 7, 4, 9, 1, 3}));
    QCOMPARE(Description(), QString::fromUtf8("отбор: на нескольких дисках: 6 из 9"));
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(app_->ReadData(), CatalogueOf(kShelf));
    QCOMPARE(Numbers(), (QList<int>{8, 7, 1, 3}));
    QCOMPARE(Description(), QString::fromUtf8("отбор: на нескольких дисках: 4 из 8"));
}

// The find window's filter and the repeats replace each other.
void RepeatsTest::oneFilterAtATime() {
    Start(kShelf);
    QTest::keyClick(Form1->StringGrid1, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(Form4->isVisible());
    Form4->CheckBox1->SetChecked(true);
    Form4->LabeledEdit1->SetText(Bytes("Зеркало"));
    QTRY_VERIFY(!Form1->StringGrid1->Filtering());
    QCOMPARE(Numbers(), (QList<int>{2, 6}));
    QCOMPARE(Form4->Label2->Caption(), QString::fromUtf8("Найдено: 2 из 8"));

    Press(Qt::Key_D);
    QVERIFY(!Form4->CheckBox1->Checked());
    QCOMPARE(Form4->Label2->Caption(), QString());
    QCOMPARE(Numbers(), (QList<int>{8, 7, 1, 3}));
    Press(Qt::Key_U);
    QCOMPARE(Numbers(), (QList<int>{2, 6, 4}));
    QVERIFY(!Form1->ShowsSeveralDisks());

    // The find's filter back: the repeats go.
    Form4->CheckBox1->SetChecked(true);
    QTRY_VERIFY(!Form1->StringGrid1->Filtering());
    QCOMPARE(Numbers(), (QList<int>{2, 6}));
    QVERIFY(!Form1->ShowsOneDisk());
    QCOMPARE(Description(), QString::fromUtf8("отбор «Зеркало»: 2 из 8"));
    QCOMPARE(Form4->Label2->Caption(), QString::fromUtf8("Найдено: 2 из 8"));
}

// Under "Повторы", each with its key, the one in force checked; "Показать все" greyed
// without a filter.
void RepeatsTest::inTheMenuUnderRepeats() {
    Start(kShelf);
    const auto submenu = [] {
        for (const vcl::TMenuItem& item : TMainCommands::MenuItems(*Form1))
            if (item.Caption == QString::fromUtf8("Повторы"))
                return item.Items;
        return std::vector<vcl::TMenuItem>{};
    };
    const auto showAll = [] {
        for (const vcl::TMenuItem& item : TMainCommands::MenuItems(*Form1))
            if (item.Caption == QString::fromUtf8("Показать все"))
                return item.Enabled;
        return true;
    };
    std::vector<vcl::TMenuItem> items = submenu();
    QCOMPARE(items.size(), std::size_t{2});
    QCOMPARE(items[0].Caption, QString::fromUtf8("На нескольких дисках"));
    QCOMPARE(items[0].ShortCut, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    QCOMPARE(items[1].Caption, QString::fromUtf8("Только на одном диске"));
    QCOMPARE(items[1].ShortCut, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U));
    QVERIFY(!items[0].Checked && !items[1].Checked);
    QVERIFY(!showAll());

    items[1].OnClick();
    QCOMPARE(Numbers(), (QList<int>{2, 6, 4}));
    items = submenu();
    QVERIFY(!items[0].Checked && items[1].Checked);
    QVERIFY(showAll());
    QVERIFY(TMainCommands::KeysText().contains(QString::fromUtf8(
        "Ctrl+Shift+U — показать только записи, чьё имя файла есть лишь на одном диске.")));
}

QTEST_MAIN(RepeatsTest)
#include "tst_repeats.moc"
