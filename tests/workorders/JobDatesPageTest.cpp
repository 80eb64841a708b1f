// The job form's Dates page over a job row as the form keeps it (a row of
// the job table edited on the session's connection): captions from the
// settings, due dates when the priority, the received date or the issued-to
// company change (none for a job of a schedule), the dates that fill
// themselves, the late-date colours, the schedule rule of the pickers;
// Complete Job and Price Up over the form's roads; the tax-inclusive
// amounts, the actual hours and the status history.

#include "RecordFormFixture.h"

#include "ADODataSet.h"
#include "DateEdit.h"
#include "DlgPriorityImagePreview.h"
#include "EditSession.h"
#include "JobCompletion.h"
#include "JobDatesPage.h"
#include "FrmJobDetails.h"
#include "ListPage.h"
#include "RowColours.h"

#include <QBuffer>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QLabel>
#include <QTableView>

namespace {

using ::PrintTo;

// Job 201 has no company, no schedule and no required date, but its response and attendance dates
// are filled so a test can see them cleared. Job 202 belongs to schedule 7 and 203 is issued with
// a required date long past. Job 204 has its response and completion at exactly the moments they
// were due, and is paid in advance. Priority 1 means two days, 60 minutes and 4 hours, as the
// expected dates below bear out. Changing one row shifts the expectations of several tests.
const char *const kData = R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "BackgroundColor",
  "FontColor") VALUES (1, 1, 'New', 1, 255, 16777215), (2, 2, 'Issued', 1, 65280, 0);
INSERT INTO "LU_JobPriority" ("JobPriorityID", "JobPriorityDesc", "DaysOffset", "RequiredUnitID",
  "ResponseTimeMins", "ResponseUnitID", "AttendanceOffset", "AttendanceUnitID") VALUES
  (1, 'Two days', 2, 3, 60, 1, 4, 2), (2, 'No times', 0, NULL, 0, NULL, 0, NULL);
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (21, 'Spark Electrical');
INSERT INTO "Job" ("JobID", "JobStatusID", "ReceivedDate", "ScheduleID", "IssuedToCompanyID", "RequiredDate",
  "ResponseRequired", "JobStartDate", "ResponseReceived", "CompletedDate", "PaymentInAdvance") VALUES
  (201, 1, '2026-12-18 10:00', NULL, NULL, NULL, '2026-12-01 08:00', '2026-12-01 09:00', NULL, NULL, false),
  (202, 1, '2026-12-18 10:00', 7, 21, '2026-12-31 00:00', '2026-12-01 08:00', '2026-12-01 09:00', NULL, NULL, false),
  (203, 1, '2026-12-18 10:00', NULL, 21, '2020-01-01 00:00', NULL, NULL, NULL, NULL, false),
  (204, 1, '2026-12-18 10:00', NULL, NULL, '2026-12-21 10:00', '2026-12-21 10:00', NULL, '2026-12-21 10:00',
   '2026-12-21 10:00', true);
)SQL";

// Text to the minute, with null as a word of its own, so one string comparison covers both an
// empty field and an exact date.
QString When(const TDataSet &job, const char *field) {
  const TField &f = job.FieldByName(QString::fromLatin1(field));
  return f.IsNull() ? QStringLiteral("<null>") : f.AsDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

// Whether a field holds a moment of the last minute.
bool JustNow(const TDataSet &job, const char *field) {
  const TField &f = job.FieldByName(QString::fromLatin1(field));
  // The absolute difference accepts a moment slightly ahead as well as behind. The null check
  // comes first so that an empty field fails whatever date it would convert to.
  return !f.IsNull() && std::abs(f.AsDateTime().secsTo(QDateTime::currentDateTime())) < 60;
}

// Each test opens its own session, query and page through Load. Tests that need no page skip it
// and leave the three pointers null.
class JobDatesPageTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    Sql(QString::fromUtf8(kData));
    LogIn(QStringLiteral("planner"), QStringLiteral("Secret-1"), 1);
  }
  void TearDown() override {
    // The page holds references to the session and the query, so it goes first. An edit a test
    // left open is rolled back while the query still exists, and the base fixture is torn down
    // last.
    page.reset();
    // The session is null in tests that never call Load, and many tests end in the middle of an
    // edit.
    if (session && session->Editing())
      session->Rollback();
    job.reset();
    session.reset();
    RecordFormTest::TearDown();
  }
  // The page over job jobId, as the form makes it and loads the job.
  TJobDatesPage &Load(int jobId) {
    // Assigning here destroys the session of an earlier Load while the old page may still refer to
    // it. A test that loads twice must therefore reset the page first.
    session = std::make_unique<TEditSession>();
    session->SetConnection(MainDM->ADOConnection);
    job = std::make_unique<TADOQuery>();
    job->setObjectName(QStringLiteral("JobsSP"));
    job->SetConnection(MainDM->ADOConnection);
    job->SetSQL(QStringLiteral("SELECT * FROM \"Job\" WHERE \"JobID\" = :JobID"));
    // The session is given the bare pointer together with the table name. The fixture's unique_ptr
    // is still what deletes the query.
    session->Own(job.get(), QStringLiteral("Job"));
    page = std::make_unique<TJobDatesPage>(*session, *job);
    job->Parameters().ParamByName(u"JobID").SetValue(jobId);
    job->Open();
    // The page is built over a closed query, so it must be told once the row is there. A test that
    // reopens the query with another key has to make this call again.
    page->JobLoaded();
    return *page;
  }
  // The edit the form's Edit begins.
  void BeginEdit() {
    // The session's edit opens before the row goes into edit state. Set needs both, so tests call
    // BeginEdit between Load and the first Set.
    session->Begin();
    job->Edit();
  }
  // Writing through the dataset's field is what makes the page react, just as an edit on the form
  // would. An SQL update of the same column bypasses that, which tests use to prepare a row
  // without side effects.
  void Set(const char *field, const QVariant &value) { job->FieldByName(QString::fromLatin1(field)).SetValue(value); }

  std::unique_ptr<TEditSession> session;
  std::unique_ptr<TADOQuery> job;
  std::unique_ptr<TJobDatesPage> page;
};

