// Rows' new texts made ahead on other threads: each taken row is what replacing its cells one
// after another here gives, whatever the threads, the count of rows against the batches, and
// a taker that stops early.

#include "rows/ReplaceAhead.h"

#include <QTest>

#include <array>
#include <random>
#include <string>
#include <vector>

namespace {

// Rows of three cells, a few of whose cells hold the text looked for, some of them empty.
std::vector<std::array<std::string, 3>> Cells(std::size_t rows, unsigned seed) {
    std::mt19937 random(seed);
    const std::array<std::string, 6> pieces{"ab", "AB", "x", "", "abab", "\xB9"};
    std::vector<std::array<std::string, 3>> cells(rows);
    for (auto& row : cells)
        for (std::string& cell : row)
            for (int piece = static_cast<int>(random() % 4); piece > 0; --piece)
                cell += pieces[random() % pieces.size()];
    return cells;
}

} // namespace

class TestReplaceAhead : public QObject {
    Q_OBJECT

private slots:
    void takesWhatReplacingHereGives_data();
    void takesWhatReplacingHereGives();
    void takerThatStopsEarlyEnds();
};

void TestReplaceAhead::takesWhatReplacingHereGives_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<unsigned>("threads");
    QTest::addColumn<int>("firstCol");
    QTest::addColumn<int>("lastCol");
    QTest::addColumn<bool>("wholeCell");
    QTest::newRow("one row here") << 1 << 0u << 1 << 3 << false;
    QTest::newRow("one row, a thread asked") << 1 << 1u << 2 << 2 << false;
    QTest::newRow("a batch less one, two threads") << 4095 << 2u << 1 << 3 << false;
    QTest::newRow("a batch, three threads") << 4096 << 3u << 2 << 2 << false;
    QTest::newRow("a batch and one, three threads") << 4097 << 3u << 3 << 3 << true;
    QTest::newRow("many batches, one thread") << 30000 << 1u << 1 << 3 << false;
    QTest::newRow("many batches, three threads") << 30000 << 3u << 2 << 3 << true;
    QTest::newRow("many batches here") << 30000 << 0u << 1 << 3 << false;
}

void TestReplaceAhead::takesWhatReplacingHereGives() {
    QFETCH(int, rows);
    QFETCH(unsigned, threads);
    QFETCH(int, firstCol);
    QFETCH(int, lastCol);
    QFETCH(bool, wholeCell);
    const auto cells = Cells(static_cast<std::size_t>(rows) * 2, 45);
    const vcl::TTextReplacer replacer(wholeCell ? "ab" : "Ab", "\xB9-", false, wholeCell);
    // Every other row, backwards, as a sorted grid's rows come.
    const auto rowOf = [rows](std::size_t index) {
        return 2 * (rows - 1 - static_cast<int>(index)) + 1;
    };
    vcl::TReplaceAhead ahead(
        replacer,
        [&cells](int col, int row) {
            return std::string_view(
                cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col - 1)]);
        },
        static_cast<std::size_t>(rows), rowOf, firstCol, lastCol, threads);
    std::string expected;
    for (std::size_t index = 0; index < static_cast<std::size_t>(rows); ++index) {
        const vcl::TReplaceAhead::TMade& made = ahead.Take(index);
        const auto& row = cells[static_cast<std::size_t>(rowOf(index))];
        for (int col = 1; col <= 3; ++col) {
            const std::string& cell = row[static_cast<std::size_t>(col - 1)];
            expected.clear();
            if (col < firstCol || col > lastCol || !replacer.Replace(cell, expected))
                expected = cell;
            const auto field = static_cast<std::size_t>(col - 1);
            if (made.shown[field] != cell || made.replaced[field] != expected)
                QFAIL(qPrintable(QString("row %1, column %2").arg(index).arg(col)));
        }
    }
}

// The threads made batches ahead that nobody takes: the end must not wait for them.
void TestReplaceAhead::takerThatStopsEarlyEnds() {
    const auto cells = Cells(50000, 7);
    const vcl::TTextReplacer replacer("ab", "c", true, false);
    for (const std::size_t taken : {std::size_t{0}, std::size_t{1}, std::size_t{5000}}) {
        vcl::TReplaceAhead ahead(
            replacer,
            [&cells](int col, int row) {
                return std::string_view(
                    cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col - 1)]);
            },
            cells.size(), [](std::size_t index) { return static_cast<int>(index); }, 1, 3, 3);
        for (std::size_t index = 0; index < taken; ++index)
            QCOMPARE(ahead.Take(index).shown[0], std::string_view(cells[index][0]));
    }
}

QTEST_APPLESS_MAIN(TestReplaceAhead)
#include "tst_replaceahead.moc"
