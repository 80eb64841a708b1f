#pragma once

#include <QObject>

class QAction;
class QFrame;
class QTableView;
class QWidget;
class TADOStoredProc;
class TCompanyDetailsFrm;

// The company form's "Notifications" page: the job notifications sent to
// the company, read while the page shows, with their recipients and
// attachments; one can be sent again.
class TCompanyNotificationsPage : public QObject {
  Q_OBJECT
public:
  explicit TCompanyNotificationsPage(TCompanyDetailsFrm *form);

  TADOStoredProc *JobNotificationSP = nullptr;
  TADOStoredProc *JobNotificationRecipientSP = nullptr;
  TADOStoredProc *JobNotificationAttachmentSP = nullptr;
  QWidget *NotificationTS = nullptr;
  QTableView *NotificationGrid = nullptr;
  // The recipients or the attachments of one notification, unfolded under
  // its cell.
  QFrame *RecipientPopup = nullptr;
  QFrame *AttachmentPopup = nullptr;
  QTableView *RecipientGrid = nullptr;
  QTableView *AttachmentGrid = nullptr;
  QAction *SendNotificationAction = nullptr;

  // The list for the company (when the page shows), and the count in the
  // page's caption (on every company load).
  void RefreshNotifications();
  void ShowCount();
  // A cell of the grid (dataset row, field): the subject, message or error
  // in a memo window; the recipients or attachments unfolded, when there are
  // any. Other cells do nothing.
  void OpenCell(int row, const QString &field);
  void SendNotificationActionExecute();

private:
  void showMemo(int row, const QString &field, const QString &caption);
  bool unfold(int row, TADOStoredProc *list, QFrame *popup, const QString &field);

  TCompanyDetailsFrm *m_form;
};
