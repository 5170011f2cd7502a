// The glyph button: its stock pictures, its keyboard role by kind, its click through the
// top-level handler, Enter on it, and its accessible name.

#include "support/TestApplication.h"

#include "textfile/InOutError.h"
#include "vcl/Application.h"
#include "vcl/BitBtn.h"
#include "vcl/StockGlyphs.h"

#include <QAccessible>
#include <QImage>
#include <QTest>

#include <memory>

using Kind = vcl::TBitBtn::TBitBtnKind;
// The role passes through Qt Test's data tables as a QVariant, so its type has to be a known
// metatype before roleByKind_data adds the column.
Q_DECLARE_METATYPE(vcl::TButtonRole)

namespace {

// Stops at the first pixel that isn't fully transparent. An image of zero size gives false, so a
// null picture fails the check too.
bool HasPaintedPixels(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 0)
                return true;
    return false;
}

// QImage's comparison treats images of different formats as unequal, so both sides go through this
// one format first.
QImage Rgba(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Asks the button's icon for the pixmap instead of rendering the widget. The mode follows
// isEnabled(), which is also false when only a parent is disabled.
QImage ShownGlyph(const vcl::TBitBtn& button) {
    return Rgba(button.icon().pixmap(button.iconSize(),
                                     button.isEnabled() ? QIcon::Normal : QIcon::Disabled));
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once per
// row. A new test must be a private slot, or Qt Test won't find it.
class BitBtnTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void stockPictures_data();
    void stockPictures();
    void buttonShowsTheHalfForItsState_data();
    void buttonShowsTheHalfForItsState();
    void customKindHasNoPicture();
    void kindFromTheStoredName();
    void roleByKind_data();
    void roleByKind();

    void everyPressRunsOnClick();
    void aFailingOnClickIsShownAndStaysInside();
    void enterOnTheButton_data();
    void enterOnTheButton();
    void accessibleNameIsTheCaption();
};

void BitBtnTest::initTestCase() {
    vcltest::EnsureApplication();
}

void BitBtnTest::stockPictures_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("height");

    QTest::newRow("OK") << vcl::TBitBtn::bkOK << 18;
    QTest::newRow("Cancel") << vcl::TBitBtn::bkCancel << 18;
    QTest::newRow("Help") << vcl::TBitBtn::bkHelp << 18;
    QTest::newRow("Yes") << vcl::TBitBtn::bkYes << 18;
    QTest::newRow("No") << vcl::TBitBtn::bkNo << 18;
    QTest::newRow("Close") << vcl::TBitBtn::bkClose << 18;
    QTest::newRow("Abort") << vcl::TBitBtn::bkAbort << 18;
    QTest::newRow("Retry") << vcl::TBitBtn::bkRetry << 18;
    QTest::newRow("Ignore") << vcl::TBitBtn::bkIgnore << 18;
    // The one picture that is 19 high: its bitmap is 36 by 19, and each half is 18 by 19.
    QTest::newRow("All, the double tick") << vcl::TBitBtn::bkAll << 19;
}

void BitBtnTest::stockPictures() {
    QFETCH(Kind, kind);
    QFETCH(int, height);

    // Two images side by side in one bitmap.
    QCOMPARE(vcl::StockGlyphs::Bitmap(kind).size(), QSize(2 * 18, height));
    const QImage normal = Rgba(vcl::StockGlyphs::Normal(kind));
    const QImage greyed = Rgba(vcl::StockGlyphs::Greyed(kind));
    QCOMPARE(normal.size(), QSize(18, height));
    QCOMPARE(greyed.size(), QSize(18, height));
    QVERIFY(HasPaintedPixels(normal));
    QVERIFY(HasPaintedPixels(greyed));
    // Catches both calls returning the same half, which the size and pixel checks above would let
    // through.
    QVERIFY(normal != greyed);
}

void BitBtnTest::buttonShowsTheHalfForItsState_data() {
    stockPictures_data();
}

void BitBtnTest::buttonShowsTheHalfForItsState() {
    QFETCH(Kind, kind);
    QFETCH(int, height);
    vcl::TBitBtn button;
    button.setText("Caption");
    button.SetKind(kind);
    // The icon size follows the kind, so the glyph is drawn at its own size and the comparisons
    // below are pixel for pixel.
    QCOMPARE(button.iconSize(), QSize(18, height));
    QCOMPARE(ShownGlyph(button), Rgba(vcl::StockGlyphs::Normal(kind)));

    button.setEnabled(false);
    QCOMPARE(ShownGlyph(button), Rgba(vcl::StockGlyphs::Greyed(kind)));
    // Going back to enabled must bring the normal half back, so the greyed one may not stick.
    button.setEnabled(true);
    QCOMPARE(ShownGlyph(button), Rgba(vcl::StockGlyphs::Normal(kind)));

    // Disabled with its parent, too.
    QWidget parent;
    button.setParent(&parent);
    // Only the parent is disabled here; the button's own setting stays enabled.
    parent.setEnabled(false);
    QCOMPARE(ShownGlyph(button), Rgba(vcl::StockGlyphs::Greyed(kind)));
    // The parent is declared after the button and so is destroyed first, deleting its children.
    // Detaching keeps it from deleting a button that lives on the stack.
    button.setParent(nullptr);
}

