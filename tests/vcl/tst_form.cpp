// The form: keyboard roles of its glyph buttons, Alt+F4, placement, size, font, colour and
// where the focus goes when it is shown.

#include "support/TestApplication.h"

#include "vcl/Application.h"
#include "vcl/BitBtn.h"
#include "vcl/CheckBox.h"
#include "vcl/Colors.h"
#include "vcl/ComboBox.h"
#include "vcl/Form.h"
#include "vcl/FormFont.h"
#include "vcl/Image.h"
#include "vcl/LabeledEdit.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QScreen>
#include <QTest>

namespace {

// A window like the add window: two labelled fields, an OK button, a button without a role
// and, when asked for, a cancel button.
class KeyForm : public vcl::TForm {
public:
    // The two arguments choose which keyboard roles exist. bkCustom as cancelKind stands for no
    // third button at all, and withDefault false gives ok the kind bkRetry, which carries no role,
    // so KeyForm(bkCustom, false) has three controls to press or type in but no key of its own.
    explicit KeyForm(vcl::TBitBtn::TBitBtnKind cancelKind = vcl::TBitBtn::bkNo,
                     bool withDefault = true) {
        setGeometry(325, 128, 289, 161);
        SetColor(vcl::clBackground);
        SetAutoSize(true);
        image = new vcl::TImage(this);
        // The picture spans the whole form and so decides its auto size. The other controls end
        // inside it: the lowest button at 128 + 25 = 153, the rightmost at 192 + 91 = 283, against
        // 289 by 161.
        image->setGeometry(0, 0, 289, 161);
        edit1 = new vcl::TLabeledEdit(this);
        edit1->setGeometry(8, 24, 273, 21);
        edit1->SetEditLabelCaption(QString::fromUtf8("Имя"));
        edit2 = new vcl::TLabeledEdit(this);
        edit2->setGeometry(8, 64, 273, 21);
        edit2->SetEditLabelCaption(QString::fromUtf8("Диск"));
        ok = AddButton(8, 128, 89, withDefault ? vcl::TBitBtn::bkOK : vcl::TBitBtn::bkRetry,
                       okClicks);
        // bkIgnore gives neither the default nor the cancel role, so a click counted here came
        // from the button's own focus and not from a key handled by the form.
        back = AddButton(192, 128, 91, vcl::TBitBtn::bkIgnore, backClicks);
        if (cancelKind != vcl::TBitBtn::bkCustom)
            cancel = AddButton(100, 128, 88, cancelKind, cancelClicks);
        // Comes after all controls are made, since the auto size is taken from them. Tests read
        // the size and the roles of a form that was never shown, so this cannot wait for Show.
        Loaded();
    }

    // Compared next to a single counter: okClicks == 1 together with Clicks() == 1 proves that the
    // key pressed ok once and no other button.
    int Clicks() const { return okClicks + backClicks + cancelClicks; }

    vcl::TImage* image = nullptr;
    vcl::TLabeledEdit* edit1 = nullptr;
    vcl::TLabeledEdit* edit2 = nullptr;
    vcl::TBitBtn* ok = nullptr;
    vcl::TBitBtn* back = nullptr;
    // Stays null when the form was made with bkCustom; tests that use it keep another kind.
    vcl::TBitBtn* cancel = nullptr;
    int okClicks = 0;
    int backClicks = 0;
    int cancelClicks = 0;

private:
    // The counter is taken by reference because the handler outlives this call; it must be a
    // member of the form that owns the button.
    vcl::TBitBtn* AddButton(int left, int top, int width, vcl::TBitBtn::TBitBtnKind kind,
                            int& clicks) {
        auto* button = new vcl::TBitBtn(this);
        button->setGeometry(left, top, width, 25);
        button->SetKind(kind);
        // Capturing a reference parameter by reference binds to the member it refers to, so the
        // handler still counts in the right place after AddButton has returned.
        button->OnClick = [&clicks] { ++clicks; };
        return button;
    }
};

// A bare form of a given size. It leaves Loaded to the test, which first adds controls, moves the
// form or sets its colour and then calls Loaded itself.
class SizedForm : public vcl::TForm {
public:
    SizedForm(QSize size, bool autoSize) {
        resize(size);
        SetAutoSize(autoSize);
    }
};

using Modifiers = Qt::KeyboardModifiers;

} // namespace

