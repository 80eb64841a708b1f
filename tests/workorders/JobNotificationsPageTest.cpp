// The job form's Notifications page over notifications the workflow queued
// for a job: the count in the caption before the list is read, the list
// with its status and source, the texts in a viewer that changes nothing,
// the recipients and attachments unfolded, and sending one again, which
// needs the job form's right.

#include "RecordFormFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "DMMain.h"
#include "FrmJobDetails.h"
#include "NotificationsView.h"

#include <QAction>
#include <QDialog>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

namespace {

using ::PrintTo;

// Job 101 moves from "New" to "Issued" as soon as it has a caller; "Issued"
// queues two notifications: to the caller with the job's documents, and
// to the controller (the job has none) without attachments.
const char *const kData = R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID") VALUES
  (1, 1, 'New', 1), (2, 2, 'Issued', 1);
INSERT INTO "LU_JobStatusCondition" ("JobStatusConditionID", "JobStatusID", "ConditionOrder", "ConditionTypeID",
  "ConditionSource", "ValueExpr", "Value", "PassedStatusID", "FailedStatusID") VALUES
  (1, 1, 1, 1, 'JobSource_CallerName', 'IS NOT', 'NULL', 2, 1);
INSERT INTO "LU_JobStatusNotification" ("JobStatusNotificationID", "JobStatusID", "NotificationSubject",
  "NotificationMessage", "NotificationSource", "NotificationAttachments") VALUES
  (1, 2, 'Your job is issued', 'We have issued your job to a technician.', 'JobRecipients_Caller',
   'JobAttachments_JobDocuments'),
  (2, 2, 'Job issued', 'Please follow the job up.', 'JobRecipients_Controller', NULL);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "CallerEmailAddress") VALUES
  (101, 1, 'Ann Caller', 'ann@example.com'), (102, 1, NULL, NULL);
INSERT INTO "Document" ("DocumentID", "DocumentName") VALUES (901, 'Quote.pdf');
INSERT INTO "DocumentLink" ("DocumentID", "DocumentTypeID", "PrimaryID") VALUES (901, 1, 101);
)SQL";

// Seeds the workflow's rules and two jobs, and lets the workflow itself queue the notifications
// instead of inserting them. Job 101 gets two, while 102 has no caller, is not checked and keeps
// none. The tests build the page directly from the job form's declaration, without opening the
// form.
class JobNotificationsPageTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kData));
    // The rights row and the login below both use level 2. The conflict clause leaves the level
    // alone if the database already has it.
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") "
                       "VALUES (2, 'Staff') ON CONFLICT DO NOTHING"));
  }
  // Logged in as an ordinary user, with or without the right to send.
  void LogInStaff(bool maySend) {
    // A right holds unless a row takes it away, so only the user who may not send needs one. It is
    // written before the login, so that the session starts with it. If the action were not in
    // sa_SecurityAction, the SELECT would insert nothing and the user would keep the right.
    if (!maySend)
      Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                         "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                         "WHERE a.\"FormName\" = 'TJobDetailsFrm' AND a.\"ActionName\" = 'SendNotificationAction'"));
    // The login must come before the next statement, which runs on the logged-in user's
    // connection. Job 101 has a caller, so its check passes the condition, moves it from status 1
    // to 2 and queues both notifications.
    LogIn(QStringLiteral("staff"), QStringLiteral("Secret-1"), 2);
    // The workflow queues the job's notifications as the job is checked.
    MainDM->ADOConnection->Exec(QStringLiteral("SELECT * FROM \"Job_CheckStatusChange\"(101)"));
  }
  // Finds a notification by its subject, because its id is given only when the workflow queues it.
  // The two seeded subjects differ; one that is not found gives 0.
  int Notification(const char *subject) const {
    return Scalar(QStringLiteral("SELECT \"JobNotificationID\" FROM \"JobNotification\" WHERE \"NotificationSubject\" = $1"),
                  {Text(QString::fromUtf8(subject))})
        .toInt();
  }
  // Has a side effect that several tests rely on while ignoring the result: the notification
  // becomes the list's current row. RecNo counts from 1 and the grid from 0, so the first record
  // gives row 0.
  static int RowOf(TNotificationsView &page, int notification) {
    EXPECT_TRUE(page.JobNotificationSP->Locate(QStringLiteral("JobNotificationID"), notification));
    return page.JobNotificationSP->RecNo() - 1;
  }
  static QString Field(TDataSet &rows, const char *field) { return rows.FieldByName(QString::fromLatin1(field)).AsString(); }
};

