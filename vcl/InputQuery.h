#pragma once

#include "vcl/Form.h"

#include <QString>

namespace vcl {

class TBitBtn;
class TLabel;
class TLabeledEdit;

// The form library's input query: a small window in the style of the others, its caption
// on top, one field under its prompt, filled with the value, and OK and Cancel. Modal to the
// whole application until one of them is pressed (Enter and Escape, as in every form).
class TInputQuery : public TForm {
    Q_OBJECT

public:
    TInputQuery(const QString& caption, const QString& prompt, const QString& value);

    // True for OK, with the field's text in value; false leaves value as it was.
    bool Execute(QString& value);

    TLabeledEdit* Edit() const noexcept { return edit_; }
    TBitBtn* OkButton() const noexcept { return ok_; }
    TBitBtn* CancelButton() const noexcept { return cancel_; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void Finish(bool accepted);

    TLabel* caption_ = nullptr;
    TLabeledEdit* edit_ = nullptr;
    TBitBtn* ok_ = nullptr;
    TBitBtn* cancel_ = nullptr;
    bool accepted_ = false;
    bool running_ = false;
};

// Asks, as the form library's function of that name does.
bool InputQuery(const QString& caption, const QString& prompt, QString& value);

} // namespace vcl
