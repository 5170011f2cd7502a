#pragma once

#include "textfile/AnsiString.h"
#include "vcl/Colors.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace vcl {

// A single-line edit with its label above it, left-aligned, LabelSpacing pixels between the
// label's bottom and the field's top. The text is in the code page: characters the code page
// cannot hold are refused as they are typed or pasted. The label's caption is the field's
// accessible name.
class TLabeledEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString EditLabelCaption READ EditLabelCaption WRITE SetEditLabelCaption)
    Q_PROPERTY(int LabelSpacing READ LabelSpacing WRITE SetLabelSpacing)
    Q_PROPERTY(vcl::TColor Color READ Color WRITE SetColor)

public:
    explicit TLabeledEdit(QWidget* parent = nullptr);
    ~TLabeledEdit() override;

    textfile::AnsiString Text() const;
    void SetText(const textfile::AnsiString& text);
    void Clear();

    QString EditLabelCaption() const;
    void SetEditLabelCaption(const QString& caption);
    int LabelSpacing() const noexcept { return labelSpacing_; }
    void SetLabelSpacing(int pixels);
    TColor Color() const noexcept { return color_; }
    void SetColor(TColor color);

    // Null while the field has no parent to hold it.
    QLabel* EditLabel() const { return label_; }

    // The label is shown and hidden with the field.
    void setVisible(bool visible) override;

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void AttachLabel();
    void PlaceLabel();

    QPointer<QLabel> label_; // owned by the same parent as the field
    QString caption_;
    int labelSpacing_ = 3;
    TColor color_ = clWindow;
};

} // namespace vcl
