/*
 * Checks how texts and dates held as code page bytes are ordered, both one pair or one date at a
 * time and by sorting a whole column. The named cases are written in Unicode, pass through Bytes
 * into column 1 of a cell store, and come back from the column sort as row numbers. The random
 * test sets the column sort against a stable sort built on TSortKey::Compare, so it shows only
 * that the two agree; the named cases are what pin the rules themselves. Each test fills its own
 * store, so they share no state and need no order.
 */
#include "rows/CellStore.h"
#include "rows/ColumnSort.h"
#include "rows/DateKey.h"
#include "rows/SortKey.h"

#include "textfile/CodePage.h"

#include <QString>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using vcl::TSortKey;

namespace {

// The code page's bytes for a text, so that every case names its letters, not their bytes.
std::string Bytes(const QString& text) {
    return textfile::CodePage::Encode(text.toStdU32String());
}

// The way back from Bytes, used only to make a failure message readable.
QString Shown(const std::string& bytes) {
    return QString::fromStdU32String(textfile::CodePage::Decode(bytes));
}

// The rows of one column holding the texts, sorted; the texts in their new order.
QStringList SortedTexts(const QStringList& texts, vcl::TSortKind kind, bool descending) {
    // Rows are numbered from 0 in the order of the texts, so a row number the sort gives back is
    // also an index into texts.
    vcl::TCellStore cells(2, static_cast<int>(texts.size()));
    for (int row = 0; row < texts.size(); ++row)
        cells.Set(1, row, Bytes(texts[row]));
    QStringList sorted;
    for (const int row :
         vcl::TColumnSort::Rows(cells, 1, 0, static_cast<int>(texts.size()), kind, descending))
        sorted << texts[row];
    return sorted;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table
// for the slot of the same name without it, so the two names must change together.
class TestSortOrder : public QObject {
    Q_OBJECT

private slots:
    void textsOrderByTheRules_data();
    void textsOrderByTheRules();
    void textsAlikeByTheRulesAreTies_data();
    void textsAlikeByTheRulesAreTies();
    void datesAreRead_data();
    void datesAreRead();
    void columnOfDates_data();
    void columnOfDates();
    void columnSortIsStableAndEmptyTextsComeLast();
    void columnSortAgreesWithWholeKeys_data();
    void columnSortAgreesWithWholeKeys();
};

// In each pair the first text must sort strictly before the second in ascending order. Pairs that
// are equal by the rules belong in textsAlikeByTheRulesAreTies_data, since they would fail here.
void TestSortOrder::textsOrderByTheRules_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("Russian alphabet") << "абвгд"
                                      << "абвге";
    QTest::newRow("Е before Ё") << "Ель"
                                << "Ёж";
    QTest::newRow("ё before Ж") << "ёж"
                                << "Жаба";
    QTest::newRow("Ё before ж, not by its byte") << "Ёлка"
                                                 << "жук";
    QTest::newRow("И before Й before К") << "Ива"
                                         << "Йод";
    QTest::newRow("Й before К") << "йод"
                                << "Кот";
    QTest::newRow("Ь before Э") << "ь"
                                << "Эхо";
    QTest::newRow("Э before Ю before Я") << "Эхо"
                                         << "юла";
    QTest::newRow("У before Ў") << "Уха"
                                << "ўзор";
    QTest::newRow("Ў before Ф") << "Ўзор"
                                << "фара";
    QTest::newRow("other Cyrillic after Я") << "ящик"
                                            << "Ґанок";
    // Case is looked at only when the letters are all equal: here в against Г decides, though the
    // second text is all capitals.
    QTest::newRow("capital and small alike") << "абв"
                                             << "АБГ";
    QTest::newRow("small and capital alike") << "Ёж"
                                             << "ёлка";
    QTest::newRow("Latin in order") << "apple"
                                    << "Banana";
    QTest::newRow("Latin before Cyrillic") << "Zebra"
                                           << "азбука";
    QTest::newRow("Latin capital before Cyrillic small") << "zz"
                                                         << "а";
    QTest::newRow("digits before Latin") << "9"
                                         << "a";
    QTest::newRow("digits before Cyrillic") << "999"
                                            << "Я";
    QTest::newRow("space before digits") << " 1"
                                         << "0";
    QTest::newRow("punctuation before digits") << "-"
                                               << "0";
    QTest::newRow("number sign before digits") << "№5"
                                               << "1";
    QTest::newRow("space before punctuation") << "a b"
                                              << "a-b";
    QTest::newRow("shorter first") << "Диск"
                                   << "Диск 1";
    // The runs compare as the numbers 2 and 10. Byte by byte the order would be the other way
    // round, as the digit 1 is less than 2.
    QTest::newRow("digit runs by value") << "CD-2"
                                         << "CD-10";
    QTest::newRow("digit runs by value, Cyrillic") << "Диск 9"
                                                   << "Диск 10";
    QTest::newRow("leading zeros do not count") << "CD-007"
                                                << "CD-10";
    // 07 and 7 are the same number, so the comparison goes on behind the runs, where a comes
    // before b.
    QTest::newRow("equal numbers, then the rest") << "CD-07a"
                                                  << "CD-7b";
    // The dot ends a run, so this is 1 and 9 against 1 and 10, not two decimal fractions.
    QTest::newRow("second run decides") << "1.9"
                                        << "1.10";
    QTest::newRow("zero before one") << "0"
                                     << "1";
    // 39 nines against a 1 with 39 zeros: neither number fits a 64-bit integer, so runs can't be
    // compared by converting them to one.
    QTest::newRow("long runs by length") << QString(39, '9') << QString("1") + QString(39, '0');
    QTest::newRow("long runs of one length by value")
        << QString(60, '1') + "9" << QString(60, '1') + "9" + "0";
    // Both runs have 41 digits and differ only in the last, so their length can't decide and no
    // digit may be dropped.
    QTest::newRow("long runs of one length by digits")
        << QString(40, '5') + "4" << QString(40, '5') + "5";
    QTest::newRow("capital before small when equal") << "Абв"
                                                     << "абв";
    // The second letter is the first whose case differs, and its capital is in the first text. The
    // capital В further on no longer counts.
    QTest::newRow("first differing case decides") << "аБв"
                                                  << "абВ";
    QTest::newRow("Latin capital before small") << "Disk"
                                                << "disk";
    // The second text has the capital, yet в before г decides: a difference in letters outweighs
    // any difference in case.
    QTest::newRow("case after the letters") << "абв"
                                            << "Абг";
}

void TestSortOrder::textsOrderByTheRules() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    const std::string a = Bytes(first);
    const std::string b = Bytes(second);
    // Both ways round are checked, because a sort needs the two answers to have opposite signs.
    QVERIFY(TSortKey::Compare(a, b) < 0);
    QVERIFY(TSortKey::Compare(b, a) > 0);
    // Descending turns the letters round but not the case: a capital still comes first.
    const bool caseOnly = first.compare(second, Qt::CaseInsensitive) == 0;
    QCOMPARE(TSortKey::Compare(a, b, true) < 0, caseOnly);
    // The texts go in the wrong way round, so a sort that left the rows where they were would
    // fail.
    QCOMPARE(SortedTexts({second, first}, vcl::TSortKind::Text, false),
             QStringList({first, second}));
}

