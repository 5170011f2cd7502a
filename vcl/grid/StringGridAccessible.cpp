/*
 * Answers accessibility queries about a TStringGrid as a table, reading sizes, texts and selection
 * from the live control at each call. Cells are reached through cellAt, which child, childAt,
 * focusChild and selectedCells share: it makes a cell's interface on first request, registers it
 * with QAccessible and remembers the id under the cell's place. When the grid has shrunk,
 * ForgetLostCells deletes the interfaces outside it before a lookup goes on. Rows and columns are
 * those shown, so a sort or filter changes what a remembered place holds, not its key.
 */
#include "vcl/grid/StringGridAccessible.h"

#include "vcl/CodePageText.h"
#include "vcl/grid/StringGrid.h"
#include "vcl/grid/StringGridCellAccessible.h"

#include <QStringList>

#include <algorithm>
#include <climits>

namespace vcl {

namespace {

// Lists of selected cells or rows stop here: a selection may span a million rows.
constexpr int kMaxListed = 1000;

// Returning null for other objects leaves them to QAccessible's remaining factories.
QAccessibleInterface* MakeInterface(const QString& /*className*/, QObject* object) {
    if (auto* grid = qobject_cast<TStringGrid*>(object))
        return new TStringGridAccessible(grid);
    return nullptr;
}

// The row fills the high 32 bits and the column the low 32: column 3, row 2 gives
// 0x0000000200000003. ForgetLostCells unpacks keys by this layout, so the two must change
// together.
quint64 CellKey(int col, int row) {
    return (static_cast<quint64>(static_cast<quint32>(row)) << 32) | static_cast<quint32>(col);
}

// The parameters are wide so that int arguments are multiplied without overflow: 3,000,000 rows by
// 1,000 columns would be 3,000,000,000 and comes back as INT_MAX.
int ClampedProduct(long long a, long long b) {
    return static_cast<int>(std::min<long long>(a * b, INT_MAX));
}

// Fixed rows do not count: with 10 rows, one of them fixed, the selection must run from row 1 to
// row 9.
bool WholeColumns(const TStringGrid& grid) {
    const TGridRect selection = grid.Selection();
    return selection.Top == grid.FixedRows() && selection.Bottom == grid.RowCount() - 1;
}

bool WholeRows(const TStringGrid& grid) {
    const TGridRect selection = grid.Selection();
    return selection.Left == grid.FixedCols() && selection.Right == grid.ColCount() - 1;
}

} // namespace

TStringGridAccessible::TStringGridAccessible(TStringGrid* grid)
    : QAccessibleWidget(grid, QAccessible::Table) {}

// The accessibility cache owns the registered cells, so they have to be deleted there by id;
// dropping the table alone would leave them behind.
TStringGridAccessible::~TStringGridAccessible() {
    for (const QAccessible::Id id : std::as_const(cells_))
        QAccessible::deleteAccessibleInterface(id);
}

// The static's initialiser runs once however often this is called, even from several threads.
void TStringGridAccessible::Install() {
    static const bool installed = [] {
        QAccessible::installFactory(MakeInterface);
        return true;
    }();
    static_cast<void>(installed);
}

// Null once the control has been destroyed, which an interface may outlive; hence the check in
// each caller.
TStringGrid* TStringGridAccessible::Grid() const {
    return qobject_cast<TStringGrid*>(object());
}

// The cast to the table base must come before the conversion to void*: that base lies at its own
// offset in the object, and the caller casts the pointer straight back to it.
void* TStringGridAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

int TStringGridAccessible::childCount() const {
    const TStringGrid* grid = Grid();
    return grid ? ClampedProduct(grid->RowCount(), grid->ColCount()) : 0;
}

// Undoes the row-major numbering: with 4 columns, index 9 is row 2, column 1. An index past the
// last cell is refused by cellAt.
QAccessibleInterface* TStringGridAccessible::child(int index) const {
    const TStringGrid* grid = Grid();
    if (!grid || index < 0)
        return nullptr;
    return cellAt(index / grid->ColCount(), index % grid->ColCount());
}

// The inverse of child: row 2, column 1 of 4 columns gives 9. Cells of another table, and places
// whose index does not fit an int, give -1.
int TStringGridAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* cell = dynamic_cast<const TStringGridCellAccessible*>(child);
    const TStringGrid* grid = Grid();
    if (!cell || !grid || !cell->isValid() || cell->table() != this)
        return -1;
    const long long index =
        static_cast<long long>(cell->rowIndex()) * grid->ColCount() + cell->columnIndex();
    return index > INT_MAX ? -1 : static_cast<int>(index);
}

QAccessibleInterface* TStringGridAccessible::childAt(int x, int y) const {
    const TStringGrid* grid = Grid();
    if (!grid)
        return nullptr;
    // Accessibility passes screen coordinates, while MouseToCell expects viewport ones.
    const QPoint point = grid->viewport()->mapFromGlobal(QPoint(x, y));
    int col = -1;
    int row = -1;
    grid->MouseToCell(point.x(), point.y(), col, row);
    return row < 0 ? nullptr : cellAt(row, col);
}

QAccessibleInterface* TStringGridAccessible::focusChild() const {
    const TStringGrid* grid = Grid();
    if (!grid || !grid->hasFocus())
        return nullptr;
    return cellAt(grid->Row(), grid->Col());
}

