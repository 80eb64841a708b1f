#pragma once

#include "NotificationsView.h"

class QAction;

// The job form's "Notifications" page (NotificationsTS): the notifications
// stored for the job, their full texts, recipients and attachments, and
// sending one again. Everything runs on the main connection, outside the
// job's edit, in every state of the form.
//
// The form: adds the page with Caption(), follows CaptionChanged with the
// tab's text, calls SetJobID on every load of a job and PageShown when the
// page comes to the front.
class TJobNotificationsPage : public TNotificationsView {
  Q_OBJECT
public:
  explicit TJobNotificationsPage(QWidget *parent = nullptr);

  // A job was loaded: its count for the caption; the list is read when
  // the page is in front (listNow), else when it comes there.
  void SetJobID(qint64 jobId, bool listNow = false);
  qint64 JobID() const { return Key().toLongLong(); }
  // The page came to the front: the list is read again.
  void PageShown();

  QAction *SendNotificationAction = nullptr;

  // The grid's popup opens: Send Notification is enabled exactly when the
  // list has rows and the user holds the job form's right to send.
  void UpdateSendNotificationAction();
  void SendNotificationActionExecute();

private:
  void gridPopup(const QPoint &at);
};
