// The popup menu: its items with their keys shown, separators, submenus, greyed and checked
// items, what a screen reader is told of them, and a chosen item run after the menu has gone;
// and the keys as a form's shortcuts compare them, the Russian layout's letters among them.

#include "support/TestApplication.h"

#include "vcl/Application.h"
#include "vcl/PopupMenu.h"
#include "vcl/ShortCut.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include <stdexcept>

namespace {

// Builds an item from a UTF-8 caption. With no key given the key sequence is empty, and with no
// handler the function is empty too. A caption of "-" stands for a separator.
vcl::TMenuItem Item(const char* caption, QKeySequence key = {},
                    std::function<void()> onClick = {}) {
    vcl::TMenuItem item;
    item.Caption = QString::fromUtf8(caption);
    item.ShortCut = key;
    item.OnClick = std::move(onClick);
    return item;
}

// Looks through the menu's own actions only, not those of its submenus, and returns the first
// match or null. Callers use the result at once, so the caption must be there.
QAction* ActionNamed(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// The menu's lines as a user reads them: caption, a tab and the key shown; "-" for a line.
QStringList Lines(const QMenu& menu) {
    // The tab is added even where an item has no key, so a submenu's line reads as its caption
    // followed by a bare tab.
    QStringList lines;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            lines << QStringLiteral("-");
        else
            lines << action->text() + QLatin1Char('\t') +
                         action->shortcut().toString(QKeySequence::NativeText);
    }
    return lines;
}

} // namespace

class PopupMenuTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void showsItemsWithTheirKeys();
    void greyedAndCheckedItems();
    void aScreenReaderHearsEachItemAndItsKey();
    void aChosenItemRunsOnceTheMenuHasGone();
    void aFailingItemIsShownInTheBox();
    void popupOnAShownMenuKeepsIt();
    void refillingReplacesEveryItem();
    void shortCutsOfTheForm_data();
    void shortCutsOfTheForm();
};

void PopupMenuTest::initTestCase() {
    vcltest::EnsureApplication();
}

void PopupMenuTest::showsItemsWithTheirKeys() {
    QWidget owner;
    vcl::TPopupMenu menu(&owner);
    // Items of its own make an entry a submenu. They are filled in before SetItems, because the
    // braces there copy the entry as it stands.
    vcl::TMenuItem sort = Item("Сортировка");
    sort.Items = {Item("По номеру", QKeySequence(Qt::CTRL | Qt::Key_1)),
                  Item("По имени", QKeySequence(Qt::CTRL | Qt::Key_2))};
    menu.SetItems({Item("Найти…", QKeySequence(Qt::CTRL | Qt::Key_F)),
                   Item("Найти далее", QKeySequence(Qt::Key_F3)), Item("-"), sort, Item("-"),
                   Item("Клавиши", QKeySequence(Qt::Key_F1))});

    QCOMPARE(
        Lines(menu),
        QStringList({QString::fromUtf8("Найти…\tCtrl+F"), QString::fromUtf8("Найти далее\tF3"), "-",
                     QString::fromUtf8("Сортировка\t"), "-", QString::fromUtf8("Клавиши\tF1")}));
    // Qt can leave keys out of context menus, depending on the platform and the application's
    // settings, so each action has to ask for its key to be shown.
    for (const QAction* action : menu.actions())
        QVERIFY(action->isShortcutVisibleInContextMenu());
    QMenu* submenu = ActionNamed(menu, QString::fromUtf8("Сортировка"))->menu();
    QVERIFY(submenu);
    // The submenu's keys are held to the same form as those of the outer menu.
    QCOMPARE(Lines(*submenu), QStringList({QString::fromUtf8("По номеру\tCtrl+1"),
                                           QString::fromUtf8("По имени\tCtrl+2")}));
}

void PopupMenuTest::greyedAndCheckedItems() {
    QWidget owner;
    vcl::TPopupMenu menu(&owner);
    vcl::TMenuItem undo = Item("Отменить", QKeySequence(Qt::CTRL | Qt::Key_Z));
    undo.Enabled = false;
    vcl::TMenuItem sort = Item("Сортировка");
    for (const char* caption : {"По номеру", "По имени", "По диску"}) {
        vcl::TMenuItem choice = Item(caption);
        choice.RadioItem = true;
        // QByteArray compares the characters. Comparing the two const char pointers would compare
        // addresses, which need not be equal for equal literals.
        choice.Checked = QByteArray(caption) == QByteArray("По имени");
        sort.Items.push_back(choice);
    }
    menu.SetItems({undo, sort});

    QVERIFY(!ActionNamed(menu, QString::fromUtf8("Отменить"))->isEnabled());
    QMenu* submenu = ActionNamed(menu, QString::fromUtf8("Сортировка"))->menu();
    QStringList checked;
    for (const QAction* action : submenu->actions()) {
        QVERIFY(action->isCheckable());
        // The exclusive group is what makes the choices behave as radio items: checking one clears
        // the others.
        QVERIFY(action->actionGroup() && action->actionGroup()->isExclusive());
        if (action->isChecked())
            checked << action->text();
    }
    // Comparing the whole list proves both that the right choice is checked and that no second one
    // is.
    QCOMPARE(checked, QStringList{QString::fromUtf8("По имени")});
}

