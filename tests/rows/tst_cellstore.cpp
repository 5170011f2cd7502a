#include "rows/CellFill.h"
#include "rows/CellStore.h"
#include "rows/PageMemory.h"

#include <QTest>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using vcl::TCellStore;

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// One step of a 64-bit mixer: different words give different words.
std::uint64_t Mix(std::uint64_t word) {
    word = (word ^ (word >> 30)) * 0xBF58476D1CE4E5B9u;
    word = (word ^ (word >> 27)) * 0x94D049BB133111EBu;
    return word ^ (word >> 31);
}

// Random bytes over the whole byte range, made once: the tests ask for gigabytes of text, which
// made byte by byte took minutes under the sanitizers.
const std::string& Pool() {
    static const std::string pool = [] {
        std::string bytes(std::size_t{4} << 20, '\0');
        for (std::size_t at = 0; at < bytes.size(); at += sizeof(std::uint64_t)) {
            const std::uint64_t word = Mix(at + 1);
            std::memcpy(bytes.data() + at, &word, sizeof word);
        }
        return bytes;
    }();
    return pool;
}

// Bytes that differ from seed to seed and use the whole byte range, NUL included: a stretch of
// the pool from a place the seed picks, after eight bytes of the seed's own, so that no two
// seeds give the same text of eight bytes or more.
std::string Text(int seed, std::size_t length) {
    const std::string& pool = Pool();
    const std::uint64_t word = Mix(static_cast<std::uint32_t>(seed) + 1u);
    std::string text(length, '\0');
    std::size_t at = static_cast<std::size_t>(word % pool.size());
    for (std::size_t done = 0; done < length; at = 0) {
        const std::size_t piece = std::min(length - done, pool.size() - at);
        std::memcpy(text.data() + done, pool.data() + at, piece);
        done += piece;
    }
    std::memcpy(text.data(), &word, std::min(length, sizeof word));
    return text;
}

QByteArray Bytes(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

class TestCellStore : public QObject {
    Q_OBJECT

private slots:
    void sizesRoundTrip_data();
    void sizesRoundTrip();
    void overwriteAcrossSizes_data();
    void overwriteAcrossSizes();
    void textMayBeAViewOfTheStore_data();
    void textMayBeAViewOfTheStore();
    void outsideIsEmptyAndIgnored_data();
    void outsideIsEmptyAndIgnored();
    void overwritingCompactsTheArena();
    void droppedRowsComeBackEmpty();
    void droppingEverythingFreesTheArena();
    void storeAfterADroppedOneStartsEmpty_data();
    void storeAfterADroppedOneStartsEmpty();
    void droppingRowsKeepsTheRestExact_data();
    void droppingRowsKeepsTheRestExact();
    void columnsAreReLaid();
    void removedRowsGoAndTheRestMoveUp_data();
    void removedRowsGoAndTheRestMoveUp();
    void fillFromThreadsMatchesSet_data();
    void fillFromThreadsMatchesSet();
    void fillKeepsTextsInItsRoom();
    void numbersAreWrittenInPlace();
    void largeBlockCutShortComesBackWhole();
};

void TestCellStore::sizesRoundTrip_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("1 byte") << QByteArray("x");
    // A handle is packed from its first, middle and last byte, or from two 4-byte halves.
    QTest::newRow("2 bytes") << QByteArray("xy");
    QTest::newRow("3 bytes") << QByteArray("xyz");
    QTest::newRow("4 bytes") << QByteArray("wxyz");
    QTest::newRow("6 bytes") << QByteArray("500000");
    QTest::newRow("7 bytes, the most a handle holds") << QByteArray("1000000");
    QTest::newRow("8 bytes, the least in the arena") << QByteArray("10000000");
    QTest::newRow("NUL bytes inside and at the end") << QByteArray("a\0b\0\0", 5);
    QTest::newRow("8 NUL bytes") << QByteArray(8, '\0');
    QTest::newRow("end-of-file byte and 0x98") << QByteArray("\x1A\x98\x1A\x98\x1A\x98\xFF\x01");
    // Short texts are copied in overlapping pieces of 8 and 16 bytes.
    for (const int size : {15, 16, 17, 31, 32, 33, 64, 65})
        QTest::addRow("%d bytes", size) << Bytes(Text(100 + size, static_cast<std::size_t>(size)));
    QTest::newRow("255 bytes") << Bytes(Text(1, 255));
    QTest::newRow("65535 bytes, the longest in the arena") << Bytes(Text(2, 0xFFFF));
    QTest::newRow("65536 bytes, on its own") << Bytes(Text(3, 0x10000));
    QTest::newRow("1 MiB") << Bytes(Text(4, kMiB));
    QTest::newRow("1 MiB + 1, longer than a chunk") << Bytes(Text(5, kMiB + 1));
}

