#pragma once

#include "NotificationsView.h"

class QAction;
class TCompanyDetailsFrm;

// The company form's "Notifications" page (NotificationTS): the job
// notifications sent to the company, read while the page shows, with
// their recipients and attachments; one can be sent again.
class TCompanyNotificationsPage : public TNotificationsView {
  Q_OBJECT
public:
  explicit TCompanyNotificationsPage(TCompanyDetailsFrm *form);

  QWidget *NotificationTS = nullptr;
  QAction *SendNotificationAction = nullptr;

  void SendNotificationActionExecute();

private:
  TCompanyDetailsFrm *m_form;
};
