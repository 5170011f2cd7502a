#pragma once

#include "ui_Unit1.h"

#include "vcl/Form.h"

// The main window: the numbered grid of every entry and the buttons to add, delete and leave.
class TForm1 : public vcl::TForm, public Ui::TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    void FormCreate() override;
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

protected:
    bool FormShortCut(int key, Qt::KeyboardModifiers held) override;

private:
    void FindNext();
};

extern TForm1* Form1;
