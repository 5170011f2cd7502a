// The compact string list: any line survives exactly, a million of them cost little, and
// Text/SetText give the same lines back.

#include "vcl/StringList.h"

#include <QTest>

#include <string>
#include <vector>

using Lines = std::vector<std::string>;
// Registers the vector with Qt's meta-type system, which addColumn and QFETCH need to carry it as
// a test data column.
Q_DECLARE_METATYPE(Lines)

namespace {

// Copies every line into a string of its own by walking Get from 0 up to Count, so a comparison of
// the result checks order, number and bytes together.
Lines Contents(const vcl::TStringList& list) {
    Lines lines;
    for (std::size_t i = 0; i < list.Count(); ++i)
        lines.emplace_back(list.Get(i));
    return lines;
}

} // namespace

class StringListTest : public QObject {
    Q_OBJECT

private slots:
    void linesSurviveExactly_data();
    void linesSurviveExactly();
    void setTextSplitsAtLineFeeds_data();
    void setTextSplitsAtLineFeeds();
    void readingPastTheEndGivesEmptyTexts();
    void aMillionLines();
    void clearEmptiesAndTheListIsUsableAgain();
};

// No row holds a line feed inside a line: SetText splits there, so such a line would come back
// from the text as two.
void StringListTest::linesSurviveExactly_data() {
    QTest::addColumn<Lines>("lines");

    QTest::newRow("none") << Lines{};
    QTest::newRow("one empty line") << Lines{""};
    QTest::newRow("empty lines only") << Lines{"", "", ""};
    QTest::newRow("empty last line") << Lines{"a", ""};
    QTest::newRow("plain") << Lines{"name", "disk", "date"};
    QTest::newRow("one MiB line") << Lines{"before", std::string(1 << 20, 'x'), "after"};
    // The explicit lengths matter: built from a plain literal, the first string would end at its
    // leading NUL and be empty.
    QTest::newRow("NUL bytes") << Lines{std::string("\0a\0", 3), std::string(1, '\0')};
    QTest::newRow("Ctrl-Z and CR") << Lines{"\x1A", "a\rb", "\r"};
    QTest::newRow("code-page bytes") << Lines{"\xC8\xEC\xFF", "\x98\xFF\x80"};
    // Lengths around the sizes where a stored length takes one more byte, placed so that
    // reading them crosses from one group of sixteen lines to the next.
    Lines lengths(15, "pad");
    // Each pair sits on either side of a power of 128: 127 and 128, 16383 and 16384, 2097151 and
    // 2097152. The fifteen pads take indexes 0 to 14, so the 127-byte line is the sixteenth of its
    // group and the 128-byte line opens the next.
    for (std::size_t length : {127u, 128u, 16383u, 16384u, 2097151u, 2097152u})
        lengths.push_back(std::string(length, 'L'));
    lengths.push_back("last");
    QTest::newRow("lengths of one to four length bytes") << lengths;
}

void StringListTest::linesSurviveExactly() {
    QFETCH(Lines, lines);
    vcl::TStringList list;
    for (const std::string& line : lines)
        list.Add(line);
    QCOMPARE(list.Count(), lines.size());
    QCOMPARE(Contents(list), lines);

    // Through the text and back.
    vcl::TStringList copy;
    // SetText has to replace what the list held; if this line stayed, the comparison below would
    // fail.
    copy.Add("stale");
    // Text has to end the last line with a line feed too. {"a", ""} must become "a\n\n", because
    // "a\n" reads back as the single line "a".
    copy.SetText(list.Text());
    QCOMPARE(Contents(copy), lines);
}

void StringListTest::setTextSplitsAtLineFeeds_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Lines>("lines");

    QTest::newRow("nothing") << QByteArray() << Lines{};
    QTest::newRow("stored initial content") << QByteArray("Memo1") << Lines{"Memo1"};
    QTest::newRow("final line feed") << QByteArray("a\nb\n") << Lines{"a", "b"};
    QTest::newRow("no final line feed") << QByteArray("a\nb") << Lines{"a", "b"};
    QTest::newRow("a line feed only") << QByteArray("\n") << Lines{""};
    QTest::newRow("empty line inside") << QByteArray("a\n\nb") << Lines{"a", "", "b"};
    QTest::newRow("CR stays in the line") << QByteArray("a\r\nb") << Lines{"a\r", "b"};
}

void StringListTest::setTextSplitsAtLineFeeds() {
    QFETCH(QByteArray, text);
    QFETCH(Lines, lines);
    vcl::TStringList list;
    list.SetText(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    QCOMPARE(Contents(list), lines);
}

void StringListTest::readingPastTheEndGivesEmptyTexts() {
    vcl::TStringList list;
    QVERIFY(list.Get(0).empty());
    list.Add("a");
    list.Add("b");
    QCOMPARE(list.Get(1), std::string_view("b"));
    QVERIFY(list.Get(2).empty());
    // The largest index there is: a bounds check that added one to it would wrap round to 0 and
    // let it through.
    QVERIFY(list.Get(static_cast<std::size_t>(-1)).empty());
}

void StringListTest::aMillionLines() {
    constexpr std::size_t count = 1'000'000;
    vcl::TStringList list;
    for (std::size_t i = 0; i < count; ++i)
        list.Add(std::to_string(i * 7919));
    QCOMPARE(list.Count(), count);
    // Reads only after all lines are added, so early lines are checked once the list has grown to
    // its full size. The first difference ends the test and names its index.
    for (std::size_t i = 0; i < count; ++i)
        if (list.Get(i) != std::to_string(i * 7919))
            QFAIL(qPrintable(QStringLiteral("line %1 differs").arg(i)));
}

void StringListTest::clearEmptiesAndTheListIsUsableAgain() {
    vcl::TStringList list;
    for (int i = 0; i < 100000; ++i)
        list.Add("a line of some length");
    list.Clear();
    QCOMPARE(list.Count(), std::size_t(0));
    QVERIFY(list.Get(0).empty());
    QCOMPARE(list.Text(), std::string());

    list.Add("again");
    QCOMPARE(Contents(list), Lines{"again"});
    list.Clear();
    // The second call clears a list that is already empty.
    list.Clear();
    QCOMPARE(list.Count(), std::size_t(0));
}

QTEST_APPLESS_MAIN(StringListTest)
#include "tst_stringlist.moc"
