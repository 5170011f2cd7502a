// Which entries' file names are on several disks, and which on one disk only: the query over
// the rows, on one thread and on several, against a table of small catalogues and a large one.
#include "rows/CellStore.h"
#include "rows/Repeats.h"
#include "rows/SortKey.h"

#include "textfile/CodePage.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTest>

#include <random>
#include <string>
#include <vector>

using vcl::TRepeats;

namespace {

std::string Bytes(const QString& text) {
    return textfile::CodePage::Encode(text.toStdU32String());
}

// name, disk
using Entry = QStringList;
using Rows = QList<int>;

// The entries in rows 1 on, below one fixed row, as the main grid holds them: number, name,
// disk, date.
std::unique_ptr<vcl::TCellStore> Store(const QList<Entry>& entries) {
    auto cells = std::make_unique<vcl::TCellStore>(4, static_cast<int>(entries.size()) + 1);
    for (int row = 1; row <= entries.size(); ++row) {
        cells->Set(1, row, Bytes(entries[row - 1][0]));
        cells->Set(2, row, Bytes(entries[row - 1][1]));
    }
    return cells;
}

Rows Query(const vcl::TCellStore& cells, TRepeats::TKind kind, unsigned threads) {
    const std::vector<int> rows = TRepeats(kind, 1, 2).Rows(cells, 1, threads);
    return Rows(rows.begin(), rows.end());
}

} // namespace

class TestRepeatsQuery : public QObject {
    Q_OBJECT

private slots:
    void fileNames_data();
    void fileNames();
    void catalogues_data();
    void catalogues();
    void manySharesGiveWhatOneGives();
};

void TestRepeatsQuery::fileNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::newRow("plain") << "film.avi"
                           << "film.avi";
    QTest::newRow("POSIX path") << "/home/films/film.avi"
                                << "film.avi";
    QTest::newRow("Windows path") << "D:\\Фильмы\\Зеркало.avi"
                                  << "Зеркало.avi";
    QTest::newRow("both") << "D:\\a/b\\c/Сталкер"
                          << "Сталкер";
    QTest::newRow("folder") << "/home/films/"
                            << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestRepeatsQuery::fileNames() {
    QFETCH(QString, name);
    QFETCH(QString, file);
    const std::string bytes = Bytes(name);
    QCOMPARE(std::string(TRepeats::FileName(bytes)), Bytes(file));
}

void TestRepeatsQuery::catalogues_data() {
    QTest::addColumn<QList<Entry>>("entries");
    // The rows, numbered from 1 as in the file, in the order shown.
    QTest::addColumn<Rows>("several");
    QTest::addColumn<Rows>("one");

    QTest::newRow("empty catalogue") << QList<Entry>{} << Rows{} << Rows{};
    QTest::newRow("paths of both systems") << QList<Entry>{{"/home/v/film.avi", "CD-1"},
                                                           {"C:\\video\\film.avi", "CD-2"},
                                                           {"film.avi", "CD-1"},
                                                           {"/home/v/other.avi", "CD-1"}}
                                           // film.avi by disk, CD-1's two in the file's order.
                                           << Rows{1, 3, 2} << Rows{4};
    QTest::newRow("capital and small alike") << QList<Entry>{{"Readme.TXT", "A"},
                                                             {"README.txt", "B"},
                                                             {"Notes", "B"},
                                                             {"readme.txt", "A"},
                                                             {"notes", "B"}}
                                             << Rows{1, 4, 2} << Rows{3, 5};
    QTest::newRow("Ё and ё alike, not Е")
        << QList<Entry>{{"Ёлка.jpg", "CD-1"}, {"ёлка.JPG", "CD-2"}, {"Елка.jpg", "CD-3"}}
        << Rows{1, 2} << Rows{3};
    QTest::newRow("twice on one disk is one disk")
        << QList<Entry>{{"a.txt", "X"}, {"a.txt", "X"}, {"b.txt", "X"}, {"b.txt", "Y"}}
        << Rows{3, 4} << Rows{1, 2};
    QTest::newRow("empty names never counted")
        << QList<Entry>{{"", "D1"},  {"dir/", "D2"}, {"", "D2"},
                        {"x", "D1"}, {"x", "D2"},    {"\\", "D3"}}
        << Rows{4, 5} << Rows{};
    QTest::newRow("three disks, by their order")
        << QList<Entry>{{"song.mp3", "CD-10"},
                        {"song.mp3", "CD-2"},
                        {"a/song.mp3", "CD-3"},
                        {"b\\song.mp3", "CD-2"}}
        // CD-2 before CD-3 before CD-10, as the sort orders disks.
        << Rows{2, 4, 3, 1} << Rows{};
    QTest::newRow("names as the sort orders them")
        << QList<Entry>{{"file10", "X"}, {"Ёж", "X"},    {"file9", "X"}, {"ёж", "Y"},
                        {"file10", "Y"}, {"file9", "Y"}, {"Жук", "X"},   {"Ель", "Y"},
                        {"Ель", "X"},    {"07", "X"},    {"7", "Y"},     {"07", "Z"}}
        // file9 before file10, Latin before Cyrillic, Е before Ё before Ж; "07" and "7" weigh
        // alike but are two names.
        << Rows{10, 12, 3, 6, 1, 5, 9, 8, 2, 4} << Rows{11, 7};
    QTest::newRow("disks byte for byte")
        << QList<Entry>{{"a", "cd-7"}, {"a", "CD-7"}, {"b", "CD-7"}, {"b", "CD-7"}}
        // A capital before its small letter.
        << Rows{2, 1} << Rows{3, 4};
    QTest::newRow("an empty disk is a disk of its own")
        << QList<Entry>{{"a", ""}, {"a", "CD-1"}, {"b", ""}} << Rows{2, 1} << Rows{3};
    QTest::newRow("long names tie past their first bytes")
        << QList<Entry>{{"Очень длинное имя файла номер два", "X"},
                        {"Очень длинное имя файла номер один", "X"},
                        {"очень длинное имя файла номер ДВА", "Y"},
                        {"Очень длинное имя файла номер один", "Y"}}
        << Rows{1, 3, 2, 4} << Rows{};
}