void TestCellStore::sizesRoundTrip() {
    QFETCH(QByteArray, text);
    TCellStore store(4, 3);
    const std::string_view bytes(text.constData(), static_cast<std::size_t>(text.size()));
    store.Set(1, 1, bytes);
    QCOMPARE(Bytes(store.Get(1, 1)), text);
    // The neighbours in every direction stay empty.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            if (col != 1 || row != 1)
                QVERIFY2(store.Get(col, row).empty(),
                         qPrintable(QString("%1,%2").arg(col).arg(row)));
    const std::size_t outside = text.size() <= 7 ? 0 : static_cast<std::size_t>(text.size());
    QCOMPARE(store.LiveBytes(), outside);
}

void TestCellStore::overwriteAcrossSizes_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    // Every change between kept in the handle, in the arena and on its own.
    const int sizes[] = {0, 7, 8, 300, 0xFFFF, 0x10000, 200000};
    for (int before : sizes)
        for (int after : sizes)
            QTest::addRow("%d -> %d", before, after) << before << after;
}

void TestCellStore::overwriteAcrossSizes() {
    QFETCH(int, before);
    QFETCH(int, after);
    TCellStore store(3, 3);
    const std::string left = Text(10, 20);
    const std::string right = Text(11, 70000);
    store.Set(0, 1, left);
    store.Set(2, 1, right);
    store.Set(1, 1, Text(12, static_cast<std::size_t>(before)));
    const std::string last = Text(13, static_cast<std::size_t>(after));
    store.Set(1, 1, last);
    QCOMPARE(store.Get(1, 1), std::string_view(last));
    QCOMPARE(store.Get(0, 1), std::string_view(left));
    QCOMPARE(store.Get(2, 1), std::string_view(right));
    const std::size_t outside = last.size() <= 7 ? 0 : last.size();
    QCOMPARE(store.LiveBytes(), left.size() + right.size() + outside);
}

void TestCellStore::textMayBeAViewOfTheStore_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("in the handle") << 5;
    QTest::newRow("in the arena") << 40;
    QTest::newRow("on its own") << 100000;
}

void TestCellStore::textMayBeAViewOfTheStore() {
    QFETCH(int, size);
    const std::string text = Text(20, static_cast<std::size_t>(size));
    TCellStore store(2, 2);
    store.Set(0, 0, text);
    store.Set(0, 0, store.Get(0, 0));
    QCOMPARE(store.Get(0, 0), std::string_view(text));
    store.Set(1, 1, store.Get(0, 0));
    store.Set(0, 0, {});
    QCOMPARE(store.Get(1, 1), std::string_view(text));
}

void TestCellStore::outsideIsEmptyAndIgnored_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::newRow("column -1") << -1 << 0;
    QTest::newRow("row -1") << 0 << -1;
    QTest::newRow("column past the last") << 3 << 0;
    QTest::newRow("row past the last") << 0 << 2;
    QTest::newRow("both past") << 3 << 2;
}

