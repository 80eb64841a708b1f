// The job's labour page and labour dialog on a real server: a line added
// in the job's edit is priced, counted and summed, kept by the job's Save
// and taken back by its Cancel; the dialog's mandatory check runs before
// anything is written; delete and Move Labour with their messages.

#include "RecordFormFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "ColumnTotals.h"
#include "FrmJobDetails.h"
#include "JobAttendancePage.h"
#include "JobCostsTab.h"
#include "JobLabourDlg.h"
#include "JobLabourPage.h"
#include "NotificationsView.h"
#include "RecordPicker.h"
#include "ScriptedMessages.h"
#include "TestDatabase.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>

namespace {

// Shared ground for the labour tests: a seeded database, a logged-in user and helpers that reach
// labour lines both through the form and directly in the table.
class JobLabourPageTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    // The three jobs differ in whom they are issued to, and the tests rely on it: 601 has company
    // and contact, 602 a company without a contact, 603 neither. Job 602 is also the target of the
    // moves. Tax code 1 is the 10 % used by AddLabour.
    Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "Default") VALUES
  (1, 1, 'New', 1, true);
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (2, 'Staff')
ON CONFLICT DO NOTHING;
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (13, 'Coolair Services');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES (13, 13, 2);
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES (31, 13, 'Sam', 'Service');
INSERT INTO "LU_TaxCode" ("TaxCodeID", "Description", "Rate") VALUES (1, 'GST', 10);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "IssuedToCompanyID", "IssuedToContactID") VALUES
  (601, 1, 'Caller', 13, 31), (602, 1, 'Other', 13, NULL);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName") VALUES (603, 1, 'Nobody issued');
)SQL"));
    RegisterJobForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 1);
  }
  // Undoes SetUp in reverse: the form class goes first, then what the base fixture set up.
  void TearDown() override {
    UnregisterFormClass(QStringLiteral("TJobDetailsFrm"));
    RecordFormTest::TearDown();
  }
  TJobDetailsFrm *OpenOn(qint64 key) { return Open<TJobDetailsFrm>(QStringLiteral("TJobDetailsFrm"), key); }
  // Counts what is visible outside the form's transaction, so a line added in an open edit is not
  // included until the job is saved. The count comes back as text.
  QString Lines(qint64 job) const {
    return Scalar(QStringLiteral("SELECT count(*) FROM \"JobLabour\" WHERE \"JobID\" = $1"), {Int(job)});
  }
  // Writes a line straight to the table, past the dialog and its calculation, so LabourHours has
  // to be given to match: 1 h 15 is 1.25. The contact is 31 whatever the job, even for 603.
  void AddLine(qint64 job) const {
    Sql(QStringLiteral("INSERT INTO \"JobLabour\" (\"JobID\", \"CompanyContactID\", \"Hours\", \"Minutes\", "
                       "\"LabourHours\", \"CostExTax\") VALUES ($1, 31, 1, 15, 1.25, 50)"),
        {Int(job)});
  }
  // Adds a line through the dialog: 2 h 30 at 40 with 10 % tax on the cost.
  void AddLabour(TJobDetailsFrm &form) {
    // The handler is set up before the action is triggered, because the modal dialog holds
    // trigger() until something closes it.
    auto typed = OnNextModal<TJobLabourDlg>([](TJobLabourDlg &d) {
      d.JobLabourSP->FieldByName(u"Hours").SetValue(2);
      d.JobLabourSP->FieldByName(u"Minutes").SetValue(30);
      d.JobLabourSP->FieldByName(u"CostTaxCodeID").SetValue(1);
      d.JobLabourSP->FieldByName(u"CostRate").SetValue(QVariant::fromValue(TMoney::FromInt(40)));
      d.TemplateOkBtn->click();
    });
    form.NewLabourAction->trigger();
  }
  // Everything the program has said so far, joined into one string and used as the explanation
  // when an assertion fails.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
};

// ---------------------------------------------------------------- in the job's edit

struct LabourEndCase {
  // How the job's edit ends and how many lines must then remain. The count is text because Lines
  // returns text; the test converts it to compare with the dataset.
  const char *label;
  bool save;
  const char *linesAfter;
};


// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test beside the one the fixture already inherits.
class JobLabourEditTest : public JobLabourPageTest, public ::testing::WithParamInterface<LabourEndCase> {};

