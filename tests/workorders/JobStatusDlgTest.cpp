// The job-status workflow dialog on a real server: new statuses, the move
// buttons, the Paid / In Progress rule, refused deletes, conditions and
// notifications, copy and paste, and OK and Cancel of its one transaction.

#include "JobsFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "DialogRoads.h"
#include "DlgJobStatus.h"
#include "DlgJobStatusEditors.h"
#include "DlgSelectFields.h"
#include "Exceptions.h"
#include "StoredColour.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <map>

namespace {

class JobStatusDlgTest : public JobsTest {
protected:
  void SetUp() override {
    JobsTest::SetUp();
    Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (2, 'Closed', 2);
INSERT INTO "LU_JobStatusNotification" ("JobStatusNotificationID", "JobStatusID", "NotificationSubject",
  "NotificationMessage", "NotificationSource") VALUES (1, 4, 'Job {{JobNo}} done', 'Done', 'JobRecipients_Caller');
INSERT INTO "LU_JobStatusReport" ("JobStatusReportID", "JobStatusID") VALUES (1, 6);
)SQL"));
    AddCondition(1, 3, 1, QStringLiteral("JobSource_CompletedDate"), QStringLiteral("IS NOT"),
                 QStringLiteral("NULL"), 4, 3);
    AddCondition(2, 3, 2, QStringLiteral("JobSource_PricedUp"), QStringLiteral("="), QStringLiteral("1"), 5, 3);
  }

  // Every row of the workflow's tables as text, to compare the database
  // before and after.
  QString Snapshot() const {
    QString all;
    for (const char *table :
         {"LU_JobStatus", "LU_JobStatusCondition", "LU_JobStatusNotification", "LU_JobStatusReport"})
      all += Scalar(QStringLiteral("SELECT string_agg(t::text, ';' ORDER BY t::text) FROM \"%1\" t")
                        .arg(QLatin1String(table))) +
             QLatin1Char('\n');
    return all;
  }
  QString Orders() const {
    return Scalar(QStringLiteral("SELECT string_agg(\"JobStatusDescription\" || '=' || \"OrderNo\", ',' "
                                 "ORDER BY \"OrderNo\", \"JobStatusID\") FROM \"LU_JobStatus\""));
  }
  static void Go(TJobStatusDlg &dlg, int statusId) {
    ASSERT_TRUE(dlg.JobStatusSP->Locate(QStringLiteral("JobStatusID"), statusId));
  }
  static QStringList Tabs(TJobStatusDlg &dlg) {
    QStringList tabs;
    for (int i = 0; i < dlg.DetailPC->count(); ++i)
      tabs << dlg.DetailPC->tabText(i);
    return tabs;
  }
  static QString Field(TDataSet &rows, const char *field) {
    return rows.FieldByName(QString::fromLatin1(field)).AsString();
  }
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
};

