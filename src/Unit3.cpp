#include "Unit3.h"

#include "RecordFile.h"
#include "RecordGrid.h"
#include "Unit1.h"

#include <charconv>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : vcl::TForm(parent) {
    setupUi(this);
    BitBtn1->OnClick = [this] { BitBtn1Click(); };
    BitBtn2->OnClick = [this] { BitBtn2Click(); };
}

// "Удалить".
void TForm3::BitBtn1Click() {
    // A delete that failed half-way must not hand its lines to the next one.
    Memo1->Lines().Clear();

    // The number is only a way to find the entry's texts in the grid.
    const textfile::AnsiString key = LabeledEdit1->Text();
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    bool found = false;
    textfile::AnsiString name;
    textfile::AnsiString disk;
    textfile::AnsiString date;
    // Only the rows shown count: under a filter, a number it hides deletes nothing. The empty
    // row of a filter that found nothing has no number.
    for (int row = 1; row < grid.RowCount(); ++row) {
        if (!key.empty() && grid.CellView(0, row) == key) {
            name = grid.Cell(1, row);
            disk = grid.Cell(2, row);
            date = grid.Cell(3, row);
            found = true;
        }
    }

    // A number no row shows deletes nothing: the file is not even rewritten.
    bool written = false;
    bool refill = true;
    if (found) {
        // Every entry the file holds is read and written back in one pass, but those whose
        // three texts equal the search texts: every copy of the entry goes at once. A missing
        // file is created empty.
        int firstRemoved = 0;
        std::vector<std::size_t> removed;
        // Whether the file held just the grid's rows, in its order: then only the removed
        // rows leave the grid, and no refill reads the file again.
        bool asShown = !grid.Filtered() && !grid.Filtering();
        std::size_t entries = 0;
        std::optional<textfile::Change> change =
            SiftEntries([&](std::size_t entry, std::span<const std::string_view> lines) {
                ++entries;
                asShown = asShown && RowShows(grid, entry, lines);
                // An entry cut short by the end of the file has empty texts for the lines
                // it lacks.
                const auto text = [&lines](std::size_t line) {
                    return line < lines.size() ? lines[line] : std::string_view();
                };
                if (text(0) != name || text(1) != disk || text(2) != date)
                    return true;
                // After an undo the grid shows the first copy that came back.
                if (firstRemoved == 0)
                    firstRemoved = static_cast<int>(entry);
                removed.push_back(entry);
                return false;
            });
        if (change) {
            // None of it was in the file: then the row the number was typed for.
            if (firstRemoved == 0)
                std::from_chars(key.data(), key.data() + key.size(), firstRemoved);
            Form1->KeepChange(std::move(*change), firstRemoved);
            written = true;
            asShown = asShown && entries == StoredRows(grid);
            refill = !(asShown && (removed.empty() || DropRows(grid, removed)));
        }
    }

    if (written) {
        Form1->ShowWritten([&] {
            if (refill) {
                RefillGrid(grid, true);
                NumberRows(grid);
                return;
            }
            // Where the refill would leave it: the first row, at the top.
            grid.SetTopRow(grid.FixedRows());
            grid.SetCurrent(grid.Col(), grid.FixedRows());
        });
    } else {
        RefillGrid(grid, true);
        NumberRows(grid);
    }
    Hide();
    Memo1->Lines().Clear();
    LabeledEdit1->Clear();
}

// "Назад": nothing is written.
void TForm3::BitBtn2Click() {
    RefillGrid(*Form1->StringGrid1, true);
    NumberRows(*Form1->StringGrid1);
    Hide();
    Memo1->Lines().Clear();
    LabeledEdit1->Clear();
}
