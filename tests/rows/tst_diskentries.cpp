// The entries of one disk among the stored rows, as the disks window counts them: byte for byte,
// whichever way the store keeps each text.

#include "rows/CellStore.h"
#include "rows/DiskEntries.h"

#include <QTest>

#include <string>
#include <vector>

using vcl::TCellStore;
using vcl::TDiskEntries;

Q_DECLARE_METATYPE(std::string)

class DiskEntriesTest : public QObject {
    Q_OBJECT

private slots:
    void rowsOfTheDisk_data();
    void rowsOfTheDisk();
    void rangeIsKeptInsideTheStore();
};

namespace {

// Texts the store keeps inside a cell's handle, in its arena, and apart from both.
const std::string kLong(300, 'L');
const std::string kVeryLong(70000, 'V');

// Row 0 is the header, which holds a disk's text too and is never counted.
const std::vector<std::string> kDisks = {
    "CD-7",    "CD-7", "cd-7",      "",        "CD-7 ", kLong, "\xD4\xE8\xEB\xFC\xEC\xFB",
    kVeryLong, "CD-7", kLong + "x", kVeryLong, "CD-70", "CD-",
};

// The store of those rows, names in column 1 and disks in column 2.
class DiskStore {
public:
    DiskStore() : cells_(4, static_cast<int>(kDisks.size())) {
        for (int row = 0; row < cells_.RowCount(); ++row) {
            cells_.Set(1, row, "name");
            cells_.Set(2, row, kDisks[static_cast<std::size_t>(row)]);
        }
    }
    const TCellStore& Cells() const noexcept { return cells_; }

private:
    TCellStore cells_;
};

} // namespace

void DiskEntriesTest::rowsOfTheDisk_data() {
    QTest::addColumn<std::string>("disk");
    QTest::addColumn<std::vector<int>>("rows");
    QTest::newRow("a short text") << std::string("CD-7") << std::vector<int>{1, 8};
    QTest::newRow("its twin by case") << std::string("cd-7") << std::vector<int>{2};
    QTest::newRow("with a space more") << std::string("CD-7 ") << std::vector<int>{4};
    QTest::newRow("the start of others") << std::string("CD-") << std::vector<int>{12};
    QTest::newRow("no row") << std::string("CD-8") << std::vector<int>{};
    QTest::newRow("the empty text") << std::string() << std::vector<int>{3};
    QTest::newRow("Cyrillic") << std::string("\xD4\xE8\xEB\xFC\xEC\xFB") << std::vector<int>{6};
    QTest::newRow("in the arena") << kLong << std::vector<int>{5};
    QTest::newRow("apart") << kVeryLong << std::vector<int>{7, 10};
}

void DiskEntriesTest::rowsOfTheDisk() {
    QFETCH(std::string, disk);
    QFETCH(std::vector<int>, rows);
    const DiskStore store;
    const TCellStore& cells = store.Cells();
    const int count = cells.RowCount();
    QCOMPARE(TDiskEntries::Rows(cells, 2, 1, count, disk), rows);
    QCOMPARE(TDiskEntries::Count(cells, 2, 1, count, disk), static_cast<int>(rows.size()));
    // The name column holds no disk.
    QCOMPARE(TDiskEntries::Count(cells, 1, 1, count, disk), 0);
}

void DiskEntriesTest::rangeIsKeptInsideTheStore() {
    const DiskStore store;
    const TCellStore& cells = store.Cells();
    QCOMPARE(TDiskEntries::Rows(cells, 2, -5, 1000, "CD-7"), (std::vector<int>{0, 1, 8}));
    QCOMPARE(TDiskEntries::Count(cells, 2, 2, 8, "CD-7"), 0);
    // A column the store does not have, whose cells read as empty, holds no disk.
    QCOMPARE(TDiskEntries::Count(cells, 7, 0, 1000, ""), 0);
    QCOMPARE(TDiskEntries::Rows(cells, -1, 0, 1000, ""), std::vector<int>());
}

QTEST_APPLESS_MAIN(DiskEntriesTest)
#include "tst_diskentries.moc"
