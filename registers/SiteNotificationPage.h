#pragma once

#include <QObject>

class QModelIndex;
class QTableView;
class QWidget;
class TADOStoredProc;
class TSiteDetailsFrm;

// The e-mails and faxes sent about the site's jobs, with their recipients
// and attachments; read only. The count is read with every site, the list
// only while its page is shown.
class TSiteNotificationPage : public QObject {
  Q_OBJECT
public:
  explicit TSiteNotificationPage(TSiteDetailsFrm *form);

  TADOStoredProc *JobNotificationSP = nullptr;
  TADOStoredProc *NotificationCountSP = nullptr;
  TADOStoredProc *JobNotificationRecipientSP = nullptr;
  TADOStoredProc *JobNotificationAttachmentSP = nullptr;
  QWidget *NotificationTS = nullptr;
  QTableView *NotificationGrid = nullptr;
  QTableView *NotificationRecipientsGrid = nullptr;
  QTableView *NotificationAttachmentsGrid = nullptr;

  // The count in the tab's caption; the list when the page is shown.
  void LoadNotifications();
  // Shows the recipients (or attachments) of the current notification
  // under the list; false, and nothing shown, when it has none.
  bool ExpandRecipients();
  bool ExpandAttachments();

private:
  void cellClicked(const QModelIndex &index);
  void cellDoubleClicked(const QModelIndex &index);
  bool expand(TADOStoredProc *list, QTableView *grid);
  void openList();

  TSiteDetailsFrm *m_form;
};