// ---------------------------------------------------------------- captions

struct CaptionCase {
  const char *label;
  const char *name;
  const char *caption;
  // The job field whose date picker must be the label's buddy, so a right caption placed beside
  // the wrong date still fails.
  const char *field;
};

// Two labels share the text Approval Requested but belong to different fields,
// PIApprovalRequestedDate and ApprovalRequestedDate. The buddy check is what tells them apart.
const CaptionCase kCaptionCases[] = {
    {"Received", "LabelDateRequestRec", "Received", "ReceivedDate"},
    {"Required", "LabelDateRequired", "Required", "RequiredDate"},
    {"AttendanceKeepsItsSpelling", "LabelDateStartDate", "Attendance Rquired By", "JobStartDate"},
    {"InvoiceApprovalRequestedSharesSetting31", "LabelDateApprovalRequested2", "Approval Requested",
     "PIApprovalRequestedDate"},
    {"ApprovalRequestedOfDetails2", "LabelDateApprovalRequested", "Approval Requested", "ApprovalRequestedDate"},
    {"PaymentDue", "LabelDatePaymentDue", "Payment Due", "SupplierInvoicePaymentDue"},
    {"AgreedCompleted", "LabelAgreedCompleted", "Agreed Completed", "AgreedCompleteDate"},
    {"SalesInvoicePaid", "LabelDateSaleInvoicePaid", "Sales Invoice Paid", "SaleInvoicePaidDate"},
};

class DateCaptionTest : public JobDatesPageTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(DateCaptionTest, ComesFromItsStringSetting) {
  const CaptionCase &c = GetParam();
  TJobDatesPage &dates = Load(201);
  QLabel *label = dates.Label(QString::fromLatin1(c.name));
  // An assertion that stops the test, because the lines after it dereference the label.
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QString::fromUtf8(c.caption));
  EXPECT_EQ(label->buddy(), dates.Picker(QString::fromLatin1(c.field)).Date);
}

// The label becomes part of the test's name, so labels must be unique within a table and made of
// letters, digits and underscores, as GoogleTest requires. The same holds for the other case
// tables below.
INSTANTIATE_TEST_SUITE_P(Cases, DateCaptionTest, ::testing::ValuesIn(kCaptionCases),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(JobDatesPageTest, ARenamedDateShowsTheInstallationsCaption) {
  // The setting is changed before Load, so the page is built with the new caption already in
  // place.
  settings->SetStringSetting(12, QStringLiteral("Due By"));
  TJobDatesPage &dates = Load(201);
  EXPECT_EQ(dates.Label(QStringLiteral("LabelDateRequired"))->text(), QStringLiteral("Due By"));
  EXPECT_EQ(dates.objectName(), QStringLiteral("DatesTS"));
  EXPECT_EQ(dates.Picker(QStringLiteral("RequiredDate")).Date->objectName(), QStringLiteral("RequiredDatePicker"));
  // Sharing the page's window shows that the picker sits inside the page's widget tree and is not
  // a stray top-level window.
  EXPECT_EQ(dates.Picker(QStringLiteral("ApprovalDate")).Date->window(), dates.window());
  EXPECT_TRUE(dates.ApprovalDatesPnl->isAncestorOf(dates.Picker(QStringLiteral("ApprovalDate")).Date));
}

TEST_F(JobDatesPageTest, SalesInvoiceDatesNeedTheChargeRight) {
  {
    TJobDatesPage &dates = Load(201);
    // isHidden asks whether the group itself was hidden. The page is not shown in this test, so
    // isVisible would be false for both users and prove nothing.
    EXPECT_FALSE(dates.SalesDatesGrp->isHidden());
    // The page must go before the second Load replaces the session and query it refers to. The
    // block also ends the life of the reference that would otherwise dangle.
    page.reset();
  }
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") VALUES "
                     "(2, 'Staff') ON CONFLICT DO NOTHING"));
  // Takes the next free ActionID and leaves the table as it is if the insert conflicts. The right
  // below is found by form and action name, so it works whichever ID the action has.
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityAction\" (\"ActionID\", \"FormName\", \"ActionName\") "
                     "SELECT max(\"ActionID\") + 1, 'TJobDetailsFrm', 'EditChargeAction' FROM \"sa_SecurityAction\" "
                     "ON CONFLICT DO NOTHING"));
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                     "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                     "WHERE a.\"FormName\" = 'TJobDetailsFrm' AND a.\"ActionName\" = 'EditChargeAction'"));
  // The second login puts the session's user on level 2, the level the right above was written
  // for. Load comes after it, so the new page is built for the clerk.
  LogIn(QStringLiteral("clerk"), QStringLiteral("Secret-1"), 2);
  TJobDatesPage &dates = Load(201);
  EXPECT_TRUE(dates.SalesDatesGrp->isHidden());
  EXPECT_TRUE(dates.SalesDatesGrp->isAncestorOf(dates.Picker(QStringLiteral("SaleInvoicePaidDate")).Date));
  EXPECT_TRUE(dates.SalesDatesGrp->isAncestorOf(dates.Picker(QStringLiteral("InvoiceDate")).Date));
}