TEST_F(JobStatusDlgTest, OpensOnTheStatusesInOrderWithTheFirstStatusDetails) {
  TJobStatusDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Job Status"));
  EXPECT_EQ(dlg.JobStatusSP->RecordCount(), 6);
  EXPECT_EQ(Field(*dlg.JobStatusSP, "JobStatusDescription"), QStringLiteral("New"));
  EXPECT_EQ(Tabs(dlg), (QStringList{QStringLiteral("Conditions (0)"), QStringLiteral("Notifications (0)"),
                                    QStringLiteral("Reports (0)")}));
  Go(dlg, 3);
  EXPECT_EQ(Tabs(dlg), (QStringList{QStringLiteral("Conditions (2)"), QStringLiteral("Notifications (0)"),
                                    QStringLiteral("Reports (0)")}));
  EXPECT_EQ(dlg.ConditionValueText(0), QStringLiteral("NULL"));
  // A yes/no source compared with "=" shows its stored 1 as True.
  EXPECT_EQ(dlg.ConditionValueText(1), QStringLiteral("True"));
  EXPECT_FALSE(dlg.PasteConditionAction->isEnabled());
  EXPECT_FALSE(dlg.PasteNotificationAction->isEnabled());
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

TEST_F(JobStatusDlgTest, AnEmptyListCountsNothingMovesNothingAndAddsNoDetails) {
  Sql(QStringLiteral("DELETE FROM \"LU_JobStatusReport\"; DELETE FROM \"LU_JobStatusNotification\"; "
                     "DELETE FROM \"LU_JobStatusCondition\"; DELETE FROM \"LU_JobStatus\""));
  TJobStatusDlg dlg;
  EXPECT_TRUE(dlg.JobStatusSP->IsEmpty());
  EXPECT_EQ(Tabs(dlg), (QStringList{QStringLiteral("Conditions (0)"), QStringLiteral("Notifications (0)"),
                                    QStringLiteral("Reports (0)")}));
  for (QAction *move : {dlg.MoveStatusUpAction, dlg.MoveStatusDownAction, dlg.MoveConditionUpAction,
                        dlg.MoveConditionDownAction})
    EXPECT_FALSE(move->isEnabled()) << move->objectName().toStdString();
  for (QAction *add : {dlg.AddConditionAction, dlg.AddNotificationAction, dlg.AddReportAction})
    add->trigger();
  for (TDataSet *rows : {static_cast<TDataSet *>(dlg.JobStatusConditionSP),
                         static_cast<TDataSet *>(dlg.JobStatusNotificationSP),
                         static_cast<TDataSet *>(dlg.JobStatusReportSP)}) {
    EXPECT_EQ(rows->State(), TDataSetState::dsBrowse) << rows->objectName().toStdString();
    EXPECT_TRUE(rows->IsEmpty()) << rows->objectName().toStdString();
  }
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// --- a new status ------------------------------------------------------------------------

TEST_F(JobStatusDlgTest, ANewStatusTakesItsDefaultsAndNeedsAViewAndADescription) {
  TJobStatusDlg dlg;
  dlg.AddJobStatusAction->trigger();
  TDataSet &s = *dlg.JobStatusSP;
  ASSERT_EQ(s.State(), TDataSetState::dsInsert);
  EXPECT_EQ(s.FieldByName(u"OrderNo").AsInteger(), 7);
  EXPECT_EQ(s.FieldByName(u"BackgroundColor").AsInteger(), 0xA4A0A0);
  EXPECT_EQ(s.FieldByName(u"FontColor").AsInteger(), 0);
  for (const char *flag :
       {"VisibleTree", "VisibleInProgress", "Sync", "Invoice", "InProgress", "Paid", "InActiveJob", "InActive",
        "Default"}) {
    EXPECT_FALSE(s.FieldByName(QString::fromLatin1(flag)).IsNull()) << flag;
    EXPECT_FALSE(s.FieldByName(QString::fromLatin1(flag)).AsBoolean()) << flag;
  }
  for (const char *empty : {"JobViewID", "EnterProc", "ExitProc", "MonitorForUpdate", "VisibleInQRCode"})
    EXPECT_TRUE(s.FieldByName(QString::fromLatin1(empty)).IsNull()) << empty;
  EXPECT_GT(s.FieldByName(u"JobStatusID").AsInteger(), 0);

  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("View must be entered for the current status."));
  EXPECT_THROW(s.Post(), EAbort);
  s.FieldByName(u"JobViewID").SetValue(1);
  s.FieldByName(u"JobStatusDescription").SetValue(QStringLiteral("   "));
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Description must be entered for the current status."));
  EXPECT_THROW(s.Post(), EAbort);
  EXPECT_EQ(s.State(), TDataSetState::dsInsert);
  s.FieldByName(u"JobStatusDescription").SetValue(QStringLiteral("Invoiced"));
  s.Post();
  // Its colours as the dialog shows them: a medium grey behind black.
  EXPECT_EQ(StoredColour(s.FieldByName(u"BackgroundColor").Value()), QColor(160, 160, 164));
  EXPECT_EQ(StoredColour(s.FieldByName(u"FontColor").Value()), QColor(0, 0, 0));
  dlg.TemplateOkBtn->click();
  EXPECT_EQ(Orders(), QStringLiteral("New=1,Issued=2,In Progress=3,Completed=4,On Hold=5,Closed=6,Invoiced=7"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"BackgroundColor\" FROM \"LU_JobStatus\" WHERE "
                                  "\"JobStatusDescription\" = 'Invoiced'")),
            QStringLiteral("10789024"));
}

// --- the move buttons --------------------------------------------------------------------

struct MoveCase {
  const char *label;
  int status;
  bool up;
  bool upEnabled, downEnabled;
  const char *orders; // after OK; null: the move is not offered
};

