// The disks of a cell store's rows: each distinct disk text with its entries and newest date,
// in the order of the sort by disk; the same whether the rows are counted on one core or in
// parts on several.

#include "rows/CellStore.h"
#include "rows/DateKey.h"
#include "rows/DiskList.h"
#include "rows/SortKey.h"

#include <QStringList>
#include <QTest>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Column 0 of the three-column stores built below is never filled; only these two columns carry
// data.
constexpr int kDisk = 1;
constexpr int kDate = 2;

// Gives one string per disk, such as "CD|2|12.03.2005", so that a failed QCOMPARE shows the
// differing disk as text. Latin-1 turns each byte into one character, so no two different texts
// can look alike here.
QStringList Lines(const std::vector<vcl::TDiskRow>& disks) {
    QStringList lines;
    for (const vcl::TDiskRow& disk : disks)
        lines << QString::fromLatin1(disk.Disk) + '|' + QString::number(disk.Entries) + '|' +
                     QString::fromLatin1(disk.Newest);
    return lines;
}

// The same, the plain way: one pass, a map, a stable sort.
std::vector<vcl::TDiskRow> Plainly(const vcl::TCellStore& cells, const std::vector<int>& rows) {
    // The tally of one disk. The key means something only while dated is true; until then Newest
    // is empty or holds a text that is no date.
    struct Seen {
        vcl::TDiskRow row;
        std::size_t first = 0;
        bool dated = false;
        std::uint32_t key = 0;
    };
    // Keyed by the exact bytes, so "CD-1" and "cd-1" are counted apart. The map's own order is
    // dropped by the sorts below.
    std::map<std::string, Seen> seen;
    for (const int row : rows) {
        const std::string disk(cells.Get(kDisk, row));
        const std::string date(cells.Get(kDate, row));
        auto [at, added] = seen.try_emplace(disk);
        Seen& it = at->second;
        if (added) {
            it.row.Disk = disk;
            // The size is taken after the insertion, so the first disk met gets 1, the next 2, and
            // no two disks share a number.
            it.first = seen.size();
        }
        ++it.row.Entries;
        std::uint32_t key = 0;
        // A real date beats a text whichever comes first: of "zzz", "1.1.2001", "yyy" the date
        // replaces "zzz" and then shuts out "yyy". The strict comparison keeps the earlier
        // spelling of equal dates, "1.1.2001" before "01.01.2001".
        if (vcl::TDateKey::Parse(date, key)) {
            if (!it.dated || key > it.key) {
                it.dated = true;
                it.key = key;
                it.row.Newest = date;
            }
        } else if (!it.dated && !date.empty() &&
                   (it.row.Newest.empty() || vcl::TSortKey::Compare(date, it.row.Newest) > 0)) {
            it.row.Newest = date;
        }
    }
    std::vector<Seen> all;
    for (auto& [disk, it] : seen)
        all.push_back(it);
    // Puts the disks back in the order the rows first named them. The next sort is stable, so
    // disks that compare equal keep this order.
    std::stable_sort(all.begin(), all.end(),
                     [](const Seen& a, const Seen& b) { return a.first < b.first; });
    // An empty disk goes after all others, and is settled before Compare is asked. Two empty texts
    // would give false both ways, as a strict ordering needs.
    std::stable_sort(all.begin(), all.end(), [](const Seen& a, const Seen& b) {
        if (a.row.Disk.empty() || b.row.Disk.empty())
            return !a.row.Disk.empty() && b.row.Disk.empty();
        return vcl::TSortKey::Compare(a.row.Disk, b.row.Disk) < 0;
    });
    std::vector<vcl::TDiskRow> rowsOut;
    for (const Seen& it : all)
        rowsOut.push_back(it.row);
    return rowsOut;
}

} // namespace

// Dates are checked against answers written by hand, because Plainly itself relies on
// TDateKey::Parse and TSortKey::Compare and could not show a mistake in them.
class TestDiskList : public QObject {
    Q_OBJECT

private slots:
    void newestDateByTheSortsOrder_data();
    void newestDateByTheSortsOrder();
    void manyRowsCountAsOnePass_data();
    void manyRowsCountAsOnePass();
};

void TestDiskList::newestDateByTheSortsOrder_data() {
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QString>("newest");
    QTest::newRow("days") << QStringList{"12.03.2005", "1.2.2003"} << "12.03.2005";
    QTest::newRow("a year before its days")
        << QStringList{"1.4.2005", "2005", "03.2005"} << "1.4.2005";
    // "05" has to pass 2004, and "99" must not pass "05", so the two short years fall in different
    // centuries.
    QTest::newRow("two-digit years") << QStringList{"2004", "05", "99"} << "05";
    QTest::newRow("an older year after a newer one")
        << QStringList{"1.1.2005", "31.12.2004", "5.5.2004"} << "1.1.2005";
    // The spaces don't stop the date from being read, yet the stored text comes back with them.
    QTest::newRow("spaces around") << QStringList{"2.2.2002", " 3.3.2003 "} << " 3.3.2003 ";
    QTest::newRow("alike dates keep the first")
        << QStringList{"1.1.2001", "01.01.2001"} << "1.1.2001";
    QTest::newRow("a date before texts") << QStringList{"zzz", "1.1.2001", "yyy"} << "1.1.2001";
    // Digits weigh as numbers here; byte by byte "b2" would be the last.
    QTest::newRow("texts alone: the last by the sort") << QStringList{"b2", "b10", "a"} << "b10";
    QTest::newRow("no dates") << QStringList{"", ""} << "";
    // April has no day 31. Read as a date it would win by its year, so it must lose to the real
    // one.
    QTest::newRow("no such day") << QStringList{"31.04.2005", "1.1.2001"} << "1.1.2001";
}