void TestCellStore::outsideIsEmptyAndIgnored() {
    QFETCH(int, col);
    QFETCH(int, row);
    TCellStore store(3, 2);
    store.Set(col, row, "written outside the store");
    QVERIFY(store.Get(col, row).empty());
    QCOMPARE(store.LiveBytes(), std::size_t{0});
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            QVERIFY(store.Get(c, r).empty());
}

void TestCellStore::overwritingCompactsTheArena() {
    TCellStore store(4, 1000);
    for (int row = 0; row < 1000; ++row)
        store.Set(1, row, Text(row, 30));
    // 200,000 texts of 100 bytes: 20 MB if garbage were never reclaimed.
    std::string last;
    for (int i = 0; i < 200000; ++i) {
        last = Text(100000 + i, 100);
        store.Set(2, 7, last);
    }
    QCOMPARE(store.Get(2, 7), std::string_view(last));
    for (int row = 0; row < 1000; ++row)
        QCOMPARE(store.Get(1, row), std::string_view(Text(row, 30)));
    QCOMPARE(store.LiveBytes(), std::size_t{1000 * 30 + 100});
    QVERIFY2(store.ArenaBytes() <= 4 * kMiB, qPrintable(QString::number(store.ArenaBytes())));
}

void TestCellStore::droppedRowsComeBackEmpty() {
    TCellStore store(4, 1);
    for (int row = 0; row < 100000; ++row) {
        store.SetRowCount(row + 1);
        store.Set(0, row, std::to_string(row));
        store.Set(1, row, Text(row, static_cast<std::size_t>(row % 40)));
        store.Set(3, row, Text(-row, 9));
    }
    QCOMPARE(store.RowCount(), 100000);
    for (int row = 0; row < 100000; row += 997) {
        QCOMPARE(store.Get(0, row), std::string_view(std::to_string(row)));
        QCOMPARE(store.Get(1, row),
                 std::string_view(Text(row, static_cast<std::size_t>(row % 40))));
        QVERIFY(store.Get(2, row).empty());
        QCOMPARE(store.Get(3, row), std::string_view(Text(-row, 9)));
    }

    // Rows across a block boundary are dropped and then come back.
    store.SetRowCount(4000);
    store.SetRowCount(9000);
    QCOMPARE(store.Get(1, 3999), std::string_view(Text(3999, 3999 % 40)));
    for (int row = 4000; row < 9000; ++row)
        for (int col = 0; col < 4; ++col)
            QVERIFY2(store.Get(col, row).empty(), qPrintable(QString::number(row)));
}

void TestCellStore::droppingEverythingFreesTheArena() {
    TCellStore store(4, 100000);
    for (int row = 0; row < 100000; ++row)
        store.Set(2, row, Text(row, 50));
    QVERIFY(store.ArenaBytes() >= 100000 * 50);
    store.SetRowCount(2);
    store.Set(2, 1, {});
    store.Set(2, 0, {});
    QCOMPARE(store.LiveBytes(), std::size_t{0});
    QVERIFY2(store.ArenaBytes() <= kMiB, qPrintable(QString::number(store.ArenaBytes())));
    store.SetRowCount(3);
    store.Set(1, 2, "fresh text after a cut");
    QCOMPARE(store.Get(1, 2), std::string_view("fresh text after a cut"));
}

// The memory of a store that goes is kept for the next one, which must still start with
// every cell empty, whatever the first held there and whichever of its blocks it is given.
void TestCellStore::storeAfterADroppedOneStartsEmpty_data() {
    QTest::addColumn<int>("firstRows");
    QTest::addColumn<int>("secondRows");
    QTest::addColumn<bool>("filled");
    QTest::newRow("as large again") << 200000 << 200000 << false;
    QTest::newRow("larger") << 100000 << 300000 << false;
    QTest::newRow("smaller") << 300000 << 70000 << false;
    QTest::newRow("as large again, filled from threads") << 200000 << 200000 << true;
}

