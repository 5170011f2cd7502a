#include "Unit3.h"

#include "RecordFile.h"
#include "RecordGrid.h"
#include "Unit1.h"

#include <charconv>
#include <string_view>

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
    if (found) {
        textfile::TextFile file(RecordFileName);
        if (OpenForReading(file)) {
            textfile::AnsiString line;
            while (!file.Eof()) {
                for (int i = 0; i < LinesPerEntry; ++i) {
                    file.ReadLn(line);
                    Memo1->Lines().Add(line);
                }
            }

            file.Rewrite();
            const vcl::TStringList& lines = Memo1->Lines();
            // After an undo the grid shows the first copy that came back.
            int firstRemoved = 0;
            for (std::size_t i = 0; i < lines.Count(); i += LinesPerEntry) {
                const std::string_view a = lines.Get(i);
                const std::string_view b = lines.Get(i + 1);
                const std::string_view c = lines.Get(i + 2);
                if (a == name && b == disk && c == date) {
                    if (firstRemoved == 0)
                        firstRemoved = static_cast<int>(i / LinesPerEntry) + 1;
                    continue;
                }
                file.WriteLn(a);
                file.WriteLn(b);
                file.WriteLn(c);
            }
            // None of it was in the file: then the row the number was typed for.
            if (firstRemoved == 0)
                std::from_chars(key.data(), key.data() + key.size(), firstRemoved);
            Form1->KeepChange(file.CloseKeepingChange(), firstRemoved);
            written = true;
        }
    }

    if (written) {
        Form1->ShowWritten(nullptr);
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