// Pairs that Compare must call equal, though their bytes may differ.
void TestSortOrder::textsAlikeByTheRulesAreTies_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Identical texts can't show which row came first after sorting; the pairs spelt differently
    // below can.
    QTest::newRow("same text") << "Диск 5"
                               << "Диск 5";
    QTest::newRow("leading zeros") << "CD-007"
                                   << "CD-7";
    QTest::newRow("zero and zeros") << "0"
                                    << "000";
}

void TestSortOrder::textsAlikeByTheRulesAreTies() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    // Exactly 0 is needed: any other sign would let the sort move rows that should keep their
    // order.
    QCOMPARE(TSortKey::Compare(Bytes(first), Bytes(second)), 0);
    // Ties stay in the file's order, both ways round and in both directions.
    for (const bool descending : {false, true}) {
        QCOMPARE(SortedTexts({first, second}, vcl::TSortKind::Text, descending),
                 QStringList({first, second}));
        QCOMPARE(SortedTexts({second, first}, vcl::TSortKind::Text, descending),
                 QStringList({second, first}));
    }
}

// The key is year * 10000 + month * 100 + day, so 12.03.2005 gives 20050312. A part that is not
// given counts as 0: 03.2005 gives 20050300, which puts a bare month before all its days and a
// bare year before all its months.
void TestSortOrder::datesAreRead_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isDate");
    QTest::addColumn<uint>("key");
    QTest::newRow("day, month, year") << "12.03.2005" << true << 20050312u;
    QTest::newRow("one-digit day and month") << "1.2.2003" << true << 20030201u;
    QTest::newRow("month and year") << "03.2005" << true << 20050300u;
    QTest::newRow("year") << "2005" << true << 20050000u;
    QTest::newRow("two-digit year, this century") << "12.03.05" << true << 20050312u;
    // The century turns between this row and the next: 68 is read as 2068, 69 as 1969.
    QTest::newRow("two-digit year, 68") << "01.01.68" << true << 20680101u;
    QTest::newRow("two-digit year, 69") << "01.01.69" << true << 19690101u;
    // Two parts are a month and a year, never a day and a month.
    QTest::newRow("two-digit year, last century") << "3.99" << true << 19990300u;
    QTest::newRow("two-digit year alone") << "98" << true << 19980000u;
    QTest::newRow("slashes") << "12/03/2005" << true << 20050312u;
    QTest::newRow("dashes") << "12-03-2005" << true << 20050312u;
    QTest::newRow("spaces around") << "  12.03.2005 " << true << 20050312u;
    QTest::newRow("29 February of a leap year") << "29.02.2004" << true << 20040229u;
    QTest::newRow("29 February of 2000") << "29.02.2000" << true << 20000229u;
    // 1900 divides by 100 but not by 400, so it is no leap year, while 2000 above is one.
    QTest::newRow("29 February of 1900") << "29.02.1900" << false << 0u;
    QTest::newRow("29 February of another year") << "29.02.2005" << false << 0u;
    QTest::newRow("31 April") << "31.04.2005" << false << 0u;
    QTest::newRow("day 0") << "0.04.2005" << false << 0u;
    QTest::newRow("month 13") << "13.2005" << false << 0u;
    QTest::newRow("mixed separators") << "12.03/2005" << false << 0u;
    QTest::newRow("three-digit year") << "12.03.205" << false << 0u;
    QTest::newRow("five-digit year") << "20051" << false << 0u;
    QTest::newRow("one-digit year") << "5" << false << 0u;
    QTest::newRow("three-digit day") << "012.03.2005" << false << 0u;
    QTest::newRow("four parts") << "1.12.03.2005" << false << 0u;
    QTest::newRow("trailing separator") << "2005." << false << 0u;
    QTest::newRow("word") << "весна 2005" << false << 0u;
    QTest::newRow("space inside") << "12. 03.2005" << false << 0u;
    // It has the four digits of a year, but is refused all the same.
    QTest::newRow("year 0000") << "0000" << false << 0u;
    QTest::newRow("empty") << "" << false << 0u;
}

