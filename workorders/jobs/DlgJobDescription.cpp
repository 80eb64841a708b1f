/*
 * Lets the user edit or read a job's description and its invoice description in two memos, one
 * above the other. The constructor builds the memos, the buttons and the starting size; LoadTexts
 * then fills both and switches the dialog between editing and reading. The texts live in the memos
 * alone, so the two getters return what stands there when they are called, and a caller reads them
 * after the dialog has closed. Clearing the invoice text is reported through the dialog's result
 * and not done here.
 */
#include "DlgJobDescription.h"

#include "DMMain.h"
#include "DeclaredEnabling.h"
#include "Utf8.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *Heading(const char *text, QWidget *parent) {
  auto *label = new QLabel(S(text), parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}
} // namespace

TJobDescriptionDlg::TJobDescriptionDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("TJobDescriptionDlg"));
  setWindowTitle(S("Job Description"));
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setSizeGripEnabled(true);

  auto *top = new QWidget(Body());
  auto *topBox = new QVBoxLayout(top);
  topBox->setContentsMargins(0, 0, 0, 0);
  topBox->addWidget(Heading("Job Description", top));
  JobDescriptionMemo = new QPlainTextEdit(top);
  JobDescriptionMemo->setObjectName(S("JobDescriptionMemo"));
  topBox->addWidget(JobDescriptionMemo);

  auto *bottom = new QWidget(Body());
  auto *bottomBox = new QVBoxLayout(bottom);
  bottomBox->setContentsMargins(0, 0, 0, 0);
  auto *heading = new QHBoxLayout;
  heading->addWidget(Heading("Invoice Description", bottom));
  heading->addStretch();
  CopyBtn = new QToolButton(bottom);
  CopyBtn->setObjectName(S("CopyBtn"));
  CopyBtn->setText(S("Copy Job Description"));
  connect(CopyBtn, &QToolButton::clicked, this, [this] { CopyBtnClick(); });
  heading->addWidget(CopyBtn);
  bottomBox->addLayout(heading);
  InvoiceDescriptionMemo = new QPlainTextEdit(bottom);
  InvoiceDescriptionMemo->setObjectName(S("InvoiceDescriptionMemo"));
  bottomBox->addWidget(InvoiceDescriptionMemo);

  Splitter = new QSplitter(Qt::Vertical, Body());
  Splitter->setObjectName(S("Splitter"));
  Splitter->addWidget(top);
  Splitter->addWidget(bottom);
  // Extra height is shared two to one: of 300 pixels gained, about 200 go to the job description.
  Splitter->setStretchFactor(0, 2);
  Splitter->setStretchFactor(1, 1);
  auto *body = new QVBoxLayout(Body());
  body->setContentsMargins(0, 0, 0, 0);
  body->addWidget(Splitter);

  // This button sits on the button panel outside any layout, so it is given its size here and its
  // place by placeClearButton.
  ClearInvoiceBtn = new QPushButton(S("Clear Invoice Description"), ButtonsPnl);
  ClearInvoiceBtn->setObjectName(S("ClearInvoiceBtn"));
  ClearInvoiceBtn->adjustSize();
  // Closes the dialog with a result of its own, so the caller can tell it from OK and Cancel; the
  // memo keeps its text.
  connect(ClearInvoiceBtn, &QPushButton::clicked, this, [this] { done(ClearInvoiceResult); });
  // Texts shown only are not copied.
  m_enabling = DeclareEnabling(this, {{.Target = CopyBtn, .In = InEditing}});

  resize(640, 480);
  // The size the users chose for it; a value that is no number leaves the
  // dialog as it is.
  bool ok = false;
  // Both settings must be positive numbers before either is used: a width of 800 with an empty
  // height leaves 640 by 480.
  const int width = MainDM->GetProgramSetting(S("JobDescDialogWidth")).trimmed().toInt(&ok);
  if (!ok || width <= 0)
    return;
  const int height = MainDM->GetProgramSetting(S("JobDescDialogHeight")).trimmed().toInt(&ok);
  if (!ok || height <= 0)
    return;
  resize(width, height);
}

void TJobDescriptionDlg::LoadTexts(const QString &JobDescription, const QString &InvoiceDescription, bool ReadOnly) {
  JobDescriptionMemo->setPlainText(JobDescription);
  InvoiceDescriptionMemo->setPlainText(InvoiceDescription);
  JobDescriptionMemo->setReadOnly(ReadOnly);
  InvoiceDescriptionMemo->setReadOnly(ReadOnly);
  TemplateOkBtn->setVisible(!ReadOnly);
  ClearInvoiceBtn->setVisible(!ReadOnly);
  TemplateCancelBtn->setText(ReadOnly ? S("Close") : S("&Cancel"));
  // CopyBtn was declared with InEditing, so it follows the state passed here and not a direct
  // setEnabled.
  m_enabling->SetState(ReadOnly ? 0 : 2);
}

// The button takes its height from Cancel, so it is placed after the base has dealt with the
// event; resizeEvent keeps the same order.
void TJobDescriptionDlg::showEvent(QShowEvent *event) {
  TProjectTemplateMenuBaseDlg::showEvent(event);
  placeClearButton();
}

void TJobDescriptionDlg::resizeEvent(QResizeEvent *event) {
  TProjectTemplateMenuBaseDlg::resizeEvent(event);
  placeClearButton();
}

// At the left of the button row, level with OK and Cancel.
void TJobDescriptionDlg::placeClearButton() { ClearInvoiceBtn->move(4, TemplateCancelBtn->y()); }

QString TJobDescriptionDlg::GetJobDescription() const { return JobDescriptionMemo->toPlainText(); }

QString TJobDescriptionDlg::GetInvoiceDescription() const { return InvoiceDescriptionMemo->toPlainText(); }

// Copies only into a completely empty memo; a single space already counts as text.
void TJobDescriptionDlg::CopyBtnClick() {
  // An invoice description already written is the user's; it stays.
  if (InvoiceDescriptionMemo->toPlainText().isEmpty())
    InvoiceDescriptionMemo->setPlainText(JobDescriptionMemo->toPlainText());
}
