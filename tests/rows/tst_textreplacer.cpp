// A text replaced within a cell: literally, from the left, never overlapping, capital and
// small letters alike unless told otherwise, and a cell left alone when nothing would change.

#include "rows/TextReplacer.h"

#include "textfile/CodePage.h"

#include <QTest>

#include <random>
#include <string>

namespace {

// Encodes a text to code page bytes that the caller owns. It goes by way of whole code points, not
// UTF-16 units, since that is what Encode takes.
QByteArray Cp(const QString& text) {
    const QList<uint> codes = text.toUcs4();
    const std::string bytes =
        textfile::CodePage::Encode(std::u32string(codes.begin(), codes.end()));
    // The length is given, so a zero byte would not cut the text short.
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The view borrows the array's bytes, so the array must outlive it; a temporary may be viewed only
// within one expression.
std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

} // namespace

// Named cases fix the rules one by one, and random cells then compare the replacer with a slow
// scan written out in the test.
class TestTextReplacer : public QObject {
    Q_OBJECT

private slots:
    void replaces_data();
    void replaces();
    void agreesWithAPlainReplaceOnRandomCells();
};

// A row where expected equals cell also says that the replacer must report no change, because
// replaces() works that out from these two columns.
void TestTextReplacer::replaces_data() {
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeCell");
    QTest::addColumn<QString>("cell");
    // What the cell becomes; the cell itself when nothing changes.
    QTest::addColumn<QString>("expected");

    QTest::newRow("one occurrence") << "CD"
                                    << "DVD" << false << false << "CD-7"
                                    << "DVD-7";
    QTest::newRow("every occurrence") << "ab"
                                      << "X" << false << false << "abcabab"
                                      << "XcXX";
    // Matches are taken at 0 and 2; the fifth a is left over and stays.
    QTest::newRow("never overlapping") << "aa"
                                       << "b" << false << false << "aaaaa"
                                       << "bba";
    // Each a gives two, and the search goes on behind them. Searching the new text again would
    // never end.
    QTest::newRow("the replacement is not searched again") << "a"
                                                           << "aa" << false << false << "aba"
                                                           << "aabaa";
    // Both occurrences go, but the space between them stays at the end of the cell.
    QTest::newRow("removed") << "-7"
                             << "" << false << false << "CD-7 -7"
                             << "CD ";
    // An empty result is still a change, so it must not be taken for a cell left alone.
    QTest::newRow("the whole cell removed") << "CD-7"
                                            << "" << false << false << "CD-7"
                                            << "";
    QTest::newRow("not there") << "DVD"
                               << "CD" << false << false << "CD-7"
                               << "CD-7";
    // Five bytes are looked for in a cell of four, so the search must not read past the cell's
    // end.
    QTest::newRow("longer than the cell") << "CD-77"
                                          << "x" << false << false << "CD-7"
                                          << "CD-7";
    QTest::newRow("an empty text replaces nothing") << ""
                                                    << "x" << false << false << "abc"
                                                    << "abc";
    QTest::newRow("an empty cell") << "a"
                                   << "b" << false << false << ""
                                   << "";
    QTest::newRow("Latin in any case") << "cd"
                                       << "DVD" << false << false << "Cd-7 cD cd"
                                       << "DVD-7 DVD DVD";
    QTest::newRow("Cyrillic in any case")
        << QString::fromUtf8("фильм") << QString::fromUtf8("Кино") << false << false
        << QString::fromUtf8("ФИЛЬМ и Фильм") << QString::fromUtf8("Кино и Кино");
    QTest::newRow("Ё and ё are a pair")
        << QString::fromUtf8("ёж") << QString::fromUtf8("еж") << false << false
        << QString::fromUtf8("Ёж, ёж") << QString::fromUtf8("еж, еж");
    // Only case is ignored: ё and е are different letters, here and the other way round below.
    QTest::newRow("ё is no е") << QString::fromUtf8("ёж") << "x" << false << false
                               << QString::fromUtf8("еж, Еж") << QString::fromUtf8("еж, Еж");
    QTest::newRow("е is no ё") << QString::fromUtf8("еж") << "x" << false << false
                               << QString::fromUtf8("ёж, Ёж") << QString::fromUtf8("ёж, Ёж");
    QTest::newRow("case matched") << "cd"
                                  << "DVD" << true << false << "CD cd Cd"
                                  << "CD DVD Cd";
    QTest::newRow("case matched, Cyrillic")
        << QString::fromUtf8("Ёж") << "x" << true << false << QString::fromUtf8("ёж Ёж ЁЖ")
        << QString::fromUtf8("ёж x ЁЖ");
    QTest::newRow("whole cell") << "CD"
                                << "DVD" << false << true << "cd"
                                << "DVD";
    QTest::newRow("whole cell, only a part") << "CD"
                                             << "DVD" << false << true << "CD-7"
                                             << "CD-7";
    QTest::newRow("whole cell, case matched and not") << "CD"
                                                      << "DVD" << true << true << "cd"
                                                      << "cd";
    // The text is found by ignoring case and its bytes become others, so this counts as a change.
    QTest::newRow("its own case again changes it") << "cd"
                                                   << "cd" << false << false << "CD"
                                                   << "cd";
    // The text is found, but putting it in leaves the same bytes, so no change is reported. A
    // match alone is not enough.
    QTest::newRow("the same text changes nothing") << "cd"
                                                   << "cd" << false << false << "cd"
                                                   << "cd";
    QTest::newRow("dots and stars are letters like any") << ".*"
                                                         << "+" << false << false << "a.*b.*"
                                                         << "a+b+";
    // The match begins at byte 21 of 24, so a search that goes by blocks of sixteen bytes meets it
    // in a last block that is not full.
    QTest::newRow("past sixteen bytes") << "end"
                                        << "END" << true << false << "0123456789abcdefghij end"
                                        << "0123456789abcdefghij END";
}

void TestTextReplacer::replaces() {
    QFETCH(QString, found);
    QFETCH(QString, replacement);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeCell);
    QFETCH(QString, cell);
    QFETCH(QString, expected);
    // These stay named variables because the views handed to the replacer and its calls point into
    // them.
    const QByteArray foundBytes = Cp(found);
    const QByteArray replacementBytes = Cp(replacement);
    const QByteArray cellBytes = Cp(cell);
    const vcl::TTextReplacer replacer(View(foundBytes), View(replacementBytes), matchCase,
                                      wholeCell);
    // Empty speaks of the text looked for, not of the replacement: a row that removes text has an
    // empty replacement and still expects false.
    QCOMPARE(replacer.Empty(), found.isEmpty());
    // A mark that shows whether Replace wrote at all. On a change it must be gone, as Replace
    // overwrites the result; without one it must still be there.
    std::string result = "untouched";
    const bool changed = replacer.Replace(View(cellBytes), result);
    QCOMPARE(changed, expected != cell);
    // Changes must give the same answer as Replace without making the new text.
    QCOMPARE(replacer.Changes(View(cellBytes)), changed);
    if (changed)
        QCOMPARE(QByteArray::fromStdString(result), Cp(expected));
    else
        QCOMPARE(result, std::string("untouched"));
    // Appended to what a buffer holds already, which a cell that stays leaves as it was.
    std::string appended = "kept";
    QCOMPARE(replacer.AppendReplaced(View(cellBytes), appended), changed);
    // For CD-7 turned into DVD-7 the buffer holds keptDVD-7. When the whole cell is removed it
    // holds just kept, though the call returns true.
    QCOMPARE(QByteArray::fromStdString(appended), "kept" + (changed ? Cp(expected) : ""));
}