// Qt Test runs the private slots in the order declared here. A slot named with _data fills a table
// first, and the slot of the same name then runs once for each row of it, fetching the columns by
// name.
class FormTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void enterInAFieldPressesTheDefaultButton_data();
    void enterInAFieldPressesTheDefaultButton();
    void escapePressesTheCancelButton_data();
    void escapePressesTheCancelButton();
    void modifiersPressNothing_data();
    void modifiersPressNothing();
    void enterOnAFocusedButtonPressesThatOne_data();
    void enterOnAFocusedButtonPressesThatOne();
    void withoutRolesTheKeysPressNothing();
    void aButtonThatCannotBePressedIsNotPressedByItsKey();
    void rolesComeFromTheKinds();
    void altF4_data();
    void altF4();

    void firstShowCentresOnTheDesktop_data();
    void firstShowCentresOnTheDesktop();
    void centredOn_data();
    void centredOn();
    void laterShowsKeepThePlace();
    void framelessAndFixedAtItsAutoSize();
    void autoSizeLeavesOutHiddenControls();
    void withoutAutoSizeTheStoredSizeStays();
    void colourFromTheStoredName();
    void fontIsElevenPixelsWithCyrillic();

    void firstShowFocusesTheFirstControlInTabOrder_data();
    void firstShowFocusesTheFirstControlInTabOrder();
    void laterShowsRestoreTheLastFocus_data();
    void laterShowsRestoreTheLastFocus();
    void hidingTheActiveFormActivatesTheMainForm();
    void showingAVisibleFormKeepsItsFocus();
};

// Runs once, before any other slot; cleanup and the tests with a main form go through
// vcl::Application afterwards.
void FormTest::initTestCase() {
    vcltest::EnsureApplication();
}

// Runs after each data row, also when a failed check left the test early. Forms made with
// CreateForm are not deleted by the tests, so without this they would live on into the next row
// and the first of them would still be there as main form. Forms on the stack are gone by now.
void FormTest::cleanup() {
    vcl::Application->DestroyForms();
}

// The field column is a number that the test turns into a control: 1 and 2 are the labelled
// fields, 3 the check box, 4 the drop-down list.
void FormTest::enterInAFieldPressesTheDefaultButton_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("key");
    QTest::addColumn<Modifiers>("modifiers");

    QTest::newRow("Return in the first field") << 1 << int(Qt::Key_Return) << Modifiers();
    QTest::newRow("Return in the second field") << 2 << int(Qt::Key_Return) << Modifiers();
    // The keypad's Enter carries KeypadModifier by itself, so the form may not take that flag for
    // a held modifier key.
    QTest::newRow("keypad Enter") << 1 << int(Qt::Key_Enter) << Modifiers(Qt::KeypadModifier);
    // A check box is a button too, but Enter is no key of its own.
    QTest::newRow("Return on a check box") << 3 << int(Qt::Key_Return) << Modifiers();
    QTest::newRow("Return on a drop-down list") << 4 << int(Qt::Key_Return) << Modifiers();
}

void FormTest::enterInAFieldPressesTheDefaultButton() {
    QFETCH(int, field);
    QFETCH(int, key);
    QFETCH(Modifiers, modifiers);
    KeyForm form;
    // The two extra controls fit the gap between the second field, which ends at 64 + 21 = 85, and
    // the buttons at 128. They are added after Loaded has run, so the form has to serve controls
    // it did not know then.
    auto* check = new vcl::TCheckBox(&form);
    check->setGeometry(8, 90, 120, 17);
    auto* list = new vcl::TComboBox(&form);
    list->setGeometry(140, 90, 120, 21);
    list->addItems({QStringLiteral("a"), QStringLiteral("b")});
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QWidget* control = field == 1   ? static_cast<QWidget*>(form.edit1)
                       : field == 2 ? static_cast<QWidget*>(form.edit2)
                       : field == 3 ? static_cast<QWidget*>(check)
                                    : static_cast<QWidget*>(list);
    control->setFocus();

    // keyClick sends the key straight to the control. A key the control leaves unhandled goes on
    // to its parent widget, which is how the form comes to see it.
    QTest::keyClick(control, Qt::Key(key), modifiers);
    QCOMPARE(form.okClicks, 1);
    QCOMPARE(form.Clicks(), 1);
    // The key must not have worked on the control as well: the check box is not toggled and the
    // list still stands on its first item.
    QVERIFY(!check->Checked());
    QCOMPARE(list->ItemIndex(), 0);
}