class JobStatusDlgMoveTest : public JobStatusDlgTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(JobStatusDlgMoveTest, MovesSwapExactlyTwoNeighbours) {
  const MoveCase &c = GetParam();
  TJobStatusDlg dlg;
  Go(dlg, c.status);
  EXPECT_EQ(dlg.MoveStatusUpAction->isEnabled(), c.upEnabled);
  EXPECT_EQ(dlg.MoveStatusDownAction->isEnabled(), c.downEnabled);
  if (!c.orders)
    return;
  (c.up ? dlg.MoveStatusUpAction : dlg.MoveStatusDownAction)->trigger();
  // The moved status stays the current one.
  EXPECT_EQ(dlg.JobStatusSP->FieldByName(u"JobStatusID").AsInteger(), c.status);
  // Only the two rows changed, inside the dialog's transaction.
  EXPECT_EQ(Orders(), QStringLiteral("New=1,Issued=2,In Progress=3,Completed=4,On Hold=5,Closed=6"));
  dlg.TemplateOkBtn->click();
  EXPECT_EQ(Orders(), QString::fromLatin1(c.orders));
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JobStatusDlgMoveTest,
    ::testing::Values(
        MoveCase{"FirstCannotGoUp", 1, true, false, true, nullptr},
        MoveCase{"LastCannotGoDown", 6, false, true, false, nullptr},
        MoveCase{"MiddleUp", 3, true, true, true, "New=1,In Progress=2,Issued=3,Completed=4,On Hold=5,Closed=6"},
        MoveCase{"MiddleDown", 3, false, true, true, "New=1,Issued=2,Completed=3,In Progress=4,On Hold=5,Closed=6"},
        MoveCase{"SecondToFirst", 2, true, true, true, "Issued=1,New=2,In Progress=3,Completed=4,On Hold=5,Closed=6"}));

TEST_F(JobStatusDlgTest, MovesChangeOnlyTheTwoOrderNumbersAndOkClosesTheGaps) {
  Sql(QStringLiteral("UPDATE \"LU_JobStatus\" SET \"OrderNo\" = \"OrderNo\" * 10"));
  TJobStatusDlg dlg;
  Go(dlg, 4);
  dlg.MoveStatusUpAction->trigger();
  // 40 went to 39 and 30 to 40; the others kept theirs until OK.
  std::map<int, int> orders;
  TDataSet &s = *dlg.JobStatusSP;
  for (s.First(); !s.Eof(); s.Next())
    orders[s.FieldByName(u"JobStatusID").AsInteger()] = s.FieldByName(u"OrderNo").AsInteger();
  EXPECT_EQ(orders, (std::map<int, int>{{1, 10}, {2, 20}, {3, 40}, {4, 39}, {5, 50}, {6, 60}}));
  dlg.TemplateOkBtn->click();
  EXPECT_EQ(Orders(), QStringLiteral("New=1,Issued=2,Completed=3,In Progress=4,On Hold=5,Closed=6"));
}

// --- Paid and In Progress ------------------------------------------------------------------

struct FlagCase {
  const char *label;
  bool paid, inProgress; // before
  const char *ticked;
  bool paidAfter, inProgressAfter;
};