void TestCellStore::storeAfterADroppedOneStartsEmpty() {
    QFETCH(int, firstRows);
    QFETCH(int, secondRows);
    QFETCH(bool, filled);
    {
        TCellStore first(4, firstRows);
        for (int row = 0; row < firstRows; ++row)
            for (int col = 0; col < 4; ++col)
                first.Set(col, row, Text(row * 4 + col, static_cast<std::size_t>(1 + row % 40)));
    }
    TCellStore second(4, 1);
    auto text = [](int row) { return Text(-row, static_cast<std::size_t>(row % 30)); };
    if (filled) {
        vcl::TCellFill fill(second);
        // More rows than a block holds, and then only the places of the rest: the writers
        // make those blocks.
        fill.Reserve(70000);
        fill.Reserve(secondRows);
        std::vector<std::thread> workers;
        for (int t = 0; t < 3; ++t)
            workers.emplace_back([&, t] {
                vcl::TCellFill::Writer writer(fill, 30 * static_cast<std::size_t>(secondRows));
                for (int row = t; row < secondRows; row += 3)
                    if (row % 2 == 0)
                        writer.Set(2, row, text(row));
            });
        for (std::thread& worker : workers)
            worker.join();
    } else {
        second.SetRowCount(secondRows);
        for (int row = 0; row < secondRows; row += 2)
            second.Set(2, row, text(row));
    }
    QCOMPARE(second.RowCount(), secondRows);
    for (int row = 0; row < secondRows; ++row)
        for (int col = 0; col < 4; ++col) {
            const std::string expected = col == 2 && row % 2 == 0 ? text(row) : std::string();
            if (second.Get(col, row) != std::string_view(expected))
                QFAIL(qPrintable(QString("cell %1, %2: %3 bytes, not %4")
                                     .arg(col)
                                     .arg(row)
                                     .arg(second.Get(col, row).size())
                                     .arg(expected.size())));
        }
}

void TestCellStore::droppingRowsKeepsTheRestExact_data() {
    QTest::addColumn<int>("kept");
    QTest::addColumn<bool>("withLongTexts");
    // Fewer rows kept than dropped, and the other way round, with and without texts of their
    // own: the store takes stock of what stays in different ways.
    QTest::newRow("few kept") << 10 << false;
    QTest::newRow("few kept, long texts") << 10 << true;
    QTest::newRow("most kept") << 70000 << false;
    QTest::newRow("most kept, long texts") << 70000 << true;
}

void TestCellStore::droppingRowsKeepsTheRestExact() {
    QFETCH(int, kept);
    QFETCH(bool, withLongTexts);
    constexpr int kRows = 100000;
    TCellStore store(3, kRows);
    auto text = [](int row, int col) {
        return Text(row * 3 + col, static_cast<std::size_t>(8 + (row + col) % 40));
    };
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < 3; ++col)
            store.Set(col, row, text(row, col));
    const std::string longText = Text(-1, 0x10000);
    if (withLongTexts) {
        store.Set(1, kept / 2, longText);
        store.Set(1, kept + 3, longText);
    }
    store.SetRowCount(kept);
    std::size_t live = 0;
    for (int row = 0; row < kept; ++row)
        for (int col = 0; col < 3; ++col) {
            const std::string expected =
                withLongTexts && row == kept / 2 && col == 1 ? longText : text(row, col);
            QCOMPARE(store.Get(col, row), std::string_view(expected));
            live += expected.size();
        }
    QCOMPARE(store.LiveBytes(), live);
    // What was dropped is gone for good, also after the rows come back.
    store.SetRowCount(kRows);
    for (int row = kept; row < kRows; row += 997)
        QVERIFY(store.Get(1, row).empty());
    QVERIFY(store.Get(1, kept + 3).empty());
    QCOMPARE(store.LiveBytes(), live);
}