void BitBtnTest::customKindHasNoPicture() {
    vcl::TBitBtn button;
    // A stock kind goes first, so that the custom kind has a picture to clear.
    button.SetKind(vcl::TBitBtn::bkOK);
    button.SetKind(vcl::TBitBtn::bkCustom);
    QVERIFY(button.icon().isNull());
    QVERIFY(vcl::StockGlyphs::Bitmap(vcl::TBitBtn::bkCustom).isNull());
}

void BitBtnTest::kindFromTheStoredName() {
    vcl::TBitBtn button;
    // As the compiled form description sets it: by the kind's name.
    QVERIFY(button.setProperty("Kind", QStringLiteral("bkAll")));
    // The name must select the kind and also bring its picture, hence the size check for 18 by 19.
    QCOMPARE(button.Kind(), vcl::TBitBtn::bkAll);
    QCOMPARE(button.iconSize(), QSize(18, 19));
}

void BitBtnTest::roleByKind_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<vcl::TButtonRole>("role");

    // Only OK and Yes take the default role and only Cancel and No the cancel role; the remaining
    // kinds have none.
    QTest::newRow("Custom") << vcl::TBitBtn::bkCustom << vcl::TButtonRole::None;
    QTest::newRow("OK") << vcl::TBitBtn::bkOK << vcl::TButtonRole::Default;
    QTest::newRow("Yes") << vcl::TBitBtn::bkYes << vcl::TButtonRole::Default;
    QTest::newRow("Cancel") << vcl::TBitBtn::bkCancel << vcl::TButtonRole::Cancel;
    QTest::newRow("No") << vcl::TBitBtn::bkNo << vcl::TButtonRole::Cancel;
    QTest::newRow("Help") << vcl::TBitBtn::bkHelp << vcl::TButtonRole::None;
    QTest::newRow("Close") << vcl::TBitBtn::bkClose << vcl::TButtonRole::None;
    QTest::newRow("Abort") << vcl::TBitBtn::bkAbort << vcl::TButtonRole::None;
    QTest::newRow("Retry") << vcl::TBitBtn::bkRetry << vcl::TButtonRole::None;
    QTest::newRow("Ignore") << vcl::TBitBtn::bkIgnore << vcl::TButtonRole::None;
    QTest::newRow("All") << vcl::TBitBtn::bkAll << vcl::TButtonRole::None;
}

void BitBtnTest::roleByKind() {
    QFETCH(Kind, kind);
    QFETCH(vcl::TButtonRole, role);
    vcl::TBitBtn button;
    button.SetKind(kind);
    QCOMPARE(button.Role(), role);
}

void BitBtnTest::everyPressRunsOnClick() {
    vcl::TBitBtn button;
    int clicks = 0;
    button.OnClick = [&clicks] { ++clicks; };
    button.Click();
    // A real press and release between two direct calls: all three must reach the same handler,
    // giving 3.
    QTest::mouseClick(&button, Qt::LeftButton);
    button.Click();
    QCOMPARE(clicks, 3);
}

void BitBtnTest::aFailingOnClickIsShownAndStaysInside() {
    // The probe must exist before the first click, since its texts are compared at the end.
    vcltest::MessageBoxProbe probe;
    vcl::TBitBtn button;
    int clicks = 0;
    button.OnClick = [&clicks] {
        ++clicks;
        // The code ends up in the shown text: 32 gives "I/O error 32." An exception that got out
        // of Click() would fail the test.
        throw textfile::EInOutError(32);
    };
    button.Click();
    // A second click shows that the failure leaves the handler in place and is reported again.
    button.Click();
    QCOMPARE(clicks, 2);
    QCOMPARE(probe.Texts(), (QStringList{"I/O error 32.", "I/O error 32."}));
}

void BitBtnTest::enterOnTheButton_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("clicks");

    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << 1;
    // Keypad Enter arrives with the keypad modifier set, so the button can't simply demand no
    // modifiers, yet Shift must still block the click.
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << 1;
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                  << 0;
    QTest::newRow("a letter") << int(Qt::Key_A) << Qt::KeyboardModifiers() << 0;
}

void BitBtnTest::enterOnTheButton() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, clicks);
    vcl::TBitBtn button;
    int pressed = 0;
    button.OnClick = [&pressed] { ++pressed; };
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));

    // The table holds the key as an int, so it's cast back here.
    QTest::keyClick(&button, Qt::Key(key), modifiers);
    QCOMPARE(pressed, clicks);
}

void BitBtnTest::accessibleNameIsTheCaption() {
    QWidget window;
    // The window owns this button and deletes it, so it is made on the heap.
    auto* button = new vcl::TBitBtn(&window);
    button->setText(QString::fromUtf8("Добавить"));
    // The kind is set after the text and must leave the caption alone.
    button->SetKind(vcl::TBitBtn::bkAll);
    // Qt keeps ownership of the interface, so the test doesn't delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), QString::fromUtf8("Добавить"));
    QCOMPARE(accessible->role(), QAccessible::PushButton);
}

// The test class is declared in a source file, so its moc output has to be included after it.
QTEST_MAIN(BitBtnTest)
#include "tst_bitbtn.moc"