class JobStatusDlgFlagTest : public JobStatusDlgTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(JobStatusDlgFlagTest, PaidAndInProgressExcludeEachOther) {
  const FlagCase &c = GetParam();
  Sql(QStringLiteral("UPDATE \"LU_JobStatus\" SET \"Paid\" = $1, \"InProgress\" = $2 WHERE \"JobStatusID\" = 4"),
      {Text(c.paid ? QStringLiteral("true") : QStringLiteral("false")),
       Text(c.inProgress ? QStringLiteral("true") : QStringLiteral("false"))});
  TJobStatusDlg dlg;
  Go(dlg, 4);
  TDataSet &s = *dlg.JobStatusSP;
  s.Edit();
  s.FieldByName(QString::fromLatin1(c.ticked)).SetValue(true);
  EXPECT_EQ(s.FieldByName(u"Paid").AsBoolean(), c.paidAfter);
  EXPECT_EQ(s.FieldByName(u"InProgress").AsBoolean(), c.inProgressAfter);
  s.Post();
  dlg.TemplateOkBtn->click();
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

INSTANTIATE_TEST_SUITE_P(Cases, JobStatusDlgFlagTest,
                         ::testing::Values(FlagCase{"PaidClearsInProgress", false, true, "Paid", true, false},
                                           FlagCase{"InProgressClearsPaid", true, false, "InProgress", false, true},
                                           FlagCase{"PaidAlone", false, false, "Paid", true, false},
                                           FlagCase{"InProgressAlone", false, false, "InProgress", false, true}));

// --- deleting a status ---------------------------------------------------------------------

struct DeleteCase {
  const char *label;
  int status;
  const char *refusal; // the information box before the failure; null: none
  bool fails;
};

class JobStatusDlgDeleteTest : public JobStatusDlgTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(JobStatusDlgDeleteTest, RefusesStatusesStillInUse) {
  const DeleteCase &c = GetParam();
  AddJob(100, 2);
  TJobStatusDlg dlg;
  Go(dlg, c.status);
  messages.Expect(TMsgDlgType::mtConfirmation, QStringLiteral("Are you sure you want to delete this job status?"),
                  mrYes);
  if (c.refusal)
    messages.Expect(TMsgDlgType::mtInformation, QString::fromLatin1(c.refusal));
  if (c.fails)
    messages.Expect(TMsgDlgType::mtError, QStringLiteral("Failed to remove job status.\r\nEnsure that it is not being "
                                                         "used by any conditions or jobs before deleting."));
  dlg.RemoveJobStatusAction->trigger();
  EXPECT_EQ(dlg.JobStatusSP->Locate(QStringLiteral("JobStatusID"), c.status), c.fails);
  // The transaction lives on: OK still commits what can be.
  dlg.TemplateOkBtn->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted) << Said();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"LU_JobStatus\" WHERE \"JobStatusID\" = $1"),
                   {Int(c.status)}),
            c.fails ? QStringLiteral("1") : QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JobStatusDlgDeleteTest,
    ::testing::Values(
        DeleteCase{"WithConditions", 3,
                   "You cannot delete a job status that has conditions.\r\nPlease remove all conditions before "
                   "deleting.",
                   true},
        DeleteCase{"WithNotifications", 4,
                   "You cannot delete a job status that has notifications.\r\nPlease remove all notifications "
                   "before deleting.",
                   true},
        DeleteCase{"UsedByAJob", 2, nullptr, true},
        DeleteCase{"LedToByACondition", 5, nullptr, true},
        DeleteCase{"WithReportsOnly", 6, nullptr, false}));

TEST_F(JobStatusDlgTest, ANewStatusIsRemovedWithoutAQuestion) {
  TJobStatusDlg dlg;
  dlg.AddJobStatusAction->trigger();
  dlg.RemoveJobStatusAction->trigger();
  EXPECT_EQ(dlg.JobStatusSP->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(dlg.JobStatusSP->RecordCount(), 6);
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

// --- conditions ----------------------------------------------------------------------------

TEST_F(JobStatusDlgTest, ANewConditionLeadsBackToItsStatusAndListsWhatIsMissing) {
  TJobStatusDlg dlg;
  Go(dlg, 2);
  dlg.AddConditionAction->trigger();
  TDataSet &c = *dlg.JobStatusConditionSP;
  ASSERT_EQ(c.State(), TDataSetState::dsInsert);
  EXPECT_EQ(c.FieldByName(u"JobStatusID").AsInteger(), 2);
  EXPECT_EQ(c.FieldByName(u"PassedStatusID").AsInteger(), 2);
  EXPECT_EQ(c.FieldByName(u"FailedStatusID").AsInteger(), 2);
  EXPECT_EQ(c.FieldByName(u"ConditionOrder").AsInteger(), 1);
  c.FieldByName(u"PassedStatusID").Clear();
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("- Source can not be blank\r\n- Expression can not be blank\r\n"
                                                       "- Value can not be blank\r\n- Passed Status can not be blank\r\n"));
  EXPECT_THROW(c.Post(), EAbort);
  c.FieldByName(u"ConditionSource").SetValue(QStringLiteral("JobSource_InvoiceNo"));
  EXPECT_EQ(c.FieldByName(u"ConditionTypeID").AsInteger(), 1);
  c.FieldByName(u"ValueExpr").SetValue(QStringLiteral("LIKE"));
  dlg.ConditionValueTyped(QStringLiteral("INV-%"));
  c.FieldByName(u"PassedStatusID").SetValue(3);
  c.Post();
  EXPECT_EQ(Tabs(dlg).first(), QStringLiteral("Conditions (1)"));
  dlg.TemplateOkBtn->click();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws('|', \"ConditionSource\", \"ValueExpr\", \"Value\", "
                                  "\"DisplayValue\", \"PassedStatusID\", \"FailedStatusID\") FROM "
                                  "\"LU_JobStatusCondition\" WHERE \"JobStatusID\" = 2")),
            QStringLiteral("JobSource_InvoiceNo|LIKE|INV-%|INV-%|3|2"));
}

struct ValueCase {
  const char *label;
  const char *source;
  const char *expr;
  const char *typed; // null: picked from the list
  const char *value, *shown;
};

