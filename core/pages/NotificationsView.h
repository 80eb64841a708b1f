#pragma once

#include "ListPage.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class QAction;
class QFrame;
class QTableView;
class TADOStoredProc;
class TProjectTemplateMaintenanceFrm;

// The columns every notifications list shows: when sent, subject, message,
// how many recipients and attachments, and the sending error.
std::vector<TGridColumn> NotificationColumns();

// What a record's notifications page lists: the job notifications of one
// record (a job, a company, a site...) by its key.
struct TNotificationsDecl {
  // The page's name.
  QString Name{};
  // "JobNotification_List_ByCompanyID" and "JobNotification_Count_ByCompanyID",
  // both taking KeyParam ("CompanyID"); the count answers in "Count".
  QString ListProcedure{};
  QString CountProcedure{};
  QString KeyParam{};
  std::vector<TGridColumn> Columns = NotificationColumns();
  // The unfolded recipients and attachments.
  QString RecipientsName = QStringLiteral("RecipientsExpBtn");
  QString AttachmentsName = QStringLiteral("AttachmentsExpBtn");
  // Sends a notification again (given its "JobNotificationID"); none: the
  // page only shows them. Its command is "SendNotificationAction" in the
  // grid's popup.
  std::function<void(const QVariant &notification)> Send{};
  // The form whose right "SendNotificationAction" the command asks for: it
  // is then the page's own, enabled in any state of the form exactly when
  // the list has rows and the user holds the right. Empty: it is a command
  // of the form the page is declared on (DeclareNotificationsPage), enabled
  // as the form's commands are.
  QString SendRightOf{};
};

// The notifications page every record that sends job notifications shows:
// the list read on the main connection, outside any edit, with the count
// in its caption; a text cell opens its whole text in a viewer that
// changes nothing, and the recipients and attachments unfold under their
// cell.
class TNotificationsView : public TListPage {
  Q_OBJECT
public:
  explicit TNotificationsView(TNotificationsDecl decl, QWidget *parent = nullptr);

  void SetKey(const QVariant &key, bool listNow = false) override;
  void RefreshNotifications() { Refresh(); }
  // A cell of the grid (dataset row, field): the subject, message or error
  // in the text viewer; the recipients or attachments unfolded when there
  // are any. Other cells do nothing.
  void OpenCell(int row, const QString &field);
  // Sends the current notification (send gets its "JobNotificationID")
  // under the wait cursor, then reads the list again; nothing when the
  // list is empty.
  void SendCurrent(const std::function<void(const QVariant &notification)> &send);
  // Runs the declared Send for the current notification.
  void SendNotificationActionExecute();
  // The page's own send command (SendRightOf): enabled exactly when the
  // list has rows and the user holds the right.
  void UpdateSendNotificationAction();

  TADOStoredProc *JobNotificationSP = nullptr;
  TADOStoredProc *JobNotificationRecipientSP = nullptr;
  TADOStoredProc *JobNotificationAttachmentSP = nullptr;
  QTableView *NotificationGrid = nullptr;
  QFrame *RecipientsPopup = nullptr;
  QFrame *AttachmentsPopup = nullptr;
  QTableView *RecipientGrid = nullptr;
  QTableView *AttachmentGrid = nullptr;
  // With a declared Send.
  QAction *SendNotificationAction = nullptr;

private:
  friend TNotificationsView *DeclareNotificationsPage(TProjectTemplateMaintenanceFrm *, TNotificationsDecl,
                                                      TListPagePlace);
  void showText(int row, const QString &field, const QString &caption);
  bool unfold(int row, TADOStoredProc *list, QFrame *popup, const QString &field);
  void gridPopup(const QPoint &at);

  TNotificationsDecl m_decl;
};

// A record form's notifications page in one declaration: made, placed on
// the form (see PlaceListPage) and, with a Send that names no right of
// its own, its send command declared on the form.
TNotificationsView *DeclareNotificationsPage(TProjectTemplateMaintenanceFrm *form, TNotificationsDecl decl,
                                             TListPagePlace place = {});
