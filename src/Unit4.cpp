#include "Unit4.h"

#include "RecordGrid.h"
#include "Unit1.h"

#include "rows/TextFinder.h"
#include "vcl/Application.h"
#include "vcl/grid/StringGrid.h"

#include <QShowEvent>

TForm4* Form4 = nullptr;

namespace {

// "1 000 000", as a Russian reader groups the digits.
QString Grouped(int number) {
    QString digits = QString::number(number);
    for (auto at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(' '));
    return digits;
}

} // namespace

TForm4::TForm4(QWidget* parent) : vcl::TForm(parent) {
    setupUi(this);
    BitBtn1->OnClick = [this] { BitBtn1Click(); };
    BitBtn2->OnClick = [this] { BitBtn2Click(); };
    CheckBox1->OnClick = [this] { CheckBox1Click(); };
    connect(LabeledEdit1, &QLineEdit::textChanged, this,
            [this] { vcl::Application->Dispatch([this] { LabeledEdit1Change(); }); });
}

// "Найти": from the row after the current one down, then from the top back to the current
// row itself. The grid is the only thing read; no file is touched.
void TForm4::BitBtn1Click() {
    const vcl::TTextFinder text(LabeledEdit1->Text());
    if (text.Size() == 0) {
        Label1->SetCaption(QString());
        return;
    }
    vcl::TStringGrid& grid = *Form1->StringGrid1;
    const int current = grid.Row();
    int found = grid.FindRow(text, current + 1, grid.RowCount());
    if (found < 0)
        found = grid.FindRow(text, grid.FixedRows(), current + 1);
    if (found < 0) {
        Label1->SetCaption(QString::fromUtf8("Не найдено"));
        return;
    }
    grid.SelectRow(found);
    Label1->SetCaption(QString());
}

// "Показывать только найденные": on, the grid shows only the rows that hold the text; off,
// every row again.
void TForm4::CheckBox1Click() {
    Form1->StringGrid1->FilterBy(CheckBox1->Checked() ? LabeledEdit1->Text()
                                                      : textfile::AnsiString());
    ShowCount();
}

// Each character typed or erased narrows or widens the grid at once, Enter or not. The grid
// searches in slices, so the next key never waits for it.
void TForm4::LabeledEdit1Change() {
    if (CheckBox1->Checked())
        Form1->StringGrid1->FilterBy(LabeledEdit1->Text());
}

void TForm4::ShowCount() {
    const vcl::TStringGrid& grid = *Form1->StringGrid1;
    if (!CheckBox1->Checked() || !grid.Filtered()) {
        Label2->SetCaption(QString());
        return;
    }
    Label2->SetCaption(QString::fromUtf8("Найдено: %1 из %2")
                           .arg(Grouped(grid.FilteredRows()), Grouped(EntryCount(grid))));
}

// "Назад": the grid keeps the row it shows, and the filter stays.
void TForm4::BitBtn2Click() {
    Hide();
}

// "Назад" has no key of its own, but a find window that Escape does not close would surprise.
bool TForm4::FormShortCut(int key, Qt::KeyboardModifiers held) {
    if (key != Qt::Key_Escape || held != Qt::NoModifier)
        return false;
    BitBtn2->Click();
    return true;
}

// Typing replaces the last text, and Enter looks for it again.
void TForm4::showEvent(QShowEvent* event) {
    vcl::TForm::showEvent(event);
    if (event->spontaneous())
        return;
    LabeledEdit1->setFocus(Qt::ActiveWindowFocusReason);
    LabeledEdit1->selectAll();
}
