// The main window's context menu and its keys: what the menu holds and shows, a right click
// that makes its row current, the keys that open the menu, each item doing what its key does,
// the keys box (F1), and the README's list of keys against the table they all come from.

#include "support/AppFixture.h"

#include "MainCommands.h"
#include "Unit1.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"

#include "vcl/Application.h"
#include "vcl/BitBtn.h"
#include "vcl/LabeledEdit.h"
#include "vcl/PopupMenu.h"
#include "vcl/grid/StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>

namespace {

// Grid row n shows element n - 1: "Новости" is on row 4 until an entry above it is deleted. The
// names differ, so a search for one of them has one match.
const QStringList kEntries{"Кино", "Музыка", "Сказки", "Новости", "Спорт"};

// The exact bytes of the catalogue file: three lines per entry, for name, disk and date, each
// ended by CR LF. Tests compare the file with this to see that an undo restored it byte for byte.
QByteArray Catalogue() {
    QByteArray bytes;
    for (const QString& name : kEntries)
        bytes += FileBytes(name) + "\r\nDVD\r\n2001\r\n";
    return bytes;
}

// The menu's lines as a user reads them: caption, a tab, the key shown, and whether greyed.
QStringList Lines(const QMenu& menu) {
    QStringList lines;
    // Reads this level alone; a submenu gives one line with its own title, and its items need a
    // call of their own.
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            lines << QStringLiteral("-");
            continue;
        }
        // The tab is added even where no key is set, so such a line ends in a tab, as
        // "Сортировка\t" does in the expected lists.
        QString line =
            action->text() + '\t' + action->shortcut().toString(QKeySequence::NativeText);
        if (!action->isEnabled())
            line += QStringLiteral(" (greyed)");
        lines << line;
    }
    return lines;
}

// Finds the first item with exactly this text in this menu, without going into submenus, and gives
// null when there is none. Callers that use the result unchecked rely on the item being there.
QAction* ActionNamed(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// What a command can change that a user sees.
struct Seen {
    // Look fills these fields by position, so the order here and there must stay the same. The
    // four flags stand for Form4, Form5, Form6 and Form7.
    bool findShown = false;
    bool editShown = false;
    bool diskShown = false;
    bool replaceShown = false;
    int row = 0;
    // The whole catalogue file, so that a change which keeps its length still counts as a
    // difference.
    QByteArray data;
    QStringList boxes;
    // A command run from the menu must leave the menu closed, as its key does.
    bool menuShown = false;
    int selectionTop = 0;
    int selectionBottom = 0;
    // Copying changes nothing else in this list, so without the clipboard it would look like a key
    // that did nothing.
    QString clipboard;
    // The comparison takes in every field, so a field added above is compared at once but must
    // also be filled in Look.
    bool operator==(const Seen&) const = default;
};

} // namespace

// The macro specialises a Qt template and so has to stand outside every namespace.
Q_DECLARE_METATYPE(Seen)

