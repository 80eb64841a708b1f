/*
 * Shows a picture read from the database in a scrolling label. The constructor runs the stored
 * procedure, loads the bytes and restores the window size; done writes that size back under the
 * same section and names, so the two must stay in step.
 */
#include "DlgPriorityImagePreview.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "FormBuilder.h"
#include "SQLini.h"
#include "Utf8.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>

namespace {
// The per-user section the size is kept in: the class name.
const char *const kSection = "TPriorityImagePreviewDlg";
} // namespace

TPriorityImagePreviewDlg::TPriorityImagePreviewDlg(QWidget *parent) : TProjectTemplateMenuBaseDlg(parent) {
  setObjectName(S("PriorityImagePreviewDlg"));
  setWindowTitle(S("Priority Image"));
  setSizeGripEnabled(true);
  TemplateOkBtn->hide();
  TemplateCancelBtn->setText(S("&Close"));

  JobPriorityImagePreview = new QLabel(this);
  JobPriorityImagePreview->setObjectName(S("JobPriorityImagePreview"));
  JobPriorityImagePreview->setAlignment(Qt::AlignCenter);
  PreviewScroller = new QScrollArea(Body());
  PreviewScroller->setObjectName(S("PreviewScroller"));
  PreviewScroller->setWidget(JobPriorityImagePreview);
  PreviewScroller->setWidgetResizable(true);
  FormBuilder::Column{PreviewScroller}.AttachTo(Body());

  PriorityImageSP = NewStoredProc(this, "PriorityImageSP", "Plendrik_Details", MainDM->ADOConnection);
  PriorityImageSP->Open();
  QPixmap picture;
  // With no row, or bytes that are no picture, the pixmap stays null and the label shows nothing.
  if (!PriorityImageSP->IsEmpty())
    picture.loadFromData(PriorityImageSP->FieldByName(u"PriorityImage").Value().toByteArray());
  JobPriorityImagePreview->setPixmap(picture);

  // Without an IniFile the dialog opens at 600 by 500, and done then keeps nothing.
  const int height = MainDM->IniFile ? MainDM->IniFile->ReadInteger(S(kSection), S("Height"), false, 500) : 500;
  const int width = MainDM->IniFile ? MainDM->IniFile->ReadInteger(S(kSection), S("Width"), false, 600) : 600;
  resize(width, height);
  FormCreate();
}

void TPriorityImagePreviewDlg::done(int result) {
  // However it is closed, the size the user left it at is kept for next time.
  PriorityImageSP->Close();
  // The size is read before the base's done ends the dialog.
  if (MainDM->IniFile) {
    MainDM->IniFile->WriteInteger(S(kSection), S("Height"), false, height());
    MainDM->IniFile->WriteInteger(S(kSection), S("Width"), false, width());
  }
  TProjectTemplateMenuBaseDlg::done(result);
}