TEST_F(JobNotificationsPageTest, TheCaptionCountsTheJobsNotificationsBeforeTheListIsRead) {
  LogInStaff(true);
  TNotificationsView page(TJobDetailsFrm::NotificationsDecl());
  EXPECT_EQ(page.objectName(), QStringLiteral("NotificationsTS"));
  EXPECT_EQ(page.Caption(), QStringLiteral("Notifications (0)"));
  // Must watch the page before SetKey, which raises the signal.
  QSignalSpy captions(&page, &TNotificationsView::CaptionChanged);
  // With the key alone the page only counts the notifications; the second argument, used further
  // down, makes it read the list at once.
  page.SetKey(101);
  EXPECT_EQ(page.Caption(), QStringLiteral("Notifications (2)"));
  // One change of key must give one signal, and the next line needs an entry to read.
  ASSERT_EQ(captions.size(), 1);
  EXPECT_EQ(captions.first().first().toString(), QStringLiteral("Notifications (2)"));
  EXPECT_FALSE(page.JobNotificationSP->Active()) << "read only when the page shows";

  page.RefreshNotifications();
  ASSERT_EQ(page.JobNotificationSP->RecordCount(), 2);
  RowOf(page, Notification("Your job is issued"));
  EXPECT_EQ(Field(*page.JobNotificationSP, "JobStatusDescription"), QStringLiteral("Issued"));
  EXPECT_EQ(Field(*page.JobNotificationSP, "EmailSource"), QStringLiteral("Caller"));
  // The caller's notification goes to the one address on the job and carries the one document
  // linked to it, Quote.pdf.
  EXPECT_EQ(Field(*page.JobNotificationSP, "NoOfRecipients"), QStringLiteral("1"));
  EXPECT_EQ(Field(*page.JobNotificationSP, "NoOfAttachments"), QStringLiteral("1"));
  QStringList columns;
  for (int i = 0; i < page.NotificationGrid->model()->columnCount(); ++i)
    columns << page.NotificationGrid->model()->headerData(i, Qt::Horizontal).toString();
  // Compares names and order together, so a column that is added, hidden or moved has to be
  // entered here.
  EXPECT_EQ(columns, (QStringList{QStringLiteral("Date Sent"), QStringLiteral("Job Status"), QStringLiteral("Subject"),
                                  QStringLiteral("Message"), QStringLiteral("Source"), QStringLiteral("Recipients"),
                                  QStringLiteral("Attachments"), QStringLiteral("Error")}));

  // The same page goes from a job with two rows to one with none: the count must fall to 0 and the
  // old job's rows must not linger.
  page.SetKey(102, true);
  EXPECT_EQ(page.Caption(), QStringLiteral("Notifications (0)"));
  EXPECT_TRUE(page.JobNotificationSP->IsEmpty());
}

// Sending needs both a notification to send and the right to do it; each of the two is missing in
// one case.
struct SendRightCase {
  const char *label;
  int job;
  bool maySend;
  bool enabled;
};

const SendRightCase kSendRightCases[] = {
    {"RowsAndTheRight", 101, true, true},
    {"RowsWithoutTheRight", 101, false, false},
    {"NoRowsWithTheRight", 102, true, false},
};

class SendNotificationRightTest : public JobNotificationsPageTest, public ::testing::WithParamInterface<SendRightCase> {};

TEST_P(SendNotificationRightTest, EnablesSendingWhenTheGridPopupOpens) {
  const SendRightCase &c = GetParam();
  LogInStaff(c.maySend);
  TNotificationsView page(TJobDetailsFrm::NotificationsDecl());
  page.SetKey(c.job, true);
  // Called directly in place of opening the grid's popup menu, the moment at which the page works
  // out whether the action is enabled.
  page.UpdateSendNotificationAction();
  EXPECT_EQ(page.SendNotificationAction->isEnabled(), c.enabled);
  EXPECT_EQ(page.SendNotificationAction->text(), QStringLiteral("Send Notification"));
}

INSTANTIATE_TEST_SUITE_P(Cases, SendNotificationRightTest, ::testing::ValuesIn(kSendRightCases),
                         [](const auto &info) { return std::string(info.param.label); });

