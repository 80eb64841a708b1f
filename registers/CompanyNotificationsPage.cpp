#include "CompanyNotificationsPage.h"

#include "ADODataSet.h"
#include "ChildList.h"
#include "DMMain.h"
#include "DataSetModel.h"
#include "FormBuilder.h"
#include "FrmCompanyDetails.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace FormBuilder;

namespace {
QString S(const char *text) { return QString::fromUtf8(text); }

// Cells shown in full in a memo window, with its caption.
struct MemoCell {
  const char *field;
  const char *caption;
};
constexpr MemoCell kMemoCells[] = {{"NotificationSubject", "Notification Subject"},
                                   {"NotificationMessage", "Notification Message"},
                                   {"Error", "Notification Error Message"}};
} // namespace

TCompanyNotificationsPage::TCompanyNotificationsPage(TCompanyDetailsFrm *form) : QObject(form), m_form(form) {
  setObjectName(S("CompanyNotificationsPage"));
  JobNotificationSP = NewStoredProc(this, "JobNotificationSP", "JobNotification_List_ByCompanyID", MainDM->ADOConnection);
  JobNotificationRecipientSP = NewStoredProc(this, "JobNotificationRecipientSP",
                                             "JobNotificationRecipient_List_ByJobNotificationID", MainDM->ADOConnection);
  JobNotificationAttachmentSP = NewStoredProc(
      this, "JobNotificationAttachmentSP", "JobNotificationAttachment_List_ByJobNotificationID", MainDM->ADOConnection);
  SendNotificationAction = form->DeclareAction({.Name = S("SendNotificationAction"),
                                                .Text = S("Send Notification"),
                                                .Run = [this] { SendNotificationActionExecute(); },
                                                .Category = S("NotificationGrid")});

  TPageParts parts = form->Parts();
  NotificationGrid = parts.Grid({.Name = S("NotificationGrid"),
                                 .DataSet = JobNotificationSP,
                                 .Columns = {{S("DateSent"), 130, S("Date Sent")},
                                             {S("NotificationSubject"), 200, S("Subject")},
                                             {S("NotificationMessage"), 260, S("Message")},
                                             {S("NoOfRecipients"), 80, S("Recipients")},
                                             {S("NoOfAttachments"), 80, S("Attachments")},
                                             {S("Error"), 160, S("Error")}},
                                 .Menu = {SendNotificationAction}});
  const auto open = [this](const QModelIndex &index) {
    const auto *model = qobject_cast<TDataSetModel *>(NotificationGrid->model());
    const TField *field = model ? model->FieldOf(index.column()) : nullptr;
    if (field)
      RunGuarded(m_form, [&] { OpenCell(model->DataSetRowOf(index.row()), field->FieldName()); });
  };
  connect(NotificationGrid, &QTableView::doubleClicked, this, open);

  const auto popup = [form](const char *name, QTableView **grid, const char *gridName, TDataSet *list,
                            std::vector<TGridColumn> columns) {
    auto *frame = new QFrame(form, Qt::Popup);
    frame->setObjectName(S(name));
    frame->setFrameShape(QFrame::Box);
    *grid = form->Parts().Grid({.Name = S(gridName), .DataSet = list, .Columns = std::move(columns)});
    (*grid)->setParent(frame);
    (*grid)->horizontalHeader()->setStretchLastSection(true);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(*grid);
    return frame;
  };
  RecipientPopup = popup("RecipientPopup", &RecipientGrid, "RecipientGrid", JobNotificationRecipientSP,
                         {{S("ContactName"), 160, S("Contact")},
                          {S("EmailAddress"), 200, S("Email Address")},
                          {S("FaxNo"), 100, S("Fax No")}});
  AttachmentPopup = popup("AttachmentPopup", &AttachmentGrid, "AttachmentGrid", JobNotificationAttachmentSP,
                          {{S("DocumentName"), 260, S("Document Name")}});

  NotificationTS = Column{NotificationGrid}.Page(S("NotificationTS"));
  form->AddDetailsPage(NotificationTS, S("Notifications (0)"));
  // Read while the page shows: on a company load, and when the page comes
  // to the front.
  ChainEvent(form->CompanyDetailsSP->AfterOpen, [this](TDataSet &) {
    ShowCount();
    if (m_form->DetailsPageControl->currentWidget() == NotificationTS)
      RunGuarded(m_form, [this] { RefreshNotifications(); });
  });
  connect(form->DetailsPageControl, &QTabWidget::currentChanged, this, [this](int) {
    if (m_form->DetailsPageControl->currentWidget() == NotificationTS)
      RunGuarded(m_form, [this] { RefreshNotifications(); });
  });
}

