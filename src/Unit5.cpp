#include "Unit5.h"

#include "RecordFile.h"
#include "RecordGrid.h"
#include "Unit1.h"

#include "vcl/Application.h"
#include "vcl/grid/StringGrid.h"

#include <QShowEvent>

#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

TForm5* Form5 = nullptr;

TForm5::TForm5(QWidget* parent) : vcl::TForm(parent) {
    setupUi(this);
    BitBtn1->OnClick = [this] { BitBtn1Click(); };
    BitBtn2->OnClick = [this] { BitBtn2Click(); };
}

void TForm5::Edit(int row) {
    const vcl::TStringGrid& grid = *Form1->StringGrid1;
    // The row's number is the entry's place in the file, wherever the row stands.
    entry_ = EntryOf(grid, row);
    shown_ = {grid.Cell(1, row), grid.Cell(2, row), grid.Cell(3, row)};
    LabeledEdit1->SetText(shown_[0]);
    LabeledEdit2->SetText(shown_[1]);
    LabeledEdit3->SetText(shown_[2]);
    Show();
    LabeledEdit1->setFocus(Qt::OtherFocusReason);
    LabeledEdit1->selectAll();
}

// "Сохранить": the entry's three lines are written anew with the texts typed, and every
// other byte of the file stays as it is.
void TForm5::BitBtn1Click() {
    const std::array<textfile::AnsiString, 3> typed = {LabeledEdit1->Text(), LabeledEdit2->Text(),
                                                       LabeledEdit3->Text()};
    // The same texts: nothing to write.
    if (typed == shown_) {
        Hide();
        return;
    }

    // The entry is where the grid was filled from, unless the file has changed since: then
    // nothing is written.
    const std::size_t place = entry_ > 0 ? static_cast<std::size_t>(entry_) : 0;
    std::optional<textfile::Change> change;
    if (place > 0)
        change = RewriteEntries(
            std::span(&place, 1), [&](std::size_t, std::span<const std::string_view> lines,
                                      std::vector<std::string_view>& replacement) {
                // The lines an entry cut short lacks read as empty.
                for (std::size_t i = 0; i < shown_.size(); ++i)
                    if ((i < lines.size() ? lines[i] : std::string_view()) != shown_[i])
                        return false;
                replacement.assign(typed.begin(), typed.end());
                return true;
            });
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    if (!change) {
        RefillGrid(grid, true);
        NumberRows(grid);
        vcl::Application->ShowInformation(
            QString::fromUtf8("Запись изменилась в файле, каталог показан заново."));
        return;
    }
    Form1->KeepChange(std::move(*change), entry_);
    // Written: should the refill fail, saving again has nothing left to write.
    shown_ = typed;

    if (Form1->ShowWritten(nullptr))
        ShowEntry(grid, entry_);
    Hide();
}

// "Назад": nothing is written.
void TForm5::BitBtn2Click() {
    Hide();
}

// Escape leaves the window as "Назад" does, without writing.
bool TForm5::FormShortCut(int key, Qt::KeyboardModifiers held) {
    if (key != Qt::Key_Escape || held != Qt::NoModifier)
        return false;
    BitBtn2->Click();
    return true;
}

// Typing replaces the name at once.
void TForm5::showEvent(QShowEvent* event) {
    vcl::TForm::showEvent(event);
    if (event->spontaneous())
        return;
    LabeledEdit1->setFocus(Qt::ActiveWindowFocusReason);
    LabeledEdit1->selectAll();
}