struct TextCase {
  const char *label;
  // Names the column whose cell is opened; the same name is used afterwards to read the value back
  // from the list.
  const char *field;
  const char *caption;
  const char *text;
};

class NotificationTextTest : public JobNotificationsPageTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(NotificationTextTest, ShowsTheWholeTextAndChangesNothing) {
  const TextCase &c = GetParam();
  LogInStaff(true);
  // A notification just queued has no error text, so the Error case needs one. It is written
  // before the page reads its rows.
  Sql(QStringLiteral("UPDATE \"JobNotification\" SET \"Error\" = 'Mailbox full' WHERE \"NotificationSubject\" = 'Job issued'"));
  TNotificationsView page(TJobDetailsFrm::NotificationsDecl());
  page.SetKey(101, true);
  QString caption, text;
  bool readOnly = false;
  QSize size;
  // The viewer is modal and OpenCell does not return until it closes, so this handler does its
  // work while the dialog is up. It copies what it sees into the locals, which are checked
  // afterwards.
  auto reader = OnNextModal<QDialog>([&](QDialog &viewer) {
    caption = viewer.windowTitle();
    size = viewer.size();
    // Without the memo the text stays empty and readOnly stays false, so the checks below fail
    // instead of the test crashing.
    if (auto *edit = viewer.findChild<QPlainTextEdit *>(QStringLiteral("NotificationMemo"))) {
      text = edit->toPlainText();
      readOnly = edit->isReadOnly();
      // setPlainText works on a read-only editor too. It stands for a text that was changed in
      // spite of the flag, which must still not reach the list or the table.
      edit->setPlainText(QStringLiteral("changed"));
    }
    viewer.reject();
  });
  // Has to be started before the cell is opened, or nothing would close the dialog.
  reader->start();
  page.OpenCell(RowOf(page, Notification("Job issued")), QString::fromLatin1(c.field));
  EXPECT_EQ(caption, QString::fromUtf8(c.caption));
  EXPECT_EQ(text, QString::fromUtf8(c.text));
  EXPECT_TRUE(readOnly);
  EXPECT_EQ(size, QSize(561, 396));
  // The list must still hold the stored text, and the query below looks for "changed" in all three
  // columns that the viewer can show.
  EXPECT_EQ(Field(*page.JobNotificationSP, c.field), QString::fromUtf8(c.text));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"JobNotification\" WHERE \"NotificationMessage\" = "
                                  "'changed' OR \"Error\" = 'changed' OR \"NotificationSubject\" = 'changed'")),
            QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(
    Cells, NotificationTextTest,
    ::testing::Values(TextCase{"Subject", "NotificationSubject", "Notification Subject", "Job issued"},
                      TextCase{"Message", "NotificationMessage", "Notification Message", "Please follow the job up."},
                      TextCase{"Error", "Error", "Notification Error Message", "Mailbox full"}),
    [](const auto &info) { return std::string(info.param.label); });

struct UnfoldCase {
  const char *label;
  const char *subject;
  const char *field;
  // False means that the cell has a count of 0, and then no popup may open.
  bool unfolds;
  const char *shown; // the child list's first row
};

class UnfoldTest : public JobNotificationsPageTest, public ::testing::WithParamInterface<UnfoldCase> {};

TEST_P(UnfoldTest, ShowsTheChildRowsUnderTheNotificationOrNothing) {
  const UnfoldCase &c = GetParam();
  LogInStaff(true);
  TNotificationsView page(TJobDetailsFrm::NotificationsDecl());
  page.resize(1200, 400);
  // A child widget counts as visible only if its parent is, so the page is shown before isVisible
  // is asked.
  page.show();
  page.SetKey(101, true);
  // Decides which of the two popups and child lists is meant; any field but NoOfRecipients stands
  // for the attachments.
  const bool recipients = QLatin1String(c.field) == QLatin1String("NoOfRecipients");
  page.OpenCell(RowOf(page, Notification(c.subject)), QString::fromLatin1(c.field));
  QFrame *popup = recipients ? page.RecipientsPopup : page.AttachmentsPopup;
  EXPECT_EQ(popup->isVisible(), c.unfolds);
  if (c.unfolds) {
    // The casts give both branches the type TDataSet, so one reference can serve either child
    // list.
    TDataSet &rows = recipients ? static_cast<TDataSet &>(*page.JobNotificationRecipientSP)
                                : static_cast<TDataSet &>(*page.JobNotificationAttachmentSP);
    // Reads the current row, which is the first one once the child list has been opened.
    EXPECT_EQ(Field(rows, recipients ? "EmailAddress" : "DocumentName"), QString::fromUtf8(c.shown));
  }
  popup->hide();
}