// bkNo and bkCancel must both answer to Escape, and the key must get there from a field, from
// other buttons and from the form with no control in between.
void FormTest::escapePressesTheCancelButton_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("kind");

    QTest::newRow("a field, kind No") << "edit" << int(vcl::TBitBtn::bkNo);
    QTest::newRow("a field, kind Cancel") << "edit" << int(vcl::TBitBtn::bkCancel);
    QTest::newRow("the default button") << "ok" << int(vcl::TBitBtn::bkNo);
    QTest::newRow("a button without role") << "back" << int(vcl::TBitBtn::bkCancel);
    QTest::newRow("the form itself") << "form" << int(vcl::TBitBtn::bkNo);
}

// With the focus on ok or back, Escape must still press cancel and not the focused button, which
// the total of 1 confirms.
void FormTest::escapePressesTheCancelButton() {
    QFETCH(QString, from);
    QFETCH(int, kind);
    KeyForm form(static_cast<vcl::TBitBtn::TBitBtnKind>(kind));
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QWidget* target = from == "edit"   ? static_cast<QWidget*>(form.edit2)
                      : from == "ok"   ? static_cast<QWidget*>(form.ok)
                      : from == "back" ? static_cast<QWidget*>(form.back)
                                       : static_cast<QWidget*>(&form);
    target->setFocus();

    QTest::keyClick(target, Qt::Key_Escape);
    QCOMPARE(form.cancelClicks, 1);
    QCOMPARE(form.Clicks(), 1);
}

void FormTest::modifiersPressNothing_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Modifiers>("modifiers");

    // The names differ in length, but each pair deduces to the same type, a character pointer and
    // a modifier, as a braced list in a range loop requires. The loop yields six rows, such as
    // Shift+Return and Shift+Escape.
    for (const auto& [name, modifier] :
         {std::pair{"Shift", Qt::ShiftModifier}, std::pair{"Ctrl", Qt::ControlModifier},
          std::pair{"Alt", Qt::AltModifier}}) {
        QTest::addRow("%s+Return", name) << int(Qt::Key_Return) << Modifiers(modifier);
        QTest::addRow("%s+Escape", name) << int(Qt::Key_Escape) << Modifiers(modifier);
    }
    // The keypad flag alone lets Enter through; joined with Ctrl it must not, so the flag has to
    // be left out of the comparison rather than switch it off.
    QTest::newRow("Ctrl+keypad Enter")
        << int(Qt::Key_Enter) << Modifiers(Qt::ControlModifier | Qt::KeypadModifier);
}

// The counters are never reset between the two halves, so the second zero covers the field and the
// button alike.
void FormTest::modifiersPressNothing() {
    QFETCH(int, key);
    QFETCH(Modifiers, modifiers);
    KeyForm form;
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.edit1->setFocus();

    QTest::keyClick(form.edit1, Qt::Key(key), modifiers);
    QCOMPARE(form.Clicks(), 0);
    // The same key on a focused button presses nothing either.
    form.back->setFocus();
    QTest::keyClick(form.back, Qt::Key(key), modifiers);
    QCOMPARE(form.Clicks(), 0);
    // The combinations with Escape and Alt must not hide the form either.
    QVERIFY(form.isVisible());
}

void FormTest::enterOnAFocusedButtonPressesThatOne_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");

    QTest::newRow("no role, Return") << "back" << int(Qt::Key_Return);
    QTest::newRow("no role, keypad Enter") << "back" << int(Qt::Key_Enter);
    QTest::newRow("the cancel button") << "cancel" << int(Qt::Key_Return);
    QTest::newRow("the default button") << "ok" << int(Qt::Key_Return);
}

// The focused button goes before the default one: Return on back gives backClicks 1 and okClicks
// 0. The row with ok catches a double press, for if both the button and the form acted on the key,
// Clicks() would be 2.
void FormTest::enterOnAFocusedButtonPressesThatOne() {
    QFETCH(QString, button);
    QFETCH(int, key);
    KeyForm form;
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    vcl::TBitBtn* target = button == "back"     ? form.back
                           : button == "cancel" ? form.cancel
                                                : form.ok;
    target->setFocus();

    QTest::keyClick(target, Qt::Key(key),
                    key == Qt::Key_Enter ? Modifiers(Qt::KeypadModifier) : Modifiers());
    QCOMPARE(form.Clicks(), 1);
    QCOMPARE(button == "back"     ? form.backClicks
             : button == "cancel" ? form.cancelClicks
                                  : form.okClicks,
             1);
}

