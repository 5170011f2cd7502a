// The find window: Ctrl+F, Enter for the next match, F3 from the main window.

#include "support/AppFixture.h"

#include "Unit1.h"
#include "Unit3.h"
#include "Unit4.h"

#include "vcl/Application.h"
#include "vcl/BitBtn.h"
#include "vcl/Label.h"
#include "vcl/LabeledEdit.h"
#include "vcl/grid/StringGrid.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTest>

namespace {

using Entry = QStringList; // name, disk, date

// Entries that hold nothing a test looks for, with one entry set apart where given.
QList<Entry> Plain(int count) {
    // Callers overwrite single entries by a zero-based index, while the grid counts entries from
    // row 1 under its header: entries[30] shows up on row 31.
    QList<Entry> entries;
    for (int i = 0; i < count; ++i)
        entries << Entry{QStringLiteral("name"), QStringLiteral("disk"), QStringLiteral("day")};
    return entries;
}

// What Label1 says after a failed search. An empty caption stands for a match, or for a search
// with no text.
const QString kNotFound = QString::fromUtf8("Не найдено");

} // namespace

// Tests of the find window run through the real forms: Start fills the catalogue and shows the
// main window, OpenFind brings up Form4 from the keyboard, Find types a text and presses Enter.
// The tests then read the grid's current row, selection and top row, and the caption of Label1.
// They must be called in that order, since OpenFind sends its key to the focused widget and Find
// needs the field of a created Form4.
class FindWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each test function, and around each data row of those
    // that have a _data slot.
    void init();
    void cleanup();

    void layoutAndFocus_data();
    void layoutAndFocus();
    void findsTheNextRowThatHoldsTheText_data();
    void findsTheNextRowThatHoldsTheText();
    void wrapsRoundToTheCurrentRow();
    void aSingleMatchIsFoundAgain();
    void noMatchLeavesTheGridAsItWas();
    void emptyTextFindsNothing();
    void scrollsTheLeastToShowTheRow();
    void readsTheGridNeverTheFile();
    void ctrlFShowsTheWindowWithItsTextSelected();
    void f3FindsWithoutTheWindow();
    void leavingKeepsTheRow_data();
    void leavingKeepsTheRow();
    void findsFromTheCurrentRowAfterADelete();
    void onlyCodePageCharactersAreTaken();
    void aScreenReaderHearsTheFoundRow();

private:
    // A failed check in these helpers returns from the helper alone; the test that called it is
    // marked as failed but runs on.
    void Start(const QList<Entry>& entries);
    void OpenFind();
    void Find(const QString& text);

    // Owns the program's forms and its catalogue file for one run; the global Form pointers are of
    // use only after CreateForms has been called on it.
    std::unique_ptr<AppFixture> app_;
};

void FindWindowTest::init() {
    // A new fixture for each run, so that no search text, filter or current row is carried from
    // one data row into the next.
    app_ = std::make_unique<AppFixture>();
}
void FindWindowTest::cleanup() {
    app_.reset();
}

void FindWindowTest::Start(const QList<Entry>& entries) {
    // The file is written before the forms are made, so that the grid holds these entries by the
    // time Start returns.
    app_->WriteData(CatalogueOf(entries));
    app_->CreateForms();
    // CreateForms makes the find window without showing it; the tests of Ctrl+F and F3 depend on
    // it being hidden here.
    QVERIFY(!Form4->isVisible());
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // Focus arrives with events from the window system, so it is waited for. OpenFind asks for the
    // focused widget, which may still be null before this.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->StringGrid1));
}

void FindWindowTest::OpenFind() {
    // The key goes to whatever has the focus, so a caller coming back from Form4 must first wait
    // until the main window is active again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    // The window must be visible as soon as the key has been handled; exposure and focus come
    // later and are waited for.
    QVERIFY(Form4->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(Form4));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form4->LabeledEdit1));
}

// Types over the selected last text and presses Enter in the field.
void FindWindowTest::Find(const QString& text) {
    // The old text is deleted by a key of its own, not just typed over: with an empty text nothing
    // would be typed, and the last search would stay in the field.
    Form4->LabeledEdit1->selectAll();
    QTest::keyClick(Form4->LabeledEdit1, Qt::Key_Delete);
    TypeText(Form4->LabeledEdit1, text);
    QTest::keyClick(Form4->LabeledEdit1, Qt::Key_Return);
}

