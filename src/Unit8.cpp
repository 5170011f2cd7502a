#include "Unit8.h"

#include "RecordFile.h"
#include "RecordGrid.h"
#include "RowsAsShown.h"
#include "Unit1.h"
#include "Unit4.h"
#include "Unit6.h"

#include "rows/DiskQuery.h"
#include "vcl/Application.h"
#include "vcl/CheckBox.h"
#include "vcl/CodePageText.h"
#include "vcl/InputQuery.h"
#include "vcl/grid/StringGrid.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

TForm8* Form8 = nullptr;

namespace {

constexpr int kDiskCol = 2;
constexpr int kDateCol = 3;

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// As the list shows a disk: the entries without one under a row of their own.
QString DiskCaption(const textfile::AnsiString& disk) {
    return disk.empty() ? Text("(без диска)") : vcl::CodePageText::ToQString(disk);
}

// "1 000 000", as a Russian reader groups the digits.
QString Grouped(std::size_t number) {
    QString digits = QString::number(static_cast<qulonglong>(number));
    for (auto at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(' '));
    return digits;
}

vcl::TListItem ItemOf(const vcl::TDiskRow& disk) {
    const QString caption = DiskCaption(disk.Disk);
    const QString entries = QString::number(static_cast<qulonglong>(disk.Entries));
    const QString date = vcl::CodePageText::ToQString(disk.Newest);
    QString spoken = caption + Text(", записей: ") + entries;
    if (!date.isEmpty())
        spoken += QStringLiteral(", ") + date;
    return {{caption, entries, date}, spoken};
}

} // namespace

TForm8::TForm8(QWidget* parent) : vcl::TForm(parent) {
    setupUi(this);
    BitBtn1->OnClick = [this] { BitBtn1Click(); };
    BitBtn2->OnClick = [this] { BitBtn2Click(); };
    BitBtn3->OnClick = [this] { BitBtn3Click(); };
    BitBtn4->OnClick = [this] { BitBtn4Click(); };
    BitBtn5->OnClick = [this] { BitBtn5Click(); };
    ListView1->OnDblClick = [this] { vcl::Application->Dispatch([this] { ListView1DblClick(); }); };
    ListView1->SetColumns({Text("Диск"), Text("Записей"), Text("Дата")}, {280, 80},
                          {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter,
                           Qt::AlignLeft | Qt::AlignVCenter});
}

void TForm8::Open() {
    const vcl::TStringGrid& grid = *Form1->StringGrid1;
    const int row = grid.Row();
    textfile::AnsiString current;
    if (row >= grid.FixedRows() && row < grid.RowCount() && grid.DataRow(row) >= 0)
        current = grid.Cell(kDiskCol, row);
    ShowDisks(current);
    Show();
    ListView1->setFocus(Qt::ActiveWindowFocusReason);
}

void TForm8::ShowDisks(const textfile::AnsiString& current) {
    const vcl::TStringGrid& grid = *Form1->StringGrid1;
    // An empty file shows one empty row, which is no entry; so does a filter that found
    // nothing.
    if (EntryCount(grid) == 0)
        disks_.clear();
    else if (grid.Filtered())
        disks_ = vcl::TDiskList::Of(grid.Cells(), kDiskCol, kDateCol, grid.FilteredDataRows());
    else
        disks_ = vcl::TDiskList::Of(grid.Cells(), kDiskCol, kDateCol, grid.FixedRows(),
                                    grid.DataRowCount());

    std::vector<vcl::TListItem> items;
    items.reserve(disks_.size());
    for (const vcl::TDiskRow& disk : disks_)
        items.push_back(ItemOf(disk));
    ListView1->SetItems(std::move(items));
    ListView1->SetItemIndex(std::max(0, vcl::TDiskList::Find(disks_, current)));

    const bool noDisk = !disks_.empty() && disks_.back().Disk.empty();
    Label1->SetCaption(Text("Дисков: %1, записей: %2")
                           .arg(Grouped(disks_.size() - (noDisk ? 1 : 0)),
                                Grouped(vcl::TDiskList::Entries(disks_))));
    const bool any = !disks_.empty();
    BitBtn1->setEnabled(any);
    BitBtn2->setEnabled(any);
    BitBtn3->setEnabled(any);
    BitBtn5->setEnabled(any);
}