namespace QTest {
// QCOMPARE prints a Seen through this when two differ. Each arg() replaces the lowest marker left,
// so the arguments follow the numbers and not the order of the sentence: the fifth goes to %5, the
// menu, and the sixth to %6, the edit window. Qt Test frees the result with delete[], hence
// qstrdup. Of the catalogue just the size is printed.
template <> char* toString(const Seen& seen) {
    return qstrdup(QStringLiteral("find %1, edit %6, disk %7, row %2, data %3 bytes, boxes [%4], "
                                  "menu %5, selection %8 to %9, clipboard %10")
                       .arg(seen.findShown)
                       .arg(seen.row)
                       .arg(seen.data.size())
                       .arg(seen.boxes.join(" | "))
                       .arg(seen.menuShown)
                       .arg(seen.editShown)
                       .arg(seen.diskShown)
                       .arg(seen.selectionTop)
                       .arg(seen.selectionBottom)
                       .arg(seen.clipboard)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

// Tests of the main window's popup menu and of the keys that share its commands. Start shows the
// main window over five entries, a right click or a key asks for the menu, and WaitForMenu must
// follow before its actions are read or clicked. DeleteEntry gives a test something to undo, and
// Look takes a snapshot by which two ways of running a command are compared.
class MainMenuTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void holdsTheCommandsWithTheirKeys();
    void undoIsGreyedWhileThereIsNothingToUndo();
    void redoIsGreyedWhileThereIsNothingToRedo();
    void showAllIsGreyedWithoutAFilter();
    void rightClickMakesItsRowCurrent_data();
    void rightClickMakesItsRowCurrent();
    void keysOpenTheMenuAtTheCurrentCell_data();
    void keysOpenTheMenuAtTheCurrentCell();
    void escapeClosesTheMenuOnly();
    void eachItemDoesWhatItsKeyDoes_data();
    void eachItemDoesWhatItsKeyDoes();
    void groupsAndSubmenusOfTheTable();
    void f1ShowsEveryKey();
    void theBoxSaysEveryKeyTheMenuShows();
    void readmeListsTheKeysOfTheTable();

private:
    void Start();
    void RightClick(const QPoint& viewportPoint);
    void RightClickCell(int col, int row);
    // Reads the global Form1 at each call, so it is valid only after Start and follows the new
    // form when a test replaces app_.
    vcl::TPopupMenu& Menu() const { return *Form1->PopupMenu1; }
    void WaitForMenu();
    void DeleteEntry(const QString& number);
    Seen Look(const MessageBoxCatcher& boxes) const;

    // Made in init and released in cleanup; eachItemDoesWhatItsKeyDoes also replaces it halfway,
    // to start twice from the same state.
    std::unique_ptr<AppFixture> app_;
};

void MainMenuTest::init() {
    app_ = std::make_unique<AppFixture>();
}

void MainMenuTest::cleanup() {
    // Several tests end with the menu still open. It is closed first, while the form it belongs to
    // still exists.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    app_.reset();
}

void MainMenuTest::Start() {
    // Written before the forms are made, so that the grid shows these entries once the window is
    // up.
    app_->WriteData(Catalogue());
    app_->CreateForms();
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    // Keys and clicks follow at once in most tests, so the window system must have handed the grid
    // its focus by now.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->StringGrid1));
}

// A right button pressed and let go where the window system sees it, so that Qt itself turns
// it into the request for a context menu.
void MainMenuTest::RightClick(const QPoint& viewportPoint) {
    // Cells are measured in the grid's viewport, but a click on the window handle needs a point in
    // the whole form. The handle exists once the form has been shown.
    const QPoint inWindow = Form1->StringGrid1->viewport()->mapTo(Form1, viewportPoint);
    QTest::mouseClick(Form1->windowHandle(), Qt::RightButton, {}, inWindow);
}

void MainMenuTest::RightClickCell(int col, int row) {
    const QRect cell = Form1->StringGrid1->CellRect(col, row);
    // An empty rectangle has no centre to click; the click would land somewhere else and the test
    // would fail for the wrong reason.
    QVERIFY(!cell.isEmpty());
    RightClick(cell.center());
}

void MainMenuTest::WaitForMenu() {
    // The menu opens while events are handled, some time after the click. It must be both the
    // active popup and on the screen before a click at an item's place can reach it.
    QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(&Menu()));
    QVERIFY(QTest::qWaitForWindowExposed(&Menu()));
}

void MainMenuTest::DeleteEntry(const QString& number) {
    // Catches message boxes during the deletion, so that an unexpected one is reported below
    // instead of waiting for an answer.
    MessageBoxCatcher boxes;
    QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton);
    Form3->LabeledEdit1->setFocus();
    TypeText(Form3->LabeledEdit1, number);
    QTest::mouseClick(Form3->BitBtn1, Qt::LeftButton);
    QCOMPARE(boxes.Texts(), QStringList());
    // The main window must be active again before the callers send it keys or clicks.
    Form1->Show();
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(Form1));
}

