#pragma once

#include <QPixmap>
#include <QWidget>

namespace vcl {

// A picture control. With no picture it shows nothing: the form's colour shows through.
class TImage : public QWidget {
    Q_OBJECT

public:
    explicit TImage(QWidget* parent = nullptr);

    const QPixmap& Picture() const noexcept { return picture_; }
    void SetPicture(const QPixmap& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};

} // namespace vcl
