#include "Unit1.h"

#include "RecordFile.h"
#include "RecordGrid.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"

#include "csv/CsvReader.h"
#include "csv/CsvWriter.h"
#include "csv/ERefusal.h"
#include "vcl/Application.h"
#include "vcl/OpenDialog.h"
#include "vcl/SaveDialog.h"
#include "vcl/grid/StringGrid.h"

#include <utility>

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : vcl::TForm(parent) {
    setupUi(this);
    BitBtn1->OnClick = [this] { BitBtn1Click(); };
    BitBtn2->OnClick = [this] { BitBtn2Click(); };
    BitBtn3->OnClick = [this] { BitBtn3Click(); };
    StringGrid1->OnDblClick = [this] { StringGrid1DblClick(); };
    // A click on a header sorts the rows; the date column orders by the day.
    StringGrid1->SetColSortKind(3, vcl::TSortKind::Date);
    StringGrid1->OnSort = [this] { DescribeOrder(*StringGrid1); };
}

void TForm1::FormCreate() {
    RefillGrid(*StringGrid1, false);
    NumberRows(*StringGrid1);
}

// "Добавить": the add window.
void TForm1::BitBtn1Click() {
    Form2->Show();
}

// "Удалить": the delete window, with an empty scratch list.
void TForm1::BitBtn2Click() {
    Form3->Show();
    Form3->Memo1->Lines().Clear();
}

// "Выход": every change is already in the file, so there is nothing to save or ask.
void TForm1::BitBtn3Click() {
    vcl::Application->Terminate();
}

// A double click on a data row: the edit window for it.
void TForm1::StringGrid1DblClick() {
    EditCurrent();
}

void TForm1::KeepChange(textfile::Change change, int entry) {
    lastChange_ = std::move(change);
    changedEntry_ = entry;
}

// Ctrl+F: the find window. F3: the next match of its text, without the window. Ctrl+Z: the
// last change undone. Ctrl+D: the window that adds a disk's contents. Ctrl+E: the export to
// CSV. Ctrl+I: the import from CSV.
bool TForm1::FormShortCut(int key, Qt::KeyboardModifiers held) {
    // With the Russian layout on, some systems name a letter key by its letter there:
    // F is А, Z is Я, E is У, I is Ш.
    constexpr int kCyrillicA = 0x0410;
    constexpr int kCyrillicYa = 0x042F;
    constexpr int kCyrillicU = 0x0423;
    constexpr int kCyrillicSha = 0x0428;
    if ((key == Qt::Key_F || key == kCyrillicA) && held == Qt::ControlModifier) {
        vcl::Application->Dispatch([] { Form4->Show(); });
        return true;
    }
    if (key == Qt::Key_F3 && held == Qt::NoModifier) {
        vcl::Application->Dispatch([this] { FindNext(); });
        return true;
    }
    if ((key == Qt::Key_Z || key == kCyrillicYa) && held == Qt::ControlModifier) {
        vcl::Application->Dispatch([this] { Undo(); });
        return true;
    }
    // F2 or Enter on the grid: the edit window for the current row. Elsewhere Enter keeps its
    // role.
    if ((key == Qt::Key_F2 || key == Qt::Key_Return || key == Qt::Key_Enter) &&
        held == Qt::NoModifier && StringGrid1->hasFocus()) {
        vcl::Application->Dispatch([this] { EditCurrent(); });
        return true;
    }
    // Ctrl+D: a disk's contents; D is В in the Russian layout.
    constexpr int kCyrillicVe = 0x0412;
    if ((key == Qt::Key_D || key == kCyrillicVe) && held == Qt::ControlModifier) {
        vcl::Application->Dispatch([] { Form6->Show(); });
        return true;
    }
    if ((key == Qt::Key_E || key == kCyrillicU) && held == Qt::ControlModifier) {
        vcl::Application->Dispatch([this] { ExportCsvAsked(); });
        return true;
    }
    if ((key == Qt::Key_I || key == kCyrillicSha) && held == Qt::ControlModifier) {
        vcl::Application->Dispatch([this] { ImportCsvAsked(); });
        return true;
    }
    // Ctrl+1: the file's order; Ctrl+2, 3, 4: by name, disk, date, as a click on that
    // column's header does, and the same again the other way round.
    if (key >= Qt::Key_1 && key <= Qt::Key_4 && held == Qt::ControlModifier) {
        const int col = key - Qt::Key_1;
        vcl::Application->Dispatch([this, col] { StringGrid1->SortByHeader(col); });
        return true;
    }
    return false;
}

// With no text to look for, or when the find has something to say, the window shows it.
void TForm1::FindNext() {
    if (Form4->LabeledEdit1->Text().empty()) {
        Form4->Show();
        return;
    }
    Form4->BitBtn1Click();
    if (!Form4->Label1->Caption().isEmpty())
        Form4->Show();
}