void TestCellStore::removedRowsGoAndTheRestMoveUp_data() {
    QTest::addColumn<QList<int>>("removed");
    QTest::newRow("one in the middle") << QList<int>{50000};
    QTest::newRow("scattered, across blocks") << QList<int>{0, 1, 7, 65535, 65536, 99998};
    QTest::newRow("the last") << QList<int>{99999};
    QTest::newRow("every other") << QList<int>();
}

// Inline, pooled and long texts alike: the kept ones read as before, each one row up for every
// removed row before it; what was removed is gone, and the store's count of live bytes agrees.
void TestCellStore::removedRowsGoAndTheRestMoveUp() {
    QFETCH(QList<int>, removed);
    constexpr int kRows = 100000;
    if (removed.isEmpty())
        for (int row = 0; row < kRows; row += 2)
            removed << row;
    TCellStore store(3, kRows);
    auto text = [](int row, int col) {
        if (row % 1000 == 5 && col == 2)
            return Text(row, 0x10000);
        return Text(row * 3 + col, static_cast<std::size_t>((row + col) % 30));
    };
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < 3; ++col)
            store.Set(col, row, text(row, col));
    const std::vector<int> rows(removed.begin(), removed.end());
    store.RemoveRows(rows);
    QCOMPARE(store.RowCount(), kRows - static_cast<int>(rows.size()));
    std::size_t live = 0;
    std::size_t next = 0;
    int at = 0;
    for (int row = 0; row < kRows; ++row) {
        if (next < rows.size() && rows[next] == row) {
            ++next;
            continue;
        }
        for (int col = 0; col < 3; ++col) {
            const std::string expected = text(row, col);
            QCOMPARE(store.Get(col, at), std::string_view(expected));
            if (expected.size() > 7)
                live += expected.size();
        }
        ++at;
    }
    QCOMPARE(store.LiveBytes(), live);
    // The rows given back come empty.
    store.SetRowCount(kRows);
    for (int row = at; row < kRows; ++row)
        QVERIFY(store.Get(0, row).empty() && store.Get(2, row).empty());
}

void TestCellStore::columnsAreReLaid() {
    TCellStore store(4, 5000);
    for (int row = 0; row < 5000; ++row)
        for (int col = 0; col < 4; ++col)
            store.Set(col, row, Text(row * 4 + col, static_cast<std::size_t>(5 + col * 20)));
    store.SetColCount(6);
    for (int row = 0; row < 5000; row += 7) {
        for (int col = 0; col < 4; ++col)
            QCOMPARE(store.Get(col, row),
                     std::string_view(Text(row * 4 + col, static_cast<std::size_t>(5 + col * 20))));
        QVERIFY(store.Get(4, row).empty());
        QVERIFY(store.Get(5, row).empty());
    }
    store.SetColCount(2);
    QVERIFY(store.Get(2, 0).empty());
    QCOMPARE(store.LiveBytes(), std::size_t{5000 * 25});
    store.SetColCount(4);
    for (int row = 0; row < 5000; row += 7) {
        QCOMPARE(store.Get(1, row), std::string_view(Text(row * 4 + 1, 25)));
        QVERIFY(store.Get(2, row).empty());
        QVERIFY(store.Get(3, row).empty());
    }
}

// Rows filled by several threads at once, each through its own writer, in blocks made in
// order as a load makes them: the same cells as one Set after another, the arena's bytes
// counted, and the store usable as ever afterwards.
void TestCellStore::fillFromThreadsMatchesSet_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("blockRows");
    QTest::newRow("one thread, one block") << 3000 << 1 << 3000;
    QTest::newRow("first block grows while writers work") << 40000 << 4 << 700;
    QTest::newRow("several full blocks") << 200000 << 6 << 9000;
    QTest::newRow("blocks of one row") << 300 << 3 << 1;
}

