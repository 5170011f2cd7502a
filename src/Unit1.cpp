#include "Unit1.h"

#include "MainCommands.h"
#include "RecordClipboard.h"
#include "RecordFile.h"
#include "RecordGrid.h"
#include "RowsAsShown.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "Unit8.h"

#include "csv/CsvReader.h"
#include "csv/CsvWriter.h"
#include "csv/ERefusal.h"
#include "textfile/InOutError.h"
#include "vcl/Application.h"
#include "vcl/Clipboard.h"
#include "vcl/OpenDialog.h"
#include "vcl/SaveDialog.h"
#include "vcl/ShortCut.h"
#include "vcl/grid/StringGrid.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// What a drop brings: one CSV or text file, or one folder; anything else is refused.
struct TDropped {
    QString path;
    bool folder = false;
};

std::optional<TDropped> Dropped(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return std::nullopt;
    const QFileInfo item(urls.front().toLocalFile());
    if (item.isDir())
        return TDropped{item.absoluteFilePath(), true};
    const QString suffix = item.suffix().toLower();
    if (item.isFile() && (suffix == QLatin1String("csv") || suffix == QLatin1String("txt")))
        return TDropped{item.absoluteFilePath(), false};
    return std::nullopt;
}

} // namespace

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
    setAcceptDrops(true);
    // The find window's count follows the filter, whenever its rows come.
    StringGrid1->OnFilter = [this] {
        DescribeOrder(*StringGrid1);
        if (Form4)
            Form4->ShowCount();
    };
    refillTimer_.setInterval(500);
    connect(&refillTimer_, &QTimer::timeout, this,
            [this] { vcl::Application->Dispatch([this] { RetryRefill(); }); });
}

bool TForm1::ShowWritten(const std::function<void()>& show) {
    try {
        if (show) {
            show();
        } else {
            RefillGrid(*StringGrid1, true);
            NumberRows(*StringGrid1);
        }
        refillTimer_.stop();
        return true;
    } catch (const textfile::EInOutError& failure) {
        // The rows shown are no longer the file's: none is shown until it reads.
        vcl::TStringGrid& grid = *StringGrid1;
        grid.SuspendOrder();
        grid.SetRowCount(2);
        for (int col = 0; col <= 3; ++col)
            grid.SetCell(col, 1, {});
        grid.ResumeOrder();
        refillTimer_.start();
        vcl::Application->ShowInformation(WrittenUnreadText(failure.ErrorCode()));
        return false;
    }
}

QString TForm1::WrittenUnreadText(int errorCode) {
    return QString::fromUtf8("Изменение записано в файл, но прочитать его заново сейчас нельзя "
                             "(%1): каталог будет показан, как только файл прочитается.")
        .arg(QString::fromStdString(textfile::EInOutError::MessageFor(errorCode)));
}