void TestRepeatsQuery::catalogues() {
    QFETCH(QList<Entry>, entries);
    QFETCH(Rows, several);
    QFETCH(Rows, one);
    const std::unique_ptr<vcl::TCellStore> cells = Store(entries);
    // On one thread, and split into shares that are merged again.
    for (const unsigned threads : {1U, 3U}) {
        QCOMPARE(Query(*cells, TRepeats::TKind::SeveralDisks, threads), several);
        QCOMPARE(Query(*cells, TRepeats::TKind::OneDisk, threads), one);
    }
}

// A catalogue of many names, some in both cases, on few disks: each share's names and their
// merge come out as one thread gives them, and every row with a file name is in one of the
// two filters.
void TestRepeatsQuery::manySharesGiveWhatOneGives() {
    std::mt19937 random(42);
    QList<Entry> entries;
    for (int i = 0; i < 20000; ++i) {
        // Some long names alike in their first seventy letters, which tie on every slice of
        // their keys but the whole.
        QString name = i % 4 == 0 ? QStringLiteral("d/Фотография из отпуска на море в две тысячи "
                                                   "пятом году, снятая на плёнку %1.jpg")
                                        .arg(random() % 3000)
                                  : QStringLiteral("dir%1/Файл %2").arg(i % 7).arg(random() % 6000);
        if (random() % 3 == 0)
            name = name.toUpper();
        if (random() % 50 == 0)
            name = QStringLiteral("folder/");
        entries.append({name, QStringLiteral("CD-%1").arg(random() % 5)});
    }
    const std::unique_ptr<vcl::TCellStore> cells = Store(entries);
    const Rows several = Query(*cells, TRepeats::TKind::SeveralDisks, 1);
    const Rows one = Query(*cells, TRepeats::TKind::OneDisk, 1);
    for (const unsigned threads : {2U, 4U, 7U}) {
        QCOMPARE(Query(*cells, TRepeats::TKind::SeveralDisks, threads), several);
        QCOMPARE(Query(*cells, TRepeats::TKind::OneDisk, threads), one);
    }
    QCOMPARE(Query(*cells, TRepeats::TKind::SeveralDisks, 0), several);
    std::vector<int> seen(static_cast<std::size_t>(entries.size()) + 1, 0);
    for (const int row : several + one)
        ++seen[static_cast<std::size_t>(row)];
    for (int row = 1; row <= entries.size(); ++row)
        QCOMPARE(seen[static_cast<std::size_t>(row)], entries[row - 1][0].endsWith('/') ? 0 : 1);
    QVERIFY(!several.isEmpty());
    QVERIFY(!one.isEmpty());
    // The names in the sort's order, each name's rows together.
    for (const Rows* rows : {&several, &one}) {
        QStringList names;
        for (const int row : *rows) {
            const QString file = entries[row - 1][0].section('/', -1).toLower();
            if (names.isEmpty() || names.back() != file)
                names << file;
        }
        for (qsizetype i = 1; i < names.size(); ++i)
            QVERIFY2(vcl::TSortKey::Compare(Bytes(names[i - 1]), Bytes(names[i])) <= 0,
                     qPrintable(names[i - 1] + " / " + names[i]));
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
    }
}

QTEST_APPLESS_MAIN(TestRepeatsQuery)
#include "tst_repeatsquery.moc"
