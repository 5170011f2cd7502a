#include "Unit7.h"

#include "RecordFile.h"
#include "RecordGrid.h"
#include "Unit1.h"

#include "rows/ReplaceAhead.h"
#include "rows/RowSearch.h"
#include "rows/TextReplacer.h"
#include "textfile/write/EntryRewrite.h"
#include "vcl/Application.h"
#include "vcl/grid/StringGrid.h"

#include <QShowEvent>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

TForm7* Form7 = nullptr;

TForm7::TForm7(QWidget* parent) : vcl::TForm(parent) {
    setupUi(this);
    BitBtn1->OnClick = [this] { BitBtn1Click(); };
    BitBtn2->OnClick = [this] { BitBtn2Click(); };
}

void TForm7::Open() {
    const vcl::TGridRect selected = Form1->StringGrid1->Selection();
    const bool rows = selected.Bottom > selected.Top;
    CheckBox3->setEnabled(rows);
    CheckBox3->SetChecked(rows);
    Show();
}

// "Заменить все": the entries whose chosen fields hold the text are found in the grid, and
// written anew in one rewrite that keeps every other byte of the file, while the file still
// holds at their places the texts the grid shows.
void TForm7::BitBtn1Click() {
    const vcl::TTextReplacer replacer(LabeledEdit1->Text(), LabeledEdit2->Text(),
                                      CheckBox2->Checked(), CheckBox1->Checked());
    if (replacer.Empty())
        return;
    // "Во всех полях", or the name, the disk or the date alone.
    const int field = ComboBox1->ItemIndex();
    const int firstCol = field >= 1 && field <= 3 ? field : 1;
    const int lastCol = field >= 1 && field <= 3 ? field : 3;
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    int firstRow = grid.FixedRows();
    int lastRow = grid.RowCount() - 1;
    if (CheckBox3->isEnabled() && CheckBox3->Checked()) {
        firstRow = std::max(firstRow, grid.Selection().Top);
        lastRow = std::min(lastRow, grid.Selection().Bottom);
    }

    // A row's entry is the number in its first cell, whatever order the rows are shown in.
    const auto total = static_cast<std::size_t>(std::max(0, lastRow - firstRow + 1));
    vcl::TRowSearch found = vcl::TRowSearch::Run(firstRow, total, [&](int row) {
        for (int col = firstCol; col <= lastCol; ++col)
            if (replacer.Changes(grid.CellView(col, row)))
                // A row without a number shows no entry: the one empty row of an empty file.
                return EntryOf(grid, row);
        return 0;
    });
    std::span<vcl::TRowHit> changes = found.Hits();
    if (changes.empty()) {
        vcl::Application->ShowInformation(QString::fromUtf8("Не найдено."));
        return;
    }
    // Rows shown in the file's order are in order already.
    const auto byEntry = [](const vcl::TRowHit& a, const vcl::TRowHit& b) {
        return a.entry < b.entry;
    };
    if (!std::is_sorted(changes.begin(), changes.end(), byEntry))
        std::sort(changes.begin(), changes.end(), byEntry);
    // Two rows of one number would be a grid out of step with itself: the entry counts once.
    changes = changes.first(
        static_cast<std::size_t>(std::unique(changes.begin(), changes.end(),
                                             [](const vcl::TRowHit& a, const vcl::TRowHit& b) {
                                                 return a.entry == b.entry;
                                             }) -
                                 changes.begin()));
    std::vector<std::size_t> places(changes.size());
    std::transform(changes.begin(), changes.end(), places.begin(), [](const vcl::TRowHit& change) {
        return static_cast<std::size_t>(change.entry);
    });
    const std::size_t count = places.size();
    const std::size_t firstEntry = places.front();

    // Each entry's lines must be what its row shows; its fields are replaced from them. The
    // rows' new texts are made a few batches ahead on other cores while the file is written;
    // the lines that stay are the grid's own texts.
    static_assert(vcl::TReplaceAhead::kFields == LinesPerEntry);
    std::optional<textfile::Change> change;
    {
        vcl::TReplaceAhead ahead(
            replacer, [&grid](int col, int row) { return grid.CellView(col, row); }, changes.size(),
            [&changes](std::size_t index) { return changes[index].row; }, firstCol, lastCol,
            vcl::TReplaceAhead::ThreadsFor(changes.size()));
        std::size_t next = 0;
        change = RewriteEntries(places, [&](std::size_t entry,
                                            std::span<const std::string_view> lines,
                                            std::vector<std::string_view>& replacement) {
            if (next >= places.size() || places[next] != entry)
                return false;
            const vcl::TReplaceAhead::TMade& made = ahead.Take(next++);
            for (std::size_t line = 0; line < made.shown.size(); ++line)
                if ((line < lines.size() ? lines[line] : std::string_view()) != made.shown[line])
                    return false;
            replacement.assign(made.replaced.begin(), made.replaced.end());
            return true;
        });
    }
    // The grid is filled again next: what was kept for the rewrite goes first.
    changes = {};
    found.Clear();
    places = {};

    if (!change) {
        RefillGrid(grid, true);
        NumberRows(grid);
        vcl::Application->ShowInformation(
            QString::fromUtf8("Записи изменились в файле, каталог показан заново."));
        return;
    }
    Form1->KeepChange(std::move(*change), static_cast<int>(firstEntry));
    if (Form1->ShowWritten(nullptr))
        ShowEntry(grid, static_cast<int>(firstEntry));
    Hide();
    vcl::Application->ShowInformation(
        QString::fromUtf8("Заменено записей: %1.").arg(static_cast<qulonglong>(count)));
}

// "Назад": nothing is written.
void TForm7::BitBtn2Click() {
    Hide();
}

// Escape leaves the window as "Назад" does.
bool TForm7::FormShortCut(int key, Qt::KeyboardModifiers held) {
    if (key != Qt::Key_Escape || held != Qt::NoModifier)
        return false;
    BitBtn2->Click();
    return true;
}

// Typing replaces the last text looked for.
void TForm7::showEvent(QShowEvent* event) {
    vcl::TForm::showEvent(event);
    if (event->spontaneous())
        return;
    LabeledEdit1->setFocus(Qt::ActiveWindowFocusReason);
    LabeledEdit1->selectAll();
}