Seen MainMenuTest::Look(const MessageBoxCatcher& boxes) const {
    // By position, in the order of the fields of Seen: a field inserted there needs its value in
    // the same place here.
    return {Form4->isVisible(),
            Form5->isVisible(),
            Form6->isVisible(),
            Form7->isVisible(),
            Form1->StringGrid1->Row(),
            app_->ReadData(),
            boxes.Texts(),
            Menu().isVisible(),
            Form1->StringGrid1->Selection().Top,
            Form1->StringGrid1->Selection().Bottom,
            QGuiApplication::clipboard()->text()};
}

void MainMenuTest::holdsTheCommandsWithTheirKeys() {
    Start();
    RightClickCell(1, 2);
    WaitForMenu();
    // On a fresh start there is no filter and nothing to undo or redo, so those three commands are
    // greyed. "Повторы" and "Сортировка" show no key at this level.
    QCOMPARE(Lines(Menu()), QStringList({"Изменить…\tF2",
                                         "Найти…\tCtrl+F",
                                         "Найти далее\tF3",
                                         "Заменить…\tCtrl+H",
                                         "Показать все\tCtrl+Shift+F (greyed)",
                                         "Повторы\t",
                                         "Отменить\tCtrl+Z (greyed)",
                                         "Повторить\tCtrl+Y (greyed)",
                                         "-",
                                         "Вырезать\tCtrl+X",
                                         "Копировать\tCtrl+C",
                                         "Вставить\tCtrl+V",
                                         "Удалить выделенные\tDel",
                                         "Выделить всё\tCtrl+A",
                                         "-",
                                         "Сортировка\t",
                                         "-",
                                         "Добавить с диска…\tCtrl+D",
                                         "Диски…\tCtrl+K",
                                         "Импорт из CSV…\tCtrl+I",
                                         "Экспорт в CSV…\tCtrl+E",
                                         "-",
                                         "Клавиши\tF1"}));
    // An action can have a shortcut that Qt does not draw in a context menu. Lines reads just the
    // shortcut, so whether it is drawn is checked here.
    for (const QAction* action : Menu().actions())
        QVERIFY(action->isSeparator() || action->isShortcutVisibleInContextMenu());
}

void MainMenuTest::undoIsGreyedWhileThereIsNothingToUndo() {
    Start();
    const QString undo = QStringLiteral("Отменить");
    RightClickCell(1, 1);
    WaitForMenu();
    QVERIFY(!ActionNamed(Menu(), undo)->isEnabled());
    // An open popup takes the mouse and keyboard input, so it has to go before DeleteEntry clicks
    // buttons.
    Menu().close();

    // The same item must come up enabled at the next opening: its state follows what can be undone
    // at that moment.
    DeleteEntry("2");
    RightClickCell(1, 1);
    WaitForMenu();
    QVERIFY(ActionNamed(Menu(), undo)->isEnabled());
    Menu().close();

    // Undone, there is nothing left to undo.
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Z, Qt::ControlModifier);
    // The undo has to give back the original file exactly, or the check of the greyed item would
    // say little.
    QCOMPARE(app_->ReadData(), Catalogue());
    RightClickCell(1, 1);
    WaitForMenu();
    QVERIFY(!ActionNamed(Menu(), undo)->isEnabled());
}

void MainMenuTest::redoIsGreyedWhileThereIsNothingToRedo() {
    Start();
    const QString redo = QStringLiteral("Повторить");
    // Opens the menu anew for each question, since the state shown belongs to one opening, and
    // closes it so that the next key reaches the grid.
    const auto enabled = [&] {
        RightClickCell(1, 1);
        WaitForMenu();
        const bool is = ActionNamed(Menu(), redo)->isEnabled();
        Menu().close();
        return is;
    };
    DeleteEntry("2");
    // A delete can be undone but not redone; redo becomes possible after the undo below.
    QVERIFY(!enabled());
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(app_->ReadData(), Catalogue());
    QVERIFY(enabled());
    // Redone, there is nothing left to redo.
    QTest::keyClick(Form1->StringGrid1, Qt::Key_Y, Qt::ControlModifier);
    // Redoing repeats the delete in the file, so its bytes differ from the full catalogue once
    // more.
    QVERIFY(app_->ReadData() != Catalogue());
    QVERIFY(!enabled());
}

