#pragma once

#include "NotificationsView.h"

class TSiteDetailsFrm;

// The e-mails and faxes sent about the site's jobs, with their recipients
// and attachments; read only. The count is read with every site, the list
// only while its page is shown.
class TSiteNotificationPage : public TNotificationsView {
  Q_OBJECT
public:
  explicit TSiteNotificationPage(TSiteDetailsFrm *form);

  // The form's page that holds the list.
  QWidget *NotificationTS = nullptr;

  // The count in the tab's caption; the list when the page is shown.
  void LoadNotifications();

private:
  TSiteDetailsFrm *m_form;
};