void FindWindowTest::layoutAndFocus_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("bounds");
    // Left, top, width and height within the form. The field leaves 8 pixels on both sides, 8 +
    // 273 + 8 = 289, and Label2 leaves 8 below, 161 + 13 + 8 = 182, which is the form size checked
    // in the test.
    QTest::newRow("LabeledEdit1") << "LabeledEdit1" << QRect(8, 56, 273, 21);
    QTest::newRow("Label1") << "Label1" << QRect(8, 88, 273, 13);
    QTest::newRow("BitBtn1") << "BitBtn1" << QRect(8, 128, 89, 25);
    QTest::newRow("BitBtn2") << "BitBtn2" << QRect(208, 128, 75, 25);
    // The filter's check box and count, in the room below the field and below the buttons.
    QTest::newRow("CheckBox1") << "CheckBox1" << QRect(8, 104, 273, 17);
    QTest::newRow("Label2") << "Label2" << QRect(8, 161, 273, 13);
}

void FindWindowTest::layoutAndFocus() {
    QFETCH(QString, control);
    QFETCH(QRect, bounds);
    // The bytes Start is about to write, kept to show at the end that the file is still the same.
    const QByteArray before = CatalogueOf(Plain(2));
    Start(Plain(2));
    OpenFind();
    // The lookup goes by object name, so a control must carry its member's name as its object
    // name; otherwise this is null.
    auto* widget = Form4->findChild<QWidget*>(control);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), bounds);
    QCOMPARE(Form4->size(), QSize(289, 182));
    QCOMPARE(Form4->windowTitle(), QString("Form4"));
    QCOMPARE(Form4->accessibleName(), QString::fromUtf8("Поиск"));
    QVERIFY(Form4->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(Form4->Color(), vcl::clBackground);
    QCOMPARE(Form4->font(), Form1->font());
    QCOMPARE(Form4->LabeledEdit1->EditLabel()->text(), QString::fromUtf8("Найти"));
    // QRect::bottom() is the last row of pixels inside the label, so adding 1 gives the first one
    // below it. With a gap of 3 the field starts at 56: 52 + 1 + 3.
    QCOMPARE(Form4->LabeledEdit1->EditLabel()->geometry().bottom() + 1 + 3, 56);
    QCOMPARE(Form4->BitBtn1->text(), QString::fromUtf8("Найти"));
    QCOMPARE(Form4->BitBtn2->text(), QString::fromUtf8("Назад"));
    QCOMPARE(Form4->BitBtn1->Kind(), vcl::TBitBtn::bkOK);
    QCOMPARE(Form4->BitBtn2->Kind(), vcl::TBitBtn::bkIgnore);
    // Enter in the field belongs to BitBtn1. No button is set for Escape, yet Escape must hide the
    // window too, as leavingKeepsTheRow checks.
    QCOMPARE(Form4->DefaultButton(), Form4->BitBtn1);
    QCOMPARE(Form4->CancelButton(), nullptr);
    QCOMPARE(Form4->Label1->Caption(), QString());
    QCOMPARE(Form4->CheckBox1->text(), QString::fromUtf8("Показывать только найденные"));
    QVERIFY(!Form4->CheckBox1->Checked());
    QCOMPARE(Form4->Label2->Caption(), QString());
    // Centred on the desktop, as the other windows.
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    // Worked out from the desktop at hand, because its size differs between machines.
    QCOMPARE(Form4->pos(), vcl::TForm::CentredOn(desktop, Form4->size()));
    // Making and showing the window read and wrote nothing.
    QCOMPARE(app_->ReadData(), before);

    // The walk starts in the field, where OpenFind left the focus, and ends there again: four Tabs
    // close the circle, and the two labels are not stops on it.
    const QList<QWidget*> expected{Form4->CheckBox1, Form4->BitBtn1, Form4->BitBtn2,
                                   Form4->LabeledEdit1};
    for (QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void FindWindowTest::findsTheNextRowThatHoldsTheText_data() {
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row"); // 0: not found

    // Takes the row as the grid counts it: row 3 replaces entries[2]. Row 1 is left plain in the
    // cases below, since the search starts from there.
    auto with = [](int row, const Entry& entry) {
        QList<Entry> entries = Plain(4);
        entries[row - 1] = entry;
        return entries;
    };
    // Filler for the cells a case is not about; none of the texts looked for occurs in it.
    const QString x = QStringLiteral("x");
    // The text may start and end anywhere in a cell, blanks included. The first three cases cover
    // one column each.
    QTest::newRow("name") << with(3, {"Atlas of roads", x, x}) << "of ro" << 3;
    QTest::newRow("disk") << with(2, {x, "DVD-R 17", x}) << "R 1" << 2;
    QTest::newRow("date") << with(4, {x, x, "22.12.2026"}) << "12.20" << 4;
    QTest::newRow("whole cell") << with(2, {x, "abc", x}) << "abc" << 2;
    QTest::newRow("latin upper finds lower") << with(3, {"the tape", x, x}) << "TAPE" << 3;
    QTest::newRow("latin lower finds upper") << with(3, {"THE TAPE", x, x}) << "tApe" << 3;
    // Both cases are mixed on both sides, so neither the cell nor the text can be left unfolded.
    QTest::newRow("cyrillic pairs") << with(2, {QString::fromUtf8("Фильмы Жизни"), x, x})
                                    << QString::fromUtf8("фИЛЬМЫ жИЗНИ") << 2;
    // In Unicode capital and small letters from А to я lie 32 apart, but Ё (U+0401) and ё (U+0451)
    // lie 80 apart, so they need a pairing of their own.
    QTest::newRow("yo finds YO") << with(4, {QString::fromUtf8("ЁЛКА"), x, x})
                                 << QString::fromUtf8("ёлка") << 4;
    QTest::newRow("YO finds yo") << with(4, {x, QString::fromUtf8("ёж"), x})
                                 << QString::fromUtf8("ЁЖ") << 4;
    QTest::newRow("short u finds its capital")
        << with(3, {QString::fromUtf8("Ўзбек"), x, x}) << QString::fromUtf8("ўЗБЕК") << 3;
    // The letters are looked for as one string, so a single pair that failed to match would fail
    // the whole case.
    QTest::newRow("letters beyond А-я pair up")
        << with(2, {QString::fromUtf8("ЂЃЄЅІЇЈЉЊЋЌЏҐ"), x, x}) << QString::fromUtf8("ђѓєѕіїјљњћќџґ")
        << 2;
    // Folding case must not fold different letters: е and ё stay apart, in this case and the next.
    QTest::newRow("ie is not yo") << with(2, {QString::fromUtf8("ёлка"), x, x})
                                  << QString::fromUtf8("елка") << 0;
    QTest::newRow("YO is not IE") << with(2, {QString::fromUtf8("ЕЛКА"), x, x})
                                  << QString::fromUtf8("Ёлка") << 0;
    // In ASCII [ and {, ] and }, @ and ` lie 32 apart just as A and a do. Folding that shifted or
    // masked codes without checking for a letter would report a match here.
    QTest::newRow("signs are not letters") << with(2, {"a[1]@", x, x}) << "A{1}`" << 0;
    QTest::newRow("signs equal themselves")
        << with(2, {QString::fromUtf8("№1 «ok»"), x, x}) << QString::fromUtf8("№1 «OK»") << 2;
    // Column 0 shows the numbers 1 to 4, so a search that took it in would stop on row 3.
    QTest::newRow("the number column is not searched") << Plain(4) << "3" << 0;
    // Name and disk joined without a break would read "abcd" and contain the text.
    QTest::newRow("not across two cells") << with(2, {"ab", "cd", x}) << "bc" << 0;
}

void FindWindowTest::findsTheNextRowThatHoldsTheText() {
    QFETCH(QList<Entry>, entries);
    QFETCH(QString, text);
    QFETCH(int, row);
    // The grid starts with cell (1, 1) current, which is what the cases without a match expect to
    // find unchanged.
    Start(entries);
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    OpenFind();
    Find(text);
    QVERIFY(Form4->isVisible());
    // A failed search keeps the window up with its message and moves neither the current cell nor
    // the selection.
    if (row == 0) {
        QCOMPARE(Form4->Label1->Caption(), kNotFound);
        QCOMPARE(grid.Row(), 1);
        QCOMPARE(grid.Col(), 1);
        QCOMPARE(grid.Selection(), (vcl::TGridRect{1, 1, 1, 1}));
        return;
    }
    QCOMPARE(Form4->Label1->Caption(), QString());
    QCOMPARE(grid.Row(), row);
    QCOMPARE(grid.Col(), 1);
    // The rectangle runs left, top, right, bottom: a match selects its row over name, disk and
    // date, and makes the name cell current even where the text was in another column.
    QCOMPARE(grid.Selection(), (vcl::TGridRect{1, row, 3, row}));
}

void FindWindowTest::wrapsRoundToTheCurrentRow() {
    QList<Entry> entries = Plain(5);
    // Index 0 is row 1 and index 3 is row 4; the matches sit in different columns, so the search
    // must go through whole rows.
    entries[0][0] = "tape one";
    entries[3][2] = "tape two";
    Start(entries);
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    QTest::keyClick(&grid, Qt::Key_Down); // row 2
    OpenFind();
    // From row 2: row 4, then round to row 1, then row 4 again.
    for (int expected : {4, 1, 4}) {
        Find("tape");
        QCOMPARE(grid.Row(), expected);
        QCOMPARE(grid.Selection(), (vcl::TGridRect{1, expected, 3, expected}));
    }
    // Enter again looks for the same text.
    QTest::keyClick(Form4->LabeledEdit1, Qt::Key_Return);
    QCOMPARE(grid.Row(), 1);
    // "Найти" clicked does the same as Enter.
    QTest::mouseClick(Form4->BitBtn1, Qt::LeftButton);
    QCOMPARE(grid.Row(), 4);
}

void FindWindowTest::aSingleMatchIsFoundAgain() {
    QList<Entry> entries = Plain(3);
    // Row 2. The first find gets there from row 1; the later ones go 3, 1, 2 and come back to it.
    entries[1][1] = "tape";
    Start(entries);
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    OpenFind();
    Find("tape");
    QCOMPARE(grid.Row(), 2);
    // The search ends at the current row itself, so its own match is found again.
    for (int i = 0; i < 2; ++i) {
        QTest::keyClick(Form4->LabeledEdit1, Qt::Key_Return);
        QCOMPARE(grid.Row(), 2);
        QCOMPARE(grid.Selection(), (vcl::TGridRect{1, 2, 3, 2}));
        QCOMPARE(Form4->Label1->Caption(), QString());
    }
}

void FindWindowTest::noMatchLeavesTheGridAsItWas() {
    QList<Entry> entries = Plain(40);
    // One match on row 31, so that the grid is shown to be searchable once the two failing texts
    // have been tried.
    entries[30][0] = "tape";
    Start(entries);
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    // A rectangle the user selected, somewhere down the grid.
    grid.SetTopRow(20);
    grid.SetCurrent(2, 24);
    // Shift+Down extends the selection from row 24 to 25 and takes the current cell along, hence
    // row 25 in the checks below.
    QTest::keyClick(&grid, Qt::Key_Down, Qt::ShiftModifier);
    const vcl::TGridRect selection = grid.Selection();
    // Read after the key rather than assumed to be 20, because moving the current cell may scroll
    // the grid.
    const int top = grid.TopRow();
    OpenFind();
    // "tape two" begins like the entry on row 31 but is longer than it: a part of the text is not
    // enough for a match.
    for (const char* text : {"nowhere", "tape two"}) {
        Find(text);
        QCOMPARE(Form4->Label1->Caption(), kNotFound);
        QCOMPARE(grid.Row(), 25);
        QCOMPARE(grid.Col(), 2);
        QCOMPARE(grid.Selection(), selection);
        QCOMPARE(grid.TopRow(), top);
    }
    // A match afterwards says nothing any more.
    Find("TAPE");
    QCOMPARE(grid.Row(), 31);
    QCOMPARE(Form4->Label1->Caption(), QString());
}

void FindWindowTest::emptyTextFindsNothing() {
    Start(Plain(5));
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    QTest::keyClick(&grid, Qt::Key_Down);
    // Column 2 makes a wrong match visible: a found row would move the current cell to column 1.
    QTest::keyClick(&grid, Qt::Key_Right);
    OpenFind();
    // A failed search first, so that there is a message for the empty search to clear.
    Find("nowhere");
    QCOMPARE(Form4->Label1->Caption(), kNotFound);
    // Every string contains the empty one, so a plain "contains" test would accept the next row
    // and move to row 3. The empty text therefore has to be a case of its own.
    Find(QString());
    QCOMPARE(Form4->LabeledEdit1->text(), QString());
    QCOMPARE(Form4->Label1->Caption(), QString());
    QCOMPARE(grid.Row(), 2);
    QCOMPARE(grid.Col(), 2);
    QCOMPARE(grid.Selection(), (vcl::TGridRect{2, 2, 2, 2}));
    QVERIFY(Form4->isVisible());
}

void FindWindowTest::scrollsTheLeastToShowTheRow() {
    QList<Entry> entries = Plain(100);
    // Rows 60 and 3. From row 1 the finds go 3, 60, 3, 60.
    entries[59][0] = "tape";
    entries[2][0] = "tape";
    Start(entries);
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    const int visible = grid.VisibleRowCount();
    // Bounds the steps below rely on: row 3 must be in view while row 1 is at the top, and row 60
    // must not be.
    QVERIFY(visible > 2 && visible < 50);
    OpenFind();
    // A row in view: nothing scrolls.
    Find("tape");
    QCOMPARE(grid.Row(), 3);
    QCOMPARE(grid.TopRow(), 1);
    // Down the grid: the row comes in at the bottom, as by the arrow keys.
    QTest::keyClick(Form4->LabeledEdit1, Qt::Key_Return);
    QCOMPARE(grid.Row(), 60);
    // The last row in view is the top row plus the visible count less one. With 20 rows visible,
    // row 60 at the bottom puts row 41 at the top.
    QCOMPARE(grid.TopRow(), 60 - visible + 1);
    // Round to the top: it comes in at the top.
    QTest::keyClick(Form4->LabeledEdit1, Qt::Key_Return);
    QCOMPARE(grid.Row(), 3);
    QCOMPARE(grid.TopRow(), 3);
    // Scrolled by the user to where the next one is in view: nothing scrolls.
    grid.SetTopRow(58);
    QTest::keyClick(Form4->LabeledEdit1, Qt::Key_Return);
    QCOMPARE(grid.Row(), 60);
    // A search that put the found row at an edge whatever the view would have changed the top row
    // here.
    QCOMPARE(grid.TopRow(), 58);
}

void FindWindowTest::readsTheGridNeverTheFile() {
    QList<Entry> entries = Plain(3);
    entries[2][0] = "tape";
    Start(entries);
    // What the grid shows is what is searched, whatever the file holds by now.
    QVERIFY(QFile::remove(app_->Path()));
    OpenFind();
    Find("tape");
    QCOMPARE(Form1->StringGrid1->Row(), 3);
    QVERIFY(!QFile::exists(app_->Path()));
    Find("nowhere");
    QVERIFY(!QFile::exists(app_->Path()));
}

void FindWindowTest::ctrlFShowsTheWindowWithItsTextSelected() {
    Start(Plain(3));
    OpenFind();
    QCOMPARE(Form4->LabeledEdit1->text(), QString());
    Find("name");
    // "Назад" hides the window without clearing the field; the next steps look for the text it
    // kept.
    QTest::mouseClick(Form4->BitBtn2, Qt::LeftButton);
    QVERIFY(!Form4->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(Form1));

    // Shown again: the last text, selected, so that typing replaces it.
    OpenFind();
    QCOMPARE(Form4->LabeledEdit1->text(), QString("name"));
    QCOMPARE(Form4->LabeledEdit1->selectedText(), QString("name"));
    // Typed without selecting first: without the selection the result would be a mix of both
    // words.
    TypeText(Form4->LabeledEdit1, "disk");
    QCOMPARE(Form4->LabeledEdit1->text(), QString("disk"));

    // Ctrl+F while the window is shown activates it.
    Form1->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(Form1));
    QTest::keyClick(Form1->StringGrid1, Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(Form4));
    QVERIFY(Form1->isVisible());

    // With the Russian layout on, the key of F may come as its letter there.
    QTest::keyClick(Form4->LabeledEdit1, Qt::Key_Escape);
    QVERIFY(!Form4->isVisible());
    // Qt gives a letter key the code of its capital, here U+0410, the Cyrillic А that shares a key
    // with F on the Russian layout. Only the press is sent, and that must be enough to open the
    // window.
    QTest::sendKeyEvent(QTest::Press, Form1->StringGrid1, static_cast<Qt::Key>(0x0410),
                        QString::fromUtf8("а"), Qt::ControlModifier);
    QVERIFY(Form4->isVisible());
}

void FindWindowTest::f3FindsWithoutTheWindow() {
    QList<Entry> entries = Plain(4);
    // Rows 2 and 4 hold the text, so from either of them F3 has another row to go to.
    entries[1][2] = "tape";
    entries[3][2] = "tape";
    Start(entries);
    vcl::TStringGrid& grid = *Form1->StringGrid1;

    // No text yet: F3 shows the window instead.
    QTest::keyClick(&grid, Qt::Key_F3);
    QVERIFY(Form4->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form4->LabeledEdit1));
    Find("tape");
    QCOMPARE(grid.Row(), 2);
    QTest::keyClick(Form4->LabeledEdit1, Qt::Key_Escape);
    QVERIFY(!Form4->isVisible());
    // The grid must have the focus back before F3 is tried, as a later check says the focus stayed
    // there.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&grid));

    // With a text: the next match, and the window stays hidden.
    QTest::keyClick(&grid, Qt::Key_F3);
    QCOMPARE(grid.Row(), 4);
    QVERIFY(!Form4->isVisible());
    QTest::keyClick(&grid, Qt::Key_F3);
    QCOMPARE(grid.Row(), 2);
    QCOMPARE(grid.Selection(), (vcl::TGridRect{1, 2, 3, 2}));
    QVERIFY(!Form4->isVisible());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&grid));

    // Shift+F3 and the like are not F3.
    QTest::keyClick(&grid, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(grid.Row(), 2);
    QVERIFY(!Form4->isVisible());

    // Nothing found: the window comes up to say so, and the grid stays.
    Form4->LabeledEdit1->SetText("nowhere");
    QTest::keyClick(&grid, Qt::Key_F3);
    QCOMPARE(grid.Row(), 2);
    QVERIFY(Form4->isVisible());
    QCOMPARE(Form4->Label1->Caption(), kNotFound);
}