// Follows one line through three places: the page's dataset, the totals beside it and the table on
// the server. Both endings must leave dataset and table agreeing.
TEST_P(JobLabourEditTest, ALineAddedInTheEditFollowsTheJobsSaveOrCancel) {
  TJobDetailsFrm *form = OpenOn(601);
  ASSERT_NE(form, nullptr);
  Edit(*form);
  // A form that did not enter edit would make the later checks meaningless, so the test stops here
  // and shows the messages.
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  AddLabour(*form);
  TJobLabourPage &page = *form->CostsTab->LabourPage;
  ASSERT_EQ(page.JobLabourSP->RecordCount(), 1) << Said();
  // The technician and supplier come from the job; the totals from the rate.
  EXPECT_EQ(page.JobLabourSP->FieldByName(u"ContactName").AsString(), QStringLiteral("Sam Service"));
  EXPECT_EQ(page.JobLabourSP->FieldByName(u"SupplierCompanyID").AsInteger(), 13);
  // 2 h 30 at 40 is 2.5 × 40 = 100; 10 % tax adds 10, which makes 110.
  EXPECT_EQ(page.JobLabourSP->FieldByName(u"CostExTax").AsCurrency(), TMoney::FromInt(100));
  EXPECT_EQ(page.JobLabourSP->FieldByName(u"CostIncTax").AsCurrency(), TMoney::FromInt(110));
  EXPECT_EQ(page.JobLabourSP->FieldByName(u"CostTax").AsCurrency(), TMoney::FromInt(10));
  EXPECT_EQ(page.LabourTotals->Total(QStringLiteral("CostExTax")).value<TMoney>(), TMoney::FromInt(100));
  EXPECT_EQ(page.LabourActualHourLbl->text(), QStringLiteral("2.50"));
  // The box can be used just while the job is in edit; it is checked again after the edit ends.
  EXPECT_TRUE(page.PricedUpLabourCB->isEnabled());
  // Inside the job's transaction: nobody else sees it yet.
  EXPECT_EQ(Lines(601), QStringLiteral("0"));
  const LabourEndCase &c = GetParam();
  if (c.save)
    Save(*form);
  else
    Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_FALSE(page.PricedUpLabourCB->isEnabled());
  EXPECT_EQ(Lines(601), QString::fromLatin1(c.linesAfter));
  // The page must show the outcome too: the line is still listed after Save and gone after Cancel,
  // without the form being opened again.
  EXPECT_EQ(page.JobLabourSP->RecordCount(), QString::fromLatin1(c.linesAfter).toInt());
  EXPECT_TRUE(messages.Texts().isEmpty()) << Said();
}

