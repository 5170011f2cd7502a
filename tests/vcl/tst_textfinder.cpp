// The search of cells for a text: the vector search against the plain byte-at-a-time rule, the
// case pairs of the code page, and rows of a cell store, where no text spans two cells.

#include "rows/CaseFolding.h"
#include "rows/CellStore.h"
#include "rows/TextFinder.h"
#include "vcl/grid/StringGrid.h"

#include "textfile/CodePage.h"

#include <QTest>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using vcl::TCellStore;
using vcl::TTextFinder;

namespace {

// Bytes for a random cell: any of the 256, or mostly a few letters and their pairs, so that
// texts are found often and at the edges of every block.
std::string RandomBytes(std::mt19937& random, std::size_t length, bool fewLetters) {
    static const unsigned char letters[] = {'a', 'A', 'b', 0xE0, 0xC0, 0xB8, 0xA8, 0xC5, 0xE5, 0};
    std::string bytes(length, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(fewLetters ? letters[random() % sizeof letters] : random() % 256);
    return bytes;
}

// Every letter of a text in the other case wherever the dice say so.
std::string MixedCase(std::mt19937& random, std::string text) {
    for (char& byte : text)
        if (random() % 2)
            byte = static_cast<char>(vcl::CaseFolding::Other()[static_cast<unsigned char>(byte)]);
    return text;
}

std::string Bytes(const char32_t* text) {
    return textfile::CodePage::Encode(text);
}

} // namespace

class TestTextFinder : public QObject {
    Q_OBJECT

private slots:
    void casePairsAreTheCodePagesLetters();
    void agreesWithThePlainSearchOnRandomCells_data();
    void agreesWithThePlainSearchOnRandomCells();
    void findsTheTextAtEveryPlaceOfABlock_data();
    void findsTheTextAtEveryPlaceOfABlock();
    void neverMatchesAcrossTheEndOfACell_data();
    void neverMatchesAcrossTheEndOfACell();
    void findsTheFirstRowInRange();
    void marksEveryRowFindRowFinds_data();
    void marksEveryRowFindRowFinds();
    void gridSearchesOnlyItsScrollableColumns();
};

void TestTextFinder::casePairsAreTheCodePagesLetters() {
    const std::array<unsigned char, 256>& other = vcl::CaseFolding::Other();
    const std::array<unsigned char, 256>& lower = vcl::CaseFolding::Lower();
    std::vector<std::pair<std::string, std::string>> pairs;
    for (char c = 'A'; c <= 'Z'; ++c)
        pairs.emplace_back(std::string(1, c), std::string(1, static_cast<char>(c + 32)));
    const std::u32string upper = U"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯЁЂЃЄЅІЇЈЉЊЋЌЎЏҐ";
    const std::u32string small = U"абвгдежзийклмнопрстуфхцчшщъыьэюяёђѓєѕіїјљњћќўџґ";
    QCOMPARE(upper.size(), small.size());
    for (std::size_t i = 0; i < upper.size(); ++i)
        pairs.emplace_back(textfile::CodePage::Encode(upper.substr(i, 1)),
                           textfile::CodePage::Encode(small.substr(i, 1)));
    std::array<bool, 256> paired{};
    for (const auto& [big, little] : pairs) {
        const auto u = static_cast<unsigned char>(big[0]);
        const auto l = static_cast<unsigned char>(little[0]);
        QCOMPARE(other[u], l);
        QCOMPARE(other[l], u);
        QCOMPARE(lower[u], l);
        QCOMPARE(lower[l], l);
        paired[u] = paired[l] = true;
    }
    // Every other byte, Е against Ё and the signs among them, only equals itself.
    for (int byte = 0; byte < 256; ++byte)
        if (!paired[static_cast<std::size_t>(byte)]) {
            QCOMPARE(other[static_cast<std::size_t>(byte)], byte);
            QCOMPARE(lower[static_cast<std::size_t>(byte)], byte);
        }
    QVERIFY(!TTextFinder(Bytes(U"е")).In(Bytes(U"Ё")));
    QVERIFY(!TTextFinder(Bytes(U"Е")).In(Bytes(U"ё")));
    QVERIFY(TTextFinder(Bytes(U"Ў")).In(Bytes(U"ў")));
}

void TestTextFinder::agreesWithThePlainSearchOnRandomCells_data() {
    QTest::addColumn<bool>("fewLetters");
    QTest::newRow("all 256 byte values") << false;
    QTest::newRow("a few letters and their pairs") << true;
}

void TestTextFinder::agreesWithThePlainSearchOnRandomCells() {
    QFETCH(bool, fewLetters);
    std::mt19937 random(fewLetters ? 20261224 : 12242026);
    int found = 0;
    for (int round = 0; round < 20000; ++round) {
        const std::size_t length = random() % 90;
        const std::string cell = RandomBytes(random, length, fewLetters);
        std::string text;
        if (length > 0 && random() % 2) {
            // A piece of the cell itself, in mixed case, so that it is there to be found.
            const std::size_t from = random() % length;
            text = MixedCase(random, cell.substr(from, 1 + random() % (length - from)));
        } else {
            text = RandomBytes(random, 1 + random() % 20, fewLetters);
        }
        const TTextFinder finder(text);
        const bool expected = finder.InPlain(cell);
        found += expected;
        if (finder.In(cell) != expected)
            QFAIL(qPrintable(QString("cell %1, text %2")
                                 .arg(QByteArray::fromStdString(cell).toHex(),
                                      QByteArray::fromStdString(text).toHex())));
        // The same cell as a grid keeps it: in its handle, in the arena or on its own.
        TCellStore store(1, 1);
        store.Set(0, 0, cell);
        QCOMPARE(store.FindRow(finder, 0, 0, 0, 1), expected ? 0 : -1);
    }
    QVERIFY(found > 5000);
}

void TestTextFinder::findsTheTextAtEveryPlaceOfABlock_data() {
    QTest::addColumn<int>("size");
    for (int size : {1, 2, 3, 7, 8, 15, 16, 17, 31, 33, 64})
        QTest::addRow("%d bytes", size) << size;
}

void TestTextFinder::findsTheTextAtEveryPlaceOfABlock() {
    QFETCH(int, size);
    std::mt19937 random(static_cast<unsigned>(size));
    // Letters in mixed case, amid a filler that is none of them, so that only the whole
    // text matches.
    std::string text(static_cast<std::size_t>(size), 'q');
    text.front() = 'K';
    text.back() = '\xDF'; // Я
    const TTextFinder finder(MixedCase(random, text));
    for (std::size_t length : {std::size_t{64}, std::size_t{64 + 15}}) {
        for (std::size_t place = 0; place + text.size() <= length; ++place) {
            std::string cell(length, 'W');
            cell.replace(place, text.size(), text);
            QVERIFY2(finder.In(cell), qPrintable(QString("at %1 of %2").arg(place).arg(length)));
            // The cell cut right after the text: it ends the cell.
            QVERIFY(finder.In(std::string_view(cell).substr(0, place + text.size())));
            // One byte changed anywhere in the text: not found any more.
            std::string broken = cell;
            broken[place + random() % text.size()] = 'k' + 1;
            QVERIFY(!finder.In(broken));
            // And cut one byte short: not found.
            QVERIFY(!finder.In(std::string_view(cell).substr(0, place + text.size() - 1)));
        }
    }
}

void TestTextFinder::neverMatchesAcrossTheEndOfACell_data() {
    QTest::addColumn<int>("firstLength");
    QTest::addColumn<int>("secondLength");
    // Short texts live side by side in their handles, longer ones one after another in the
    // arena.
    for (int first : {1, 3, 7, 8, 12, 16, 40})
        for (int second : {1, 5, 7, 9, 20})
            QTest::addRow("%d then %d", first, second) << first << second;
}

void TestTextFinder::neverMatchesAcrossTheEndOfACell() {
    QFETCH(int, firstLength);
    QFETCH(int, secondLength);
    const std::string first(static_cast<std::size_t>(firstLength), 'a');
    const std::string second(static_cast<std::size_t>(secondLength), 'b');
    // Down a column, rows next to each other; along a row, columns next to each other.
    TCellStore store(2, 3);
    store.Set(0, 0, first);
    store.Set(0, 1, second);
    store.Set(0, 2, first);
    store.Set(1, 0, second);
    for (int place = 1; place <= std::min(firstLength, 8); ++place) {
        const std::string across = std::string(static_cast<std::size_t>(place), 'A') + "b";
        QCOMPARE(store.FindRow(TTextFinder(across), 0, 1, 0, 3), -1);
        QCOMPARE(store.FindRow(TTextFinder("B" + across), 0, 1, 0, 3), -1);
    }
    QCOMPARE(store.FindRow(TTextFinder(first), 0, 1, 1, 3), 2);
    QCOMPARE(store.FindRow(TTextFinder(second), 0, 0, 0, 3), 1);
    QCOMPARE(store.FindRow(TTextFinder(second), 0, 1, 0, 3), 0);
}

void TestTextFinder::findsTheFirstRowInRange() {
    // The first row wins, whichever of its columns holds the text.
    for (const auto& [nameRow, dateRow] : {std::pair{100, 90}, std::pair{90, 100}}) {
        TCellStore rows(3, 300);
        rows.Set(1, nameRow, "tape");
        rows.Set(2, dateRow, "TAPE");
        QCOMPARE(rows.FindRow(TTextFinder("tape"), 1, 2, 0, 300), 90);
        QCOMPARE(rows.FindRow(TTextFinder("tape"), 1, 2, 91, 300), 100);
    }
    // More rows than one block holds, so that the search goes on into the next one.
    constexpr int kRows = 70000;
    TCellStore store(3, kRows);
    for (int row = 0; row < kRows; row += 7)
        store.Set(1, row, "plain text of the row");
    const std::string alone(70000, 'x');
    store.Set(2, 65535, "tape one");
    store.Set(1, 65536, "TAPE two and then some more words");
    store.Set(2, 69999, alone + "tape");
    const TTextFinder tape("tape");
    QCOMPARE(store.FindRow(tape, 0, 2, 0, kRows), 65535);
    QCOMPARE(store.FindRow(tape, 0, 2, 65536, kRows), 65536);
    QCOMPARE(store.FindRow(tape, 0, 2, 65537, kRows), 69999);
    QCOMPARE(store.FindRow(tape, 0, 2, 65537, 69999), -1);
    QCOMPARE(store.FindRow(tape, 0, 0, 0, kRows), -1);
    QCOMPARE(store.FindRow(tape, 2, 2, 65536, kRows), 69999);
    // Ranges past the store's ends are cut to it; the empty text is found nowhere.
    QCOMPARE(store.FindRow(tape, -5, 9, -5, kRows + 5), 65535);
    QCOMPARE(store.FindRow(TTextFinder(""), 0, 2, 0, kRows), -1);
    QCOMPARE(store.FindRow(TTextFinder(alone), 0, 2, 0, kRows), 69999);
}

void TestTextFinder::marksEveryRowFindRowFinds_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("onlySome");
    // Ranges that start and end inside a word of 64 rows and cross the end of a block; texts of
    // one byte, with and without another case, and longer ones, Ё apart from Е.
    const QByteArray letter = QByteArray::fromStdString(Bytes(U"к"));
    const QByteArray yo = QByteArray::fromStdString(Bytes(U"Ё"));
    const QByteArray ye = QByteArray::fromStdString(Bytes(U"е"));
    const QByteArray number = QByteArray::fromStdString(Bytes(U"№"));
    const QByteArray word = QByteArray::fromStdString(Bytes(U"ёЛКА"));
    QTest::newRow("one letter, every row") << letter << 0 << 65666 << false;
    QTest::newRow("one letter, across the block") << letter << 65530 << 65601 << false;
    QTest::newRow("one letter, inside a word") << letter << 70 << 100 << true;
    QTest::newRow("Yo, not Ye") << yo << 3 << 65666 << false;
    QTest::newRow("Ye, not Yo") << ye << 63 << 65537 << true;
    QTest::newRow("no other case") << number << 1 << 65665 << false;
    QTest::newRow("a word in mixed case") << word << 0 << 65666 << true;
    QTest::newRow("nothing of it") << QByteArray("qqq") << 0 << 65666 << false;
}