void TestSortOrder::datesAreRead() {
    QFETCH(QString, text);
    QFETCH(bool, isDate);
    QFETCH(uint, key);
    // The key is compared only for texts that are dates, so the 0 in the other rows of the table
    // is a filler and says nothing about what a failed parse leaves here.
    std::uint32_t read = 0;
    QCOMPARE(vcl::TDateKey::Parse(Bytes(text), read), isDate);
    if (isDate)
        QCOMPARE(read, key);
}

void TestSortOrder::columnOfDates_data() {
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("sorted");
    // Dates by their day, then texts that are no dates by the text rules, then empty texts.
    QTest::newRow("ascending") << false << QStringList{"05.03.99",   "1.2.2003",   "01.02.2003",
                                                       "29.02.2004", "2005",       "03.2005",
                                                       "12.03.2005", "29.02.2005", "31.04.2005",
                                                       "неизвестно", "",           ""};
    // Only the order within the dates and within the other texts turns round. The groups keep
    // their places, and the two equal dates still stand in the order of their rows.
    QTest::newRow("descending") << true
                                << QStringList{"12.03.2005", "03.2005",    "2005",     "29.02.2004",
                                               "1.2.2003",   "01.02.2003", "05.03.99", "неизвестно",
                                               "31.04.2005", "29.02.2005", "",         ""};
}

void TestSortOrder::columnOfDates() {
    QFETCH(bool, descending);
    QFETCH(QStringList, sorted);
    const QStringList texts{"неизвестно", "12.03.2005", "",           "1.2.2003",
                            "03.2005",    "2005",       "05.03.99",   "31.04.2005",
                            "",           "29.02.2004", "29.02.2005", "01.02.2003"};
    QCOMPARE(SortedTexts(texts, vcl::TSortKind::Date, descending), sorted);
}