void PopupMenuTest::aScreenReaderHearsEachItemAndItsKey() {
    QWidget owner;
    vcl::TPopupMenu menu(&owner);
    vcl::TMenuItem undo = Item("Отменить", QKeySequence(Qt::CTRL | Qt::Key_Z));
    undo.Enabled = false;
    menu.SetItems({Item("Найти…", QKeySequence(Qt::CTRL | Qt::Key_F)), undo, Item("-"),
                   Item("Клавиши", QKeySequence(Qt::Key_F1))});
    owner.show();
    // Popup has to return while the menu is still open, or the checks below could not look at it.
    menu.Popup(QPoint(10, 10));
    QTRY_VERIFY(menu.isVisible());

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&menu);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::PopupMenu);
    struct Heard {
        QString name;
        QString key;
        bool greyed;
    };
    QList<Heard> heard;
    // Separators are passed over, so the four lines of the menu leave three items, in the order
    // they were given.
    for (int i = 0; i < accessible->childCount(); ++i) {
        QAccessibleInterface* item = accessible->child(i);
        if (item->role() == QAccessible::Separator)
            continue;
        QCOMPARE(item->role(), QAccessible::MenuItem);
        // The bridges tell an item's key as its accelerator text (on the bus, its key binding).
        QVERIFY(item->actionInterface());
        heard.append({item->text(QAccessible::Name), item->text(QAccessible::Accelerator),
                      item->state().disabled != 0});
    }
    QCOMPARE(heard.size(), 3);
    QCOMPARE(heard[0].name, QString::fromUtf8("Найти…"));
    QCOMPARE(heard[0].key, QStringLiteral("Ctrl+F"));
    QVERIFY(!heard[0].greyed);
    QCOMPARE(heard[1].name, QString::fromUtf8("Отменить"));
    QCOMPARE(heard[1].key, QStringLiteral("Ctrl+Z"));
    QVERIFY(heard[1].greyed);
    QCOMPARE(heard[2].name, QString::fromUtf8("Клавиши"));
    QCOMPARE(heard[2].key, QStringLiteral("F1"));
    // An open popup holds the mouse and keyboard, so it is closed before the next test shows its
    // own windows.
    menu.close();
}

void PopupMenuTest::aChosenItemRunsOnceTheMenuHasGone() {
    QWidget owner;
    vcl::TPopupMenu menu(&owner);
    int runs = 0;
    // Starts as true so that the check below passes only if the handler has run and found the menu
    // hidden.
    bool menuShownWhileRunning = true;
    // QFAIL in the second handler returns from that lambda only, but it still marks the test as
    // failed if the wrong item is run.
    menu.SetItems({Item("Найти…", QKeySequence(Qt::CTRL | Qt::Key_F),
                        [&] {
                            ++runs;
                            menuShownWhileRunning = menu.isVisible();
                        }),
                   Item("Клавиши", QKeySequence(Qt::Key_F1), [] { QFAIL("the other item"); })});
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    menu.Popup(owner.mapToGlobal(QPoint(5, 5)));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));

    QAction* find = ActionNamed(menu, QString::fromUtf8("Найти…"));
    // The click goes to the centre of the item's own rectangle, which is known only once the menu
    // has been laid out, hence the wait for it to be shown.
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(find).center());
    // QTRY_COMPARE keeps events going while it waits, so the handler is free to run from the event
    // loop after the menu has closed.
    QTRY_COMPARE(runs, 1);
    QVERIFY(!menuShownWhileRunning);
    QVERIFY(!menu.isVisible());

    // The keyboard chooses as the mouse does.
    menu.Popup(owner.mapToGlobal(QPoint(5, 5)));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    // A menu just opened has no item chosen yet: Down goes to the first one and Return runs it,
    // which brings the count to 2. The same menu object serves both times.
    QTest::keyClick(&menu, Qt::Key_Down);
    QTest::keyClick(&menu, Qt::Key_Return);
    QTRY_COMPARE(runs, 2);
}

void PopupMenuTest::aFailingItemIsShownInTheBox() {
    QWidget owner;
    vcl::TPopupMenu menu(&owner);
    // Qt does not support exceptions passing through its event handling, so the menu must have the
    // error caught before it gets that far.
    menu.SetItems({Item("Экспорт", {}, [] { throw std::runtime_error("Disk full"); })});
    owner.show();
    // Set up before the item is triggered, so that it is already there when the box appears.
    vcltest::MessageBoxProbe boxes;
    menu.Popup(owner.mapToGlobal(QPoint(5, 5)));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    menu.actions().first()->trigger();
    // The box shows the exception's message with a full stop added: "Disk full" becomes "Disk
    // full."
    QTRY_COMPARE(boxes.Texts(), QStringList{QStringLiteral("Disk full.")});
    QCOMPARE(boxes.Boxes().first().icon, QMessageBox::Critical);
}