// "Показать все" is there only while the find window's filter narrows the grid.
void MainMenuTest::showAllIsGreyedWithoutAFilter() {
    Start();
    const QString showAll = QStringLiteral("Показать все");
    // Clicks row 1, which exists with the filter on as well, because the text used below matches
    // one entry.
    auto enabled = [&] {
        RightClickCell(1, 1);
        WaitForMenu();
        const bool on = ActionNamed(Menu(), showAll)->isEnabled();
        Menu().close();
        return on;
    };
    QVERIFY(!enabled());
    // Both controls are set while the find window is hidden; the filter has to act on them without
    // the window being shown.
    Form4->LabeledEdit1->setText(QStringLiteral("Новости"));
    Form4->CheckBox1->SetChecked(true);
    QVERIFY(enabled());
    QTest::keyClick(Form1->StringGrid1, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    // The command clears the check box too, so the find window and the grid agree on whether a
    // filter is on.
    QVERIFY(!Form4->CheckBox1->Checked());
    QVERIFY(!enabled());
}

void MainMenuTest::rightClickMakesItsRowCurrent_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("currentRow");

    // The test starts from row 4. A click on an entry's row, its number included, makes that row
    // current; a click on the header or below the entries leaves row 4 current.
    QTest::newRow("a name") << "cell" << 1 << 3 << 3;
    QTest::newRow("a date") << "cell" << 3 << 2 << 2;
    QTest::newRow("the current row") << "cell" << 2 << 4 << 4;
    QTest::newRow("a row's number") << "cell" << 0 << 5 << 5;
    QTest::newRow("the header row") << "cell" << 2 << 0 << 4;
    QTest::newRow("below the last row") << "below" << 1 << 5 << 4;
}

void MainMenuTest::rightClickMakesItsRowCurrent() {
    QFETCH(QString, where);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(int, currentRow);
    Start();
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    // Away from row 1, where the grid starts, so that a row left alone differs from one reset to
    // the start.
    grid.SetCurrent(2, 4);

    if (where == "cell") {
        RightClickCell(col, row);
    } else {
        const QRect last = grid.CellRect(col, row);
        // 30 pixels under the lower edge of row 5, in the empty part of the grid, where the menu
        // must still open.
        RightClick(last.bottomLeft() + QPoint(4, 30));
    }
    WaitForMenu();
    QCOMPARE(grid.Row(), currentRow);
    // The row alone is selected, as after a left click.
    QCOMPARE(grid.Selection().Top, currentRow);
    // Top and bottom both equal the current row, so a right click leaves no block of several rows
    // selected.
    QCOMPARE(grid.Selection().Bottom, currentRow);
}

void MainMenuTest::keysOpenTheMenuAtTheCurrentCell_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    // A key of 0 marks the case where no key is sent and the test delivers the context menu
    // request itself.
    QTest::newRow("Menu in the grid") << "grid" << int(Qt::Key_Menu) << 0;
    QTest::newRow("Shift+F10 in the grid") << "grid" << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    QTest::newRow("Menu on a button") << "button" << int(Qt::Key_Menu) << 0;
    QTest::newRow("Shift+F10 on a button")
        << "button" << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    // Where the system turns a key into the request itself, as Windows does.
    QTest::newRow("the system's request") << "grid" << 0 << 0;
}

