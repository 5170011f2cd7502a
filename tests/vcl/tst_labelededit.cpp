// The labelled edit: where its label stands, and the code page its text is kept in, with
// every character the code page cannot hold refused however it comes in.

#include "support/TestApplication.h"
#include "support/Typing.h"

#include "vcl/Colors.h"
#include "vcl/Form.h"
#include "vcl/LabeledEdit.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>

#include <string>

namespace {

// An edit in a shown form, like the add window's first field.
class EditFixture {
public:
    // The caption and bounds are set before Loaded(), as they would be for a form built from a
    // description, and focus comes last, once the form is shown, so that keys can go to the field.
    // The label spacing is left alone, so the 3 pixels the tests below count on are the default.
    EditFixture() {
        form.setGeometry(0, 0, 289, 161);
        edit = new vcl::TLabeledEdit(&form);
        edit->setGeometry(8, 24, 273, 21);
        edit->SetEditLabelCaption(QString::fromUtf8("Имя"));
        form.Loaded();
        form.Show();
        edit->setFocus();
    }

    // Owns the edit through Qt's parent link. A test may still delete the edit itself, since a
    // dying child takes itself off its parent's list.
    vcl::TForm form;
    vcl::TLabeledEdit* edit = nullptr;
};

} // namespace

class LabeledEditTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void labelStandsAboveTheField_data();
    void labelStandsAboveTheField();
    void labelFollowsTheField();
    void labelIsShownAndHiddenWithTheField();
    void captionNamesTheField();
    void colourIsTheFieldsBase();

    void typedTextIsCodePageBytes_data();
    void typedTextIsCodePageBytes();
    void everyByteSurvivesShowing();
    void refusedWhenTyped_data();
    void refusedWhenTyped();
    void refusedWhenInserted_data();
    void refusedWhenInserted();
    void refusedWhenPasted();
    void clearAndLongTexts();
};

// Qt Test calls this once, before the first test function.
void LabeledEditTest::initTestCase() {
    vcltest::EnsureApplication();
}

// The field's bounds, the caption and the gap in pixels. Qt Test runs the function of the same
// name once for each row, and QFETCH needs the very types named here.
void LabeledEditTest::labelStandsAboveTheField_data() {
    QTest::addColumn<QRect>("field");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("spacing");

    QTest::newRow("add window, first field") << QRect(8, 24, 273, 21) << "Имя" << 3;
    QTest::newRow("add window, third field") << QRect(8, 104, 273, 21) << "Дата" << 3;
    QTest::newRow("delete window") << QRect(8, 56, 273, 21) << "Введите номер записи" << 3;
    QTest::newRow("wider spacing") << QRect(30, 60, 100, 21) << "Диск" << 7;
}

void LabeledEditTest::labelStandsAboveTheField() {
    QFETCH(QRect, field);
    QFETCH(QString, caption);
    QFETCH(int, spacing);
    vcl::TForm form;
    form.resize(300, 170);
    auto* edit = new vcl::TLabeledEdit(&form);
    edit->setGeometry(field);
    edit->SetEditLabelCaption(caption);
    edit->SetLabelSpacing(spacing);
    form.Loaded();

    QLabel* label = edit->EditLabel();
    QVERIFY(label);
    QCOMPARE(label->parentWidget(), &form);
    QCOMPARE(label->text(), caption);
    QCOMPARE(label->x(), field.x());
    // The label's bottom edge stands the spacing above the field's top. In the first row the field
    // starts at 24 with a spacing of 3, so the label ends at 21, and one 13 pixels high would
    // start at 8.
    QCOMPARE(label->y() + label->height() + spacing, field.y());
    // Sized to its text in the form's font.
    QCOMPARE(label->size(), label->sizeHint());
    // One line of the form's font and no more: a margin or frame on the label would make it taller
    // and break this.
    QCOMPARE(label->height(), QFontMetrics(form.font()).height());
}

