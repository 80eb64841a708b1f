/*
 * Lets the user pick a file and two dates, and enables OK once the chosen file passes the checks.
 * The read-only edit is the only place the path is kept: Import and SetFileName both write it
 * there, then work out the refusal again to set the button. OkClicked asks for the refusal once
 * more before it accepts.
 */
#include "DlgSafetyDataSheetDocument.h"

#include "DateEdit.h"
#include "DocumentStore.h"
#include "FormBuilder.h"
#include "MessageService.h"
#include "Utf8.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace FormBuilder;

TSafetyDataSheetDocumentDlg::TSafetyDataSheetDocumentDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("SafetyDataSheetDocumentDlg"));
  setWindowTitle(S("Add Document"));
  DocumentEdit = new QLineEdit(this);
  DocumentEdit->setObjectName(S("DocumentEdit"));
  DocumentEdit->setReadOnly(true);
  DocumentEdit->setMinimumWidth(360);
  ImportBtn = new QPushButton(S("Import"), this);
  ImportBtn->setObjectName(S("ImportBtn"));
  StartDateLbl = new QLabel(S("Issued Date"), this);
  StartDateLbl->setObjectName(S("StartDateLbl"));
  EndDateLbl = new QLabel(S("Due Date"), this);
  EndDateLbl->setObjectName(S("EndDateLbl"));
  StartDatePicker = new TDateEdit(this);
  StartDatePicker->setObjectName(S("StartDatePicker"));
  StartDatePicker->SetDate(QDate::currentDate());
  EndDatePicker = new TDateEdit(this);
  EndDatePicker->setObjectName(S("EndDatePicker"));
  // The click handler calls whatever ChooseFile holds at that moment, so a replacement set after
  // construction takes effect. A cancelled dialog returns an empty path, and the file chosen
  // earlier then stays.
  ChooseFile = [](QWidget *owner) { return QFileDialog::getOpenFileName(owner, S("Import")); };
  connect(ImportBtn, &QPushButton::clicked, this, [this] {
    const QString path = ChooseFile ? ChooseFile(this) : QString();
    if (!path.isEmpty())
      SetFileName(path);
  });

  auto *layout = new QVBoxLayout(Body());
  layout->addWidget(FormBuilder::Form{S("Document"), DocumentEdit, ImportBtn, br, StartDateLbl, StartDatePicker, br,
                                      EndDateLbl, EndDatePicker}
                        .Emerge(Body()));
  // Nothing is chosen yet, so this starts the dialog with OK disabled.
  fileChanged();
}

void TSafetyDataSheetDocumentDlg::SetFileName(const QString &path) {
  DocumentEdit->setText(path);
  fileChanged();
}

QString TSafetyDataSheetDocumentDlg::FileName() const { return DocumentEdit->text(); }
QDate TSafetyDataSheetDocumentDlg::StartDate() const { return StartDatePicker->Date(); }
QDate TSafetyDataSheetDocumentDlg::EndDate() const { return EndDatePicker->Date(); }

QString TSafetyDataSheetDocumentDlg::FileRefusal() const {
  const QString path = FileName();
  if (path.isEmpty())
    return S("Choose the file to import.");
  // Built anew on each call, so existence, readability and size are those of the file now. A
  // folder fails isFile and is refused too.
  const QFileInfo info(path);
  if (!info.isFile() || !info.isReadable())
    return QStringLiteral("The file \"%1\" can not be read.").arg(info.fileName());
  return DocumentUploadRefusal(info.fileName(), info.size());
}

void TSafetyDataSheetDocumentDlg::fileChanged() {
  if (TemplateOkBtn)
    TemplateOkBtn->setEnabled(FileRefusal().isEmpty());
}

void TSafetyDataSheetDocumentDlg::OkClicked() {
  const QString refusal = FileRefusal();
  if (!refusal.isEmpty()) {
    MessageDlg(refusal, TMsgDlgType::mtError, TMsgDlgBtn::mbOK, this);
    // The file has changed since it was chosen, so the button is brought back in line with the
    // refusal just shown.
    fileChanged();
    return;
  }
  accept();
}