void MainMenuTest::keysOpenTheMenuAtTheCurrentCell() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Start();
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    // Neither the first cell nor the place of the request below, so the menu's position shows
    // which cell it was taken from.
    grid.SetCurrent(2, 3);
    QWidget* target = &grid;
    if (focus == "button") {
        // With the focus on a button, the menu must still open at the grid's current cell and not
        // at the button.
        target = Form1->BitBtn1;
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
    }

    if (key != 0) {
        QTest::keyClick(target, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    } else {
        // The request carries the point (1, 1), near the grid's corner. For a request from the
        // keyboard that point must be ignored in favour of the current cell.
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(1, 1),
                                  grid.mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(&grid, &request);
    }
    WaitForMenu();
    // The menu's top left corner sits on the lower left corner of cell (2, 3), so the cell itself
    // stays readable.
    QCOMPARE(Menu().pos(), grid.viewport()->mapToGlobal(grid.CellRect(2, 3).bottomLeft()));
    QCOMPARE(grid.Row(), 3);
    // The full menu, separators counted: the same 23 lines as in holdsTheCommandsWithTheirKeys.
    QCOMPARE(Menu().actions().size(), 23);
}

void MainMenuTest::escapeClosesTheMenuOnly() {
    Start();
    RightClickCell(1, 2);
    WaitForMenu();
    QTest::keyClick(&Menu(), Qt::Key_Escape);
    QTRY_VERIFY(!Menu().isVisible());
    // Escape ends the program from the main window, so the menu has to use the key up and not let
    // it through.
    QVERIFY(!vcl::Application->Terminated());
    QVERIFY(Form1->isVisible());
    // Closing the menu does not take back the row that the right click made current.
    QCOMPARE(Form1->StringGrid1->Row(), 2);
}

void MainMenuTest::eachItemDoesWhatItsKeyDoes_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Whether the delete is undone first, so that there is something to redo.
    QTest::addColumn<bool>("undone");

    const int ctrl = Qt::ControlModifier;
    // Keys and modifiers are stored as int and turned back into Qt's types in the test. The item
    // texts must match the menu letter for letter, the "…" included.
    QTest::newRow("edit") << "Изменить…" << int(Qt::Key_F2) << 0 << false;
    QTest::newRow("find") << "Найти…" << int(Qt::Key_F) << ctrl << false;
    QTest::newRow("find next") << "Найти далее" << int(Qt::Key_F3) << 0 << false;
    QTest::newRow("replace") << "Заменить…" << int(Qt::Key_H) << ctrl << false;
    QTest::newRow("undo") << "Отменить" << int(Qt::Key_Z) << ctrl << false;
    QTest::newRow("redo") << "Повторить" << int(Qt::Key_Y) << ctrl << true;
    // A second key of the same command. The menu shows Ctrl+Y beside it, but both keys must leave
    // what the item leaves.
    QTest::newRow("redo, Ctrl+Shift+Z")
        << "Повторить" << int(Qt::Key_Z) << int(ctrl | Qt::ShiftModifier) << true;
    QTest::newRow("cut") << "Вырезать" << int(Qt::Key_X) << ctrl << false;
    QTest::newRow("copy") << "Копировать" << int(Qt::Key_C) << ctrl << false;
    QTest::newRow("paste") << "Вставить" << int(Qt::Key_V) << ctrl << false;
    QTest::newRow("delete the selected")
        << "Удалить выделенные" << int(Qt::Key_Delete) << 0 << false;
    QTest::newRow("select all") << "Выделить всё" << int(Qt::Key_A) << ctrl << false;
    QTest::newRow("a disk's contents") << "Добавить с диска…" << int(Qt::Key_D) << ctrl << false;
    // The CSV commands open a file dialog, which tst_csv answers for their keys.
    QTest::newRow("keys") << "Клавиши" << int(Qt::Key_F1) << 0 << false;
}