void FindWindowTest::leavingKeepsTheRow_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Назад") << "click";
    QTest::newRow("Enter on Назад") << "enter";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("Escape on a button") << "escape on button";
    QTest::newRow("Alt+F4") << "alt+f4";
}

void FindWindowTest::leavingKeepsTheRow() {
    QFETCH(QString, how);
    QList<Entry> entries = Plain(4);
    entries[2][1] = "tape";
    Start(entries);
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    OpenFind();
    Find("tape");
    QCOMPARE(grid.Row(), 3);
    if (how == "click") {
        QTest::mouseClick(Form4->BitBtn2, Qt::LeftButton);
    } else if (how == "enter") {
        // With the focus on "Назад", Enter must press that button and not the form's default one,
        // which would search again.
        Form4->BitBtn2->setFocus();
        QTest::keyClick(Form4->BitBtn2, Qt::Key_Return);
    } else if (how == "escape") {
        QTest::keyClick(Form4->LabeledEdit1, Qt::Key_Escape);
    } else if (how == "escape on button") {
        Form4->BitBtn1->setFocus();
        QTest::keyClick(Form4->BitBtn1, Qt::Key_Escape);
    } else {
        // The key is delivered straight to the field, so the program has to act on Alt+F4 itself,
        // without help from a window manager.
        QTest::keyClick(Form4->LabeledEdit1, Qt::Key_F4, Qt::AltModifier);
    }
    QVERIFY(!Form4->isVisible());
    QVERIFY(Form1->isVisible());
    // Leaving this window must not end the program, even by keys that do so in the main window.
    QVERIFY(!vcl::Application->Terminated());
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(Form1));
    QCOMPARE(grid.Row(), 3);
    QCOMPARE(grid.Selection(), (vcl::TGridRect{1, 3, 3, 3}));
    QCOMPARE(Form4->LabeledEdit1->text(), QString("tape"));
    // Escape in the main window still ends the program, as before.
    QTest::keyClick(&grid, Qt::Key_Escape);
    QVERIFY(vcl::Application->Terminated());
}

