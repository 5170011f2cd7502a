#include "Unit4.h"

#include "Unit1.h"

#include "vcl/grid/StringGrid.h"
#include "vcl/grid/TextFinder.h"

#include <QShowEvent>

TForm4* Form4 = nullptr;

TForm4::TForm4(QWidget* parent) : vcl::TForm(parent) {
    setupUi(this);
    BitBtn1->OnClick = [this] { BitBtn1Click(); };
    BitBtn2->OnClick = [this] { BitBtn2Click(); };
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

// "Назад": the grid keeps the row it shows.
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