// The same start each way: a find's text set and a delete to undo; then the key in one run,
// the item in another, and both must leave the same.
void MainMenuTest::eachItemDoesWhatItsKeyDoes() {
    QFETCH(QString, item);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, undone);

    // Brings either run to the same state. Deleting entry 1 gives undo something to do and moves
    // "Новости" to row 3, so that find next has somewhere to go from row 1; with the delete
    // undone, that entry is on row 4 again.
    const auto prepare = [this, undone] {
        Start();
        DeleteEntry("1");
        if (undone)
            Form1->Undo();
        Form4->LabeledEdit1->setText(QStringLiteral("Новости"));
        // The clipboard belongs to the whole process and outlives the fixture. Left alone, a copy
        // made by the key in the first run would already be there in the second.
        QGuiApplication::clipboard()->clear();
        Form1->StringGrid1->SetCurrent(1, 1);
        // F2 and Enter are the grid's keys.
        Form1->activateWindow();
        Form1->StringGrid1->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->StringGrid1));
    };

    prepare();
    Seen before;
    Seen byKey;
    {
        // The catcher lives in a block of its own, so that it is gone before the forms are
        // destroyed and before the second run makes its own.
        MessageBoxCatcher boxes;
        before = Look(boxes);
        QTest::keyClick(Form1->StringGrid1, static_cast<Qt::Key>(key),
                        Qt::KeyboardModifiers(modifiers));
        byKey = Look(boxes);
    }
    // Without this, a key and an item that both did nothing would compare equal and pass.
    QVERIFY2(!(byKey == before), "the key did nothing");
    // Released before the new one is made: a plain assignment would build the second fixture while
    // the first, with its forms and file, was still alive.
    app_.reset();
    app_ = std::make_unique<AppFixture>();

    prepare();
    // Made after prepare, because DeleteEntry uses a catcher of its own.
    MessageBoxCatcher boxes;
    RightClickCell(1, 1);
    WaitForMenu();
    QAction* action = ActionNamed(Menu(), item);
    QVERIFY(action);
    // A click on a greyed item does nothing, and the comparison below would then report a
    // difference without its cause.
    QVERIFY(action->isEnabled());
    QTest::mouseClick(&Menu(), Qt::LeftButton, {}, Menu().actionGeometry(action).center());
    // Tried repeatedly, since the menu may still be closing and the command still running just
    // after the click.
    QTRY_COMPARE(Look(boxes), byKey);
}

// Commands to come (sorting, the CSV files) are rows of the same table: a submenu for the rows
// that name it, a separator between groups, the checked choice, the greyed command.
void MainMenuTest::groupsAndSubmenusOfTheTable() {
    Start();
    // Makes CanUndo true, which the table below uses twice: to enable "Отменить" and to check "По
    // номеру".
    DeleteEntry("1");
    const QString sort = QStringLiteral("Сортировка");
    // A row gives the name, the submenu if there is one, the group, the keys, a text, the method
    // to run, and then optionally the methods that say whether it is enabled and whether it is
    // checked. A null before the last one means there is no condition for enabling.
    const std::vector<TMainCommand> commands{
        {"Изменить…", {}, 1, {QKeySequence(Qt::Key_F2)}, "edit", &TForm1::Find},
        {"Отменить",
         {},
         1,
         {QKeySequence(Qt::CTRL | Qt::Key_Z)},
         "undo",
         &TForm1::Undo,
         &TForm1::CanUndo},
        {"По номеру",
         sort,
         2,
         {QKeySequence(Qt::CTRL | Qt::Key_1)},
         "1",
         &TForm1::Find,
         nullptr,
         &TForm1::CanUndo},
        {"По имени", sort, 2, {QKeySequence(Qt::CTRL | Qt::Key_2)}, "2", &TForm1::Find},
        {"Экспорт в CSV…", {}, 3, {QKeySequence(Qt::CTRL | Qt::Key_E)}, "csv", &TForm1::Find},
        {{}, {}, 0, {QKeySequence(Qt::Key_Escape)}, "exit"},
        {"Клавиши", {}, 4, {QKeySequence(Qt::Key_F1)}, "keys", &TForm1::ShowKeys},
    };
    // The groups run 1, 1, 2, 2, 3, 0, 4. The row in group 0 has no name and gives no line, nor a
    // separator of its own, which leaves three separators. The two rows of group 2 share one line
    // for their submenu.
    Menu().SetItems(TMainCommands::MenuItems(*Form1, commands));
    QCOMPARE(Lines(Menu()), QStringList({"Изменить…\tF2", "Отменить\tCtrl+Z", "-", "Сортировка\t",
                                         "-", "Экспорт в CSV…\tCtrl+E", "-", "Клавиши\tF1"}));
    // The submenu hangs on the item that bears its name; an ordinary item would give null here.
    const QMenu* submenu = ActionNamed(Menu(), sort)->menu();
    QVERIFY(submenu);
    QCOMPARE(Lines(*submenu), QStringList({"По номеру\tCtrl+1", "По имени\tCtrl+2"}));
    // Checked while its state says so (here: while there is a delete to undo).
    QVERIFY(submenu->actions()[0]->isCheckable());
    QVERIFY(submenu->actions()[0]->isChecked());
    // A row without a method for its checked state must not show a check box at all.
    QVERIFY(!submenu->actions()[1]->isCheckable());
}

