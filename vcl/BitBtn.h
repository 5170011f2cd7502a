#pragma once

#include <QPushButton>

#include <functional>

namespace vcl {

enum class TButtonRole { None, Default, Cancel };

// A push button with a small stock picture left of its caption. The caption comes from the
// stored description and replaces the kind's own. Enter on the focused button presses it.
class TBitBtn : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(TBitBtnKind Kind READ Kind WRITE SetKind)

public:
    // The kinds of glyph button: each gives a stock picture and a keyboard role.
    enum TBitBtnKind {
        bkCustom,
        bkOK,
        bkCancel,
        bkHelp,
        bkYes,
        bkNo,
        bkClose,
        bkAbort,
        bkRetry,
        bkIgnore,
        bkAll
    };
    Q_ENUM(TBitBtnKind)

    explicit TBitBtn(QWidget* parent = nullptr);

    TBitBtnKind Kind() const noexcept { return kind_; }
    void SetKind(TBitBtnKind kind);
    TButtonRole Role() const noexcept;

    // Runs on every press, through the application's top-level handler.
    std::function<void()> OnClick;

    // Presses the button as a click would.
    void Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void UpdateGlyph();

    TBitBtnKind kind_ = bkCustom;
};

} // namespace vcl