// Takes the row first, as Qt's table interface does, whereas CellKey and the cell's constructor
// take the column first.
QAccessibleInterface* TStringGridAccessible::cellAt(int row, int column) const {
    TStringGrid* grid = Grid();
    if (!grid || row < 0 || column < 0 || row >= grid->RowCount() || column >= grid->ColCount())
        return nullptr;
    ForgetLostCells();
    const quint64 key = CellKey(column, row);
    // The cache may no longer know a remembered id; a new cell is then made and its id replaces
    // the old one under the same key.
    if (const auto found = cells_.constFind(key); found != cells_.cend())
        if (QAccessibleInterface* known = QAccessible::accessibleInterface(*found))
            return known;
    // The accessibility cache owns the interface from here on; this table only names it.
    auto* cell = new TStringGridCellAccessible(grid, column, row);
    cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

// Only a smaller grid can lose cells, so the table is scanned just when a dimension has shrunk.
// From 100 rows to 60, the entries for rows 60 to 99 go, and pointers handed out for them become
// invalid.
void TStringGridAccessible::ForgetLostCells() const {
    const TStringGrid* grid = Grid();
    if (!grid)
        return;
    const int cols = grid->ColCount();
    const int rows = grid->RowCount();
    if (cols < knownCols_ || rows < knownRows_) {
        for (auto it = cells_.begin(); it != cells_.end();) {
            const auto row = static_cast<int>(it.key() >> 32);
            const auto col = static_cast<int>(it.key() & 0xFFFFFFFFu);
            if (row < rows && col < cols) {
                ++it;
                continue;
            }
            QAccessible::deleteAccessibleInterface(it.value());
            it = cells_.erase(it);
        }
    }
    knownCols_ = cols;
    knownRows_ = rows;
}

// The event's details are not needed, because the sizes are compared with the grid itself.
void TStringGridAccessible::modelChange(QAccessibleTableModelChangeEvent* /*event*/) {
    ForgetLostCells();
}

// Both edges are inclusive: columns 1 to 3 and rows 2 to 5 make 3 * 4 = 12. The count is not held
// to kMaxListed, so it can exceed what selectedCells lists.
int TStringGridAccessible::selectedCellCount() const {
    const TStringGrid* grid = Grid();
    if (!grid)
        return 0;
    const TGridRect selection = grid->Selection();
    return ClampedProduct(selection.Right - selection.Left + 1,
                          selection.Bottom - selection.Top + 1);
}

QList<QAccessibleInterface*> TStringGridAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    const TStringGrid* grid = Grid();
    if (!grid)
        return cells;
    const TGridRect selection = grid->Selection();
    for (int row = selection.Top; row <= selection.Bottom; ++row)
        for (int col = selection.Left; col <= selection.Right; ++col) {
            // Each cell listed may create and register an interface, so the limit also bounds what
            // one query allocates.
            if (cells.size() == kMaxListed)
                return cells;
            cells.append(cellAt(row, col));
        }
    return cells;
}

// The headings in the fixed rows, top to bottom, joined by spaces; empty when there are no fixed
// rows.
QString TStringGridAccessible::columnDescription(int column) const {
    const TStringGrid* grid = Grid();
    if (!grid)
        return {};
    QStringList parts;
    for (int row = 0; row < grid->FixedRows(); ++row)
        parts.append(CodePageText::ToQString(grid->CellView(column, row)));
    return parts.join(' ');
}

QString TStringGridAccessible::rowDescription(int row) const {
    const TStringGrid* grid = Grid();
    if (!grid)
        return {};
    QStringList parts;
    for (int col = 0; col < grid->FixedCols(); ++col)
        parts.append(CodePageText::ToQString(grid->CellView(col, row)));
    return parts.join(' ');
}

// A column counts only when all its scrollable rows are selected; a block of part height gives 0.
int TStringGridAccessible::selectedColumnCount() const {
    const TStringGrid* grid = Grid();
    if (!grid || !WholeColumns(*grid))
        return 0;
    return grid->Selection().Right - grid->Selection().Left + 1;
}

int TStringGridAccessible::selectedRowCount() const {
    const TStringGrid* grid = Grid();
    if (!grid || !WholeRows(*grid))
        return 0;
    return grid->Selection().Bottom - grid->Selection().Top + 1;
}

int TStringGridAccessible::columnCount() const {
    const TStringGrid* grid = Grid();
    return grid ? grid->ColCount() : 0;
}

int TStringGridAccessible::rowCount() const {
    const TStringGrid* grid = Grid();
    return grid ? grid->RowCount() : 0;
}

QList<int> TStringGridAccessible::selectedColumns() const {
    QList<int> columns;
    const TStringGrid* grid = Grid();
    if (!grid || !WholeColumns(*grid))
        return columns;
    for (int col = grid->Selection().Left; col <= grid->Selection().Right; ++col)
        columns.append(col);
    return columns;
}

// Lists at most the first kMaxListed rows, while selectedRowCount and isRowSelected cover the
// whole selection.
QList<int> TStringGridAccessible::selectedRows() const {
    QList<int> rows;
    const TStringGrid* grid = Grid();
    if (!grid || !WholeRows(*grid))
        return rows;
    for (int row = grid->Selection().Top; row <= grid->Selection().Bottom; ++row) {
        if (rows.size() == kMaxListed)
            break;
        rows.append(row);
    }
    return rows;
}

bool TStringGridAccessible::isColumnSelected(int column) const {
    const TStringGrid* grid = Grid();
    return grid && WholeColumns(*grid) && column >= grid->Selection().Left &&
           column <= grid->Selection().Right;
}

bool TStringGridAccessible::isRowSelected(int row) const {
    const TStringGrid* grid = Grid();
    return grid && WholeRows(*grid) && row >= grid->Selection().Top &&
           row <= grid->Selection().Bottom;
}

} // namespace vcl
