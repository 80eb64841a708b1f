/*
 * Builds the frame shared by the program's dialogs: a stretching body above a button row of fixed
 * height. The OK button goes through the virtual OkClicked, so a descendant can check its input
 * before accepting, while Cancel rejects directly. The buttons are in no layout; FormShow places
 * them by hand and therefore runs again on each show and resize.
 */
#include "TemplateFrmMenuBase.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
constexpr int kButtonRowHeight = 41;
constexpr int kButtonTop = 8;
} // namespace

TTemplateMenuBaseDlg::TTemplateMenuBaseDlg(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TemplateMenuBaseDlg"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_body = new QWidget(this);
  layout->addWidget(m_body, 1);
  ButtonsPnl = new QWidget(this);
  ButtonsPnl->setObjectName(QStringLiteral("ButtonsPnl"));
  ButtonsPnl->setFixedHeight(kButtonRowHeight);
  layout->addWidget(ButtonsPnl);
  TemplateOkBtn = new QPushButton(tr("&Ok"), ButtonsPnl);
  TemplateOkBtn->setObjectName(QStringLiteral("TemplateOkBtn"));
  TemplateOkBtn->setDefault(true);
  TemplateCancelBtn = new QPushButton(tr("&Cancel"), ButtonsPnl);
  TemplateCancelBtn->setObjectName(QStringLiteral("TemplateCancelBtn"));
  for (QPushButton *b : {TemplateOkBtn, TemplateCancelBtn})
    b->setFixedSize(75, 25);
  connect(TemplateOkBtn, &QPushButton::clicked, this, [this] { OkClicked(); });
  connect(TemplateCancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TTemplateMenuBaseDlg::OkClicked() { accept(); }

void TTemplateMenuBaseDlg::FormShow() {
  const int w = ButtonsPnl->width();
  QPushButton *ok = TemplateOkBtn;
  QPushButton *cancel = TemplateCancelBtn;
  // isHidden tells whether the button itself was hidden, so the answer is also right while the
  // dialog is not on screen.
  const bool okShown = !ok->isHidden(), cancelShown = !cancel->isHidden();
  // With two buttons of 75 the limit is 225. A row 200 wide puts OK at 23 and Cancel at 102,
  // centred with a gap of 4. A row 300 wide puts Cancel at 221 and OK at 142; with Cancel hidden,
  // OK moves on to 221.
  if ((cancel->width() + ok->width()) * 1.5 >= w) {
    if (okShown && cancelShown) {
      ok->move(int(std::floor(w / 2.0)) - ok->width() - 2, kButtonTop);
      cancel->move(int(std::ceil(w / 2.0)) + 2, kButtonTop);
    } else {
      for (QPushButton *b : {ok, cancel})
        if (!b->isHidden())
          b->move(int(std::lround((w - b->width()) / 2.0)), kButtonTop);
    }
  } else {
    cancel->move(w - cancel->width() - 4, kButtonTop);
    ok->move(cancel->x() - ok->width() - 4, kButtonTop);
    if (!cancelShown)
      ok->move(ok->x() + ok->width() + 4, kButtonTop);
  }
}

void TTemplateMenuBaseDlg::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  FormShow();
}

void TTemplateMenuBaseDlg::resizeEvent(QResizeEvent *event) {
  QDialog::resizeEvent(event);
  FormShow();
}