// The one empty row of a file without entries is no entry to edit; an entry whose three texts
// are empty looks the same, so the file tells.
void TForm1::EditCurrent() {
    vcl::TStringGrid& grid = *StringGrid1;
    const int row = grid.Row();
    if (row < grid.FixedRows() || row >= grid.RowCount())
        return;
    if (grid.RowCount() == 2 && grid.CellView(1, 1).empty() && grid.CellView(2, 1).empty() &&
        grid.CellView(3, 1).empty()) {
        textfile::TextFile file(RecordFileName);
        if (!OpenForReading(file))
            return;
        const bool empty = file.Eof();
        file.Close();
        if (empty)
            return;
    }
    Form5->Edit(row);
}

// Ctrl+Z: the file as it was just before the last change, while it is still as that change
// left it. A failure keeps the undo for another try.
void TForm1::Undo() {
    if (!lastChange_.TakeBack(RecordFileName)) {
        lastChange_ = {};
        vcl::Application->ShowInformation(QString::fromUtf8("Нечего отменять."));
        return;
    }
    lastChange_ = {};
    RefillGrid(*StringGrid1, true);
    NumberRows(*StringGrid1);
    ShowEntry(*StringGrid1, changedEntry_ == 0 ? StringGrid1->RowCount() - 1 : changedEntry_);
}

void TForm1::ExportCsvAsked() {
    vcl::TSaveDialog dialog(this);
    dialog.SetTitle(QString::fromUtf8("Выгрузка записей в CSV"));
    dialog.SetFilter(QString::fromUtf8("Таблицы CSV (*.csv);;Все файлы (*)"));
    dialog.SetDefaultExt(QStringLiteral("csv"));
    dialog.SetFileName(QStringLiteral("data.csv"));
    if (dialog.Execute())
        ExportCsv(dialog.FileName());
}

void TForm1::ImportCsvAsked() {
    vcl::TOpenDialog dialog(this);
    dialog.SetTitle(QString::fromUtf8("Загрузка записей из CSV"));
    dialog.SetFilter(QString::fromUtf8("Таблицы CSV и текст (*.csv *.txt);;Все файлы (*)"));
    if (dialog.Execute())
        ImportCsv(dialog.FileName());
}

// Every row the grid shows, in its order, one line each; a failure leaves no half file.
void TForm1::ExportCsv(const std::string& path) {
    // The catalogue stays open for reading meanwhile: an export aimed at data.txt itself
    // finds it held and writes nothing.
    textfile::TextFile records(RecordFileName);
    const bool readable = records.Reset() == 0;
    const vcl::TStringGrid& grid = *StringGrid1;
    int rows = grid.RowCount() - 1;
    // An empty catalogue shows one empty row, which is no entry.
    if (rows == 1 && grid.CellView(1, 1).empty() && grid.CellView(2, 1).empty() &&
        grid.CellView(3, 1).empty() && (!readable || records.Eof()))
        rows = 0;

    csv::CsvWriter file(path);
    file.Rewrite();
    for (int row = 1; row <= rows; ++row)
        file.WriteRecord(grid.CellView(1, row), grid.CellView(2, row), grid.CellView(3, row));
    file.Close();
    if (readable)
        records.Close();
    vcl::Application->ShowInformation(QString::fromUtf8("Выгружено записей: %1.").arg(rows));
}

// Every entry of the file, or none: what cannot be an entry is named and nothing is added.
void TForm1::ImportCsv(const std::string& path) {
    int added = 0;
    try {
        csv::CsvReader csvFile(path);
        csvFile.Open();
        // Opened at the first entry, so that a file without one changes nothing. A refusal
        // or a failure ends the append without its close, which cuts it back to what the
        // file held before.
        textfile::TextFile file(RecordFileName);
        csv::CsvReader::Entry entry;
        while (csvFile.Next(entry)) {
            if (!file.IsOpen())
                OpenForAppending(file);
            file.WriteLn(entry[0]);
            file.WriteLn(entry[1]);
            file.WriteLn(entry[2]);
            ++added;
        }
        // The whole import is one change for Ctrl+Z.
        if (file.IsOpen())
            KeepChange(file.CloseKeepingChange(), 0);
    } catch (const csv::ERefusal& refusal) {
        vcl::Application->ShowError(QString::fromUtf8(refusal.what()));
        return;
    }
    RefillGrid(*StringGrid1, true);
    NumberRows(*StringGrid1);
    if (added > 0)
        ShowEntry(*StringGrid1, StringGrid1->RowCount() - added);
    vcl::Application->ShowInformation(QString::fromUtf8("Добавлено записей: %1.").arg(added));
}