void TForm1::RetryRefill() {
    try {
        RefillGrid(*StringGrid1, true);
        NumberRows(*StringGrid1);
    } catch (const textfile::EInOutError&) {
        // Held still: the next tick tries again.
        return;
    }
    refillTimer_.stop();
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
    history_.Keep(std::move(change), entry);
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
    // Inside the selection the menu is for all of it, as in a file manager.
    const vcl::TGridRect selection = grid.Selection();
    const bool selected =
        row >= selection.Top && row <= selection.Bottom &&
        (col < grid.FixedCols() || (col >= selection.Left && col <= selection.Right));
    if (row >= grid.FixedRows() && !selected)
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

// Ctrl+H, "Заменить…": the replace window, for the selected rows when there are several.
void TForm1::Replace() {
    Form7->Open();
}

// The one empty row of a file without entries is no entry to edit; an entry whose three texts
// are empty looks the same, so the file tells.
void TForm1::EditCurrent() {
    vcl::TStringGrid& grid = *StringGrid1;
    const int row = grid.Row();
    if (row < grid.FixedRows() || row >= grid.RowCount() || ShowsNoEntry())
        return;
    // The one empty row of a filter that found nothing shows no entry.
    if (grid.DataRow(row) < 0)
        return;
    Form5->Edit(row);
}

// An entry whose three texts are empty looks the same as the one empty row, so the file tells.
bool TForm1::ShowsNoEntry() const {
    const vcl::TStringGrid& grid = *StringGrid1;
    if (grid.RowCount() != 2 || !grid.CellView(1, 1).empty() || !grid.CellView(2, 1).empty() ||
        !grid.CellView(3, 1).empty())
        return false;
    textfile::TextFile file(RecordFileName);
    if (!OpenForReading(file))
        return true;
    const bool empty = file.Eof();
    file.Close();
    return empty;
}

std::vector<std::pair<std::size_t, int>> TForm1::SelectedEntries() const {
    const vcl::TStringGrid& grid = *StringGrid1;
    const vcl::TGridRect rect = grid.Selection();
    std::vector<std::pair<std::size_t, int>> entries;
    entries.reserve(static_cast<std::size_t>(rect.Bottom - rect.Top + 1));
    for (int row = rect.Top; row <= rect.Bottom; ++row) {
        // The row's number is its entry's place in the file, in whatever order it is shown.
        if (const int entry = EntryOf(grid, row); entry > 0)
            entries.emplace_back(static_cast<std::size_t>(entry), row);
    }
    // A sorted view's rows lie scattered over the file: the rewrite goes through it in order.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Ctrl+X, "Вырезать": copied first, then deleted as Del deletes, with the question.
void TForm1::CutSelected() {
    CopySelected();
    DeleteSelected();
}

// Ctrl+C, "Копировать".
void TForm1::CopySelected() {
    if (ShowsNoEntry())
        return;
    CopyCells(*StringGrid1, StringGrid1->Selection());
}

// Ctrl+V, "Вставить": the clipboard's text read as a CSV file is, a tab first among the
// separators, as spreadsheets copy their cells.
void TForm1::Paste() {
    const QByteArray text = vcl::TClipboard::Text();
    // The clipboard's text comes as UTF-8, whatever program put it there.
    csv::CsvReader reader(csv::BlockBuffer::Text{text.toStdString(), true});
    ImportEntries(reader);
}

// Ctrl+A, "Выделить всё".
void TForm1::SelectAll() {
    StringGrid1->SelectAll();
}

// Del, "Удалить выделенные": exactly the entries the selected rows show, at their places, not
// their copies elsewhere; nothing is written unless the file still holds those texts there.
void TForm1::DeleteSelected() {
    if (ShowsNoEntry())
        return;
    const std::vector<std::pair<std::size_t, int>> entries = SelectedEntries();
    if (entries.empty())
        return;
    if (!vcl::Application->Ask(
            QString::fromUtf8("Удалить записей: %1?").arg(static_cast<qulonglong>(entries.size()))))
        return;

    vcl::TStringGrid& grid = *StringGrid1;
    std::vector<std::size_t> places;
    places.reserve(entries.size());
    for (const auto& [entry, row] : entries)
        places.push_back(entry);
    std::size_t next = 0;
    const auto shown = [&](std::size_t entry, std::span<const std::string_view> lines,
                           std::vector<std::string_view>&) {
        // Called in the places' order; an entry cut short by the end of the file shows its
        // missing lines as empty texts.
        const int row = entries[next++].second;
        if (entries[next - 1].first != entry)
            return false;
        for (int col = 1; col <= LinesPerEntry; ++col) {
            const auto line = static_cast<std::size_t>(col - 1);
            const std::string_view text = line < lines.size() ? lines[line] : std::string_view();
            if (grid.CellView(col, row) != text)
                return false;
        }
        return true;
    };
    // Whether the file held just the grid's rows, looked at beside the rewrite: then only the
    // deleted rows leave the grid, and the file is not read once more.
    RowsAsShown asShown;
    std::optional<textfile::Change> change = RewriteEntries(places, shown, asShown.Look(grid));
    const vcl::TGridRect selection = grid.Selection();
    if (!change) {
        RefillGrid(grid, true);
        NumberRows(grid);
        vcl::Application->ShowInformation(
            QString::fromUtf8("Записи изменились в файле, каталог показан заново."));
        return;
    }
    // An undo shows the first entry that comes back.
    KeepChange(std::move(*change), static_cast<int>(places.front()));
    // The grid's other rows stay where they are, in a sorted view too, as long as the file
    // holds just them; else it shows the file anew.
    const bool refilled = ShowWritten([&] {
        if (!(asShown.All(grid) ? DropRows(grid, places) : DropDeletedRows(grid, places))) {
            RefillGrid(grid, true);
            NumberRows(grid);
        }
    });
    // The row that followed the first deleted one stands where that one stood.
    if (refilled)
        grid.SetCurrent(grid.Col(), std::min(selection.Top, grid.RowCount() - 1));
}

bool TForm1::CanUndo() const {
    return history_.CanUndo();
}

bool TForm1::CanRedo() const {
    return history_.CanRedo();
}

// Ctrl+Z, "Отменить": the file as it was just before the newest change still in it, while it
// is byte for byte as that change left it; once another program has changed it, the whole
// history goes. A failure keeps the history for another try.
void TForm1::Undo() {
    const std::optional<int> entry = history_.Undo(RecordFileName);
    if (!entry) {
        vcl::Application->ShowInformation(QString::fromUtf8("Нечего отменять."));
        return;
    }
    ShowChanged(*entry);
}

// Ctrl+Y, "Повторить": the change taken back last made again, byte for byte, while the file is
// as the undo left it.
void TForm1::Redo() {
    const std::optional<int> entry = history_.Redo(RecordFileName);
    if (!entry) {
        vcl::Application->ShowInformation(QString::fromUtf8("Нечего повторять."));
        return;
    }
    ShowChanged(*entry);
}

void TForm1::ShowChanged(int entry) {
    RefillGrid(*StringGrid1, true);
    NumberRows(*StringGrid1);
    ShowEntry(*StringGrid1, entry == 0 ? StringGrid1->DataRowCount() - 1 : entry);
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
    return StringGrid1->SortCol() < StringGrid1->FixedCols() && !StringGrid1->QueryOrdered();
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

// Ctrl+Shift+F, "Показать все": the filter off, as unchecking it in the find window does; the
// repeats' too.
void TForm1::ShowAll() {
    if (Form4)
        Form4->CheckBox1->SetChecked(false);
    StringGrid1->FilterBy({});
}

bool TForm1::Filtered() const {
    return !StringGrid1->FilterText().empty() || StringGrid1->Query();
}

// Ctrl+Shift+D, "На нескольких дисках".
void TForm1::ShowSeveralDisks() {
    ShowRepeats(vcl::TRepeats::TKind::SeveralDisks);
}

// Ctrl+Shift+U, "Только на одном диске".
void TForm1::ShowOneDisk() {
    ShowRepeats(vcl::TRepeats::TKind::OneDisk);
}

bool TForm1::ShowsSeveralDisks() const {
    return ShowsRepeats(vcl::TRepeats::TKind::SeveralDisks);
}

bool TForm1::ShowsOneDisk() const {
    return ShowsRepeats(vcl::TRepeats::TKind::OneDisk);
}

// One filter at a time: the find window's goes first, as unchecking it does. The names are in
// column 1, the disks in column 2.
void TForm1::ShowRepeats(vcl::TRepeats::TKind kind) {
    if (Form4)
        Form4->CheckBox1->SetChecked(false);
    StringGrid1->FilterByQuery(std::make_shared<vcl::TRepeats>(kind, 1, 2));
}

bool TForm1::ShowsRepeats(vcl::TRepeats::TKind kind) const {
    const auto* repeats = dynamic_cast<const vcl::TRepeats*>(StringGrid1->Query());
    return repeats && repeats->Kind() == kind;
}

// Ctrl+D, "Добавить с диска…": the window that adds a disk's contents.
void TForm1::AddFromDisk() {
    Form6->Show();
}

void TForm1::ShowDisks() {
    Form8->Open();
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

// Every row the grid shows, in its order, one line each; a failure leaves no half file. Under
// a filter that is what it found.
void TForm1::ExportCsv(const std::string& path) {
    // The catalogue stays open for reading meanwhile: an export aimed at data.txt itself
    // finds it held and writes nothing.
    textfile::TextFile records(RecordFileName);
    const bool readable = records.Reset() == 0;
    const vcl::TStringGrid& grid = *StringGrid1;
    int rows = grid.RowCount() - 1;
    // An empty catalogue shows one empty row, which is no entry; so does a filter that found
    // nothing.
    if (rows == 1 && grid.DataRow(1) < 0)
        rows = 0;
    if (rows == 1 && grid.CellView(1, 1).empty() && grid.CellView(2, 1).empty() &&
        grid.CellView(3, 1).empty() && (!readable || records.Eof()))
        rows = 0;

    csv::CsvWriter file(path);
    file.Rewrite();
    file.WriteRecords(static_cast<std::size_t>(rows), [&grid](std::size_t index) {
        const int row = static_cast<int>(index) + 1;
        return csv::CsvWriter::Record{grid.CellView(1, row), grid.CellView(2, row),
                                      grid.CellView(3, row)};
    });
    file.Close();
    if (readable)
        records.Close();
    vcl::Application->ShowInformation(QString::fromUtf8("Выгружено записей: %1.").arg(rows));
}

void TForm1::ImportCsv(const std::string& path) {
    csv::CsvReader reader(path);
    ImportEntries(reader);
}

// Every entry of the file or the text, or none: what cannot be an entry is named and nothing
// is added.
void TForm1::ImportEntries(csv::CsvReader& csvFile) {
    int added = 0;
    try {
        csvFile.Open();
        // Opened at the first entry, so that a file without one changes nothing. A refusal
        // or a failure ends the append without its close, which cuts it back to what the
        // file held before.
        textfile::TextFile file(RecordFileName);
        // The entries go to the file a block at a time, their lines in one call, while the
        // blocks after them are parsed.
        csvFile.ReadInBlocks([&](std::span<const std::string_view> lines) {
            if (!file.IsOpen()) {
                OpenForAppending(file);
                // The entries' lines take about the CSV's bytes: a little more where each
                // separator becomes a CR LF, less where UTF-8 takes two bytes a letter.
                file.Reserve(csvFile.Size() + csvFile.Size() / 8);
            }
            file.WriteLines(lines);
            added += static_cast<int>(lines.size() / LinesPerEntry);
        });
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
        ShowEntry(*StringGrid1, StringGrid1->DataRowCount() - added);
    vcl::Application->ShowInformation(QString::fromUtf8("Добавлено записей: %1.").arg(added));
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (Dropped(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
    if (Dropped(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// A file is imported as Ctrl+I imports it, without the dialog; a folder is read in the disk
// window. The work waits until the drop is over, so that the file manager it came from is
// not held while a box asks for an answer.
void TForm1::dropEvent(QDropEvent* event) {
    const std::optional<TDropped> dropped = Dropped(event->mimeData());
    if (!dropped) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    QMetaObject::invokeMethod(
        this,
        [this, item = *dropped] {
            vcl::Application->Dispatch([this, &item] {
                if (item.folder)
                    Form6->ShowFolder(item.path);
                else
                    ImportCsv(QFile::encodeName(item.path).toStdString());
            });
        },
        Qt::QueuedConnection);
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
