#pragma once

#include "ui_Unit4.h"

#include "vcl/Form.h"

// The find window: each "Найти" moves the main grid to the next row that holds the text. With
// "Показывать только найденные" checked the grid shows only those rows, as the text is typed.
class TForm4 : public vcl::TForm, public Ui::TForm4 {
    Q_OBJECT

public:
    explicit TForm4(QWidget* parent = nullptr);

    void BitBtn1Click();
    void BitBtn2Click();
    void CheckBox1Click();
    void LabeledEdit1Change();
    // "Найдено: N из M" while the grid shows what a text found.
    void ShowCount();

protected:
    bool FormShortCut(int key, Qt::KeyboardModifiers held) override;
    void showEvent(QShowEvent* event) override;
};

extern TForm4* Form4;