// The vector search decides only where to look: the result is always the plain rule's.
void TestTextReplacer::agreesWithAPlainReplaceOnRandomCells() {
    // Three pairs that differ in case, and two letters without their partner. So few letters make
    // matches frequent, and near matches too. The array has no ending zero, so its sizeof is the
    // count of letters.
    static const char letters[] = {'a', 'A', 'b', '\xE0', '\xC0', '\xB8', '\xA8', '\xE5'};
    std::mt19937 random(2812);
    auto randomText = [&](std::size_t length) {
        std::string text(length, ' ');
        for (char& byte : text)
            byte = letters[random() % sizeof letters];
        return text;
    };
    // Covers just the pairs among the letters above; a new capital there needs its line here. It
    // takes an unsigned char, because a signed one would never equal 0xC0.
    auto lower = [](unsigned char byte) -> unsigned char {
        if (byte == 'A')
            return 'a';
        if (byte == 0xC0)
            return 0xE0;
        if (byte == 0xA8)
            return 0xB8;
        return byte;
    };
    for (int round = 0; round < 20000; ++round) {
        // One to three bytes, never none, so each match moves the plain scan below forward.
        const std::string found = randomText(1 + random() % 3);
        // Up to 39 bytes, so that cells fall short of sixteen bytes, pass them and pass
        // thirty-two, with matches lying across those edges.
        const std::string cell = randomText(random() % 40);
        const bool matchCase = random() % 2;
        // Often a text of the found text's length, so that it may replace it by itself.
        const std::string replacement = random() % 2 ? randomText(found.size()) : "#";
        std::string plain;
        // The plain rule, one byte at a time. With ab replaced by # in Aabb and case ignored, Aa
        // doesn't match and A is copied, ab gives #, and the last b is copied: A#b.
        for (std::size_t at = 0; at < cell.size();) {
            // Tested before any byte is compared, so cell[at + i] stays inside the cell; near the
            // end the rest is simply copied.
            bool here = at + found.size() <= cell.size();
            for (std::size_t i = 0; here && i < found.size(); ++i) {
                const auto a = static_cast<unsigned char>(cell[at + i]);
                const auto b = static_cast<unsigned char>(found[i]);
                here = matchCase ? a == b : lower(a) == lower(b);
            }
            if (here) {
                plain += replacement;
                // Stepping over the whole match is what keeps matches from overlapping.
                at += found.size();
            } else {
                plain += cell[at++];
            }
        }
        std::string result;
        const vcl::TTextReplacer replacer(found, replacement, matchCase, false);
        const bool changed = replacer.Replace(cell, result);
        // The bytes decide, not whether a match was found: a text replaced by itself leaves plain
        // equal to the cell.
        QCOMPARE(changed, plain != cell);
        QCOMPARE(replacer.Changes(cell), changed);
        if (changed)
            QCOMPARE(result, plain);
        // After the cell itself in the buffer: only the new text counts.
        std::string appended = cell;
        QCOMPARE(replacer.AppendReplaced(cell, appended), changed);
        // With b replaced by # in ab, the buffer goes from ab to aba#.
        QCOMPARE(appended, changed ? cell + plain : cell);
    }
}

// The class is declared in a .cpp file, so the code moc makes for its Q_OBJECT has to be included
// here, after the class.
QTEST_MAIN(TestTextReplacer)
#include "tst_textreplacer.moc"