void TestSortOrder::columnSortIsStableAndEmptyTextsComeLast() {
    // Capital before small among equals, then the rows' order; empty rows last.
    const QStringList texts{"", "б", "а", "", "Б", "б", "А", "а"};
    for (const bool descending : {false, true}) {
        vcl::TCellStore cells(2, static_cast<int>(texts.size()));
        for (int row = 0; row < texts.size(); ++row)
            cells.Set(1, row, Bytes(texts[row]));
        // Row numbers are compared here, not texts, because rows 1 and 5 hold the same letter and
        // only their numbers show whether they were swapped.
        const std::vector<int> rows = vcl::TColumnSort::Rows(
            cells, 1, 0, static_cast<int>(texts.size()), vcl::TSortKind::Text, descending);
        // Ascending, А is row 6, а rows 2 and 7, Б row 4, б rows 1 and 5, and the empty rows are 0
        // and 3. Descending swaps the two letters and leaves the order inside each letter, and the
        // empty rows, as they were.
        const std::vector<int> expected = descending ? std::vector<int>{4, 1, 5, 6, 2, 7, 0, 3}
                                                     : std::vector<int>{6, 2, 7, 4, 1, 5, 0, 3};
        QCOMPARE(rows, expected);
    }
}

void TestSortOrder::columnSortAgreesWithWholeKeys_data() {
    QTest::addColumn<bool>("descending");
    QTest::addColumn<int>("longest");
    // The number is the greatest length a random text may have; lengths run from 0 up to and
    // including it.
    QTest::newRow("short texts, ascending") << false << 6;
    QTest::newRow("short texts, descending") << true << 6;
    // Longer than the keys held beside the rows, so ties go to the whole keys.
    QTest::newRow("long texts, ascending") << false << 40;
    QTest::newRow("long texts, descending") << true << 40;
    // Ties that go on past the slices read again, to the whole keys.
    QTest::newRow("very long texts, ascending") << false << 200;
    QTest::newRow("very long texts, descending") << true << 200;
}

// The short keys and their ties give the order the whole keys give, row order among equals.
void TestSortOrder::columnSortAgreesWithWholeKeys() {
    QFETCH(bool, descending);
    QFETCH(int, longest);
    // Few characters, so that long common beginnings and equal texts are frequent.
    const std::string alphabet = Bytes(" -09aAЕЁеёжЖ") + std::string(1, '\0') + "\xFF";
    // A fixed seed, with plain remainders instead of a library distribution, gives the same texts
    // on each run, so a failing place can be met again.
    std::mt19937 random(20261225);
    constexpr int kRows = 6000;
    vcl::TCellStore cells(2, kRows);
    std::vector<std::string> texts;
    for (int row = 0; row < kRows; ++row) {
        // The + 1 lets the greatest length itself occur. Length 0 gives an empty text, which with
        // a greatest length of 6 is about one row in seven.
        const int length = static_cast<int>(random() % static_cast<unsigned>(longest + 1));
        // Long texts share their first half with many others.
        std::string text =
            length > 20 ? std::string(static_cast<std::size_t>(length / 2), 'x') : std::string();
        // Only what is missing is filled: a text of length 40 has 20 times x and then 20 random
        // characters, while one of 20 or less is random throughout.
        while (static_cast<int>(text.size()) < length)
            text += alphabet[random() % alphabet.size()];
        cells.Set(1, row, text);
        texts.push_back(text);
    }
    // Starting from the rows in their own order is what makes the stable sort leave equal texts in
    // row order.
    std::vector<int> expected(kRows);
    for (int row = 0; row < kRows; ++row)
        expected[static_cast<std::size_t>(row)] = row;
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        const std::string& left = texts[static_cast<std::size_t>(a)];
        const std::string& right = texts[static_cast<std::size_t>(b)];
        // Empty texts are settled before Compare, so that descending doesn't bring them to the
        // front. Two empty texts give false both ways and so count as equal, as a sort's
        // comparison must have it.
        if (left.empty() || right.empty())
            return !left.empty() && right.empty();
        // The direction is passed to Compare instead of reversing the result, which would also
        // turn round the ties and put small letters before capitals.
        return TSortKey::Compare(left, right, descending) < 0;
    });
    const std::vector<int> rows =
        vcl::TColumnSort::Rows(cells, 1, 0, kRows, vcl::TSortKind::Text, descending);
    // The sizes must agree before the loop, which reads expected at each index of rows.
    QCOMPARE(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i] != expected[i])
            QFAIL(qPrintable(QString("place %1: row %2 (%3), expected row %4 (%5)")
                                 .arg(i)
                                 .arg(rows[i])
                                 .arg(Shown(texts[static_cast<std::size_t>(rows[i])]))
                                 .arg(expected[i])
                                 .arg(Shown(texts[static_cast<std::size_t>(expected[i])]))));
}

// No application object is created, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestSortOrder)
#include "tst_sortorder.moc"
