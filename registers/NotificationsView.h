#pragma once

#include "FormBuilder.h"

#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <vector>

class QFrame;
class QTableView;
class TADOStoredProc;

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
};

// The notifications page every record that sends job notifications shows:
// the list read on the main connection, outside any edit, with the count
// in its caption; a text cell opens its whole text in a viewer that
// changes nothing, and the recipients and attachments unfold under their
// cell. The record's form says when its key changes and when the page
// comes to the front.
class TNotificationsView : public QWidget {
  Q_OBJECT
public:
  explicit TNotificationsView(TNotificationsDecl decl, QWidget *parent = nullptr);

  // A record was loaded: its count for the caption; the list is read at
  // once when listNow (the page is in front), else closed until it is.
  void SetKey(const QVariant &key, bool listNow = false);
  const QVariant &Key() const { return m_key; }
  void RefreshNotifications();
  // "Notifications (" + count + ")".
  const QString &Caption() const { return m_caption; }
  // A cell of the grid (dataset row, field): the subject, message or error
  // in the text viewer; the recipients or attachments unfolded when there
  // are any. Other cells do nothing.
  void OpenCell(int row, const QString &field);
  // Sends the current notification (send gets its "JobNotificationID")
  // under the wait cursor, then reads the list again; nothing when the
  // list is empty.
  void SendCurrent(const std::function<void(const QVariant &notification)> &send);

  TADOStoredProc *JobNotificationSP = nullptr;
  TADOStoredProc *JobNotificationRecipientSP = nullptr;
  TADOStoredProc *JobNotificationAttachmentSP = nullptr;
  QTableView *NotificationGrid = nullptr;
  QFrame *RecipientsPopup = nullptr;
  QFrame *AttachmentsPopup = nullptr;
  QTableView *RecipientGrid = nullptr;
  QTableView *AttachmentGrid = nullptr;

Q_SIGNALS:
  void CaptionChanged(const QString &caption);

private:
  void showCount();
  void showText(int row, const QString &field, const QString &caption);
  bool unfold(int row, TADOStoredProc *list, QFrame *popup, const QString &field);

  TNotificationsDecl m_decl;
  QVariant m_key;
  QString m_caption;
};
