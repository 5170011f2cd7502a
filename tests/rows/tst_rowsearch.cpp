// A search of rows in parts keeps what one pass over the rows keeps, in the rows' order,
// whatever the count of rows against the parts and wherever the kept rows lie.

#include "rows/RowSearch.h"

#include <QTest>

#include <atomic>
#include <vector>

class TestRowSearch : public QObject {
    Q_OBJECT

private slots:
    void keepsWhatOnePassKeeps_data();
    void keepsWhatOnePassKeeps();
};

void TestRowSearch::keepsWhatOnePassKeeps_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("every");
    QTest::newRow("none") << 1 << 0 << 1;
    QTest::newRow("one row, kept") << 1 << 1 << 1;
    QTest::newRow("just below parts") << 1 << 65535 << 7;
    QTest::newRow("parts from here") << 1 << 65536 << 7;
    QTest::newRow("parts, every row kept") << 5 << 200001 << 1;
    QTest::newRow("parts, few kept") << 1 << 300007 << 99991;
    QTest::newRow("parts, none kept") << 1 << 100000 << 0;
}

void TestRowSearch::keepsWhatOnePassKeeps() {
    QFETCH(int, first);
    QFETCH(int, rows);
    QFETCH(int, every);
    // Every `every`-th row is kept, the rows around each part's edges too, with entries that
    // are not their rows; a row whose entry is 0 or less is not kept.
    const auto entryOf = [&](int row) {
        const int index = row - first;
        const bool edge =
            rows >= 4 && (index % (rows / 4) <= 1 || index % (rows / 4) >= rows / 4 - 1);
        if (every == 0 || !(index % every == 0 || edge))
            return 0;
        return index % 5 == 3 ? -1 : 2 * row + 1;
    };
    std::vector<vcl::TRowHit> expected;
    for (int row = first; row < first + rows; ++row)
        if (const int entry = entryOf(row); entry > 0)
            expected.push_back({entry, row});
    std::atomic<long long> calls = 0;
    const vcl::TRowSearch search =
        vcl::TRowSearch::Run(first, static_cast<std::size_t>(rows), [&](int row) {
            ++calls;
            return entryOf(row);
        });
    QCOMPARE(calls.load(), static_cast<long long>(rows));
    const auto hits = search.Hits();
    QCOMPARE(hits.size(), expected.size());
    for (std::size_t i = 0; i < hits.size(); ++i)
        if (hits[i].entry != expected[i].entry || hits[i].row != expected[i].row)
            QFAIL(qPrintable(
                QString("hit %1: row %2, not %3").arg(i).arg(hits[i].row).arg(expected[i].row)));
}

QTEST_APPLESS_MAIN(TestRowSearch)
#include "tst_rowsearch.moc"
