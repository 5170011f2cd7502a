/*
 * Checks TGridGeometry's two directions against each other, pixel by pixel. For each data row it
 * sets up a four-column grid, marks in a map of the view which cell CellRect puts on each pixel,
 * and then asks CellAt about every pixel. The two must name the same cell, and no pixel may belong
 * to two cells.
 */
#include "rows/CellStore.h"
#include "vcl/grid/GridGeometry.h"

#include <QTest>

#include <vector>

using vcl::TCellStore;
using vcl::TGridGeometry;

namespace {

// The default -1,-1 means no cell, both for a pixel nothing is drawn on and for a hit that finds
// nothing.
struct Cell {
    int col = -1;
    int row = -1;
    friend bool operator==(const Cell&, const Cell&) = default;
};

} // namespace

// Where a cell is drawn and which cell a point hits are worked out apart; a click must always
// land on the cell drawn under it, scrolled or not, fixed or not, a column of no width too.
class TestGridGeometry : public QObject {
    Q_OBJECT

private slots:
    void everyPixelHitsTheCellDrawnThere_data();
    void everyPixelHitsTheCellDrawnThere();
};

void TestGridGeometry::everyPixelHitsTheCellDrawnThere_data() {
    QTest::addColumn<int>("fixedCols");
    QTest::addColumn<int>("fixedRows");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("topRow");
    QTest::addColumn<QString>("widths");
    QTest::addColumn<int>("rowHeight");
    QTest::addColumn<QSize>("view");
    // With a line after each column the widths take 11 + 21 + 16 + 13 = 61 of 62 pixels, so the
    // last pixel column belongs to no cell.
    QTest::newRow("as the main window") << 1 << 1 << 40 << 1 << "10,20,15,12" << 5 << QSize(62, 50);
    QTest::newRow("scrolled") << 1 << 1 << 40 << 17 << "10,20,15,12" << 5 << QSize(62, 50);
    // Rows take 5 + 1 pixels, so 8 fit whole into 50. One is fixed, which leaves 7 to scroll, and
    // 40 - 7 = 33 is the last top row.
    QTest::newRow("scrolled to the end")
        << 1 << 1 << 40 << 33 << "10,20,15,12" << 5 << QSize(62, 50);
    QTest::newRow("no fixed cells") << 0 << 0 << 40 << 9 << "10,20,15,12" << 5 << QSize(62, 50);
    QTest::newRow("two fixed rows") << 1 << 2 << 40 << 5 << "10,20,15,12" << 5 << QSize(62, 50);
    QTest::newRow("a column of no width") << 1 << 1 << 40 << 3 << "10,0,15,0" << 5 << QSize(62, 50);
    QTest::newRow("view cuts a cell") << 1 << 1 << 40 << 2 << "10,20,15,12" << 4 << QSize(23, 47);
    QTest::newRow("rows end in view") << 1 << 1 << 4 << 1 << "10,20,15,12" << 5 << QSize(80, 50);
    QTest::newRow("rows of one pixel") << 2 << 1 << 90 << 30 << "3,1,4,1" << 1 << QSize(20, 30);
}

void TestGridGeometry::everyPixelHitsTheCellDrawnThere() {
    QFETCH(int, fixedCols);
    QFETCH(int, fixedRows);
    QFETCH(int, rows);
    QFETCH(int, topRow);
    QFETCH(QString, widths);
    QFETCH(int, rowHeight);
    QFETCH(QSize, view);
    constexpr int kCols = 4;
    TCellStore cells(kCols, rows);
    const vcl::TGridOrder order;
    TGridGeometry geometry(cells, order, kCols);
    geometry.SetFixedCols(fixedCols);
    geometry.SetFixedRows(fixedRows);
    geometry.SetRowHeight(rowHeight);
    geometry.SetColWidthsText(widths);
    // The row's top row must be one the geometry accepts unchanged. This comes after the setters,
    // because the limit depends on the fixed rows and the row height.
    QCOMPARE(geometry.ClampedTopRow(topRow, view.height()), topRow);
    geometry.SetTopRow(topRow);

    // Each cell in view owns its rectangle and the grid lines right of it and below it.
    std::vector<Cell> owner(static_cast<std::size_t>(view.width() * view.height()));
    // The map is stored line by line, so x and y must lie within the view.
    auto at = [&](int x, int y) -> Cell& {
        return owner[static_cast<std::size_t>(y * view.width() + x)];
    };
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < kCols; ++col) {
            const QRect rect = geometry.CellRect(col, row, view);
            if (rect.isNull())
                continue;
            // bottom() is the last pixel line inside a QRect, so one more takes in the grid line;
            // left() + width() does the same to the right. The view's edge cuts off the rest.
            for (int y = rect.top(); y <= rect.bottom() + 1 && y < view.height(); ++y)
                for (int x = rect.left(); x <= rect.left() + rect.width() && x < view.width();
                     ++x) {
                    // A pixel that already has an owner means two cells are drawn over each other.
                    QVERIFY2(at(x, y) == Cell{}, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                    at(x, y) = {col, row};
                }
        }
    // Pixels outside all cells are asked about too, and must hit -1,-1.
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x) {
            Cell hit;
            geometry.CellAt(x, y, view, hit.col, hit.row);
            if (!(hit == at(x, y)))
                QFAIL(qPrintable(QStringLiteral("at %1,%2: hit %3,%4, drawn %5,%6")
                                     .arg(x)
                                     .arg(y)
                                     .arg(hit.col)
                                     .arg(hit.row)
                                     .arg(at(x, y).col)
                                     .arg(at(x, y).row)));
        }
}

// No application object is needed, as the geometry is worked out without a widget.
QTEST_APPLESS_MAIN(TestGridGeometry)
#include "tst_gridgeometry.moc"