const vcl::TDiskRow* TForm8::CurrentDisk() const {
    const int index = ListView1->ItemIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= disks_.size())
        return nullptr;
    return &disks_[static_cast<std::size_t>(index)];
}

std::vector<std::size_t> TForm8::PlacesOf(const textfile::AnsiString& disk) const {
    const vcl::TStringGrid& grid = *Form1->StringGrid1;
    std::vector<std::size_t> places;
    if (EntryCount(grid) == 0)
        return places;
    // The rows are kept in the file's order: a stored row is its entry's place.
    const auto take = [&](int row) {
        if (grid.DataCellView(kDiskCol, row) == disk)
            places.push_back(static_cast<std::size_t>(row));
    };
    if (grid.Filtered()) {
        std::vector<int> rows = grid.FilteredDataRows();
        std::sort(rows.begin(), rows.end());
        for (const int row : rows)
            take(row);
    } else {
        for (int row = grid.FixedRows(); row < grid.DataRowCount(); ++row)
            take(row);
    }
    return places;
}

// "Показать": the main window shows only that disk's entries, as the find window's filter
// shows what it found; one filter at a time.
void TForm8::BitBtn1Click() {
    const vcl::TDiskRow* disk = CurrentDisk();
    if (!disk)
        return;
    const textfile::AnsiString text = disk->Disk;
    Hide();
    if (Form4)
        Form4->CheckBox1->SetChecked(false);
    Form1->StringGrid1->FilterByQuery(std::make_shared<vcl::TDiskQuery>(text, kDiskCol));
    Form1->Show();
}

// "Переименовать…": the new name for every entry of the disk, asked in the input query.
void TForm8::BitBtn2Click() {
    const vcl::TDiskRow* disk = CurrentDisk();
    if (!disk)
        return;
    QString name = vcl::CodePageText::ToQString(disk->Disk);
    if (!vcl::InputQuery(Text("Переименование диска"), Text("Новое имя"), name))
        return;
    Rename(name);
}

void TForm8::Rename(const QString& name) {
    const vcl::TDiskRow* disk = CurrentDisk();
    if (!disk)
        return;
    // A text the file can hold as one line, or nothing is written.
    if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r'))) {
        vcl::Application->ShowError(Text("В имени диска не может быть перевода строки."));
        return;
    }
    if (!vcl::CodePageText::CanHold(name)) {
        vcl::Application->ShowError(
            Text("В имени диска есть знаки, которых нет в кодовой странице."));
        return;
    }
    if (name.isEmpty()) {
        vcl::Application->ShowError(Text("Имя диска не может быть пустым."));
        return;
    }
    const textfile::AnsiString fresh = vcl::CodePageText::FromQString(name);
    const textfile::AnsiString old = disk->Disk;
    if (fresh == old)
        return;
    if (const int other = vcl::TDiskList::Find(disks_, fresh); other >= 0) {
        const vcl::TDiskRow& twin = disks_[static_cast<std::size_t>(other)];
        if (!vcl::Application->Ask(Text("Диск «%1» уже есть (записей: %2). Объединить?")
                                       .arg(name)
                                       .arg(static_cast<qulonglong>(twin.Entries))))
            return;
    }

    std::vector<std::size_t> places = PlacesOf(old);
    if (places.empty())
        return;
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    RowsAsShown asShown;
    // Each entry's lines must be what its row shows; only its disk is written anew.
    std::optional<textfile::Change> change = RewriteEntries(
        places,
        [&](std::size_t entry, std::span<const std::string_view> lines,
            std::vector<std::string_view>& replacement) {
            const int row = static_cast<int>(entry);
            std::array<std::string_view, LinesPerEntry> shown;
            for (int col = 1; col <= LinesPerEntry; ++col) {
                const auto line = static_cast<std::size_t>(col - 1);
                shown[line] = grid.DataCellView(col, row);
                if ((line < lines.size() ? lines[line] : std::string_view()) != shown[line])
                    return false;
            }
            replacement.push_back(shown[0]);
            replacement.push_back(fresh);
            replacement.push_back(shown[2]);
            return true;
        },
        asShown.Look(grid));
    const std::size_t first = places.front();
    if (!change) {
        ShowChangedFile();
        return;
    }
    Form1->KeepChange(std::move(*change), static_cast<int>(first));
    // A grid that shows this disk alone shows it under its new name.
    if (const auto* shown = dynamic_cast<const vcl::TDiskQuery*>(grid.Query());
        shown && shown->Disk() == old)
        grid.FilterByQuery(std::make_shared<vcl::TDiskQuery>(fresh, kDiskCol));
    // The file held just the grid's rows: only the renamed disk's cells change, and the file
    // is not read once more.
    const bool written = Form1->ShowWritten([&] {
        if (!asShown.All(grid) || !SetCells(grid, kDiskCol, places, fresh)) {
            RefillGrid(grid, true);
            NumberRows(grid);
        }
    });
    places = {};
    if (written)
        ShowEntry(grid, static_cast<int>(first));
    ShowDisks(fresh);
}