void FindWindowTest::findsFromTheCurrentRowAfterADelete() {
    QList<Entry> entries = Plain(5);
    // Rows 1, 2 and 4. Deleting the first entry moves the other two up to rows 1 and 3.
    entries[0][0] = "first";
    entries[1][0] = "tape a";
    entries[3][0] = "tape b";
    Start(entries);
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    OpenFind();
    Find("tape");
    QCOMPARE(grid.Row(), 2);
    QTest::keyClick(Form4->LabeledEdit1, Qt::Key_Return);
    QCOMPARE(grid.Row(), 4);

    // Entry 1 goes: the refill puts the current row back on row 1, where "tape a" now is.
    QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton);
    Form3->LabeledEdit1->SetText("1");
    QTest::mouseClick(Form3->BitBtn1, Qt::LeftButton);
    // Four entries and the header row.
    QCOMPARE(grid.RowCount(), 5);
    QCOMPARE(grid.Row(), 1);
    QCOMPARE(grid.Cell(1, 3), std::string("tape b"));

    // The next find goes on from row 1: "tape b", now on row 3.
    Form4->Show();
    // The find before the delete ended on row 4. Going on from there would wrap to row 1, so
    // landing on row 3 shows that the search starts from the grid's own current row.
    QTest::keyClick(Form4->LabeledEdit1, Qt::Key_Return);
    QCOMPARE(grid.Row(), 3);
    QTest::keyClick(Form4->LabeledEdit1, Qt::Key_Return);
    QCOMPARE(grid.Row(), 1);
}