void MainMenuTest::f1ShowsEveryKey() {
    Start();
    // Must exist before the key is pressed: it records the box with its text, caption and icon,
    // which are compared below.
    MessageBoxCatcher boxes;
    QTest::keyClick(Form1->StringGrid1, Qt::Key_F1);
    // The whole text, order and line breaks included, so a command added, moved or reworded in the
    // table needs the same change here. Commands with several keys list them with commas, and
    // commands in submenus are listed too.
    QCOMPARE(boxes.Texts(),
             QStringList{"Клавиши главного окна:\n"
                         "\n"
                         "F2, Return, Enter — изменить запись текущей строки, как и двойной "
                         "щелчок по ней.\n"
                         "Ctrl+F — найти запись с текстом в имени, диске или дате.\n"
                         "F3 — найти следующую запись с тем же текстом.\n"
                         "Ctrl+H — заменить текст в полях всех записей или выделенных строк.\n"
                         "Ctrl+Shift+F — показать все записи, сняв отбор.\n"
                         "Ctrl+Shift+D — показать только записи, чьё имя файла есть на двух "
                         "дисках и более, копии рядом.\n"
                         "Ctrl+Shift+U — показать только записи, чьё имя файла есть лишь на "
                         "одном диске.\n"
                         "Ctrl+Z — отменить последнее изменение каталога, и так шаг за шагом.\n"
                         "Ctrl+Y, Ctrl+Shift+Z — повторить изменение, отменённое последним.\n"
                         "Ctrl+X — скопировать выделенные строки и удалить их записи.\n"
                         "Ctrl+C — скопировать выделенные ячейки имени, диска и даты для "
                         "таблицы.\n"
                         "Ctrl+V — добавить записи из скопированного текста или таблицы.\n"
                         "Del — удалить записи выделенных строк.\n"
                         "Ctrl+A — выделить все строки.\n"
                         "Ctrl+1 — показать записи в порядке файла.\n"
                         "Ctrl+2 — упорядочить по имени, второй раз в обратном порядке.\n"
                         "Ctrl+3 — упорядочить по диску, второй раз в обратном порядке.\n"
                         "Ctrl+4 — упорядочить по дате, второй раз в обратном порядке.\n"
                         "Ctrl+D — добавить по записи на каждую папку и файл диска или папки.\n"
                         "Ctrl+K — список дисков: показать, переименовать или удалить диск "
                         "целиком.\n"
                         "Ctrl+I — добавить записи из файла CSV.\n"
                         "Ctrl+E — выгрузить записи в файл CSV в порядке таблицы.\n"
                         "F1 — показать этот список клавиш.\n"
                         "Shift+F10, Menu — открыть меню команд, как правая кнопка мыши на "
                         "таблице.\n"
                         "Esc, Alt+F4 — выйти из программы, как кнопка «Выход»."});
    QCOMPARE(boxes.Captions(), QStringList{ProgramTitle()});
    QCOMPARE(boxes.Icons(), QList<int>{int(QMessageBox::Information)});
    QVERIFY(!vcl::Application->Terminated());
}