void PopupMenuTest::popupOnAShownMenuKeepsIt() {
    QWidget owner;
    vcl::TPopupMenu menu(&owner);
    menu.SetItems({Item("Найти…")});
    owner.show();
    menu.Popup(QPoint(40, 50));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    // The position is read back instead of being compared with (40, 50), because Qt may shift a
    // popup to fit the screen.
    const QPoint first = menu.pos();
    // A second call while the menu is open must change nothing: it neither moves to the new point
    // nor closes.
    menu.Popup(QPoint(200, 220));
    QCOMPARE(menu.pos(), first);
    QCOMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(&menu));
    menu.close();
}

void PopupMenuTest::refillingReplacesEveryItem() {
    QWidget owner;
    vcl::TPopupMenu menu(&owner);
    vcl::TMenuItem sort = Item("Сортировка");
    sort.Items = {Item("По номеру")};
    menu.SetItems({Item("Найти…"), sort});
    // The QPointer is taken while the submenu is alive and turns null when it is destroyed, which
    // a plain pointer could not show.
    QPointer<QMenu> oldSubmenu = ActionNamed(menu, QString::fromUtf8("Сортировка"))->menu();
    menu.SetItems({Item("Клавиши", QKeySequence(Qt::Key_F1))});
    QCOMPARE(Lines(menu), QStringList{QString::fromUtf8("Клавиши\tF1")});
    // No events run after the second SetItems, so the old submenu has to be deleted within the
    // call. A deleteLater would still leave it alive here.
    QVERIFY(oldSubmenu.isNull());
    QCOMPARE(menu.findChildren<QMenu*>().size(), 0);
}

// Each row gives a key code, the modifiers held and the sequence expected of them.
void PopupMenuTest::shortCutsOfTheForm_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QKeySequence>("shortCut");

    // Kept as an int, since a value streamed into a row must have exactly its column's type. The
    // casts in the other rows are there for the same reason.
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("Ctrl+F") << int(Qt::Key_F) << ctrl << QKeySequence(Qt::CTRL | Qt::Key_F);
    // The letter here is the Cyrillic А, whose Qt key code is its Unicode value, 0x0410. On the
    // Russian layout it shares a key with the Latin F, so Ctrl with it has to compare equal to
    // Ctrl+F.
    QTest::newRow("Ctrl+A on the Russian layout")
        << 0x0410 << ctrl << QKeySequence(Qt::CTRL | Qt::Key_F);
    QTest::newRow("Ctrl+Ya on the Russian layout")
        << 0x042F << ctrl << QKeySequence(Qt::CTRL | Qt::Key_Z);
    QTest::newRow("Ctrl+Ve on the Russian layout")
        << 0x0412 << ctrl << QKeySequence(Qt::CTRL | Qt::Key_D);
    QTest::newRow("Ctrl+Sha on the Russian layout")
        << 0x0428 << ctrl << QKeySequence(Qt::CTRL | Qt::Key_I);
    QTest::newRow("Ctrl+U on the Russian layout")
        << 0x0423 << ctrl << QKeySequence(Qt::CTRL | Qt::Key_E);
    QTest::newRow("Ctrl+1") << int(Qt::Key_1) << ctrl << QKeySequence(Qt::CTRL | Qt::Key_1);
    QTest::newRow("F3") << int(Qt::Key_F3) << 0 << QKeySequence(Qt::Key_F3);
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier)
                               << QKeySequence(Qt::SHIFT | Qt::Key_F10);
    QTest::newRow("Menu") << int(Qt::Key_Menu) << 0 << QKeySequence(Qt::Key_Menu);
    // The flag tells where the key sits, not that another key is held, so F1 with it is still
    // plain F1.
    QTest::newRow("the keypad's flag is no key held")
        << int(Qt::Key_F1) << int(Qt::KeypadModifier) << QKeySequence(Qt::Key_F1);
    // Ctrl and the Windows key with Z give Ctrl+Z: the Windows key is dropped while Ctrl is kept.
    QTest::newRow("nor is the Windows key")
        << int(Qt::Key_Z) << int(Qt::ControlModifier | Qt::MetaModifier)
        << QKeySequence(Qt::CTRL | Qt::Key_Z);
}

void PopupMenuTest::shortCutsOfTheForm() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QKeySequence, shortCut);
    // The modifiers travel through the table as an int and are turned back into Qt's flags here.
    QCOMPARE(vcl::ShortCut(key, Qt::KeyboardModifiers(modifiers)), shortCut);
}

// The test class is declared in this source file, so the code moc makes for it is included after
// it, at the end.
QTEST_MAIN(PopupMenuTest)
#include "tst_popupmenu.moc"