class ConditionValueTest : public JobStatusDlgTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ConditionValueTest, StoresAndShowsTheValueForItsSourceAndOperator) {
  const ValueCase &c = GetParam();
  TJobStatusDlg dlg;
  Go(dlg, 2);
  dlg.AddConditionAction->trigger();
  TDataSet &rows = *dlg.JobStatusConditionSP;
  rows.FieldByName(u"ConditionSource").SetValue(QString::fromLatin1(c.source));
  rows.FieldByName(u"ValueExpr").SetValue(QString::fromLatin1(c.expr));
  if (c.typed) {
    dlg.ConditionValueTyped(QString::fromLatin1(c.typed));
  } else {
    dlg.OpenConditionValueList();
    TDataSet &values = *dlg.ConditionValueSP;
    ASSERT_TRUE(values.Locate(QStringLiteral("Caption"), QString::fromLatin1(c.shown)));
    dlg.ConditionValuePicked(values.FieldByName(u"ID").Value(), values.FieldByName(u"Caption").AsString());
  }
  EXPECT_EQ(Field(rows, "Value"), QString::fromLatin1(c.value));
  rows.Post();
  EXPECT_EQ(dlg.ConditionValueText(rows.RecNo() - 1), QString::fromLatin1(c.shown));
  dlg.TemplateOkBtn->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted) << Said();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConditionValueTest,
    ::testing::Values(
        // Choosing IS or IS NOT writes NULL.
        ValueCase{"IsNotWritesNull", "JobSource_CompletedDate", "IS NOT", nullptr, "NULL", "NULL"},
        ValueCase{"IsWritesNull", "JobSource_InvoiceNo", "IS", nullptr, "NULL", "NULL"},
        ValueCase{"YesNoPickedTrue", "JobSource_PricedUp", "=", nullptr, "1", "True"},
        ValueCase{"YesNoPickedFalse", "JobSource_QuoteRequired", "<>", nullptr, "0", "False"},
        ValueCase{"YesNoTypedTrue", "JobSource_PricedUp", "=", "True", "1", "True"},
        // LIKE keeps what is typed, "True" included.
        ValueCase{"YesNoLikeKeepsTyped", "JobSource_PricedUp", "LIKE", "True", "True", "True"},
        ValueCase{"DatePicked", "JobSource_RequiredDate", "<", nullptr, "today", "Today"},
        ValueCase{"TextTyped", "JobSource_CallerName", "=", "O'Brien", "O'Brien", "O'Brien"}));

TEST_F(JobStatusDlgTest, ConditionsMoveWithinTheirStatus) {
  TJobStatusDlg dlg;
  Go(dlg, 3);
  TDataSet &c = *dlg.JobStatusConditionSP;
  c.First();
  EXPECT_FALSE(dlg.MoveConditionUpAction->isEnabled());
  EXPECT_TRUE(dlg.MoveConditionDownAction->isEnabled());
  dlg.MoveConditionDownAction->trigger();
  EXPECT_EQ(c.FieldByName(u"JobStatusConditionID").AsInteger(), 1);
  EXPECT_TRUE(dlg.MoveConditionUpAction->isEnabled());
  EXPECT_FALSE(dlg.MoveConditionDownAction->isEnabled());
  dlg.TemplateOkBtn->click();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"JobStatusConditionID\" || '=' || \"ConditionOrder\", ',' "
                                  "ORDER BY \"JobStatusConditionID\") FROM \"LU_JobStatusCondition\"")),
            QStringLiteral("1=2,2=1"));
}

TEST_F(JobStatusDlgTest, PasteIsOfferedOnceForEachCopy) {
  TJobStatusDlg dlg;
  EXPECT_FALSE(dlg.PasteConditionAction->isEnabled());
  Go(dlg, 3);
  dlg.CopyConditionAction->trigger();
  EXPECT_TRUE(dlg.PasteConditionAction->isEnabled());
  Go(dlg, 5);
  dlg.PasteConditionAction->trigger();
  EXPECT_FALSE(dlg.PasteConditionAction->isEnabled());
  EXPECT_EQ(dlg.JobStatusConditionSP->RecordCount(), 2);
  EXPECT_EQ(Tabs(dlg).first(), QStringLiteral("Conditions (2)"));

  Go(dlg, 4);
  dlg.CopyNotificationAction->trigger();
  EXPECT_TRUE(dlg.PasteNotificationAction->isEnabled());
  Go(dlg, 1);
  dlg.PasteNotificationAction->trigger();
  EXPECT_FALSE(dlg.PasteNotificationAction->isEnabled());
  EXPECT_EQ(dlg.JobStatusNotificationSP->RecordCount(), 1);
  dlg.TemplateOkBtn->click();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"LU_JobStatusCondition\" WHERE \"JobStatusID\" = 5")),
            QStringLiteral("2"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"NotificationSubject\" FROM \"LU_JobStatusNotification\" WHERE "
                                  "\"JobStatusID\" = 1")),
            QStringLiteral("Job {{JobNo}} done"));
}