// Here ok is bkRetry, back is bkIgnore and there is no cancel button, so both role lookups give
// null and the form must cope with that when the keys arrive.
void FormTest::withoutRolesTheKeysPressNothing() {
    KeyForm form(vcl::TBitBtn::bkCustom, false);
    QCOMPARE(form.CancelButton(), nullptr);
    QCOMPARE(form.DefaultButton(), nullptr);
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A text in the field shows whether Escape or Return, finding no button, changed or cleared it
    // instead.
    form.edit1->setText("x");
    form.edit1->setFocus();

    QTest::keyClick(form.edit1, Qt::Key_Escape);
    QTest::keyClick(form.edit1, Qt::Key_Return);
    QCOMPARE(form.Clicks(), 0);
    QVERIFY(form.isVisible());
    QCOMPARE(form.edit1->text(), QString("x"));
}

// The buttons are disabled and hidden only after the form is shown, so a role settled at loading
// is not enough: whether the button can be pressed counts at the time of the key. The key must not
// fall through to back either.
void FormTest::aButtonThatCannotBePressedIsNotPressedByItsKey() {
    KeyForm form;
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.ok->setEnabled(false);
    form.cancel->hide();
    form.edit1->setFocus();

    QTest::keyClick(form.edit1, Qt::Key_Return);
    QTest::keyClick(form.edit1, Qt::Key_Escape);
    QCOMPARE(form.Clicks(), 0);
}

// The roles are known without showing the form. bkOK gives the default role, bkNo and bkCancel the
// cancel role, and the bkRetry of the second form gives none.
void FormTest::rolesComeFromTheKinds() {
    KeyForm withNo(vcl::TBitBtn::bkNo);
    QCOMPARE(withNo.DefaultButton(), withNo.ok);
    QCOMPARE(withNo.CancelButton(), withNo.cancel);
    KeyForm withCancel(vcl::TBitBtn::bkCancel, false);
    QCOMPARE(withCancel.DefaultButton(), nullptr);
    QCOMPARE(withCancel.CancelButton(), withCancel.cancel);
}

void FormTest::altF4_data() {
    QTest::addColumn<bool>("main");
    QTest::newRow("a secondary form is hidden") << false;
    QTest::newRow("the main form ends the program") << true;
}

void FormTest::altF4() {
    QFETCH(bool, main);
    KeyForm* mainForm = nullptr;
    KeyForm* other = nullptr;
    // The order of the two calls matters: the form created first is the main form, whose closing
    // ends the program.
    vcl::Application->CreateForm(mainForm);
    vcl::Application->CreateForm(other);
    KeyForm* form = main ? mainForm : other;
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    form->edit1->setFocus();

    QTest::keyClick(form->edit1, Qt::Key_F4, Qt::AltModifier);
    // Closing hides the form and does not delete it; its click count is still read below.
    QVERIFY(!form->isVisible());
    QCOMPARE(vcl::Application->Terminated(), main);
    QCOMPARE(form->Clicks(), 0);
}

// The sizes are built from the real desktop, so the oversized rows exceed it on any machine. Odd
// differences are halved rounding down: on a width of 1280, a form 301 wide stands at 979 / 2 =
// 489.
void FormTest::firstShowCentresOnTheDesktop_data() {
    QTest::addColumn<QSize>("size");
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();

    QTest::newRow("small") << QSize(289, 161);
    QTest::newRow("odd sizes") << QSize(301, 99);
    QTest::newRow("wider than the desktop") << QSize(desktop.width() + 200, 161);
    QTest::newRow("taller than the desktop") << QSize(289, desktop.height() + 51);
    QTest::newRow("larger every way") << desktop.size() + QSize(300, 300);
}

void FormTest::firstShowCentresOnTheDesktop() {
    QFETCH(QSize, size);
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    SizedForm form(size, false);
    // A stored place that the first show must override; left standing, it would fail the
    // comparison of the position.
    form.move(201, 328);
    form.Loaded();
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // A form larger than the desktop would get a negative offset, for 200 pixels too wide -100,
    // which is raised to 0 so that its top left corner stays on the desktop.
    const QPoint expected(desktop.x() + std::max(0, (desktop.width() - size.width()) / 2),
                          desktop.y() + std::max(0, (desktop.height() - size.height()) / 2));
    QCOMPARE(form.pos(), expected);
    // An oversized form is moved but not shrunk to fit.
    QCOMPARE(form.size(), size);
}