void TestDiskList::newestDateByTheSortsOrder() {
    QFETCH(QStringList, dates);
    QFETCH(QString, newest);
    vcl::TCellStore cells(3, static_cast<int>(dates.size()));
    for (int row = 0; row < dates.size(); ++row) {
        cells.Set(kDisk, row, "CD");
        cells.Set(kDate, row, dates[row].toStdString());
    }
    // All rows name the same disk, so exactly one line may come out, with every row counted, even
    // those with an empty date.
    QCOMPARE(Lines(vcl::TDiskList::Of(cells, kDisk, kDate, 0, cells.RowCount())),
             QStringList{QString("CD|%1|%2").arg(dates.size()).arg(newest)});
}

void TestDiskList::manyRowsCountAsOnePass_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("shown");
    // Disks beyond the ten alike ones, which each part's index and the merge grow for.
    QTest::addColumn<int>("moreDisks");
    QTest::newRow("a few, in order") << 1000 << false << 0;
    QTest::newRow("many, in order") << 300000 << false << 0;
    QTest::newRow("many, some shown in another order") << 300000 << true << 0;
    QTest::newRow("thousands of disks") << 300000 << false << 5000;
    QTest::newRow("thousands of disks, some shown") << 300000 << true << 5000;
}

// Disks that come back far apart in the file, case twins, an empty disk, all kinds of dates:
// counted in parts, merged, they are what one plain pass gives.
void TestDiskList::manyRowsCountAsOnePass() {
    QFETCH(int, rows);
    QFETCH(bool, shown);
    QFETCH(int, moreDisks);
    std::vector<std::string> disks = {"CD-1", "cd-1", "CD-10", "CD-2",  "",
                                      "07",   "7",    "DVD x", "dvd X", "Z"};
    // Adds pairs of case twins, "Disk 0" with "disk 0" and so on: 5000 more disks make 2500 pairs.
    for (int more = 0; more < moreDisks; ++more)
        disks.push_back((more % 2 ? "disk " : "Disk ") + std::to_string(more / 2));
    const std::vector<std::string> dates = {"1.1.2001", "12.03.2005", "2005",       "05", "abc",
                                            "",         " 3.3.2003",  "31.12.2004", "zz"};
    // A fixed seed gives the same cells on each run, so a failure can be repeated.
    std::mt19937 random(40);
    vcl::TCellStore cells(3, rows);
    // The rows split into 40 runs, of 25 rows each for 1000. With ten disks the first one fills
    // runs 0, 10, 20 and 30, so its entries lie far apart. Fewer than 40 rows would divide by
    // zero.
    for (int row = 0; row < rows; ++row) {
        // Long runs of one disk, as a catalogue keeps them, and strays between.
        const std::size_t disk = random() % 50 == 0
                                     ? random() % disks.size()
                                     : static_cast<std::size_t>(row / (rows / 40)) % disks.size();
        cells.Set(kDisk, row, disks[disk]);
        cells.Set(kDate, row, dates[random() % dates.size()]);
    }
    std::vector<int> order(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row)
        order[static_cast<std::size_t>(row)] = row;
    if (shown) {
        // Half of the rows in a shuffled order: some entries are left out, and the disks are first
        // met in another order than in the store.
        std::shuffle(order.begin(), order.end(), random);
        order.resize(order.size() / 2);
        QCOMPARE(Lines(vcl::TDiskList::Of(cells, kDisk, kDate, order)),
                 Lines(Plainly(cells, order)));
    } else {
        QCOMPARE(Lines(vcl::TDiskList::Of(cells, kDisk, kDate, 0, rows)),
                 Lines(Plainly(cells, order)));
    }
    // Counts the whole store again, also when only some rows were shown, so the checks below hold
    // for every data row.
    const std::vector<vcl::TDiskRow> all = vcl::TDiskList::Of(cells, kDisk, kDate, 0, rows);
    QCOMPARE(vcl::TDiskList::Entries(all), static_cast<std::size_t>(rows));
    QCOMPARE(all.back().Disk, std::string());
    // Find has to tell case twins apart. A result above 0 is needed before the line in front of it
    // is read.
    const int twin = vcl::TDiskList::Find(all, "cd-1");
    QVERIFY(twin > 0);
    QCOMPARE(all[static_cast<std::size_t>(twin)].Disk, std::string("cd-1"));
    QCOMPARE(all[static_cast<std::size_t>(twin) - 1].Disk, std::string("CD-1"));
    QCOMPARE(vcl::TDiskList::Find(all, "CD-3"), -1);
}

QTEST_GUILESS_MAIN(TestDiskList)
#include "tst_disklist.moc"
