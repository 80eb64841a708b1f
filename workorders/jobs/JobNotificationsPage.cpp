#include "JobNotificationsPage.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "DataSetModel.h"
#include "FormActions.h"
#include "FormBuilder.h"
#include "ProcCall.h"
#include "TemplateFrmMenuBase.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace FormBuilder;

namespace {
QString S(const char *text) { return QString::fromUtf8(text); }

// Cells shown whole in the text viewer, with its caption.
struct TextCell {
  const char *field;
  const char *caption;
};
constexpr TextCell kTextCells[] = {{"NotificationSubject", "Notification Subject"},
                                   {"NotificationMessage", "Notification Message"},
                                   {"Error", "Notification Error Message"}};

// The viewer's help topic.
constexpr int kNotificationMemoHelpContext = 100170;
} // namespace

TJobNotificationsPage::TJobNotificationsPage(QWidget *parent) : QWidget(parent) {
  setObjectName(S("NotificationsTS"));
  JobNotificationSP = NewStoredProc(this, "JobNotificationSP", "JobNotification_List_ByJobID", MainDM->ADOConnection);
  JobNotificationRecipientSP = NewStoredProc(this, "JobNotificationRecipientSP",
                                             "JobNotificationRecipient_List_ByJobNotificationID", MainDM->ADOConnection);
  JobNotificationAttachmentSP = NewStoredProc(
      this, "JobNotificationAttachmentSP", "JobNotificationAttachment_List_ByJobNotificationID", MainDM->ADOConnection);

  SendNotificationAction = new QAction(S("Send Notification"), this);
  SendNotificationAction->setObjectName(S("SendNotificationAction"));
  SendNotificationAction->setProperty("Category", S("NotificationGrid"));
  SendNotificationAction->setEnabled(false);
  connect(SendNotificationAction, &QAction::triggered, this,
          [this] { RunGuarded(this, [this] { SendNotificationActionExecute(); }); });

  TPageParts parts(this, nullptr);
  NotificationGrid = parts.Grid({.Name = S("NotificationGrid"),
                                 .DataSet = JobNotificationSP,
                                 .Columns = {{S("DateSent"), 130, S("Date Sent")},
                                             {S("JobStatusDescription"), 120, S("Job Status")},
                                             {S("NotificationSubject"), 200, S("Subject")},
                                             {S("NotificationMessage"), 240, S("Message")},
                                             {S("EmailSource"), 140, S("Source")},
                                             {S("NoOfRecipients"), 80, S("Recipients")},
                                             {S("NoOfAttachments"), 80, S("Attachments")},
                                             {S("Error"), 160, S("Error")}}});
  NotificationGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  NotificationGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(NotificationGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) { gridPopup(at); });
  connect(NotificationGrid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
    const auto *model = qobject_cast<TDataSetModel *>(NotificationGrid->model());
    const TField *field = model ? model->FieldOf(index.column()) : nullptr;
    if (field)
      RunGuarded(this, [&] { OpenCell(model->DataSetRowOf(index.row()), field->FieldName()); });
  });

  const auto popup = [this, &parts](const char *name, QTableView **grid, const char *gridName, TDataSet *list,
                                    std::vector<TGridColumn> columns) {
    auto *frame = new QFrame(this, Qt::Popup);
    frame->setObjectName(S(name));
    frame->setFrameShape(QFrame::Box);
    *grid = parts.Grid({.Name = S(gridName), .DataSet = list, .Columns = std::move(columns)});
    (*grid)->setParent(frame);
    (*grid)->horizontalHeader()->setStretchLastSection(true);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(*grid);
    return frame;
  };
  RecipientsExpBtn = popup("RecipientsExpBtn", &RecipientGrid, "RecipientGrid", JobNotificationRecipientSP,
                           {{S("ContactName"), 160, S("Contact")},
                            {S("EmailAddress"), 200, S("Email Address")},
                            {S("FaxNo"), 100, S("Fax No")}});
  AttachmentsExpBtn = popup("AttachmentsExpBtn", &AttachmentGrid, "AttachmentGrid", JobNotificationAttachmentSP,
                            {{S("DocumentName"), 260, S("Document Name")}});

  Column{NotificationGrid}.AttachTo(this);
  JobNotificationSP->AfterOpen = [this](TDataSet &) { UpdateSendNotificationAction(); };
  JobNotificationSP->AfterClose = [this](TDataSet &) { UpdateSendNotificationAction(); };
  m_caption = S("Notifications (0)");
}