// The first row gives (1280 - 689) / 2 = 295 and (1024 - 289) / 2 = 367. With the desktop starting
// at -1280 the place is -1280 + 935 = -345. In the last row the width does not fit, so x is the
// desktop's own -100, while y is -50 + 95 = 45.
void FormTest::centredOn_data() {
    QTest::addColumn<QRect>("desktop");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("place");

    QTest::newRow("one screen") << QRect(0, 0, 1280, 1024) << QSize(689, 289) << QPoint(295, 367);
    QTest::newRow("two screens side by side")
        << QRect(0, 0, 2560, 1024) << QSize(689, 289) << QPoint(935, 367);
    QTest::newRow("a screen left of the primary one")
        << QRect(-1280, 0, 2560, 1024) << QSize(689, 289) << QPoint(-345, 367);
    QTest::newRow("too large") << QRect(0, 0, 640, 480) << QSize(689, 500) << QPoint(0, 0);
    QTest::newRow("too large, desktop off the origin")
        << QRect(-100, -50, 640, 480) << QSize(689, 289) << QPoint(-100, 45);
}

// CentredOn is static and works on plain rectangles, so layouts of several screens can be checked
// on a machine with one.
void FormTest::centredOn() {
    QFETCH(QRect, desktop);
    QFETCH(QSize, size);
    QFETCH(QPoint, place);
    QCOMPARE(vcl::TForm::CentredOn(desktop, size), place);
}

// Only the first show centres; a place given after it lasts through Hide and Show.
void FormTest::laterShowsKeepThePlace() {
    KeyForm form;
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.move(10, 20);
    form.Hide();
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.pos(), QPoint(10, 20));
}

void FormTest::framelessAndFixedAtItsAutoSize() {
    KeyForm form;
    QVERIFY(form.isWindow());
    QVERIFY(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(form.size(), QSize(289, 161));
    QCOMPARE(form.minimumSize(), QSize(289, 161));
    QCOMPARE(form.maximumSize(), QSize(289, 161));

    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // With minimum and maximum size equal, Qt bounds the request for 400 by 300 back to 289 by
    // 161.
    form.resize(400, 300);
    QCOMPARE(form.size(), QSize(289, 161));
    QCOMPARE(form.frameGeometry(), form.geometry());
}

// Only the shown picture counts, giving 200 by 100; with the hidden one the form would be 450 by
// 350. Loaded runs before the form is shown, when isVisible() is false for both pictures, so that
// alone cannot tell them apart.
void FormTest::autoSizeLeavesOutHiddenControls() {
    SizedForm form(QSize(500, 400), true);
    auto* shown = new vcl::TImage(&form);
    shown->setGeometry(0, 0, 200, 100);
    auto* hidden = new vcl::TImage(&form);
    hidden->setGeometry(150, 50, 300, 300);
    hidden->setVisible(false);
    form.Loaded();
    QCOMPARE(form.size(), QSize(200, 100));
}

// The picture ends at 58 by 58 and would shrink an auto-sized form. Without auto size the form
// keeps its own size but is just as fixed, minimum equal to maximum.
void FormTest::withoutAutoSizeTheStoredSizeStays() {
    SizedForm form(QSize(289, 161), false);
    auto* small = new vcl::TImage(&form);
    small->setGeometry(8, 8, 50, 50);
    form.Loaded();
    QCOMPARE(form.size(), QSize(289, 161));
    QCOMPARE(form.minimumSize(), form.maximumSize());
}

void FormTest::colourFromTheStoredName() {
    SizedForm form(QSize(100, 60), false);
    // As the compiled form description sets it: by the colour's name.
    QVERIFY(form.setProperty("Color", QStringLiteral("clBackground")));
    // setProperty succeeds only for a declared property whose type the value can be converted to,
    // so the name really went through the conversion to a colour.
    QCOMPARE(form.Color(), vcl::clBackground);
    auto* image = new vcl::TImage(&form);
    image->setGeometry(0, 0, 100, 60);
    form.Loaded();
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // The picture control without a picture lets the form's colour through.
    const QImage shot = form.grab().toImage();
    QCOMPARE(shot.pixelColor(50, 30), QColor(0x3A, 0x6E, 0xA5));
    QCOMPARE(shot.pixelColor(1, 1), QColor(0x3A, 0x6E, 0xA5));
}

void FormTest::fontIsElevenPixelsWithCyrillic() {
    KeyForm form;
    const QFont font = form.font();
    // QFontInfo tells of the font that was actually matched, while QFont holds only what was asked
    // for; a missing family would show here and in the family check below.
    QCOMPARE(QFontInfo(font).pixelSize(), 11);
    QCOMPARE(font.weight(), QFont::Normal);
    QVERIFY(!font.italic());
    QCOMPARE(QFontInfo(font).family(), vcl::FormFont::Family());
    QVERIFY(QFontDatabase::families(QFontDatabase::Cyrillic).contains(vcl::FormFont::Family()));
    // The font itself has the letters, not only a fallback.
    const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::Cyrillic);
    QVERIFY(raw.isValid());
    // Ё and № lie outside the run of letters from А to я, so a font with only the basic alphabet
    // would fail on them.
    for (const char16_t letter : {u'Ж', u'я', u'Ё', u'№'})
        QVERIFY2(raw.supportsCharacter(QChar(letter)), qPrintable(QString(QChar(letter))));
    QVERIFY(QFontMetrics(font).inFont(QChar(0x0416)));
    // Every control has the same font.
    QCOMPARE(form.edit1->font(), font);
    QCOMPARE(form.ok->font(), font);
    QCOMPARE(form.edit1->EditLabel()->font(), font);
}