// Each key the menu shows beside a command is in the box, on a line of its own.
void MainMenuTest::theBoxSaysEveryKeyTheMenuShows() {
    Start();
    const QString box = TMainCommands::KeysText();
    QStringList keysOfLines;
    // A line of keys has a dash between blanks; the heading and the empty line do not and are
    // skipped. The part before the first dash is split at the commas, so "Ctrl+Y, Ctrl+Shift+Z —
    // …" gives two keys, and a later dash in the description does no harm.
    for (const QString& line : box.split('\n'))
        if (line.contains(QStringLiteral(" — ")))
            keysOfLines += line.section(QStringLiteral(" — "), 0, 0).split(QStringLiteral(", "));

    RightClickCell(1, 1);
    WaitForMenu();
    // Menus still to be read. Submenus join the end of the list as they are met, so keys at any
    // depth are checked.
    QList<const QMenu*> menus{&Menu()};
    int shown = 0;
    while (!menus.isEmpty()) {
        const QMenu* menu = menus.takeFirst();
        for (const QAction* action : menu->actions()) {
            // The line that opens a submenu runs no command, so no key is expected on it.
            if (action->menu()) {
                menus << action->menu();
                continue;
            }
            if (action->isSeparator())
                continue;
            const QString key = action->shortcut().toString(QKeySequence::NativeText);
            // A command without a shortcut gives an empty key, which no line of the box holds, so
            // it fails here: each command in the menu needs a key.
            QVERIFY2(keysOfLines.contains(key), qPrintable(action->text() + " " + key));
            ++shown;
        }
    }
    // An empty menu would pass the loop without a single check.
    QVERIFY(shown > 0);
}

// The README's table of keys, row by row: the keys and the name in the menu, as the program's
// own table has them.
void MainMenuTest::readmeListsTheKeysOfTheTable() {
    // Read from the Qt resources built into the test, so the folder it is run from does not
    // matter.
    QFile readme(QStringLiteral(":/README.md"));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(readme.readAll()).split('\n');
    // The heading must fill its line exactly, without trailing blanks, since the lines are not
    // trimmed for this search.
    const qsizetype heading = lines.indexOf(QStringLiteral("### Keys of the main window"));
    QVERIFY2(heading >= 0, "no heading \"### Keys of the main window\" in README.md");

    QStringList listed;
    bool inTable = false;
    for (qsizetype i = heading + 1; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        // Text between the heading and the table is passed over; the first line after the table
        // that does not start with a bar ends the reading, so later tables in the README do not
        // count.
        if (!line.startsWith('|')) {
            if (inTable)
                break;
            continue;
        }
        inTable = true;
        // Takes off the outer bars and splits at the inner ones: "| a | b | c |" gives three
        // cells. A row must therefore end in a bar and have none inside a cell.
        const QStringList cells = line.mid(1, line.size() - 2).split('|');
        QVERIFY2(cells.size() == 3, qPrintable(line));
        // Skips the header row and the rule below it. The rule's first cell is tested untrimmed,
        // so its dashes must follow the bar directly.
        if (cells[0].trimmed() == QStringLiteral("Keys") ||
            cells[0].startsWith(QStringLiteral("--")))
            continue;
        QString name = cells[1].trimmed();
        // The README may put the menu name in quotation marks; the program's table has it without
        // them.
        name.remove('"');
        listed << cells[0].trimmed() + " / " + name;
    }

    QStringList table;
    for (const TMainCommand& command : TMainCommands::All())
        table << TMainCommands::KeysOf(command) + " / " + command.Name;
    // Compared as whole lists, so the order of the rows counts, and a command missing on either
    // side shows up. Commands without a name in the menu need a row with an empty second cell.
    QCOMPARE(listed, table);
}

// Supplies main() with a QApplication, which the forms need. The moc output comes in below because
// the test class is defined in this .cpp file.
QTEST_MAIN(MainMenuTest)
#include "tst_mainmenu.moc"