// "Удалить": every entry of the disk, after the question, in one rewrite.
void TForm8::BitBtn3Click() {
    const vcl::TDiskRow* disk = CurrentDisk();
    if (!disk)
        return;
    if (!vcl::Application->Ask(Text("Удалить диск «%1» — записей: %2?")
                                   .arg(DiskCaption(disk->Disk))
                                   .arg(static_cast<qulonglong>(disk->Entries))))
        return;
    const textfile::AnsiString old = disk->Disk;
    const int index = ListView1->ItemIndex();
    std::vector<std::size_t> places = PlacesOf(old);
    if (places.empty())
        return;
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    RowsAsShown asShown;
    std::optional<textfile::Change> change = RewriteEntries(
        places,
        [&](std::size_t entry, std::span<const std::string_view> lines,
            std::vector<std::string_view>&) {
            const int row = static_cast<int>(entry);
            for (int col = 1; col <= LinesPerEntry; ++col) {
                const auto line = static_cast<std::size_t>(col - 1);
                const std::string_view text =
                    line < lines.size() ? lines[line] : std::string_view();
                if (grid.DataCellView(col, row) != text)
                    return false;
            }
            return true;
        },
        asShown.Look(grid));
    if (!change) {
        ShowChangedFile();
        return;
    }
    // An undo shows the first entry that comes back.
    Form1->KeepChange(std::move(*change), static_cast<int>(places.front()));
    const int top = grid.Row();
    // The grid's other rows stay where they are, as long as the file holds just them: known
    // from the look beside the rewrite, or else read once more.
    const bool shown = Form1->ShowWritten([&] {
        if (!(asShown.All(grid) ? DropRows(grid, places) : DropDeletedRows(grid, places))) {
            RefillGrid(grid, true);
            NumberRows(grid);
        }
    });
    if (shown)
        grid.SetCurrent(grid.Col(), std::clamp(top, grid.FixedRows(), grid.RowCount() - 1));
    // The disk that followed the deleted one stands where that one stood.
    ShowDisks({});
    ListView1->SetItemIndex(std::min(index, ListView1->Count() - 1));
}

// "Назад": nothing is written.
void TForm8::BitBtn4Click() {
    Hide();
}

// "Обновить…": the disk window, to read the disk anew in place of its entries; its folder is
// still to be chosen there.
void TForm8::BitBtn5Click() {
    const vcl::TDiskRow* disk = CurrentDisk();
    if (!disk)
        return;
    const textfile::AnsiString text = disk->Disk;
    Hide();
    Form6->ShowForDisk(text);
}

// A double click on a disk shows it, as "Показать" does.
void TForm8::ListView1DblClick() {
    BitBtn1->Click();
}

void TForm8::ShowChangedFile() {
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    const textfile::AnsiString current = CurrentDisk() ? CurrentDisk()->Disk : "";
    RefillGrid(grid, true);
    NumberRows(grid);
    ShowDisks(current);
    vcl::Application->ShowInformation(Text("Записи изменились в файле, каталог показан заново."));
}

// F2 renames and Del deletes, as in the main window; Enter shows and Escape goes back by
// the buttons' kinds.
bool TForm8::FormShortCut(int key, Qt::KeyboardModifiers held) {
    if (held != Qt::NoModifier)
        return false;
    if (key == Qt::Key_F2) {
        BitBtn2->Click();
        return true;
    }
    if (key == Qt::Key_Delete) {
        BitBtn3->Click();
        return true;
    }
    return false;
}