// No events are processed between a change and its check, so the label has to be moved and resized
// within the calls themselves.
void LabeledEditTest::labelFollowsTheField() {
    EditFixture fixture;
    vcl::TLabeledEdit& edit = *fixture.edit;
    QLabel* label = edit.EditLabel();

    edit.move(40, 100);
    QCOMPARE(label->x(), 40);
    QCOMPARE(label->y() + label->height() + 3, 100);

    const int narrow = label->width();
    // A longer caption grows to the right only: the left edge stays at 40 and the bottom at 97.
    edit.SetEditLabelCaption(QString::fromUtf8("Введите номер записи"));
    QVERIFY(label->width() > narrow);
    QCOMPARE(label->x(), 40);
    QCOMPARE(label->y() + label->height() + 3, 100);

    // The font is set on the form, not on the label, which has to take it over. The taller label
    // must grow upwards, or it would run into the field at 100.
    QFont larger = fixture.form.font();
    larger.setPixelSize(20);
    fixture.form.setFont(larger);
    QCOMPARE(label->height(), QFontMetrics(larger).height());
    QCOMPARE(label->y() + label->height() + 3, 100);
}

// The label is the form's child, not the field's, so Qt neither hides nor deletes it along with
// the field. The field has to do both.
void LabeledEditTest::labelIsShownAndHiddenWithTheField() {
    EditFixture fixture;
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.form));
    QLabel* label = fixture.edit->EditLabel();
    QVERIFY(label->isVisible());
    fixture.edit->hide();
    QVERIFY(!label->isVisible());
    fixture.edit->show();
    QVERIFY(label->isVisible());

    // The label goes with its field.
    const QPointer<QLabel> watched = label;
    // Without the field's help the label would live on until the form goes. The QPointer turns
    // null when the label is destroyed.
    delete fixture.edit;
    QVERIFY(watched.isNull());
}

void LabeledEditTest::captionNamesTheField() {
    EditFixture fixture;
    // Qt can name a field for a screen reader after the label whose buddy it is, so this link must
    // hold as well as the text on the screen.
    QCOMPARE(fixture.edit->EditLabel()->buddy(), fixture.edit);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(fixture.edit);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), QString::fromUtf8("Имя"));
    QCOMPARE(fixture.edit->EditLabelCaption(), QString::fromUtf8("Имя"));
}

void LabeledEditTest::colourIsTheFieldsBase() {
    EditFixture fixture;
    // setProperty returns true only for a declared property that accepts the value, so this also
    // proves that a colour's name given as a string is understood.
    QVERIFY(fixture.edit->setProperty("Color", QStringLiteral("clActiveBorder")));
    QCOMPARE(fixture.edit->Color(), vcl::clActiveBorder);
    QCOMPARE(fixture.edit->palette().color(QPalette::Base), QColor(0xD4, 0xD0, 0xC8));
}

// The bytes are those of Windows-1251, written as escapes so that the source file's own encoding
// has no part in the comparison.
void LabeledEditTest::typedTextIsCodePageBytes_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::string>("bytes");

    QTest::newRow("Latin") << "Disk 7, 2003" << std::string("Disk 7, 2003");
    QTest::newRow("Cyrillic") << QString::fromUtf8("Имя") << std::string("\xC8\xEC\xFF");
    // Capitals run from C0 to DF and small letters from E0 to FF, but Ё and ё lie outside these
    // runs, at A8 and B8, so plain arithmetic on the letters would miss them.
    QTest::newRow("whole alphabet ends")
        << QString::fromUtf8("АаЯяЁё") << std::string("\xC0\xE0\xDF\xFF\xA8\xB8");
    QTest::newRow("signs of the upper half")
        << QString::fromUtf8("№€«»") << std::string("\xB9\x88\xAB\xBB");
    QTest::newRow("spaces kept") << "  a  " << std::string("  a  ");
}

// The field gives its text in two forms: text() is Qt's Unicode string, Text() the code page
// bytes.
void LabeledEditTest::typedTextIsCodePageBytes() {
    QFETCH(QString, typed);
    QFETCH(std::string, bytes);
    EditFixture fixture;
    vcltest::Type(fixture.edit, typed);
    QCOMPARE(fixture.edit->text(), typed);
    QCOMPARE(fixture.edit->Text(), bytes);
}

void LabeledEditTest::everyByteSurvivesShowing() {
    EditFixture fixture;
    std::string all;
    // Line feed and carriage return are left out, which leaves 254 bytes. Zero is among them, so
    // the text must be carried by its length and not end at the first zero.
    for (int byte = 0; byte < 256; ++byte)
        if (byte != '\n' && byte != '\r')
            all.push_back(static_cast<char>(byte));
    fixture.edit->SetText(all);
    QCOMPARE(fixture.edit->Text(), all);
    // Each byte is shown as exactly one UTF-16 unit, so positions in the two forms agree.
    QCOMPARE(fixture.edit->text().size(), qsizetype(all.size()));
}

