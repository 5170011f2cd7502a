#pragma once

#include "vcl/StringList.h"

#include <QPlainTextEdit>

namespace vcl {

// A multi-line text control. Its lines live in a compact list, so a hidden memo can hold
// millions of them; they are put into the visible document only when the memo is shown,
// and the list stays the one place they are kept.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(QString LinesText READ LinesText WRITE SetLinesText)

public:
    explicit TMemo(QWidget* parent = nullptr);

    TStringList& Lines() noexcept { return lines_; }
    const TStringList& Lines() const noexcept { return lines_; }

    // The lines as one text, each followed by LF, as the stored description gives them.
    QString LinesText() const;
    void SetLinesText(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    TStringList lines_;
};

} // namespace vcl