void FormTest::firstShowFocusesTheFirstControlInTabOrder_data() {
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("first");

    QTest::newRow("creation order") << ""
                                    << "edit1";
    QTest::newRow("second field first") << "second field first"
                                        << "edit2";
    QTest::newRow("the first one hidden") << "edit1 hidden"
                                          << "edit2";
    QTest::newRow("the first one disabled") << "edit1 disabled"
                                            << "edit2";
}

// The changes come before Show, because the first show is what chooses the control. The picture is
// created before the fields but is passed over, so edit1 is first in creation order.
void FormTest::firstShowFocusesTheFirstControlInTabOrder() {
    QFETCH(QString, order);
    QFETCH(QString, first);
    KeyForm form;
    if (order == "second field first") {
        // setTabOrder places its second argument after its first, which moves edit1 behind edit2.
        QWidget::setTabOrder(form.edit2, form.edit1);
    } else if (order == "edit1 hidden") {
        form.edit1->setVisible(false);
    } else if (order == "edit1 disabled") {
        form.edit1->setEnabled(false);
    }
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QWidget* expected = first == "edit1" ? form.edit1 : form.edit2;
    // The form's own focus widget is set as soon as it is shown. The application's follows only
    // when the window system activates the window, hence the waiting comparison after it.
    QCOMPARE(form.focusWidget(), expected);
    QTRY_COMPARE(QApplication::focusWidget(), expected);
}

void FormTest::laterShowsRestoreTheLastFocus_data() {
    QTest::addColumn<bool>("elsewhere");
    QTest::newRow("nothing else shown meanwhile") << false;
    QTest::newRow("another window had the focus meanwhile") << true;
}

void FormTest::laterShowsRestoreTheLastFocus() {
    QFETCH(bool, elsewhere);
    KeyForm form;
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Waits until the first show's focus has arrived, so that it cannot come late and undo the
    // move to edit2.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.edit1));
    form.edit2->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.edit2));

    form.Hide();
    QWidget other;
    // Declared after its parent, the field is destroyed before it, so the parent does not delete
    // an object on the stack.
    QLineEdit field(&other);
    if (elsewhere) {
        other.show();
        other.activateWindow();
        field.setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&field));
    }

    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Show has to activate the window as well; otherwise the application's focus would stay in the
    // other window.
    QTRY_COMPARE(QApplication::activeWindow(), &form);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.edit2));
}

// The main form is created and shown first, and its field gets the focus then. Hiding the other
// form must hand activation back to it, and with it that same focus.
void FormTest::hidingTheActiveFormActivatesTheMainForm() {
    KeyForm* main = nullptr;
    KeyForm* other = nullptr;
    vcl::Application->CreateForm(main);
    vcl::Application->CreateForm(other);
    main->Show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    other->Show();
    QVERIFY(QTest::qWaitForWindowExposed(other));
    QTRY_COMPARE(QApplication::activeWindow(), other);

    other->Hide();
    QTRY_COMPARE(QApplication::activeWindow(), main);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(main->edit1));
}

// Show on a visible form counts neither as a first show, which would focus edit1, nor as a return,
// so back keeps the focus.
void FormTest::showingAVisibleFormKeepsItsFocus() {
    KeyForm form;
    form.Show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.back->setFocus();
    form.Show();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.back));
    QVERIFY(form.isVisible());
}

// Creates the QApplication that widgets need before the test object runs. The moc file is included
// below because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(FormTest)
#include "tst_form.moc"