// --- notifications and reports -------------------------------------------------------------

struct NotificationCase {
  const char *label;
  const char *subject, *message, *source;
  const char *refusal;
};

class NotificationRefusalTest : public JobStatusDlgTest, public ::testing::WithParamInterface<NotificationCase> {};

TEST_P(NotificationRefusalTest, NeedsSubjectMessageAndRecipients) {
  const NotificationCase &c = GetParam();
  TJobStatusDlg dlg;
  Go(dlg, 2);
  dlg.AddNotificationAction->trigger();
  TDataSet &n = *dlg.JobStatusNotificationSP;
  EXPECT_EQ(n.FieldByName(u"RecipientField").AsInteger(), 0);
  EXPECT_FALSE(n.FieldByName(u"InActive").AsBoolean());
  n.FieldByName(u"NotificationSubject").SetValue(QString::fromLatin1(c.subject));
  n.FieldByName(u"NotificationMessage").SetValue(QString::fromLatin1(c.message));
  n.FieldByName(u"NotificationSource").SetValue(QString::fromLatin1(c.source));
  if (!c.refusal) {
    n.Post();
    EXPECT_EQ(Tabs(dlg)[1], QStringLiteral("Notifications (1)"));
    return;
  }
  messages.Expect(TMsgDlgType::mtInformation, QString::fromLatin1(c.refusal));
  EXPECT_THROW(n.Post(), EAbort);
  EXPECT_EQ(n.State(), TDataSetState::dsInsert);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotificationRefusalTest,
    ::testing::Values(NotificationCase{"NoSubject", " ", "Hi", "JobRecipients_Caller",
                                       "Subject must be entered for the current notification."},
                      NotificationCase{"NoMessage", "Job {{JobNo}}", "", "JobRecipients_Caller",
                                       "Message must be entered for the current notification."},
                      NotificationCase{"NoRecipients", "Job {{JobNo}}", "Hi", "",
                                       "Source of Recipients must be entered for the current notification."},
                      NotificationCase{"Complete", "Job {{JobNo}}", "Hi", "JobRecipients_Caller", nullptr}));

TEST_F(JobStatusDlgTest, SubjectAndMessageAreEditedInTheirOwnDialogs) {
  TJobStatusDlg dlg;
  Go(dlg, 4);
  TDataSet &n = *dlg.JobStatusNotificationSP;
  {
    auto subject = OnNextModal<TSubjectDlg>([](TSubjectDlg &d) {
      EXPECT_EQ(d.SubjectEdit->text(), QStringLiteral("Job {{JobNo}} done"));
      d.SubjectEdit->setText(QStringLiteral("Job {{JobID}} completed"));
      d.TemplateOkBtn->click();
    });
    dlg.EditNotificationSubject();
  }
  {
    auto message = OnNextModal<TMessageMemoDlg>([](TMessageMemoDlg &d) {
      EXPECT_EQ(d.windowTitle(), QStringLiteral("Message"));
      d.Memo->setPlainText(QStringLiteral("Done at {{SiteName}}"));
      d.TemplateOkBtn->click();
    });
    dlg.EditNotificationMessage();
  }
  {
    // Cancel in the editor changes nothing.
    auto cancelled = OnNextModal<TMessageMemoDlg>([](TMessageMemoDlg &d) {
      d.Memo->setPlainText(QStringLiteral("dropped"));
      d.TemplateCancelBtn->click();
    });
    dlg.EditNotificationMessage();
  }
  EXPECT_EQ(Field(n, "NotificationSubject"), QStringLiteral("Job {{JobID}} completed"));
  EXPECT_EQ(Field(n, "NotificationMessage"), QStringLiteral("Done at {{SiteName}}"));
  dlg.TemplateOkBtn->click();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"NotificationSubject\" || '|' || \"NotificationMessage\" FROM "
                                  "\"LU_JobStatusNotification\" WHERE \"JobStatusNotificationID\" = 1")),
            QStringLiteral("Job {{JobID}} completed|Done at {{SiteName}}"));
}

