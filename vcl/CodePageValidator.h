#pragma once

#include <QValidator>

namespace vcl {

// Refuses any input holding a character the code page has no byte for, so that an edit
// field's text is always exactly what will be stored.
class TCodePageValidator : public QValidator {
    Q_OBJECT

public:
    explicit TCodePageValidator(QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;
};

} // namespace vcl
