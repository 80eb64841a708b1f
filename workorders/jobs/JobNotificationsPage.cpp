/*
 * Fills the shared notifications view with a job's procedures, key name and columns, and adds an
 * action that sends the selected notification again. SetJobID and PageShown only hand over to the
 * inherited loading code. The action's enabled state is worked out anew when the list opens, when
 * it closes and when the grid's popup is requested. A trigger then goes through RunGuarded to
 * SendCurrent, which supplies the notification for the JobNotification_Send call.
 */
#include "JobNotificationsPage.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "FormActions.h"
#include "ProcCall.h"
#include "Utf8.h"

#include <QAction>
#include <QMenu>
#include <QTableView>

TJobNotificationsPage::TJobNotificationsPage(QWidget *parent)
    : TNotificationsView({.Name = S("NotificationsTS"),
                          .ListProcedure = S("JobNotification_List_ByJobID"),
                          .CountProcedure = S("JobNotification_Count_ByJobID"),
                          .KeyParam = S("JobID"),
                          .Columns = {{S("DateSent"), 130, S("Date Sent")},
                                      {S("JobStatusDescription"), 120, S("Job Status")},
                                      {S("NotificationSubject"), 200, S("Subject")},
                                      {S("NotificationMessage"), 240, S("Message")},
                                      {S("EmailSource"), 140, S("Source")},
                                      {S("NoOfRecipients"), 80, S("Recipients")},
                                      {S("NoOfAttachments"), 80, S("Attachments")},
                                      {S("Error"), 160, S("Error")}}},
                         parent) {
  SendNotificationAction = new QAction(S("Send Notification"), this);
  SendNotificationAction->setObjectName(S("SendNotificationAction"));
  SendNotificationAction->setProperty("Category", S("NotificationGrid"));
  // Stays disabled until the list first opens, when the AfterOpen handler below decides.
  SendNotificationAction->setEnabled(false);
  connect(SendNotificationAction, &QAction::triggered, this,
          [this] { RunGuarded(this, [this] { SendNotificationActionExecute(); }); });
  NotificationGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(NotificationGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) { gridPopup(at); });
  // Opening and closing both change whether there are rows to send; without the second handler the
  // action could stay enabled over a closed list.
  JobNotificationSP->AfterOpen = [this](TDataSet &) { UpdateSendNotificationAction(); };
  JobNotificationSP->AfterClose = [this](TDataSet &) { UpdateSendNotificationAction(); };
}

void TJobNotificationsPage::SetJobID(qint64 jobId, bool listNow) { SetKey(jobId, listNow); }

void TJobNotificationsPage::PageShown() { RefreshNotifications(); }

void TJobNotificationsPage::UpdateSendNotificationAction() {
  // Active is tested first, so a closed list counts as having no rows and IsEmpty is not asked of
  // it.
  const bool rows = JobNotificationSP->Active() && !JobNotificationSP->IsEmpty();
  SendNotificationAction->setEnabled(
      rows && MainDM->HasActionRight(S("SendNotificationAction"), S("TJobDetailsFrm"), MainDM->UserID));
}

void TJobNotificationsPage::gridPopup(const QPoint &at) {
  // Worked out again here because a right may have changed since the list was opened.
  RunGuarded(this, [this] { UpdateSendNotificationAction(); });
  QMenu menu(this);
  menu.addAction(SendNotificationAction);
  // A scroll area reports the click in viewport coordinates, hence the mapping through the
  // viewport and not the grid, whose header would shift the menu.
  menu.exec(NotificationGrid->viewport()->mapToGlobal(at));
}

void TJobNotificationsPage::SendNotificationActionExecute() {
  SendCurrent([](const QVariant &notification) {
    // Only JobNotificationID carries a value; the other two parameters are passed as empty
    // variants.
    Call(*MainDM->ADOConnection, S("JobNotification_Send"),
         {{S("JobNotificationID"), notification}, {S("JobStatusNotificationID"), QVariant()}, {S("JobID"), QVariant()}});
  });
}