void TJobNotificationsPage::SetJobID(int jobId, bool listNow) {
  m_jobId = jobId;
  JobNotificationSP->Close();
  RecipientsExpBtn->hide();
  AttachmentsExpBtn->hide();
  showCount();
  if (listNow)
    RefreshNotifications();
}

void TJobNotificationsPage::PageShown() { RefreshNotifications(); }

void TJobNotificationsPage::RefreshNotifications() {
  JobNotificationSP->Close();
  JobNotificationSP->Parameters().ParamByName(u"@JobID").SetValue(m_jobId);
  JobNotificationSP->Open();
}

void TJobNotificationsPage::showCount() {
  const int count = Call(*MainDM->ADOConnection, S("JobNotification_Count_ByJobID"), {{S("JobID"), m_jobId}})
                        .Out<int>(S("Count"));
  m_caption = S("Notifications (%1)").arg(count);
  Q_EMIT CaptionChanged(m_caption);
}

void TJobNotificationsPage::UpdateSendNotificationAction() {
  const bool rows = JobNotificationSP->Active() && !JobNotificationSP->IsEmpty();
  SendNotificationAction->setEnabled(
      rows && MainDM->HasActionRight(S("SendNotificationAction"), S("TJobDetailsFrm"), MainDM->UserID));
}

void TJobNotificationsPage::gridPopup(const QPoint &at) {
  RunGuarded(this, [this] { UpdateSendNotificationAction(); });
  QMenu menu(this);
  menu.addAction(SendNotificationAction);
  menu.exec(NotificationGrid->viewport()->mapToGlobal(at));
}

void TJobNotificationsPage::OpenCell(int row, const QString &field) {
  if (!JobNotificationSP->Active() || row < 0 || row >= JobNotificationSP->RecordCount())
    return;
  for (const TextCell &cell : kTextCells)
    if (field == QLatin1String(cell.field))
      return showText(row, field, S(cell.caption));
  if (field == QLatin1String("NoOfRecipients"))
    unfold(row, JobNotificationRecipientSP, RecipientsExpBtn, field);
  else if (field == QLatin1String("NoOfAttachments"))
    unfold(row, JobNotificationAttachmentSP, AttachmentsExpBtn, field);
}

void TJobNotificationsPage::showText(int row, const QString &field, const QString &caption) {
  // View only: the stored text is never changed here.
  TTemplateMenuBaseDlg viewer(this);
  viewer.setObjectName(S("NotificationMemoDlg"));
  viewer.setWindowTitle(caption);
  viewer.setSizeGripEnabled(true);
  viewer.setProperty("HelpContext", kNotificationMemoHelpContext);
  viewer.TemplateOkBtn->hide();
  viewer.TemplateCancelBtn->setText(S("&Close"));
  auto *text = new QPlainTextEdit(viewer.Body());
  text->setObjectName(S("NotificationMemo"));
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  text->setPlainText(JobNotificationSP->ValueAt(row, JobNotificationSP->FieldByName(field).Index()).toString());
  Column{text}.AttachTo(viewer.Body());
  viewer.resize(561, 396);
  viewer.exec();
}

bool TJobNotificationsPage::unfold(int row, TADOStoredProc *list, QFrame *popup, const QString &field) {
  list->Close();
  list->Parameters()
      .ParamByName(u"@JobNotificationID")
      .SetValue(JobNotificationSP->ValueAt(row, JobNotificationSP->FieldByName(u"JobNotificationID").Index()));
  list->Open();
  if (list->IsEmpty())
    return false;
  // Under the row, its right edge under the cell's.
  const auto *model = qobject_cast<TDataSetModel *>(NotificationGrid->model());
  const QRect cell = NotificationGrid->visualRect(model->index(model->RowOf(row), model->ColumnOf(field)));
  const int width = std::max(cell.right() - 20, 240);
  const QPoint at = NotificationGrid->viewport()->mapToGlobal(QPoint(cell.right() - width, cell.bottom()));
  popup->setGeometry(at.x(), at.y(), width, 24 * (list->RecordCount() + 2));
  popup->show();
  return true;
}

void TJobNotificationsPage::SendNotificationActionExecute() {
  if (!JobNotificationSP->Active() || JobNotificationSP->IsEmpty())
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  struct RestoreCursor {
    ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
  } restore;
  Call(*MainDM->ADOConnection, S("JobNotification_Send"),
       {{S("JobNotificationID"), JobNotificationSP->FieldByName(u"JobNotificationID").Value()},
        {S("JobStatusNotificationID"), QVariant()},
        {S("JobID"), QVariant()}});
  JobNotificationSP->Refresh();
}