// The second column picks the way in: false sends the text through Type, true through Commit.
void LabeledEditTest::refusedWhenTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("composed");

    QTest::newRow("CJK, a key") << QString::fromUtf8("中") << false;
    QTest::newRow("CJK, composed") << QString::fromUtf8("中文") << true;
    QTest::newRow("outside the Basic Multilingual Plane") << QString::fromUtf8("😀") << true;
    // The code page holds я but not the emoji, and the commit is refused whole: not even the я
    // goes in.
    QTest::newRow("Cyrillic and an emoji, composed") << QString::fromUtf8("я😀") << true;
    QTest::newRow("Latin with diaeresis") << QString::fromUtf8("ü") << false;
    QTest::newRow("Greek") << QString::fromUtf8("λ") << false;
}

void LabeledEditTest::refusedWhenTyped() {
    QFETCH(QString, typed);
    QFETCH(bool, composed);
    EditFixture fixture;
    vcltest::Type(fixture.edit, QString::fromUtf8("Да"));
    if (composed)
        vcltest::Commit(fixture.edit, typed);
    else
        vcltest::Type(fixture.edit, typed);
    // A further good character shows that the field still takes input after a refusal and that the
    // cursor has stayed at the end.
    vcltest::Type(fixture.edit, "!");
    QCOMPARE(fixture.edit->text(), QString::fromUtf8("Да!"));
    QCOMPARE(fixture.edit->Text(), std::string("\xC4\xE0!"));
}

void LabeledEditTest::refusedWhenInserted_data() {
    QTest::addColumn<QString>("inserted");

    QTest::newRow("CJK") << QString::fromUtf8("中");
    QTest::newRow("emoji") << QString::fromUtf8("😀");
    QTest::newRow("a lone surrogate") << QString(QChar(0xD83D));
    // Refused whole as well: the field must not keep "abcd" and drop only the character in the
    // middle.
    QTest::newRow("good text around a bad character") << QString::fromUtf8("ab中cd");
}

void LabeledEditTest::refusedWhenInserted() {
    QFETCH(QString, inserted);
    EditFixture fixture;
    fixture.edit->SetText("abc");
    // The cursor stands between "a" and "b". A refusal has to leave it there, since the good
    // insertion further down is expected at that place.
    fixture.edit->setCursorPosition(1);
    fixture.edit->insert(inserted);
    QCOMPARE(fixture.edit->text(), QString("abc"));
    QCOMPARE(fixture.edit->Text(), std::string("abc"));

    // A good insertion still goes in.
    fixture.edit->insert(QString::fromUtf8("ё"));
    // The literal is split because a hex escape takes in every hex digit after it: written as one,
    // "\xB8bc" would be a single, too large escape.
    QCOMPARE(fixture.edit->Text(), std::string("a\xB8") + "bc");
}

void LabeledEditTest::refusedWhenPasted() {
    EditFixture fixture;
    QClipboard* clipboard = QGuiApplication::clipboard();
    fixture.edit->SetText("abc");
    // False moves the cursor without selecting, so a paste adds to "abc" and does not replace it.
    fixture.edit->end(false);

    clipboard->setText(QString::fromUtf8("x中y"));
    QTest::keyClick(fixture.edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(fixture.edit->text(), QString("abc"));

    clipboard->setText(QString::fromUtf8("Диск"));
    QTest::keyClick(fixture.edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(fixture.edit->Text(), std::string("abc\xC4\xE8\xF1\xEA"));
}

void LabeledEditTest::clearAndLongTexts() {
    EditFixture fixture;
    // Far beyond the 32767 characters a QLineEdit holds by default, so a field that kept that
    // limit would cut the text.
    const std::string longText(100000, '\xE6');
    fixture.edit->SetText(longText);
    QCOMPARE(fixture.edit->Text(), longText);
    vcltest::Type(fixture.edit, "z");
    QCOMPARE(fixture.edit->Text().size(), longText.size() + 1);

    fixture.edit->Clear();
    QCOMPARE(fixture.edit->Text(), std::string());
    QCOMPARE(fixture.edit->text(), QString());
}

QTEST_MAIN(LabeledEditTest)
#include "tst_labelededit.moc"