TEST_F(JobStatusDlgTest, ARefusedRowKeepsTheDialogOpenAtOk) {
  TJobStatusDlg dlg;
  Go(dlg, 2);
  dlg.AddNotificationAction->trigger();
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Subject must be entered for the current notification."));
  dlg.TemplateOkBtn->click();
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.JobStatusNotificationSP->State(), TDataSetState::dsInsert);
}

// --- OK and Cancel --------------------------------------------------------------------------

TEST_F(JobStatusDlgTest, CancelLeavesTheDatabaseAsItWas) {
  const QString before = Snapshot();
  TJobStatusDlg dlg;
  // Add a status with a condition, a notification and a report, move
  // statuses, delete a condition and a status, paste conditions.
  dlg.AddJobStatusAction->trigger();
  TDataSet &s = *dlg.JobStatusSP;
  s.FieldByName(u"JobViewID").SetValue(2);
  s.FieldByName(u"JobStatusDescription").SetValue(QStringLiteral("Archived"));
  s.Post();
  dlg.AddConditionAction->trigger();
  TDataSet &c = *dlg.JobStatusConditionSP;
  c.FieldByName(u"ConditionSource").SetValue(QStringLiteral("JobSource_CallerName"));
  c.FieldByName(u"ValueExpr").SetValue(QStringLiteral("IS"));
  c.Post();
  dlg.AddReportAction->trigger();
  dlg.JobStatusReportSP->Post();
  dlg.MoveStatusUpAction->trigger();
  Go(dlg, 3);
  dlg.MoveStatusDownAction->trigger();
  dlg.CopyConditionAction->trigger();
  c.First();
  messages.Expect(TMsgDlgType::mtConfirmation, QStringLiteral("Are you sure you want to delete this condition?"),
                  mrYes);
  dlg.RemoveConditionAction->trigger();
  Go(dlg, 1);
  dlg.PasteConditionAction->trigger();
  Go(dlg, 6);
  messages.Expect(TMsgDlgType::mtConfirmation, QStringLiteral("Are you sure you want to delete this job status?"),
                  mrYes);
  dlg.RemoveJobStatusAction->trigger();
  ASSERT_FALSE(s.Locate(QStringLiteral("JobStatusID"), 6)) << Said();
  // Nobody else sees any of it, before or after Cancel.
  EXPECT_EQ(Snapshot(), before);
  dlg.TemplateCancelBtn->click();
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(JobStatusDlgTest, ClosingWithoutOkCommitsNothing) {
  const QString before = Snapshot();
  {
    TJobStatusDlg dlg;
    Go(dlg, 2);
    dlg.MoveStatusUpAction->trigger();
  }
  EXPECT_EQ(Snapshot(), before);
}

// --- who may use it ------------------------------------------------------------------------

TEST_F(JobStatusDlgTest, TheWorkflowsRowsAreRefusedToOrdinaryUsersAndSessionsNotLoggedIn) {
  AddUser({.name = QStringLiteral("clerk"), .password = QStringLiteral("Clerk#2026"), .securityLevel = 2});
  auto clerk = NotLoggedIn();
  ASSERT_EQ(CheckLogin(*clerk, QStringLiteral("clerk"), QStringLiteral("Clerk#2026")).value(QStringLiteral("Success")),
            QStringLiteral("1"));
  auto stranger = NotLoggedIn();
  for (TADOConnection *c : {clerk.get(), stranger.get()})
    EXPECT_FALSE(Refusal(*c, QStringLiteral("UPDATE \"LU_JobStatus\" SET \"OrderNo\" = 9 WHERE \"JobStatusID\" = 1"))
                     .isEmpty());
  for (const char *call : {"SELECT \"LU_JobStatus_UpdateOrder\"()", "SELECT * FROM \"sa_Report_ListJobReport\"(1)"})
    EXPECT_FALSE(Refusal(*stranger, QString::fromLatin1(call)).isEmpty()) << call;
  EXPECT_TRUE(Refusal(*clerk, QStringLiteral("SELECT * FROM \"sa_Report_ListJobReport\"(1)")).isEmpty());
  EXPECT_EQ(Orders(), QStringLiteral("New=1,Issued=2,In Progress=3,Completed=4,On Hold=5,Closed=6"));
}

// --- nothing typed is lost ------------------------------------------------------------------

// A row typed into each of the workflow's lists, then a step that makes the
// list let go of it, then OK or Cancel: the row is in the database exactly
// when the user said OK, and nowhere before.
struct StatusList {
  const char *label;
  TADOStoredProc *TJobStatusDlg::*list;
  void (*type)(TJobStatusDlg &);
  const char *typed; // how many typed rows the database holds
};

const StatusList kStatusLists[] = {
    {"Statuses", &TJobStatusDlg::JobStatusSP,
     [](TJobStatusDlg &dlg) {
       dlg.AddJobStatusAction->trigger();
       dlg.JobStatusSP->FieldByName(u"JobViewID").SetValue(2);
       dlg.JobStatusSP->FieldByName(u"JobStatusDescription").SetValue(QStringLiteral("Typed"));
     },
     "SELECT count(*) FROM \"LU_JobStatus\" WHERE \"JobStatusDescription\" = 'Typed'"},
    {"Conditions", &TJobStatusDlg::JobStatusConditionSP,
     [](TJobStatusDlg &dlg) {
       ASSERT_TRUE(dlg.JobStatusSP->Locate(QStringLiteral("JobStatusID"), 3));
       dlg.AddConditionAction->trigger();
       dlg.JobStatusConditionSP->FieldByName(u"ConditionSource").SetValue(QStringLiteral("JobSource_CallerName"));
       dlg.JobStatusConditionSP->FieldByName(u"ValueExpr").SetValue(QStringLiteral("IS"));
     },
     "SELECT count(*) FROM \"LU_JobStatusCondition\" WHERE \"ConditionSource\" = 'JobSource_CallerName'"},
    {"Notifications", &TJobStatusDlg::JobStatusNotificationSP,
     [](TJobStatusDlg &dlg) {
       ASSERT_TRUE(dlg.JobStatusSP->Locate(QStringLiteral("JobStatusID"), 4));
       dlg.AddNotificationAction->trigger();
       TDataSet &n = *dlg.JobStatusNotificationSP;
       n.FieldByName(u"NotificationSubject").SetValue(QStringLiteral("Typed"));
       n.FieldByName(u"NotificationMessage").SetValue(QStringLiteral("Hi"));
       n.FieldByName(u"NotificationSource").SetValue(QStringLiteral("JobRecipients_Caller"));
     },
     "SELECT count(*) FROM \"LU_JobStatusNotification\" WHERE \"NotificationSubject\" = 'Typed'"},
    {"Reports", &TJobStatusDlg::JobStatusReportSP,
     [](TJobStatusDlg &dlg) {
       ASSERT_TRUE(dlg.JobStatusSP->Locate(QStringLiteral("JobStatusID"), 6));
       dlg.AddReportAction->trigger();
     },
     "SELECT count(*) - 1 FROM \"LU_JobStatusReport\" WHERE \"JobStatusID\" = 6"},
};

class StatusNoLossTest : public JobStatusDlgTest,
                         public ::testing::WithParamInterface<std::tuple<StatusList, TDialogRoad>> {};

TEST_P(StatusNoLossTest, ARowTypedIsKeptByOkAndDroppedByCancel) {
  const auto &[list, road] = GetParam();
  TJobStatusDlg dlg;
  list.type(dlg);
  TADOStoredProc &rows = *(dlg.*list.list);
  ASSERT_EQ(rows.State(), TDataSetState::dsInsert) << Said();
  switch (road.Step) {
  case TDialogRoad::None: break;
  case TDialogRoad::ChangeRow: rows.First(); break;
  case TDialogRoad::ChangePage: dlg.DetailPC->setCurrentIndex((dlg.DetailPC->currentIndex() + 1) % dlg.DetailPC->count()); break;
  case TDialogRoad::Reread:
    rows.Close();
    rows.Open();
    break;
  }
  EXPECT_EQ(Scalar(QString::fromLatin1(list.typed)), QStringLiteral("0")) << "nothing is committed before OK";
  (road.Ok ? dlg.TemplateOkBtn : dlg.TemplateCancelBtn)->click();
  EXPECT_EQ(dlg.result(), int(road.Ok ? QDialog::Accepted : QDialog::Rejected)) << Said();
  EXPECT_EQ(Scalar(QString::fromLatin1(list.typed)), road.Ok ? QStringLiteral("1") : QStringLiteral("0"));
  EXPECT_EQ(messages.Texts(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Lists, StatusNoLossTest,
                         ::testing::Combine(::testing::ValuesIn(kStatusLists), ::testing::ValuesIn(DialogRoads())),
                         [](const auto &info) {
                           return DialogRoadName(std::get<0>(info.param).label, std::get<1>(info.param));
                         });

} // namespace

