#include "Unit1.h"

#include "RecordGrid.h"
#include "Unit2.h"
#include "Unit3.h"

#include "vcl/Application.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : vcl::TForm(parent) {
    setupUi(this);
    BitBtn1->OnClick = [this] { BitBtn1Click(); };
    BitBtn2->OnClick = [this] { BitBtn2Click(); };
    BitBtn3->OnClick = [this] { BitBtn3Click(); };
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