// --------------------------------------------------------------- due dates

struct PriorityCase {
  const char *label;
  int job;
  int priority;
  const char *required;
  const char *response; // "now": a moment of the last minute
  const char *attendance;
};

// Priority 1 adds two days to the received date: 2026-12-18 10:00 becomes 2026-12-20 10:00, even
// for job 203 whose old date was in 2020. Job 202 has the same received date and priority but
// keeps its three dates because of its schedule. Under priority 2, job 203 keeps its 2020 date,
// and its response and attendance dates stay as empty as they were.
const PriorityCase kPriorityCases[] = {
    // No issued-to company: the required date from the received one, the
    // response and attendance dates cleared.
    {"AnOrdinaryJobWithoutACompany", 201, 1, "2026-12-20 10:00", "<null>", "<null>"},
    // A job of a schedule keeps every date.
    {"AJobOfAScheduleKeepsItsDates", 202, 1, "2026-12-31 00:00", "2026-12-01 08:00", "2026-12-01 09:00"},
    {"AnIssuedJobGetsAllThree", 203, 1, "2026-12-20 10:00", "now", "now"},
    // A priority without times changes nothing it cannot work out.
    {"APriorityWithoutTimesKeepsTheRequiredDate", 203, 2, "2020-01-01 00:00", "<null>", "<null>"},
};

class PriorityChangeTest : public JobDatesPageTest, public ::testing::WithParamInterface<PriorityCase> {};