INSTANTIATE_TEST_SUITE_P(Ends, JobLabourEditTest,
                         ::testing::Values(LabourEndCase{"SaveKeepsTheLine", true, "1"},
                                           LabourEndCase{"CancelTakesTheLineBack", false, "0"}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(JobLabourPageTest, AMissingMandatoryFieldKeepsTheDialogOpenAndWritesNothing) {
  // Makes the contact mandatory for labour lines. The table's id is looked up by name, so the rule
  // follows whatever id the database gave it.
  Sql(QStringLiteral(
      "INSERT INTO \"sa_DataTable_MandatoryField\" (\"FieldID\", \"DataTableID\", \"FieldName\", \"RequiredToSave\") "
      "SELECT 9001, t.\"DataTableID\", 'CompanyContactID', true FROM \"sa_DataTable\" t "
      "WHERE t.\"TableName\" = 'JobLabour'"));
  // Job 602 has no contact to hand on to a new line, so the mandatory field is empty unless
  // someone fills it. On 601 the contact would come from the job and the check would pass.
  TJobDetailsFrm *form = OpenOn(602);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("Field highlighted is required. Please fix and try again."));
  // Both variables are captured by reference and have to outlive the dialog. The counter limits
  // the handler's work to its first call.
  int tries = 0;
  bool stayedOpen = false;
  auto answer = OnNextModal<TJobLabourDlg>([&](TJobLabourDlg &d) {
    if (tries++ == 0) {
      d.JobLabourSP->FieldByName(u"Hours").SetValue(1);
      d.TemplateOkBtn->click();
      // Read between the click on OK and reject(), since after reject() the dialog is hidden
      // whether or not the check had held it open.
      stayedOpen = d.isVisible();
      d.reject();
    }
  });
  form->NewLabourAction->trigger();
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(form->CostsTab->LabourPage->JobLabourSP->RecordCount(), 0);
  // The job is saved before counting. Within the edit the count would be 0 even if a line had been
  // written, so only the commit makes the check mean something.
  Save(*form);
  EXPECT_EQ(Lines(602), QStringLiteral("0"));
}

// The line is in the table before the job is opened, so the delete concerns a stored row and
// Cancel has something to bring back.
TEST_F(JobLabourPageTest, DeleteAsksThenTakesTheLineOutUntilTheJobIsCancelled) {
  AddLine(601);
  TJobDetailsFrm *form = OpenOn(601);
  Edit(*form);
  ASSERT_EQ(form->CostsTab->LabourPage->JobLabourSP->RecordCount(), 1) << Said();
  // The question and its answer are queued before the action, which asks while it runs.
  messages.Expect(QStringLiteral("Are you sure you want to delete this job labour?"), mrYes);
  form->DeleteLabourAction->trigger();
  EXPECT_EQ(form->CostsTab->LabourPage->JobLabourSP->RecordCount(), 0);
  // The hours must be summed again after the delete: 1.25 before, nothing now.
  EXPECT_EQ(form->CostsTab->LabourPage->LabourActualHourLbl->text(), QStringLiteral("0.00"));
  Cancel(*form);
  // The delete belonged to the job's transaction, so cancelling restores the row.
  EXPECT_EQ(Lines(601), QStringLiteral("1"));
}

// ---------------------------------------------------------------- Move Labour

struct LabourMoveCase {
  // One attempt to move: the job it starts from, whether a row is selected, the message expected
  // and the lines left on that job.
  const char *label;
  qint64 job;
  bool select;
  const char *said;
  const char *linesLeft;
};


class JobLabourMoveTest : public JobLabourPageTest, public ::testing::WithParamInterface<LabourMoveCase> {};

// The form stays in browse, so a successful move can be seen by Lines at once, with no Save of the
// job.
TEST_P(JobLabourMoveTest, MoveLabourSaysWhatItDid) {
  const LabourMoveCase &c = GetParam();
  AddLine(c.job);
  TJobDetailsFrm *form = OpenOn(c.job);
  TJobLabourPage &page = *form->CostsTab->LabourPage;
  ASSERT_EQ(page.JobLabourSP->RecordCount(), 1) << Said();
  // Clears whatever selection opening the form may have left, so that the case alone decides
  // whether a row is selected.
  page.LabourGrid->selectionModel()->clearSelection();
  if (c.select)
    page.LabourGrid->selectionModel()->select(page.LabourGrid->model()->index(0, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
  messages.Expect(QString::fromLatin1(c.said));
  // Set up for each case, though only the last one expects a move. The target is located by its id
  // before OK, so the choice does not depend on the order of the list.
  auto pick = OnNextModal<TPickerDlg>([](TPickerDlg &d) {
    ASSERT_TRUE(d.List()->Locate(QStringLiteral("JobID"), 602));
    d.TemplateOkBtn->click();
  });
  page.MoveLabourAction->trigger();
  EXPECT_EQ(Lines(c.job), QString::fromLatin1(c.linesLeft)) << Said();
  EXPECT_EQ(page.JobLabourSP->RecordCount(), QString::fromLatin1(c.linesLeft).toInt());
}

// Each refusal has a single cause: 603 has a row selected but no company, and 601 has its company
// but no row selected. The third case meets both conditions.
INSTANTIATE_TEST_SUITE_P(
    Moves, JobLabourMoveTest,
    ::testing::Values(
        LabourMoveCase{"WithoutAnIssuedToCompany", 603, true, "Please select Issued To Company and try again.", "1"},
        LabourMoveCase{"WithNothingSelected", 601, false, "Please select labour record to move and try again.", "1"},
        LabourMoveCase{"ToTheJobChosen", 601, true, "Selected labour moved to job 602 successfully.", "0"}),
    [](const auto &info) { return std::string(info.param.label); });

// The visits are read again with the labour moved: a visit recorded since
// the job was read shows.
TEST_F(JobLabourPageTest, MoveLabourReadsTheVisitsAgain) {
  AddLine(601);
  TJobDetailsFrm *form = OpenOn(601);
  TADOStoredProc &visits = *form->AttendancePage->JobAttendanceSP;
  // The starting point: the form has read the visits and found none.
  ASSERT_EQ(visits.RecordCount(), 0) << Said();
  // Added behind the open form's back, so the count can go from 0 to 1 only if the move makes the
  // form read the visits again.
  Sql(QStringLiteral("INSERT INTO \"JobAttendance\" (\"JobID\", \"SignInDate\", \"SignOutDate\") "
                     "VALUES (601, '2026-03-02 08:00', '2026-03-02 09:00')"));
  TJobLabourPage &page = *form->CostsTab->LabourPage;
  page.LabourGrid->selectionModel()->select(page.LabourGrid->model()->index(0, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  messages.Expect(QStringLiteral("Selected labour moved to job 602 successfully."));
  auto pick = OnNextModal<TPickerDlg>([](TPickerDlg &d) {
    ASSERT_TRUE(d.List()->Locate(QStringLiteral("JobID"), 602));
    d.TemplateOkBtn->click();
  });
  page.MoveLabourAction->trigger();
  EXPECT_EQ(visits.RecordCount(), 1) << Said();
}

// What a move records on the server (here a notification of the job the
// line left) shows in the job's notification list once it is committed: at
// once for a move made in browse, at the job's Save for one made in its
// edit.
struct LabourMoveNoticeCase {
  // Whether the move is made in browse or within the job's edit, which decides when it is
  // committed.
  const char *label;
  bool edit;
};

class JobLabourMoveNoticeTest : public JobLabourPageTest,
                                public ::testing::WithParamInterface<LabourMoveNoticeCase> {};

TEST_P(JobLabourMoveNoticeTest, TheNotificationListShowsWhatTheMoveRecordedOnceCommitted) {
  // The trigger writes in the same transaction as the move, so its row becomes visible with the
  // move's commit. It files the notification under OLD."JobID", the job the line leaves. SECURITY
  // DEFINER runs it with its owner's rights, so the user making the move needs none on the
  // notification table. It fires on updates of "JobID" alone, so the insert in AddLine leaves no
  // notification.
  Sql(QStringLiteral(R"SQL(
CREATE FUNCTION "test_NoteLabourMoved"() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp AS $$
BEGIN
  INSERT INTO "JobNotification" ("JobNotificationID", "JobID", "NotificationSubject")
  VALUES ((SELECT coalesce(max(n."JobNotificationID"), 0) + 1 FROM "JobNotification" n), OLD."JobID", 'Labour moved');
  RETURN NEW;
END $$;
CREATE TRIGGER "test_NoteLabourMoved" AFTER UPDATE OF "JobID" ON "JobLabour"
FOR EACH ROW EXECUTE FUNCTION "test_NoteLabourMoved"();
)SQL"));
  const LabourMoveNoticeCase &c = GetParam();
  AddLine(601);
  TJobDetailsFrm *form = OpenOn(601);
  // The other tests of the database move labour without it; an edit left
  // open would hold the table.
  const auto dropped = qScopeGuard([this, form] {
    // This runs however the test ends, including a failed ASSERT, which returns early with the
    // edit still open.
    if (form->FormState != fsBrowse)
      Cancel(*form);
    // The trigger goes first, because the server refuses to drop a function that a trigger still
    // uses.
    Sql(QStringLiteral("DROP TRIGGER \"test_NoteLabourMoved\" ON \"JobLabour\"; "
                       "DROP FUNCTION \"test_NoteLabourMoved\"()"));
  });
  // The notifications tab is brought to the front before the move, and the list is confirmed open
  // and empty, so a later row can only come from the move.
  form->JobPageControl->setCurrentWidget(form->NotificationsTS);
  TNotificationsView &notifications = *form->NotificationsPage;
  ASSERT_TRUE(notifications.List()->Active());
  ASSERT_EQ(notifications.List()->RecordCount(), 0);
  // Finds the tab by its page and reads the caption afresh at each call, so it holds for any tab
  // order.
  const auto caption = [form] { return form->JobPageControl->tabText(form->JobPageControl->indexOf(form->NotificationsTS)); };
  if (c.edit) {
    Edit(*form);
    ASSERT_EQ(form->FormState, fsEdit) << Said();
  }
  TJobLabourPage &page = *form->CostsTab->LabourPage;
  page.LabourGrid->selectionModel()->select(page.LabourGrid->model()->index(0, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  messages.Expect(QStringLiteral("Selected labour moved to job 602 successfully."));
  auto pick = OnNextModal<TPickerDlg>([](TPickerDlg &d) {
    ASSERT_TRUE(d.List()->Locate(QStringLiteral("JobID"), 602));
    d.TemplateOkBtn->click();
  });
  page.MoveLabourAction->trigger();
  // In the edit the notification is still uncommitted, so list and caption must both stay at 0; in
  // browse the move has already been committed and both show 1.
  EXPECT_EQ(notifications.List()->RecordCount(), c.edit ? 0 : 1) << Said();
  EXPECT_EQ(caption(), c.edit ? QStringLiteral("Notifications (0)") : QStringLiteral("Notifications (1)"));
  if (c.edit) {
    // Saving commits the move and its notification together. The list must then refresh by itself,
    // as the test neither changes tab nor reopens the form.
    Save(*form);
    ASSERT_EQ(form->FormState, fsBrowse) << Said();
    EXPECT_EQ(notifications.List()->RecordCount(), 1);
    EXPECT_EQ(caption(), QStringLiteral("Notifications (1)"));
  }
  // Checked for both cases: the one row listed is the trigger's own and not some other
  // notification.
  EXPECT_EQ(notifications.List()->FieldByName(u"NotificationSubject").AsString(), QStringLiteral("Labour moved"));
}

INSTANTIATE_TEST_SUITE_P(Moves, JobLabourMoveNoticeTest,
                         ::testing::Values(LabourMoveNoticeCase{"InBrowseShownAtOnce", false},
                                           LabourMoveNoticeCase{"InTheEditShownAtSave", true}),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
