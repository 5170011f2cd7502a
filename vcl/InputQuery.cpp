#include "vcl/InputQuery.h"

#include "vcl/BitBtn.h"
#include "vcl/Label.h"
#include "vcl/LabeledEdit.h"

#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QHideEvent>
#include <QPointer>

namespace vcl {

namespace {

constexpr int kWidth = 305;
constexpr int kHeight = 120;

} // namespace

TInputQuery::TInputQuery(const QString& caption, const QString& prompt, const QString& value) {
    setObjectName(QStringLiteral("InputQuery"));
    setWindowTitle(caption);
    setAccessibleName(caption);
    resize(kWidth, kHeight);

    caption_ = new TLabel(this);
    caption_->setObjectName(QStringLiteral("Caption"));
    caption_->setGeometry(8, 8, kWidth - 16, 16);
    QFont bold = caption_->font();
    bold.setBold(true);
    caption_->setFont(bold);
    caption_->SetCaption(caption);

    edit_ = new TLabeledEdit(this);
    edit_->setObjectName(QStringLiteral("Edit"));
    edit_->SetEditLabelCaption(prompt);
    edit_->SetColor(clActiveBorder);
    edit_->setGeometry(8, 50, kWidth - 16, 21);
    edit_->setText(value);
    edit_->selectAll();

    ok_ = new TBitBtn(this);
    ok_->setObjectName(QStringLiteral("OkButton"));
    ok_->setText(QStringLiteral("OK"));
    ok_->SetKind(TBitBtn::bkOK);
    ok_->setGeometry(kWidth - 8 - 2 * 89 - 8, 86, 89, 25);
    ok_->OnClick = [this] { Finish(true); };

    cancel_ = new TBitBtn(this);
    cancel_->setObjectName(QStringLiteral("CancelButton"));
    cancel_->setText(QString::fromUtf8("Отмена"));
    cancel_->SetKind(TBitBtn::bkCancel);
    cancel_->setGeometry(kWidth - 8 - 89, 86, 89, 25);
    cancel_->OnClick = [this] { Finish(false); };

    setTabOrder(edit_, ok_);
    setTabOrder(ok_, cancel_);
    SetColor(clBackground);
    Loaded();
}

bool TInputQuery::Execute(QString& value) {
    setWindowModality(Qt::ApplicationModal);
    QPointer<QWidget> active = QApplication::activeWindow();
    accepted_ = false;
    running_ = true;
    Show();
    edit_->setFocus(Qt::ActiveWindowFocusReason);
    QEventLoop loop;
    QPointer<TInputQuery> self(this);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    while (self && running_)
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    if (!self)
        return false;
    Hide();
    if (active) {
        active->raise();
        active->activateWindow();
    }
    if (accepted_)
        value = edit_->text();
    return accepted_;
}

void TInputQuery::Finish(bool accepted) {
    accepted_ = accepted;
    running_ = false;
}

// Alt+F4 or any other close is a Cancel.
void TInputQuery::hideEvent(QHideEvent* event) {
    TForm::hideEvent(event);
    running_ = false;
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value) {
    TInputQuery query(caption, prompt, value);
    return query.Execute(value);
}

} // namespace vcl
