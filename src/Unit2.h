#pragma once

#include "ui_Unit2.h"

#include "vcl/Form.h"

// The add window: each "Добавить" appends the typed entry to the record file at once.
class TForm2 : public vcl::TForm, public Ui::TForm2 {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);

    void BitBtn1Click();
    void BitBtn2Click();
};

extern TForm2* Form2;
