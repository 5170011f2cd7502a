#pragma once

#include "vcl/Colors.h"

#include <QWidget>

namespace vcl {

class TBitBtn;
enum class TButtonRole;

// A window loaded from its stored description: no border and so no caption bar, not movable
// or resizable, centred on the whole desktop when first shown. Enter and Escape press the
// default and cancel buttons that the kinds of its glyph buttons give it, and Alt+F4 closes
// it even where no window manager does.
class TForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(vcl::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)

public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    // Runs once after the stored description is loaded (the application object calls it).
    virtual void FormCreate() {}

    // Applies what the stored description set: colour, font, border, size.
    void Loaded();

    // Shows the form modeless; a visible form is only brought forward.
    void Show();
    void Hide();
    bool Visible() const { return isVisible(); }

    TColor Color() const noexcept { return color_; }
    void SetColor(TColor color);
    bool AutoSize() const noexcept { return autoSize_; }
    void SetAutoSize(bool on);

    // The buttons whose kind gives them the default or cancel role, if any.
    TBitBtn* DefaultButton() const;
    TBitBtn* CancelButton() const;

    // The place of a form of this size on a desktop: centred, never at a negative offset.
    static QPoint CentredOn(const QRect& desktop, const QSize& size);

protected:
    // A key press the form may take before the default and cancel buttons do; true if taken.
    virtual bool FormShortCut([[maybe_unused]] int key,
                              [[maybe_unused]] Qt::KeyboardModifiers held) {
        return false;
    }

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool HandleKey(QWidget* receiver, int key, Qt::KeyboardModifiers modifiers);
    TBitBtn* ButtonWithRole(TButtonRole role) const;
    bool Press(TBitBtn* button);
    QWidget* FirstInTabOrder() const;
    bool CanTakeFocus(const QWidget* widget) const;
    void ApplyColor();
    void ActivateAnotherForm();

    TColor color_ = clBtnFace;
    bool autoSize_ = false;
    bool shownBefore_ = false;
};

} // namespace vcl
