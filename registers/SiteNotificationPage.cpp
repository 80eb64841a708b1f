#include "SiteNotificationPage.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DataSetModel.h"
#include "FormBuilder.h"
#include "FrmSiteDetails.h"
#include "MessageService.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>

using namespace FormBuilder;

namespace {
QString S(const char *text) { return QString::fromUtf8(text); }

// A long text of a notification, to read.
void showMemo(QWidget *owner, const QString &caption, const QString &text) {
  QDialog dialog(owner);
  dialog.setObjectName(S("NotificationMemoDlg"));
  dialog.setWindowTitle(caption);
  dialog.resize(561, 396);
  auto *memo = new QPlainTextEdit(text, &dialog);
  memo->setReadOnly(true);
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  auto *box = new QVBoxLayout(&dialog);
  box->addWidget(memo);
  dialog.exec();
}
} // namespace

TSiteNotificationPage::TSiteNotificationPage(TSiteDetailsFrm *form) : QObject(form), m_form(form) {
  setObjectName(S("SiteNotificationPage"));
  JobNotificationSP = NewStoredProc(this, "JobNotificationSP", "JobNotification_List_BySiteID", MainDM->ADOConnection);
  NotificationCountSP =
      NewStoredProc(this, "NotificationCountSP", "JobNotification_Count_BySiteID", MainDM->ADOConnection);
  JobNotificationRecipientSP = NewStoredProc(this, "JobNotificationRecipientSP",
                                             "JobNotificationRecipient_List_ByJobNotificationID", MainDM->ADOConnection);
  JobNotificationAttachmentSP =
      NewStoredProc(this, "JobNotificationAttachmentSP", "JobNotificationAttachment_List_ByJobNotificationID",
                    MainDM->ADOConnection);

  TPageParts parts = form->Parts();
  NotificationGrid = parts.Grid({.Name = S("NotificationGrid"),
                                 .DataSet = JobNotificationSP,
                                 .Columns = {{S("DateSent"), 130, S("Date Sent")},
                                             {S("NotificationSubject"), 200, S("Subject")},
                                             {S("NotificationMessage"), 260, S("Message")},
                                             {S("NoOfRecipients"), 80, S("Recipients")},
                                             {S("NoOfAttachments"), 80, S("Attachments")},
                                             {S("Error"), 200, S("Error")}}});
  NotificationRecipientsGrid = parts.Grid({.Name = S("NotificationRecipientsGrid"),
                                           .DataSet = JobNotificationRecipientSP,
                                           .Columns = {{S("ContactName"), 200, S("Contact")},
                                                       {S("EmailAddress"), 220, S("Email Address")},
                                                       {S("FaxNo"), 120, S("Fax No")}}});
  NotificationAttachmentsGrid = parts.Grid({.Name = S("NotificationAttachmentsGrid"),
                                            .DataSet = JobNotificationAttachmentSP,
                                            .Columns = {{S("DocumentName"), 300, S("Document Name")}}});
  NotificationRecipientsGrid->hide();
  NotificationAttachmentsGrid->hide();
  connect(NotificationGrid, &QTableView::clicked, this, &TSiteNotificationPage::cellClicked);
  connect(NotificationGrid, &QTableView::doubleClicked, this, &TSiteNotificationPage::cellDoubleClicked);

  NotificationTS = form->findChild<QWidget *>(S("NotificationTS"));
  auto *box = new QVBoxLayout(NotificationTS);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(Column{NotificationGrid, NotificationRecipientsGrid, NotificationAttachmentsGrid}.Emerge());

  ChainEvent(form->SiteDetailsSP->AfterOpen, [this](TDataSet &) { RunGuarded(m_form, [this] { LoadNotifications(); }); });
  connect(form->DetailsPageControl, &QTabWidget::currentChanged, this, [this] {
    if (m_form->DetailsPageControl->currentWidget() == NotificationTS)
      RunGuarded(m_form, [this] { openList(); });
  });
}

void TSiteNotificationPage::LoadNotifications() {
  NotificationCountSP->Parameters().ParamByName(u"@SiteID").SetValue(m_form->PrimaryID);
  NotificationCountSP->Parameters().ParamByName(u"@Count").SetValue(QVariant());
  NotificationCountSP->ExecProc();
  const int count = NotificationCountSP->Parameters().ParamByName(u"@Count").Value().toInt();
  QTabWidget *tabs = m_form->DetailsPageControl;
  tabs->setTabText(tabs->indexOf(NotificationTS), QStringLiteral("Notifications (%1)").arg(count));
  JobNotificationSP->Close();
  NotificationRecipientsGrid->hide();
  NotificationAttachmentsGrid->hide();
  if (tabs->currentWidget() == NotificationTS)
    openList();
}

void TSiteNotificationPage::openList() {
  JobNotificationSP->Close();
  JobNotificationSP->Parameters().ParamByName(u"@SiteID").SetValue(m_form->PrimaryID);
  JobNotificationSP->Open();
}

bool TSiteNotificationPage::expand(TADOStoredProc *list, QTableView *grid) {
  grid->hide();
  if (!JobNotificationSP->Active() || JobNotificationSP->IsEmpty())
    return false;
  list->Close();
  list->Parameters().ParamByName(u"@JobNotificationID").SetValue(JobNotificationSP->FieldByName(u"JobNotificationID").Value());
  list->Open();
  if (list->IsEmpty())
    return false;
  grid->show();
  return true;
}

bool TSiteNotificationPage::ExpandRecipients() { return expand(JobNotificationRecipientSP, NotificationRecipientsGrid); }

bool TSiteNotificationPage::ExpandAttachments() {
  return expand(JobNotificationAttachmentSP, NotificationAttachmentsGrid);
}

void TSiteNotificationPage::cellClicked(const QModelIndex &index) {
  auto *model = qobject_cast<TDataSetModel *>(NotificationGrid->model());
  if (!model)
    return;
  if (index.column() == model->ColumnOf(S("NoOfRecipients")))
    RunGuarded(m_form, [this] { ExpandRecipients(); });
  else if (index.column() == model->ColumnOf(S("NoOfAttachments")))
    RunGuarded(m_form, [this] { ExpandAttachments(); });
}

void TSiteNotificationPage::cellDoubleClicked(const QModelIndex &index) {
  auto *model = qobject_cast<TDataSetModel *>(NotificationGrid->model());
  if (!model || !JobNotificationSP->Active() || JobNotificationSP->IsEmpty())
    return;
  static const struct {
    const char16_t *field;
    const char *caption;
  } memos[] = {{u"NotificationSubject", "Notification Subject"},
               {u"NotificationMessage", "Notification Message"},
               {u"Error", "Notification Error Message"}};
  for (const auto &memo : memos)
    if (index.column() == model->ColumnOf(QString::fromUtf16(memo.field)))
      showMemo(m_form, S(memo.caption), JobNotificationSP->FieldByName(memo.field).AsString());
}