void FindWindowTest::onlyCodePageCharactersAreTaken() {
    Start(Plain(2));
    OpenFind();
    // ä and 中 are dropped one by one, and the characters around them still get in; Ё and € are
    // taken although they are not ASCII.
    TypeText(Form4->LabeledEdit1, QString::fromUtf8("aä中Ёb€"));
    QCOMPARE(Form4->LabeledEdit1->text(), QString::fromUtf8("aЁb€"));
}

void FindWindowTest::aScreenReaderHearsTheFoundRow() {
    QList<Entry> entries = Plain(4);
    entries[2][0] = "tape";
    Start(entries);
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    OpenFind();

    // The controls are named by their label and captions.
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(Form4->LabeledEdit1);
    // The field has no caption of its own, so its accessible name has to come from the label
    // beside it.
    QCOMPARE(field->text(QAccessible::Name), QString::fromUtf8("Найти"));
    QCOMPARE(QAccessible::queryAccessibleInterface(Form4->BitBtn1)->text(QAccessible::Name),
             QString::fromUtf8("Найти"));
    QCOMPARE(QAccessible::queryAccessibleInterface(Form4->BitBtn2)->text(QAccessible::Name),
             QString::fromUtf8("Назад"));
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(Form4->Label1);
    QCOMPARE(status->role(), QAccessible::StaticText);

    // The status line reads as what it says.
    Find("nowhere");
    QCOMPARE(status->text(QAccessible::Name), kNotFound);
    Find("tape");
    QCOMPARE(status->text(QAccessible::Name), QString());

    // The found row is the table's one selected row, every cell of it selected.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&grid);
    QAccessibleTableInterface* cells = table->tableInterface();
    // The accessible table counts the header as row 0, so its row numbers are those of the grid.
    QCOMPARE(cells->selectedRows(), QList<int>{3});
    QCOMPARE(cells->selectedRowCount(), 1);
    QCOMPARE(cells->selectedCellCount(), 3);
    for (int col = 0; col < 4; ++col) {
        // The number column is part of the table but not of the selection, which makes three
        // selected cells out of four.
        QCOMPARE(cells->cellAt(3, col)->state().selected, col > 0);
        // Row 1 was current before the search and must not still be reported as selected.
        QVERIFY(!cells->cellAt(1, col)->state().selected);
    }

    // Back in the main window, the found row's name cell is the focused one.
    QTest::keyClick(Form4->LabeledEdit1, Qt::Key_Escape);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&grid));
    // The table's focused child has to follow the current cell; otherwise a screen reader would go
    // on reading row 1.
    QCOMPARE(table->focusChild(), cells->cellAt(3, 1));
    QVERIFY(cells->cellAt(3, 1)->state().focused);
    QVERIFY(!cells->cellAt(1, 1)->state().focused);
}

// The Q_OBJECT class is defined in this .cpp file, so its moc output is included right below
// instead of being built from a header.
QTEST_MAIN(FindWindowTest)
#include "tst_findwindow.moc"