void TCompanyNotificationsPage::RefreshNotifications() {
  JobNotificationSP->Close();
  JobNotificationSP->Parameters().ParamByName(u"@CompanyID").SetValue(m_form->PrimaryID);
  JobNotificationSP->Open();
}

void TCompanyNotificationsPage::ShowCount() {
  RunGuarded(m_form, [this] {
    TADOStoredProc countSP(nullptr);
    countSP.SetConnection(MainDM->ADOConnection);
    countSP.SetProcedureName(QStringLiteral("JobNotification_Count_ByCompanyID"));
    countSP.Parameters().ParamByName(u"@CompanyID").SetValue(m_form->PrimaryID);
    countSP.Parameters().ParamByName(u"@Count").SetValue(QVariant());
    countSP.ExecProc();
    m_form->DetailsPageControl->setTabText(
        m_form->DetailsPageControl->indexOf(NotificationTS),
        S("Notifications (%1)").arg(countSP.Parameters().ParamByName(u"@Count").Value().toInt()));
  });
}

void TCompanyNotificationsPage::OpenCell(int row, const QString &field) {
  if (!JobNotificationSP->Active() || row < 0 || row >= JobNotificationSP->RecordCount())
    return;
  for (const MemoCell &cell : kMemoCells)
    if (field == QLatin1String(cell.field))
      return showMemo(row, field, S(cell.caption));
  if (field == QLatin1String("NoOfRecipients"))
    unfold(row, JobNotificationRecipientSP, RecipientPopup, field);
  else if (field == QLatin1String("NoOfAttachments"))
    unfold(row, JobNotificationAttachmentSP, AttachmentPopup, field);
}

void TCompanyNotificationsPage::showMemo(int row, const QString &field, const QString &caption) {
  QDialog memo(m_form);
  memo.setObjectName(S("NotificationMemoDlg"));
  memo.setWindowTitle(caption);
  memo.setSizeGripEnabled(true);
  memo.resize(561, 396);
  auto *text = new QPlainTextEdit(&memo);
  text->setObjectName(S("NotificationMemo"));
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  text->setPlainText(JobNotificationSP->ValueAt(row, JobNotificationSP->FieldByName(field).Index()).toString());
  auto *layout = new QVBoxLayout(&memo);
  layout->addWidget(text);
  memo.exec();
}

bool TCompanyNotificationsPage::unfold(int row, TADOStoredProc *list, QFrame *popup, const QString &field) {
  list->Close();
  list->Parameters()
      .ParamByName(u"@JobNotificationID")
      .SetValue(JobNotificationSP->ValueAt(row, JobNotificationSP->FieldByName(u"JobNotificationID").Index()));
  list->Open();
  if (list->IsEmpty())
    return false;
  // Under the cell, from the grid's left edge to the cell's right one.
  const auto *model = qobject_cast<TDataSetModel *>(NotificationGrid->model());
  const QRect cell = NotificationGrid->visualRect(model->index(model->RowOf(row), model->ColumnOf(field)));
  const QPoint at = NotificationGrid->viewport()->mapToGlobal(QPoint(0, cell.bottom()));
  popup->setGeometry(at.x(), at.y(), std::max(cell.right() - 20, 240), 24 * (list->RecordCount() + 2));
  popup->show();
  return true;
}

void TCompanyNotificationsPage::SendNotificationActionExecute() {
  if (!JobNotificationSP->Active() || JobNotificationSP->IsEmpty())
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    TADOStoredProc resendSP(nullptr);
    resendSP.SetConnection(MainDM->ADOConnection);
    resendSP.SetProcedureName(QStringLiteral("JobNotification_Resend"));
    resendSP.Parameters().ParamByName(u"@JobNotificationID").SetValue(
        JobNotificationSP->FieldByName(u"JobNotificationID").Value());
    resendSP.ExecProc();
    JobNotificationSP->Refresh();
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
}