void TestCellStore::fillFromThreadsMatchesSet() {
    QFETCH(int, rows);
    QFETCH(int, threads);
    QFETCH(int, blockRows);
    // Texts of every kind of cell: empty, inline, pooled, pooled past a piece, and long.
    auto text = [](int col, int row) {
        const int kind = (row * 7 + col) % 23;
        const std::size_t length = kind < 4    ? 0
                                   : kind < 12 ? static_cast<std::size_t>(kind - 4)
                                   : kind < 21 ? static_cast<std::size_t>(8 + row % 90)
                                   : kind < 22 ? std::size_t{70000}
                                               : std::size_t{40000};
        return Text(row * 4 + col, length);
    };
    TCellStore expected(4, 2);
    TCellStore filled(4, 2);
    // The first data row holds texts before, as a grid filled again may.
    for (TCellStore* store : {&expected, &filled}) {
        store->Set(0, 0, "header");
        store->Set(1, 1, Text(1, 300));
        store->Set(2, 1, Text(2, 70000));
    }
    expected.SetRowCount(rows + 1);
    for (int row = 1; row <= rows; ++row)
        for (int col = 1; col < 4; ++col)
            expected.Set(col, row, text(col, row));
    {
        vcl::TCellFill fill(filled);
        std::vector<std::thread> workers;
        // Blocks handed out in order; each made there before its writer starts.
        std::mutex mutex;
        int next = 1;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&] {
                for (;;) {
                    int first = 0;
                    {
                        const std::lock_guard lock(mutex);
                        if (next > rows)
                            return;
                        first = next;
                        next = std::min(rows + 1, next + blockRows);
                        fill.Reserve(next);
                    }
                    vcl::TCellFill::Writer writer(fill, 40 * static_cast<std::size_t>(blockRows));
                    for (int row = first; row < std::min(rows + 1, first + blockRows); ++row)
                        for (int col = 1; col < 4; ++col)
                            writer.Set(col, row, text(col, row));
                }
            });
        for (std::thread& worker : workers)
            worker.join();
    }
    QCOMPARE(filled.RowCount(), rows + 1);
    QCOMPARE(filled.Get(0, 0), std::string_view("header"));
    for (int row = 1; row <= rows; ++row)
        for (int col = 0; col < 4; ++col)
            if (filled.Get(col, row) != expected.Get(col, row))
                QFAIL(qPrintable(QString("cell %1, %2: %3 bytes, not %4")
                                     .arg(col)
                                     .arg(row)
                                     .arg(filled.Get(col, row).size())
                                     .arg(expected.Get(col, row).size())));
    QCOMPARE(filled.LiveBytes(), expected.LiveBytes());
    // Afterwards: texts overwritten, rows added and dropped, as the program does.
    filled.Set(1, rows, "changed after the fill");
    filled.SetRowCount(rows + 10);
    filled.Set(3, rows + 5, Text(9, 100));
    QCOMPARE(filled.Get(1, rows), std::string_view("changed after the fill"));
    QCOMPARE(filled.Get(3, rows + 5), std::string_view(Text(9, 100)));
    filled.SetRowCount(2);
    QCOMPARE(filled.Get(1, 1), expected.Get(1, 1));
}

