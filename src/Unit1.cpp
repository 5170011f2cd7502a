#include "Unit1.h"

#include "MainCommands.h"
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
#include "vcl/ShortCut.h"
#include "vcl/grid/StringGrid.h"

#include <string_view>
#include <utility>
#include <vector>

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : vcl::TForm(parent) {
    setupUi(this);
    BitBtn1->OnClick = [this] { BitBtn1Click(); };
    BitBtn2->OnClick = [this] { BitBtn2Click(); };
    BitBtn3->OnClick = [this] { BitBtn3Click(); };
    StringGrid1->OnDblClick = [this] { StringGrid1DblClick(); };
    PopupMenu1 = new vcl::TPopupMenu(this);
    StringGrid1->OnContextPopup = [this](const QPoint& mousePos) {
        StringGrid1ContextPopup(mousePos);
    };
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

// A right click on a data row makes that row current first, so that a command acts on the
// row clicked; from the keyboard (mousePos -1, -1) the menu opens at the current cell.
void TForm1::StringGrid1ContextPopup(const QPoint& mousePos) {
    vcl::TStringGrid& grid = *StringGrid1;
    if (mousePos.x() < 0 || mousePos.y() < 0) {
        ShowCommands();
        return;
    }
    int col = -1;
    int row = -1;
    grid.MouseToCell(mousePos.x(), mousePos.y(), col, row);
    if (row >= grid.FixedRows())
        grid.SetCurrent(col, row);
    PopupCommands(grid.viewport()->mapToGlobal(mousePos));
}

// Every key of the main window comes from the one table that the menu and the keys box show.
bool TForm1::FormShortCut(int key, Qt::KeyboardModifiers held) {
    const TMainCommand* command = TMainCommands::Find(vcl::ShortCut(key, held));
    if (!command || !command->Run)
        return false;
    // Enter elsewhere keeps its role: a focused button takes it.
    if (command->OnGridOnly && !StringGrid1->hasFocus())
        return false;
    vcl::Application->Dispatch([this, run = command->Run] { (this->*run)(); });
    return true;
}

// Ctrl+F, "Найти…": the find window.
void TForm1::Find() {
    Form4->Show();
}

// F3, "Найти далее": the next match of the find window's text, without the window.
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

bool TForm1::CanUndo() const {
    return lastChange_.IsKept();
}

// Ctrl+Z, "Отменить": the file as it was just before the last change, while it is still as
// that change left it. A failure keeps the undo for another try.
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

void TForm1::SortByNumber() {
    StringGrid1->SortByHeader(0);
}

void TForm1::SortByName() {
    StringGrid1->SortByHeader(1);
}

void TForm1::SortByDisk() {
    StringGrid1->SortByHeader(2);
}

void TForm1::SortByDate() {
    StringGrid1->SortByHeader(3);
}

// In the file's order no column is sorted by.
bool TForm1::SortedByNumber() const {
    return StringGrid1->SortCol() < StringGrid1->FixedCols();
}

bool TForm1::SortedByName() const {
    return StringGrid1->SortCol() == 1;
}

bool TForm1::SortedByDisk() const {
    return StringGrid1->SortCol() == 2;
}

bool TForm1::SortedByDate() const {
    return StringGrid1->SortCol() == 3;
}

// Ctrl+D, "Добавить с диска…": the window that adds a disk's contents.
void TForm1::AddFromDisk() {
    Form6->Show();
}

// Ctrl+E, "Экспорт в CSV…".
void TForm1::ExportCsvAsked() {
    vcl::TSaveDialog dialog(this);
    dialog.SetTitle(QString::fromUtf8("Выгрузка записей в CSV"));
    dialog.SetFilter(QString::fromUtf8("Таблицы CSV (*.csv);;Все файлы (*)"));
    dialog.SetDefaultExt(QStringLiteral("csv"));
    dialog.SetFileName(QStringLiteral("data.csv"));
    if (dialog.Execute())
        ExportCsv(dialog.FileName());
}

// Ctrl+I, "Импорт из CSV…".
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
        // The entries go to the file a block at a time, their lines in one call.
        std::vector<csv::CsvReader::Entry> entries(1024);
        std::vector<std::string_view> lines;
        std::size_t held = 0;
        auto writeHeld = [&] {
            if (held == 0)
                return;
            lines.clear();
            for (std::size_t i = 0; i < held; ++i)
                lines.insert(lines.end(), entries[i].begin(), entries[i].end());
            file.WriteLines(lines);
            added += static_cast<int>(held);
            held = 0;
        };
        while (csvFile.Next(entries[held])) {
            if (!file.IsOpen())
                OpenForAppending(file);
            if (++held == entries.size())
                writeHeld();
        }
        writeHeld();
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

// F1, "Клавиши".
void TForm1::ShowKeys() {
    vcl::Application->ShowInformation(TMainCommands::KeysText());
}

// Shift+F10 and the Menu key: the menu at the current cell, or at the grid's corner while that
// cell is out of view.
void TForm1::ShowCommands() {
    const vcl::TStringGrid& grid = *StringGrid1;
    const QRect cell = grid.CellRect(grid.Col(), grid.Row());
    const QPoint at = cell.isEmpty() ? QPoint(0, 0) : cell.bottomLeft();
    PopupCommands(grid.viewport()->mapToGlobal(at));
}

void TForm1::PopupCommands(const QPoint& screenPos) {
    PopupMenu1->SetItems(TMainCommands::MenuItems(*this));
    PopupMenu1->Popup(screenPos);
}
