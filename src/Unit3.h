#pragma once

#include "ui_Unit3.h"

#include "vcl/Form.h"

// The delete window: the entry whose number the user types goes from the record file,
// together with every entry equal to it.
class TForm3 : public vcl::TForm, public Ui::TForm3 {
    Q_OBJECT

public:
    explicit TForm3(QWidget* parent = nullptr);

    void BitBtn1Click();
    void BitBtn2Click();
};

extern TForm3* Form3;