// A fill given bytes in a room of its arena keeps the texts that lie there where they are,
// and copies the others: the store reads both alike, counts the kept texts live and the rest
// of the room garbage, and overwriting them later compacts the arena around what stays.
void TestCellStore::fillKeepsTextsInItsRoom() {
    constexpr int kRows = 3000;
    auto text = [](int col, int row) {
        return Text(row * 4 + col, static_cast<std::size_t>((row * 7 + col) % 400));
    };
    TCellStore expected(4, 2);
    TCellStore filled(4, 2);
    // The first data row holds a text before, as a grid filled again may.
    for (TCellStore* store : {&expected, &filled})
        store->Set(1, 1, Text(1, 300));
    expected.SetRowCount(kRows + 1);
    std::string bytes;
    std::vector<std::size_t> starts;
    for (int row = 1; row <= kRows; ++row)
        for (int col = 1; col < 4; ++col) {
            expected.Set(col, row, text(col, row));
            // Columns 1 and 2 come from the room, a byte apart; column 3 from elsewhere.
            if (col < 3) {
                starts.push_back(bytes.size());
                bytes += text(col, row) + '\n';
            }
        }
    {
        vcl::TCellFill fill(filled);
        QVERIFY(fill.TakeRoom(std::size_t{3} * kMiB) == nullptr);
        char* const room = fill.TakeRoom(bytes.size());
        QVERIFY(room != nullptr);
        QVERIFY(fill.TakeRoom(16) == nullptr);
        std::copy(bytes.begin(), bytes.end(), room);
        fill.Reserve(kRows + 1);
        vcl::TCellFill::Writer writer(fill, 1000);
        std::size_t next = 0;
        for (int row = 1; row <= kRows; ++row) {
            for (int col = 1; col < 3; ++col, ++next)
                writer.Set(col, row, std::string_view(room + starts[next], text(col, row).size()));
            writer.Set(3, row, text(3, row));
        }
    }
    for (int row = 1; row <= kRows; ++row)
        for (int col = 1; col < 4; ++col)
            if (filled.Get(col, row) != expected.Get(col, row))
                QFAIL(qPrintable(QString("cell %1, %2").arg(col).arg(row)));
    QCOMPARE(filled.LiveBytes(), expected.LiveBytes());
    // Most of what was kept in the room goes, and the arena is compacted.
    const std::size_t arena = filled.ArenaBytes();
    for (int row = 1; row <= kRows; ++row) {
        filled.Set(1, row, "x");
        filled.Set(3, row, "y");
    }
    QVERIFY2(filled.ArenaBytes() < arena, qPrintable(QString::number(filled.ArenaBytes())));
    for (int row = 1; row <= kRows; ++row)
        if (filled.Get(2, row) != expected.Get(2, row))
            QFAIL(qPrintable(QString("row %1").arg(row)));
}

// Numbers go straight into their handles, across blocks and over texts that were there.
void TestCellStore::numbersAreWrittenInPlace() {
    TCellStore store(2, 200000);
    store.Set(0, 5, Text(5, 100));
    store.Set(0, 199999, Text(6, 20));
    store.Set(0, 0, "kept");
    store.SetNumbers(0, 1);
    QCOMPARE(store.Get(0, 0), std::string_view("kept"));
    for (int row = 1; row < 200000; ++row)
        if (store.Get(0, row) != std::to_string(row))
            QFAIL(qPrintable(QString("row %1").arg(row)));
    QCOMPARE(store.LiveBytes(), std::size_t{0});
}

QTEST_APPLESS_MAIN(TestCellStore)
// A fill cuts its last chunk of texts to what it used. The block must still go back to be kept
// whole, or the next grid of the same size finds one block short and maps a fresh one.
void TestCellStore::largeBlockCutShortComesBackWhole() {
#if !defined(__linux__)
    QSKIP("only Linux keeps mappings for the next blocks");
#endif
    // A size no other test asks for, so that the block taken next is this one.
    const std::size_t size = 2 * kMiB + 5 * 4096 + 123;
    const char* first = nullptr;
    {
        vcl::PageMemory block(size, vcl::PageMemory::Fill::Any);
        std::memset(block.Data(), 0x5A, size);
        first = block.Data();
        block.Shrink(size - 12000);
        QCOMPARE(block.Size(), size - 12000);
    }
    vcl::PageMemory next(size);
    // As addresses: QCOMPARE would read char pointers as texts.
    QCOMPARE(reinterpret_cast<std::uintptr_t>(next.Data()),
             reinterpret_cast<std::uintptr_t>(first));
    QVERIFY(std::all_of(next.Data(), next.Data() + size, [](char c) { return c == 0; }));
}

#include "tst_cellstore.moc"