void TestTextFinder::marksEveryRowFindRowFinds() {
    QFETCH(QByteArray, text);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, onlySome);
    // Cells short enough for their handles, in the arena and on their own, in three columns.
    const std::vector<std::string> pool = {"",
                                           Bytes(U"к"),
                                           Bytes(U"№7"),
                                           Bytes(U"Ёлка"),
                                           Bytes(U"елка и КОТ"),
                                           Bytes(U"CD-R №12"),
                                           Bytes(U"Большая ёлка на краю, где было всё"),
                                           Bytes(U"ЁЛКА") + std::string(70000, 'x'),
                                           "12.03.2001"};
    constexpr int kRows = 65666;
    std::mt19937 random(static_cast<unsigned>(from * 31 + to + text.size()));
    TCellStore store(4, kRows);
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < 4; ++col) {
            // Few texts of their own, so that the store stays small.
            std::size_t pick = random() % pool.size();
            if (pick == 7 && random() % 500 != 0)
                pick = 6;
            store.Set(col, row, pool[pick]);
        }
    const TTextFinder finder(text.toStdString());
    const std::size_t words = (kRows + 63) / 64;
    // Some rows to search among, and some marked already, which are not counted again.
    std::vector<std::uint64_t> among(onlySome ? words : 0);
    for (std::uint64_t& bits : among)
        bits = (std::uint64_t{random()} << 32) | random();
    std::vector<std::uint64_t> found(words);
    for (int row = 0; row < kRows; row += 97)
        found[static_cast<std::size_t>(row) / 64] |= std::uint64_t{1} << (row % 64);
    const std::vector<std::uint64_t> before = found;
    auto set = [](const std::vector<std::uint64_t>& bits, int row) {
        return (bits[static_cast<std::size_t>(row) / 64] >> (row % 64) & 1u) != 0;
    };
    const std::size_t count = store.FindRows(finder, 1, 3, from, to, found, among);
    std::size_t expected = 0;
    for (int row = 0; row < kRows; ++row) {
        const bool searched = row >= from && row < to && (!onlySome || set(among, row));
        const bool holds = store.FindRow(finder, 1, 3, row, row + 1) == row;
        const bool marked = set(before, row) || (searched && holds);
        expected += marked && !set(before, row) ? std::size_t{1} : std::size_t{0};
        if (set(found, row) != marked)
            QFAIL(qPrintable(QString("row %1: marked %2").arg(row).arg(set(found, row))));
    }
    QCOMPARE(count, expected);
    QVERIFY(text == "qqq" || expected > 0);
}

void TestTextFinder::gridSearchesOnlyItsScrollableColumns() {
    vcl::TStringGrid grid;
    grid.SetColCount(4);
    grid.SetRowCount(4);
    grid.SetCell(0, 1, "7");
    grid.SetCell(0, 2, "tape");
    grid.SetCell(3, 3, "7 tape");
    QCOMPARE(grid.FindRow(TTextFinder("7"), 1, 4), 3);
    QCOMPARE(grid.FindRow(TTextFinder("tape"), 1, 3), -1);
    QCOMPARE(grid.FindRow(TTextFinder("tape"), 1, 4), 3);
}

QTEST_MAIN(TestTextFinder)
#include "tst_textfinder.moc"