// "Job issued" goes to a controller the job does not have and names no attachments, so both of its
// counts are 0. Its two cases leave the shown text empty, as it is not compared.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnfoldTest,
    ::testing::Values(UnfoldCase{"Recipients", "Your job is issued", "NoOfRecipients", true, "ann@example.com"},
                      UnfoldCase{"Attachments", "Your job is issued", "NoOfAttachments", true, "Quote.pdf"},
                      UnfoldCase{"NoRecipients", "Job issued", "NoOfRecipients", false, ""},
                      UnfoldCase{"NoAttachments", "Job issued", "NoOfAttachments", false, ""}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(JobNotificationsPageTest, SendingAgainQueuesTheStoredNotificationAndShowsIt) {
  LogInStaff(true);
  const int failed = Notification("Job issued");
  // Its tries ran out: the sender waits for it no more.
  Sql(QStringLiteral("UPDATE \"JobNotification\" SET \"DateSent\" = NULL, \"Error\" = 'Mailbox full', "
                     "\"ErrorDate\" = '2026-11-02 09:00', \"QueuedDate\" = '2026-11-01 09:00', "
                     "\"Attempts\" = 5, \"RetryDate\" = NULL WHERE \"JobNotificationID\" = $1"),
      {Int(failed)});
  // Built after the row was changed, so the list starts out with the failed state and the error
  // that the last check expects to be gone.
  TNotificationsView page(TJobDetailsFrm::NotificationsDecl());
  page.SetKey(101, true);
  RowOf(page, failed);
  // The action is refreshed for the current row first, as trigger() does nothing on a disabled
  // action.
  page.UpdateSendNotificationAction();
  page.SendNotificationAction->trigger();
  // concat_ws leaves out nulls, so the three cleared columns vanish from the result. What remains
  // is "t" for the newer queue date and the unchanged message; a leftover error or date would add
  // a part and fail the comparison.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws('|', \"DateSent\", \"Error\", \"ErrorDate\", "
                                  "\"QueuedDate\" > '2026-11-01 09:00', \"NotificationMessage\") "
                                  "FROM \"JobNotification\" WHERE \"JobNotificationID\" = $1"),
                   {Int(failed)}),
            QStringLiteral("t|Please follow the job up."));
  // The 5 attempts used up are back to 0 and no retry date is set, which reads as "0|t".
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws('|', \"Attempts\", \"RetryDate\" IS NULL) FROM \"JobNotification\" "
                                  "WHERE \"JobNotificationID\" = $1"),
                   {Int(failed)}),
            QStringLiteral("0|t"))
      << "the resend gets every try again";
  EXPECT_EQ(page.JobNotificationSP->FieldByName(u"JobNotificationID").AsInteger(), failed) << "the row stays current";
  // The error was filled when the page first read its list, so a null here can only come from
  // reading it again.
  EXPECT_TRUE(page.JobNotificationSP->FieldByName(u"Error").IsNull()) << "the list was read again";
}

TEST_F(JobNotificationsPageTest, TheServerRefusesSendingToAUserWithoutTheRight) {
  LogInStaff(false);
  const int sent = Notification("Your job is issued");
  // Casting the whole row to text takes in every column, so the comparison at the end notices a
  // change to any of them.
  const QString before = Scalar(QStringLiteral("SELECT t::text FROM \"JobNotification\" t WHERE \"JobNotificationID\" = $1"),
                                {Int(sent)});
  TNotificationsView page(TJobDetailsFrm::NotificationsDecl());
  page.SetKey(101, true);
  RowOf(page, sent);
  // Announced before the trigger, because the server's refusal is shown as an error message during
  // the call.
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("You do not have the right to send a job's notification again."));
  // Past the disabled action, as a caller that did not check would.
  page.SendNotificationAction->setEnabled(true);
  // The action is enabled by hand just before, so the call goes out and the server alone decides.
  page.SendNotificationAction->trigger();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT t::text FROM \"JobNotification\" t WHERE \"JobNotificationID\" = $1"),
                   {Int(sent)}),
            before);
}

} // namespace
