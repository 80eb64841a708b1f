#pragma once

#include <QWidget>

class QAction;
class QFrame;
class QTableView;
class TADOStoredProc;

// The job form's "Notifications" page (NotificationsTS): the notifications
// stored for the job, their full texts, recipients and attachments, and
// sending one again. Everything runs on the main connection, outside the
// job's edit, in every state of the form.
//
// The form: adds the page with Caption(), follows CaptionChanged with the
// tab's text, calls SetJobID on every load of a job and PageShown when the
// page comes to the front.
class TJobNotificationsPage : public QWidget {
  Q_OBJECT
public:
  explicit TJobNotificationsPage(QWidget *parent = nullptr);

  // A job was loaded: its count for the caption; the list is read when
  // the page is in front (listNow), else when it comes there.
  void SetJobID(int jobId, bool listNow = false);
  int JobID() const { return m_jobId; }
  // The page came to the front: the list is read again.
  void PageShown();
  // "Notifications (" + count + ")".
  QString Caption() const { return m_caption; }

  TADOStoredProc *JobNotificationSP = nullptr;
  TADOStoredProc *JobNotificationRecipientSP = nullptr;
  TADOStoredProc *JobNotificationAttachmentSP = nullptr;
  QTableView *NotificationGrid = nullptr;
  QFrame *RecipientsExpBtn = nullptr;   // the unfolded recipients
  QFrame *AttachmentsExpBtn = nullptr;  // the unfolded attachments
  QTableView *RecipientGrid = nullptr;
  QTableView *AttachmentGrid = nullptr;
  QAction *SendNotificationAction = nullptr;

  void RefreshNotifications();
  // The grid's popup opens: Send Notification is enabled exactly when the
  // list has rows and the user holds the job form's right to send.
  void UpdateSendNotificationAction();
  // A cell of the grid (dataset row, field): the subject, message or error
  // in the text viewer; the recipients or attachments unfolded when there
  // are any. Other cells do nothing.
  void OpenCell(int row, const QString &field);
  void SendNotificationActionExecute();

Q_SIGNALS:
  void CaptionChanged(const QString &caption);

private:
  void showCount();
  void showText(int row, const QString &field, const QString &caption);
  bool unfold(int row, TADOStoredProc *list, QFrame *popup, const QString &field);
  void gridPopup(const QPoint &at);

  int m_jobId = 0;
  QString m_caption;
};