TEST_P(PriorityChangeTest, SetsTheDueDates) {
  const PriorityCase &c = GetParam();
  Load(c.job);
  BeginEdit();
  Set("JobPriorityID", c.priority);
  EXPECT_EQ(When(*job, "RequiredDate"), QString::fromLatin1(c.required));
  // The first element names std::pair and so fixes the element type, which lets the second be
  // written with bare braces.
  for (const auto &[field, expected] : {std::pair{"ResponseRequired", c.response}, {"JobStartDate", c.attendance}}) {
    // Here "now" asks just for a value, since priority 1 puts these dates one and four hours ahead
    // of the clock. The exact moments are checked by the next test.
    if (QLatin1String(expected) == QLatin1String("now"))
      EXPECT_FALSE(job->FieldByName(QString::fromLatin1(field)).IsNull()) << field;
    else
      EXPECT_EQ(When(*job, field), QString::fromLatin1(expected)) << field;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PriorityChangeTest, ::testing::ValuesIn(kPriorityCases),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(JobDatesPageTest, TheResponseAndAttendanceComeFromThePriorityInTime) {
  Load(203);
  BeginEdit();
  Set("JobPriorityID", 1);
  // The clock is read after the change, so the dates were worked out slightly earlier. The
  // tolerance of 60 seconds covers that gap.
  const QDateTime now = QDateTime::currentDateTime();
  // Response is 60 minutes from now and attendance 4 hours from now. Both count from the clock,
  // whereas the required date of the same priority change counts from the received date.
  EXPECT_LT(std::abs(job->FieldByName(u"ResponseRequired").AsDateTime().secsTo(now.addSecs(3600))), 60);
  EXPECT_LT(std::abs(job->FieldByName(u"JobStartDate").AsDateTime().secsTo(now.addSecs(4 * 3600))), 60);
}

TEST_F(JobDatesPageTest, ANewReceivedDateRecalculatesResponseAndAttendanceNotTheRequiredDate) {
  // The priority is stored by SQL before loading, so no priority change happens in the edit and
  // the new dates can be put down to the received date alone.
  Sql(QStringLiteral("UPDATE \"Job\" SET \"JobPriorityID\" = 1 WHERE \"JobID\" = 202"));
  Load(202);
  BeginEdit();
  // The new received date of 1 December does not enter the result: response and attendance are
  // still counted from the present moment. Job 202 is on a schedule, which stops a priority change
  // from touching these two dates but does not stop this one.
  Set("ReceivedDate", QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
  EXPECT_EQ(When(*job, "RequiredDate"), QStringLiteral("2026-12-31 00:00"));
  const QDateTime now = QDateTime::currentDateTime();
  EXPECT_LT(std::abs(job->FieldByName(u"ResponseRequired").AsDateTime().secsTo(now.addSecs(3600))), 60);
  EXPECT_LT(std::abs(job->FieldByName(u"JobStartDate").AsDateTime().secsTo(now.addSecs(4 * 3600))), 60);
}

struct IssueCase {
  const char *label;
  int job;
  const char *requiredBefore;
  // True when the required date must become two days from now, false when requiredBefore must
  // survive unchanged.
  bool recalculated;
};

// An issued-to change replaces a required date that is past or empty and leaves one still ahead.
// Priority 1 gives now plus two days here, not received plus two days as after a priority change.
const IssueCase kIssueCases[] = {
    {"ARequiredDateInThePastIsWorkedOutFromNow", 203, "2020-01-01 00:00", true},
    {"NoRequiredDateIsWorkedOutFromNow", 203, nullptr, true},
    {"ARequiredDateAheadIsKept", 203, "2099-01-01 00:00", false},
};

class IssuedToChangeTest : public JobDatesPageTest, public ::testing::WithParamInterface<IssueCase> {};

TEST_P(IssuedToChangeTest, WorksOutTheRequiredDateWhenItIsPast) {
  const IssueCase &c = GetParam();
  // The date travels as text or as null, and the cast gives the parameter its type in both cases.
  Sql(QStringLiteral("UPDATE \"Job\" SET \"JobPriorityID\" = 1, \"RequiredDate\" = $1::timestamp WHERE \"JobID\" = $2"),
      {c.requiredBefore ? Text(QString::fromLatin1(c.requiredBefore)) : SqlParam::Null(), Int(c.job)});
  Load(c.job);
  BeginEdit();
  // The tests call this themselves: unlike the priority and received date, the company's due dates
  // are reached through a method of the page rather than by writing the field alone.
  page->IssuedToCompanyChanged();
  const QDateTime twoDays = QDateTime::currentDateTime().addDays(2);
  const bool fromNow = std::abs(job->FieldByName(u"RequiredDate").AsDateTime().secsTo(twoDays)) < 60;
  EXPECT_EQ(fromNow, c.recalculated) << When(*job, "RequiredDate").toStdString();
  if (!c.recalculated) {
    EXPECT_EQ(When(*job, "RequiredDate"), QString::fromLatin1(c.requiredBefore));
  }
  // Response and attendance are expected in all three cases, including the one where the required
  // date is kept. Job 203 starts with both empty, so a value here must come from this call.
  EXPECT_FALSE(job->FieldByName(u"ResponseRequired").IsNull());
  EXPECT_FALSE(job->FieldByName(u"JobStartDate").IsNull()) << "the option resets the attendance date";
}

INSTANTIATE_TEST_SUITE_P(Cases, IssuedToChangeTest, ::testing::ValuesIn(kIssueCases),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(JobDatesPageTest, ClearingTheIssuedToCompanyClearsResponseAndAttendance) {
  Load(202);
  BeginEdit();
  // The field is emptied before the call, so the page finds no company when it works out the
  // dates.
  Set("IssuedToCompanyID", QVariant());
  page->IssuedToCompanyChanged();
  // Job 202 belongs to a schedule, yet both dates are cleared. Its required date of 31 December
  // stays.
  EXPECT_EQ(When(*job, "ResponseRequired"), QStringLiteral("<null>"));
  EXPECT_EQ(When(*job, "JobStartDate"), QStringLiteral("<null>"));
  EXPECT_EQ(When(*job, "RequiredDate"), QStringLiteral("2026-12-31 00:00"));
}

// ------------------------------------------------- dates that fill themselves

TEST_F(JobDatesPageTest, PricedUpDatesItselfEveryTimeAndUntickingClearsIt) {
  Load(201);
  BeginEdit();
  // An old date is put in first to show that ticking PricedUp overwrites it. Invoice and approval
  // dates behave differently and keep a date already there, as the cases below show.
  Set("PricedUpDate", QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
  Set("PricedUp", true);
  EXPECT_TRUE(JustNow(*job, "PricedUpDate"));
  Set("PricedUp", false);
  EXPECT_EQ(When(*job, "PricedUpDate"), QStringLiteral("<null>"));
  Set("PricedUp", true);
  EXPECT_TRUE(JustNow(*job, "PricedUpDate"));
}

struct FillCase {
  const char *label;
  const char *field;
  QVariant value;
  const char *dateField;
  // The text is not parsed: any non-null value stands for 2026-01-01 08:00, which the test writes
  // itself.
  const char *dateBefore; // null: empty
  const char *dateAfter;  // "now", "<null>" or the date kept
};

class FillsItselfTest : public JobDatesPageTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillsItselfTest, FollowsItsField) {
  const FillCase &c = GetParam();
  Load(201);
  BeginEdit();
  // The date is written before the field it depends on, so what is read afterwards is the page's
  // reaction and not the test's own value.
  Set(c.dateField, c.dateBefore ? QVariant(QDateTime(QDate(2026, 1, 1), QTime(8, 0))) : QVariant());
  Set(c.field, c.value);
  if (QLatin1String(c.dateAfter) == QLatin1String("now"))
    EXPECT_TRUE(JustNow(*job, c.dateField));
  else
    EXPECT_EQ(When(*job, c.dateField), QString::fromLatin1(c.dateAfter));
}

// A filled field dates an empty date with now and keeps an existing one, while an emptied field
// clears it. ApprovalDate answers to two fields, the approver and the approval type. The job row
// is inserted without any of the three fields, so the clearing cases depend on the write itself
// being noticed, not on a value going away.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillsItselfTest,
    ::testing::Values(FillCase{"InvoiceNoDatesTheInvoice", "InvoiceNo", QStringLiteral("INV-1"), "InvoiceDate", nullptr, "now"},
                      FillCase{"InvoiceNoKeepsAnInvoiceDate", "InvoiceNo", QStringLiteral("INV-2"), "InvoiceDate", "set",
                               "2026-01-01 08:00"},
                      FillCase{"EmptiedInvoiceNoClearsIt", "InvoiceNo", QString(), "InvoiceDate", "set", "<null>"},
                      FillCase{"AnApproverDatesTheApproval", "ApprovedByContactID", 5, "ApprovalDate", nullptr, "now"},
                      FillCase{"AnApproverKeepsTheApprovalDate", "ApprovedByContactID", 5, "ApprovalDate", "set",
                               "2026-01-01 08:00"},
                      FillCase{"NoApproverClearsIt", "ApprovedByContactID", QVariant(), "ApprovalDate", "set", "<null>"},
                      FillCase{"AnApprovalTypeDatesTheApproval", "ApprovalTypeID", 3, "ApprovalDate", nullptr, "now"},
                      FillCase{"NoApprovalTypeClearsIt", "ApprovalTypeID", QVariant(), "ApprovalDate", "set", "<null>"}),
    [](const auto &info) { return std::string(info.param.label); });

// ------------------------------------------------------------ late colours

TEST_F(JobDatesPageTest, LateDatesAreRedAndDatesInTimeGreenOnLoad) {
  TJobDatesPage &dates = Load(204);
  const auto colour = [&](const char *field) {
    return dates.Picker(QString::fromLatin1(field)).Date->palette().color(QPalette::Text);
  };
  // The two comparisons treat equality differently. Job 204 has 2026-12-21 10:00 in all four
  // dates: a response at the due moment counts as late, a completion at the required moment as in
  // time.
  EXPECT_EQ(colour("ResponseReceived"), QColor(255, 0, 0)) << "received at its due moment is late";
  EXPECT_EQ(colour("CompletedDate"), QColor(0, 128, 0)) << "completed when required is in time";
  EXPECT_EQ(dates.Picker(QStringLiteral("CompletedDate")).Time->palette().color(QPalette::Text), QColor(0, 128, 0));
  // Loading another job paints afresh: no response due, the plain colour.
  job->Close();
  // The same page is kept while the query moves to job 203, which has no response dates. A red
  // left over from job 204 would show up here.
  job->Parameters().ParamByName(u"JobID").SetValue(203);
  job->Open();
  dates.JobLoaded();
  EXPECT_EQ(colour("ResponseReceived"), QPalette().color(QPalette::Text));
}

// ----------------------------------------------------------- schedule rule

struct ScheduleRuleCase {
  const char *label;
  int job;
  // State 0 leaves the pickers disabled. States 1 and 2 both enable the completed date, as the
  // last check of the test requires.
  int state;
  bool editScheduleJob;
  bool requiredEnabled;
};

// Three things decide: the state, whether the job has a schedule, and whether the date is filled.
// Job 202 with 31 December in state 2 is locked, the option unlocks it, and an empty date may be
// filled even with the option off.
const ScheduleRuleCase kScheduleRuleCases[] = {
    {"BrowseShowsNothingEditable", 201, 0, false, false},
    {"AnOrdinaryJobInEdit", 201, 2, false, true},
    {"AScheduledJobsDateIsFixed", 202, 2, false, false},
    {"TheOptionLetsItBeEdited", 202, 2, true, true},
    {"AnEmptyDateOfAScheduledJobMayBeFilled", 202, 1, false, true},
};

class ScheduleRuleTest : public JobDatesPageTest, public ::testing::WithParamInterface<ScheduleRuleCase> {};

TEST_P(ScheduleRuleTest, EnablesTheRequiredDate) {
  const ScheduleRuleCase &c = GetParam();
  // The label doubles as a switch. Renaming the case in the table without changing this line would
  // run it over a filled date.
  if (QLatin1String(c.label) == QLatin1String("AnEmptyDateOfAScheduledJobMayBeFilled"))
    Sql(QStringLiteral("UPDATE \"Job\" SET \"RequiredDate\" = NULL WHERE \"JobID\" = 202"));
  TJobDatesPage &dates = Load(c.job);
  // No edit is begun on the row: enabling follows from the state passed in and the loaded job.
  dates.SetFormState(c.state, c.editScheduleJob);
  EXPECT_EQ(dates.Picker(QStringLiteral("RequiredDate")).Date->isEnabled(), c.requiredEnabled);
  EXPECT_EQ(dates.Picker(QStringLiteral("RequiredDate")).Time->isEnabled(), c.requiredEnabled);
  EXPECT_EQ(dates.Picker(QStringLiteral("CompletedDate")).Date->isEnabled(), c.state != 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScheduleRuleTest, ::testing::ValuesIn(kScheduleRuleCases),
                         [](const auto &info) { return std::string(info.param.label); });

// ------------------------------------------------- Complete Job, Price Up

// The form's roads as the tests drive them: Edit begins the edit unless the
// job is held, Save posts and commits.
struct Roads {
  JobDatesPageTest *test = nullptr;
  int primaryId = 0;
  // Makes Edit return without beginning anything, as when another user has the job.
  bool held = false;
  int saves = 0;
  bool editing = false;
};

class CompletionTest : public JobDatesPageTest {
protected:
  // The callbacks keep a reference to r, so the Roads object must outlive the returned value. It
  // also collects what the code under test did.
  TJobFormRoads RoadsOf(Roads &r) {
    return {.PrimaryID = [&r] { return r.primaryId; },
            .Edit = [this, &r] {
              // Edit reports nothing when it is refused. The caller learns of it by asking Editing
              // afterwards, which stays false.
              if (r.held)
                return;
              BeginEdit();
              r.editing = true;
            },
            .Editing = [&r] { return r.editing; },
            .Save = [this, &r] {
              ++r.saves;
              // The row is posted before the session commits, so the commit includes the change.
              job->Post();
              session->Commit();
              r.editing = false;
            }};
  }
  // Reads the table rather than the dataset, so it shows what Save wrote. A column name cannot be
  // a parameter and is quoted into the text, while the job ID is passed as one. The format matches
  // that of When.
  QString Stored(int jobId, const char *field) const {
    return Scalar(QStringLiteral("SELECT to_char(%1, 'YYYY-MM-DD HH24:MI') FROM \"Job\" WHERE \"JobID\" = $1")
                      .arg(QString::fromLatin1(QuoteIdent(QString::fromLatin1(field)))),
                  {Int(jobId)});
  }
  bool StoredNow(int jobId, const char *field) const {
    // The database compares with its own localtimestamp, a time without zone, so the server
    // session must share the time zone of the clock that wrote the value. A null date gives null,
    // which is not "t", and the result is false.
    return Scalar(QStringLiteral("SELECT abs(extract(epoch FROM %1 - localtimestamp)) < 60 FROM \"Job\" WHERE \"JobID\" = $1")
                      .arg(QString::fromLatin1(QuoteIdent(QString::fromLatin1(field)))),
                  {Int(jobId)}) == QLatin1String("t");
  }
};

TEST_F(CompletionTest, CompleteJobDatesAnUncompletedJobAndSaves) {
  Load(201);
  Roads r{.primaryId = 201};
  JobCompleteJob(RoadsOf(r), *job);
  EXPECT_EQ(r.saves, 1);
  EXPECT_TRUE(StoredNow(201, "CompletedDate"));
}

TEST_F(CompletionTest, CompleteJobKeepsACompletionDate) {
  Load(204);
  Roads r{.primaryId = 204};
  JobCompleteJob(RoadsOf(r), *job);
  // The save happens even though there was no date to fill, and the stored date must come through
  // it unchanged.
  EXPECT_EQ(r.saves, 1);
  EXPECT_EQ(Stored(204, "CompletedDate"), QStringLiteral("2026-12-21 10:00"));
}

// Two ways to be turned away: an ID of 0, meaning the job has not been saved yet, and an edit that
// does not begin.
struct RefusedCase {
  const char *label;
  int primaryId;
  bool held;
};

class CompletionRefusedTest : public CompletionTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(CompletionRefusedTest, ChangesNothing) {
  const RefusedCase &c = GetParam();
  Load(201);
  Roads complete{.primaryId = c.primaryId, .held = c.held};
  JobCompleteJob(RoadsOf(complete), *job);
  // Price Up gets fresh roads, so an editing flag or save count left by Complete Job cannot affect
  // it.
  Roads priceUp{.primaryId = c.primaryId, .held = c.held};
  JobPriceUp(RoadsOf(priceUp), *job, *MainDM->ADOConnection);
  EXPECT_EQ(complete.saves + priceUp.saves, 0);
  EXPECT_EQ(Stored(201, "CompletedDate"), QStringLiteral("<null>"));
  // The coalesce makes a PricedUp that was never filled compare the same as one that is false.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT coalesce(\"PricedUp\", false) FROM \"Job\" WHERE \"JobID\" = 201")),
            QStringLiteral("f"));
}

INSTANTIATE_TEST_SUITE_P(Cases, CompletionRefusedTest,
                         ::testing::Values(RefusedCase{"AnUnsavedJob", 0, false},
                                           RefusedCase{"AJobAnotherUserHolds", 201, true}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(CompletionTest, PriceUpCompletesRespondsAndPricesUpAnOrdinaryJob) {
  Load(201);
  Roads r{.primaryId = 201};
  // The message is announced before the call because it comes up while JobPriceUp is still
  // running. Its wording depends on the job: this one says completed and priced up, a job paid in
  // advance just priced up.
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Job 201 has been completed and priced up."), mrOk);
  JobPriceUp(RoadsOf(r), *job, *MainDM->ADOConnection);
  EXPECT_EQ(r.saves, 1);
  EXPECT_TRUE(StoredNow(201, "CompletedDate"));
  EXPECT_TRUE(StoredNow(201, "ResponseReceived"));
  EXPECT_TRUE(StoredNow(201, "PricedUpDate"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"PricedUp\" FROM \"Job\" WHERE \"JobID\" = 201")), QStringLiteral("t"));
}

TEST_F(CompletionTest, PriceUpOfAJobPaidInAdvanceLeavesItUncompleted) {
  // Job 204 comes with both dates filled. They are emptied first, so that an untouched completion
  // date and a newly written response date can be told apart.
  Sql(QStringLiteral("UPDATE \"Job\" SET \"CompletedDate\" = NULL, \"ResponseReceived\" = NULL WHERE \"JobID\" = 204"));
  Load(204);
  Roads r{.primaryId = 204};
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("Job 204 has been priced up."), mrOk);
  JobPriceUp(RoadsOf(r), *job, *MainDM->ADOConnection);
  EXPECT_EQ(r.saves, 1);
  EXPECT_EQ(Stored(204, "CompletedDate"), QStringLiteral("<null>"));
  EXPECT_TRUE(StoredNow(204, "ResponseReceived"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"PricedUp\" FROM \"Job\" WHERE \"JobID\" = 204")), QStringLiteral("t"));
}

// ------------------------------------------------------- amounts and hours

struct TaxCase {
  const char *label;
  const char *amount;
  double rate;
  const char *withTax;
};

// The whole total is rounded, with a tie going to the even last digit. 1.2345 at 10 percent is
// 1.35795, which goes up to 1.3580; 1.2355 gives 1.35905, which goes down to 1.3590. Rounding the
// tax separately and then adding it would not give both results. The credit mirrors the first tie
// below zero.
const TaxCase kTaxCases[] = {
    {"TenPercent", "100", 10, "110.0000"},
    {"NoTax", "99.99", 0, "99.9900"},
    {"ToTheTenThousandthNotTheCent", "1.2345", 10, "1.3580"},
    {"AHalfGoesToTheEvenNeighbourDown", "1.2355", 10, "1.3590"},
    {"AFractionalRate", "200", 12.5, "225.0000"},
    {"ACredit", "-1.2345", 10, "-1.3580"},
};

class WithTaxTest : public ::testing::TestWithParam<TaxCase> {};

TEST_P(WithTaxTest, RoundsToTheNearestTenThousandth) {
  const TaxCase &c = GetParam();
  // The parse result is dereferenced unchecked, so the amounts in the table must be valid money
  // texts.
  EXPECT_EQ(WithTax(*TMoney::Parse(QString::fromLatin1(c.amount)), c.rate).ToString(), QString::fromLatin1(c.withTax));
}

INSTANTIATE_TEST_SUITE_P(Cases, WithTaxTest, ::testing::ValuesIn(kTaxCases),
                         [](const auto &info) { return std::string(info.param.label); });

// The total is written with two decimals, whatever the minutes make of it.
TEST(JobActualHoursTest, AddsHoursAndMinutesOfTheLabourLinesToTwoDecimals) {
  TMemTable labour;
  labour.AddField(QStringLiteral("Hours"), TFieldType::ftFloat);
  labour.AddField(QStringLiteral("Minutes"), TFieldType::ftInteger);
  // Asked before the table is open, and again when it is open but empty: both must give a written
  // zero rather than fail.
  EXPECT_EQ(JobActualHours(labour), QStringLiteral("0.00"));
  labour.Open();
  EXPECT_EQ(JobActualHours(labour), QStringLiteral("0.00"));
  struct Line {
    int hours;
    int minutes;
    const char *total;
  };
  // The lines accumulate, so each total covers the ones before it: 90 minutes are 1.50, 135 are
  // 2.25, 494 are 8.2333 and written 8.23, and 495 are 8.25.
  for (const Line &line : {Line{1, 30, "1.50"}, Line{0, 45, "2.25"}, Line{5, 59, "8.23"}, Line{0, 1, "8.25"}}) {
    labour.Append();
    labour.FieldByName(u"Hours").SetValue(line.hours);
    labour.FieldByName(u"Minutes").SetValue(line.minutes);
    labour.Post();
    EXPECT_EQ(JobActualHours(labour), QString::fromLatin1(line.total)) << line.total;
  }
}

TEST(JobSaleInvoiceTotalsTest, SumsEveryInvoiceAndKeepsTheCurrentOne) {
  TMemTable invoices;
  for (const char *field : {"TotalExcGST", "TotalIncGST", "GSTAmount", "JobAmount"})
    invoices.AddField(QString::fromLatin1(field), TFieldType::ftCurrency);
  invoices.Open();
  // With no invoices the sums are zero money.
  EXPECT_EQ(JobSaleInvoiceTotals(invoices).TotalIncGST, TMoney());
  // The amounts use all four decimals, so a sum cut to cents on the way would show: 100.0001 and
  // 0.9999 make exactly 101.0000.
  for (const auto &[exc, gst, job] : {std::tuple{"100.0001", "10.0000", "50"}, {"0.9999", "0.1000", "25.5"}}) {
    invoices.Append();
    invoices.FieldByName(u"TotalExcGST").SetAsCurrency(*TMoney::Parse(QString::fromLatin1(exc)));
    invoices.FieldByName(u"GSTAmount").SetAsCurrency(*TMoney::Parse(QString::fromLatin1(gst)));
    invoices.FieldByName(u"TotalIncGST").SetAsCurrency(*TMoney::Parse(QString::fromLatin1(exc)) +
                                                       *TMoney::Parse(QString::fromLatin1(gst)));
    invoices.FieldByName(u"JobAmount").SetAsCurrency(*TMoney::Parse(QString::fromLatin1(job)));
    invoices.Post();
  }
  // The last append leaves the cursor on the second invoice. Moving to the first means the sum has
  // to walk away from the current record and come back, which the RecNo check at the end confirms.
  invoices.First();
  const TSaleInvoiceTotals totals = JobSaleInvoiceTotals(invoices);
  EXPECT_EQ(totals.TotalExcGST.ToString(), QStringLiteral("101.0000"));
  EXPECT_EQ(totals.GSTAmount.ToString(), QStringLiteral("10.1000"));
  EXPECT_EQ(totals.TotalIncGST.ToString(), QStringLiteral("111.1000"));
  EXPECT_EQ(totals.JobAmount.ToString(), QStringLiteral("75.5000"));
  EXPECT_EQ(invoices.RecNo(), 1);
}

// ---------------------------------------------------------- priority image

TEST_F(JobDatesPageTest, ThePriorityImageOpensAtTheUsersSizeAndKeepsTheSizeItIsLeftAt) {
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  // The picture is sent as base64 text and decoded by the database, so no binary parameter is
  // needed.
  Sql(QStringLiteral("UPDATE \"Plendrik\" SET \"PriorityImage\" = decode($1, 'base64')"),
      {Text(QString::fromLatin1(png.toBase64()))});
  {
    // The block destroys this viewer before the next one is made, so the size seen later must have
    // been stored and not shared between two open dialogs.
    TPriorityImagePreviewDlg viewer;
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Priority Image"));
    EXPECT_EQ(viewer.size(), QSize(600, 500)) << "the defaults";
    // The pixmap keeps its 40 by 30 pixels and is not stretched to the dialog's 600 by 500.
    EXPECT_EQ(viewer.JobPriorityImagePreview->pixmap().size(), QSize(40, 30));
    EXPECT_TRUE(viewer.TemplateOkBtn->isHidden());
    EXPECT_EQ(viewer.TemplateCancelBtn->text(), QStringLiteral("&Close"));
    viewer.show();
    viewer.resize(420, 310);
    // Leaving through the Close button is the step after which the new size must be remembered.
    viewer.TemplateCancelBtn->click();
  }
  TPriorityImagePreviewDlg again;
  EXPECT_EQ(again.size(), QSize(420, 310));
}

// ------------------------------------------------------------- bad dates

TEST_F(JobDatesPageTest, ADateThatDoesNotExistIsNotWritten) {
  TJobDatesPage &dates = Load(201);
  BeginEdit();
  TDateEdit *required = dates.Picker(QStringLiteral("RequiredDate")).Date;
  required->setText(QStringLiteral("31/02/2026"));
  // Qt's line edits do not emit textEdited when the text is set from code, so the signal is sent
  // by hand to make the change count as typing.
  Q_EMIT required->textEdited(required->text());
  messages.Expect(QStringLiteral("31/02/2026"));
  // Committing the editors is the point where the text becomes a date. It has to report failure
  // and name the text in a message, which is why the message is expected beforehand.
  EXPECT_FALSE(session->CommitEditors());
  EXPECT_EQ(When(*job, "RequiredDate"), QStringLiteral("<null>"));
}

// ---------------------------------------------------------- status history

TEST_F(JobDatesPageTest, TheStatusHistoryListsTheJobsStatusesInTheirColours) {
  // No history row is inserted here or in the data above. The two expected rows stand for the
  // job's insertion with status 1 and this update to status 2.
  Sql(QStringLiteral("UPDATE \"Job\" SET \"JobStatusID\" = 2 WHERE \"JobID\" = 201"));
  TListPage history(TJobDetailsFrm::StatusHistoryDecl());
  EXPECT_EQ(history.objectName(), QStringLiteral("JobStatusHistoryTS"));
  // Setting the key reads nothing yet. The list opens with Refresh, so a page that is not shown
  // costs no query.
  history.SetKey(201);
  EXPECT_FALSE(history.List()->Active()) << "read when the page shows";
  history.Refresh();
  // The test stops here on a wrong count, because the checks below address rows 0 and 1 directly.
  ASSERT_EQ(history.List()->RecordCount(), 2);
  QTableView *grid = history.Grid;
  EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Change Date"));
  EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Job Status"));
  EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("Issued")) << "latest first";
  auto *colours = qobject_cast<TRowColours *>(grid->itemDelegate());
  // The cast gives null if the grid has some other delegate, and the colours could not be asked
  // for then.
  ASSERT_NE(colours, nullptr);
  const QStyleOptionViewItem issued = colours->Style(grid->model()->index(0, 1));
  EXPECT_EQ(issued.palette.color(QPalette::Text), QColor(0, 0, 0));
  const QStyleOptionViewItem created = colours->Style(grid->model()->index(1, 1));
  EXPECT_EQ(created.palette.color(QPalette::Text), QColor(255, 255, 255));
  // Stored colours carry red in the lowest byte, so 255 is pure red here and not blue. The font
  // colour 16777215 has all three bytes full and is white.
  EXPECT_EQ(created.backgroundBrush.color(), QColor(255, 0, 0));
}

} // namespace
