// The job's attendance tab and attendance dialog on a real server: a visit
// entered by hand in the job's edit is counted, kept by the job's Save and
// taken back by its Cancel; labour from a visit goes through the labour
// dialog, priced there, and a refusal is shown and leaves nothing behind;
// a visit ending before it starts is refused in the dialog; delete asks;
// the map links are built from the visit's numbers; signatures show from
// their stored bytes; in browse the dialog only shows.

#include "RecordFormFixture.h"

#include "../core/ModalDriver.h"

#include "ADODataSet.h"
#include "ColumnTotals.h"
#include "DateEdit.h"
#include "DMMain.h"
#include "FrmJobDetails.h"
#include "JobAttendanceDlg.h"
#include "JobAttendancePage.h"
#include "JobCostsTab.h"
#include "JobLabourDlg.h"
#include "JobLabourPage.h"
#include "ScriptedMessages.h"
#include "TestDatabase.h"
#include "Utf8.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <limits>

namespace {

// Shared ground for the tests that need a server. It seeds three jobs that differ in one respect
// each: 601 is issued and not priced up, 602 is the same but priced up, and 603 has no client,
// supplier or technician. The helpers below add visits behind the form's back or drive the dialogs
// through it.
class JobAttendancePageTest : public RecordFormTest {
protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    // Rows that others refer to go in first. Company 13 is the supplier, with contact 31 as its
    // technician; company 14 is the client, with contact 41. Tests use these numbers directly, so
    // changing one here changes what they expect.
    Sql(QStringLiteral(R"SQL(
INSERT INTO "LU_JobView" ("JobViewID", "JobViewDescription", "OrderNo") VALUES (1, 'All', 1);
INSERT INTO "LU_JobStatus" ("JobStatusID", "OrderNo", "JobStatusDescription", "JobViewID", "Default") VALUES
  (1, 1, 'New', 1, true);
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription") VALUES (2, 'Staff')
ON CONFLICT DO NOTHING;
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (13, 'Coolair Services'), (14, 'Harbour Towers');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES (13, 13, 2);
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES
  (31, 13, 'Sam', 'Service'), (41, 14, 'Fay', 'Frontdesk');
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "ClientCompanyID", "IssuedToCompanyID", "IssuedToContactID",
                   "PricedUp") VALUES
  (601, 1, 'Caller', 14, 13, 31, false), (602, 1, 'Priced', 14, 13, 31, true);
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName") VALUES (603, 1, 'Nobody issued');
)SQL"));
    // The forms are registered before any test runs because OpenOn finds the job form by its class
    // name. The login uses level 2, the same level that Deny writes its row for.
    RegisterJobForms();
    LogIn(QStringLiteral("alice"), QStringLiteral("Secret-1"), 2);
  }
  void TearDown() override {
    // The map test puts a lambda here that refers to a list local to that test. It is cleared so
    // that no later call reaches a list that is gone.
    MainDM->OpenUrl = nullptr;
    UnregisterFormClass(QStringLiteral("TJobDetailsFrm"));
    RecordFormTest::TearDown();
  }
  TJobDetailsFrm *OpenOn(qint64 key) { return Open<TJobDetailsFrm>(QStringLiteral("TJobDetailsFrm"), key); }
  // Stores a row against level 2 for one action of the job form. The action is looked up by name,
  // so a misspelt name selects nothing and inserts nothing without an error. The test that uses it
  // calls it before opening the form.
  void Deny(const char *right) const {
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                       "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                       "WHERE a.\"FormName\" = 'TJobDetailsFrm' AND a.\"ActionName\" = $1"),
        {Text(QString::fromLatin1(right))});
  }
  // The table name is put into the text because an identifier can't be passed as a parameter; the
  // job goes in as $1. The count comes back as text, which is why callers compare it with "0" or
  // "1". It does not see what the form has still to commit.
  QString Count(const char *table, qint64 job) const {
    return Scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"JobID\" = $1").arg(QString::fromLatin1(table)),
                  {Int(job)});
  }
  // A visit from 22:00 to 06:00, days after 2 March.
  void AddVisit(qint64 id, qint64 job, const QByteArray &signature = {}, int days = 0) const {
    // The same number of days is added to both ends, so days = 1 gives 22:00 on 3 March to 06:00
    // on 4 March. A null byte array stores NULL as the signature. Only the sign-in gets
    // coordinates; the map test depends on the sign-out having none.
    Sql(QStringLiteral("INSERT INTO \"JobAttendance\" (\"JobAttendanceID\", \"JobID\", \"SupplierCompanyID\", "
                       "\"CompanyContactID\", \"SignInDate\", \"SignOutDate\", \"SignInGPSLatitude\", "
                       "\"SignInGPSLongitude\", \"TechnicianSignature\") VALUES ($1, $2, 13, 31, "
                       "'2026-03-02 22:00'::timestamp + make_interval(days => $4::integer), "
                       "'2026-03-03 06:00'::timestamp + make_interval(days => $4::integer), -33.8688, 151.2093, $3)"),
        {Int(id), Int(job), signature.isNull() ? SqlParam::Null() : SqlParam::Binary(signature, 17), Int(days)});
  }
  // Enters a visit in the dialog from 08:15:40 to 10:45:10, then answers
  // the question of labour.
  void EnterVisit(TJobDetailsFrm &form, int labourAnswer, const char *signOut = "2026-03-02T10:45:10") {
    // The answer is set up before the action is triggered, because the question comes up while
    // trigger() is still running.
    messages.Expect(QStringLiteral("Create labour for attendance record?"), labourAnswer);
    // OnNextModal returns an owning pointer to a timer, so it is kept in a variable until the
    // dialog has been dealt with. Dropping the result would destroy the timer before the dialog
    // opens.
    auto typed = OnNextModal<TJobAttendanceDlg>([signOut](TJobAttendanceDlg &d) {
      d.JobAttendanceSP->FieldByName(u"CompanyContactID").SetValue(31);
      d.JobAttendanceSP->FieldByName(u"SignInDate").SetValue(QDateTime::fromString(S("2026-03-02T08:15:40"), Qt::ISODate));
      d.JobAttendanceSP->FieldByName(u"SignOutDate").SetValue(QDateTime::fromString(S(signOut), Qt::ISODate));
      d.TemplateOkBtn->click();
    });
    form.NewAttendanceAction->trigger();
  }
  // The messages shown so far, joined into one line. Tests stream it into their assertions so that
  // a failure tells what the form said.
  std::string Said() const { return messages.Texts().join(QLatin1Char('|')).toStdString(); }
};

// The tab is looked up by its page, so the caption is still found if tabs are added or moved.
QString TabCaption(TJobDetailsFrm &form) {
  return form.JobPageControl->tabText(form.JobPageControl->indexOf(form.AttendanceTS));
}

// ---------------------------------------------------------------- in the job's edit

struct AttendanceEndCase {
  const char *label;
  bool save;
  // Kept as text to match what Count returns; the test turns it into a number to compare it with
  // the rows in the page.
  const char *visitsAfter;
};

class JobAttendanceEditTest : public JobAttendancePageTest, public ::testing::WithParamInterface<AttendanceEndCase> {};

// Both endings run the same steps up to the last one, so a difference in the outcome can come only
// from Save or Cancel.
TEST_P(JobAttendanceEditTest, AVisitEnteredInTheEditFollowsTheJobsSaveOrCancel) {
  TJobDetailsFrm *form = OpenOn(601);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(TabCaption(*form), QStringLiteral("Attendance (0)"));
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  EnterVisit(*form, mrNo);
  TJobAttendancePage &page = *form->AttendancePage;
  ASSERT_EQ(page.JobAttendanceSP->RecordCount(), 1) << Said();
  EXPECT_EQ(TabCaption(*form), QStringLiteral("Attendance (1)"));
  // The company is the job's supplier; entered by hand; its time from the
  // server.
  EXPECT_EQ(page.JobAttendanceSP->FieldByName(u"CompanyName").AsString(), QStringLiteral("Coolair Services"));
  EXPECT_EQ(page.JobAttendanceSP->FieldByName(u"TechnicianName").AsString(), QStringLiteral("Sam Service"));
  EXPECT_TRUE(page.JobAttendanceSP->FieldByName(u"ManualEntry").AsBoolean());
  // From 08:15:40 to 10:45:10 is 2 h 29 min 30 s. The seconds are dropped, not rounded up: 29
  // minutes, and 29 / 60 = 0.483, which gives 2.48 hours. Rounding to 30 minutes would give 2.5.
  EXPECT_EQ(page.JobAttendanceSP->FieldByName(u"C_Hour").AsInteger(), 2);
  EXPECT_EQ(page.JobAttendanceSP->FieldByName(u"C_Minute").AsInteger(), 29);
  EXPECT_DOUBLE_EQ(page.JobAttendanceSP->FieldByName(u"C_HourMinute").AsFloat(), 2.48);
  EXPECT_EQ(page.AttendanceTotals->Total(QStringLiteral("C_HourMinute")).toDouble(), 2.48);
  // Inside the job's transaction: nobody else sees it yet.
  EXPECT_EQ(Count("JobAttendance", 601), QStringLiteral("0"));
  const AttendanceEndCase &c = GetParam();
  if (c.save)
    Save(*form);
  else
    Cancel(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Count("JobAttendance", 601), QString::fromLatin1(c.visitsAfter));
  // The page must agree with the server after either ending: after Cancel the visit is gone from
  // the grid too, not just from the table.
  EXPECT_EQ(page.JobAttendanceSP->RecordCount(), QString::fromLatin1(c.visitsAfter).toInt());
  // The question of labour was answered with No, so neither ending may leave a labour line.
  EXPECT_EQ(Count("JobLabour", 601), QStringLiteral("0"));
}

// The label becomes part of the test's name, so labels must be unique within the suite and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Ends, JobAttendanceEditTest,
                         ::testing::Values(AttendanceEndCase{"SaveKeepsTheVisit", true, "1"},
                                           AttendanceEndCase{"CancelTakesTheVisitBack", false, "0"}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(JobAttendancePageTest, AGridEditIsPostedBySaveAndUndoneByCancel) {
  AddVisit(901, 601);
  TJobDetailsFrm *form = OpenOn(601);
  Edit(*form);
  TJobAttendancePage &page = *form->AttendancePage;
  ASSERT_EQ(page.JobAttendanceSP->RecordCount(), 1) << Said();
  QAbstractItemModel *grid = page.JobAttendanceGrid->model();
  // The company is only shown; the manual mark is ticked in the grid.
  EXPECT_FALSE(grid->flags(grid->index(0, 0)) & Qt::ItemIsEditable);
  // Column 9 is the manual mark, addressed by position; a change to the grid's column order has to
  // be followed here. The tick is not posted by the test, so it is the job's Save that must write
  // it.
  ASSERT_TRUE(grid->setData(grid->index(0, 9), Qt::Checked, Qt::CheckStateRole));
  Save(*form);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"ManualEntry\" FROM \"JobAttendance\" WHERE \"JobAttendanceID\" = 901")),
            QStringLiteral("t"));
  Edit(*form);
  ASSERT_TRUE(grid->setData(grid->index(0, 9), Qt::Unchecked, Qt::CheckStateRole));
  Cancel(*form);
  // The first Save left the mark true. Reading true again shows that Cancel dropped the untick,
  // which would otherwise have stored false.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"ManualEntry\" FROM \"JobAttendance\" WHERE \"JobAttendanceID\" = 901")),
            QStringLiteral("t"));
}

// The refusal is checked in three places: the dialog stays open, the page holds no row once it is
// closed, and a later Save of the job brings nothing to the server.
TEST_F(JobAttendancePageTest, AVisitEndingBeforeItStartsIsRefusedInTheDialogAndNothingIsWritten) {
  TJobDetailsFrm *form = OpenOn(601);
  Edit(*form);
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("Sign Out must be later than the Sign In."));
  bool stayedOpen = false;
  auto typed = OnNextModal<TJobAttendanceDlg>([&](TJobAttendanceDlg &d) {
    d.JobAttendanceSP->FieldByName(u"CompanyContactID").SetValue(31);
    d.JobAttendanceSP->FieldByName(u"SignInDate").SetValue(QDateTime::fromString(S("2026-03-02T10:00:00"), Qt::ISODate));
    d.JobAttendanceSP->FieldByName(u"SignOutDate").SetValue(QDateTime::fromString(S("2026-03-02T09:00:00"), Qt::ISODate));
    d.TemplateOkBtn->click();
    // Read straight after the click, while the handler still has the dialog. A refused OK leaves
    // it visible, and reject() is then needed to end the modal loop so that trigger() can return.
    stayedOpen = d.isVisible();
    d.reject();
  });
  form->NewAttendanceAction->trigger();
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(form->AttendancePage->JobAttendanceSP->RecordCount(), 0);
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  EXPECT_EQ(Count("JobAttendance", 601), QStringLiteral("0"));
}

// A technician is at a job once at a time: a visit overlapping another of
// theirs on the job, or the same visit twice, would count its hours twice.
struct OverlapCase {
  const char *label;
  const char *signIn;
  // A null pointer means that the sign-out is left untouched in the dialog.
  const char *signOut;
  bool refused;
};

// Each case is set against the stored visit from 22:00 to 06:00. A start at 05:00 shares one hour
// with it, and a start at 01:00 lies inside it even with no end. A start at exactly 06:00 only
// touches its end, so it is accepted: the end itself does not count as overlap.
const OverlapCase kOverlaps[] = {
    {"Overlapping", "2026-03-03T05:00:00", "2026-03-03T07:00:00", true},
    {"TheSameVisitTwice", "2026-03-02T22:00:00", "2026-03-03T06:00:00", true},
    {"InsideWithoutSignOut", "2026-03-03T01:00:00", nullptr, true},
    {"RightAfter", "2026-03-03T06:00:00", "2026-03-03T08:00:00", false},
};

class JobAttendanceOverlapTest : public JobAttendancePageTest, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(JobAttendanceOverlapTest, AnOverlappingVisitIsRefusedInTheDialog) {
  const OverlapCase &c = GetParam();
  AddVisit(901, 601); // 22:00 on 2 March to 06:00 on 3 March
  TJobDetailsFrm *form = OpenOn(601);
  Edit(*form);
  // The text names the visit that is in the way, with both of its ends, day before month. It is
  // matched in full, so a change to the wording or the date format has to be made here too.
  const QString refusal =
      S("Attendance: The technician has another visit of this job from 02/03/2026 22:00 to 03/03/2026 06:00.");
  // The two outcomes bring up different messages: a refusal shows the error, while an accepted
  // visit goes on to the question of labour. The right one has to be expected beforehand.
  if (c.refused)
    messages.Expect(TMsgDlgType::mtError, refusal);
  else
    messages.Expect(QStringLiteral("Create labour for attendance record?"), mrNo);
  bool stayedOpen = false;
  auto typed = OnNextModal<TJobAttendanceDlg>([&](TJobAttendanceDlg &d) {
    d.JobAttendanceSP->FieldByName(u"CompanyContactID").SetValue(31);
    d.JobAttendanceSP->FieldByName(u"SignInDate").SetValue(QDateTime::fromString(S(c.signIn), Qt::ISODate));
    if (c.signOut)
      d.JobAttendanceSP->FieldByName(u"SignOutDate").SetValue(QDateTime::fromString(S(c.signOut), Qt::ISODate));
    d.TemplateOkBtn->click();
    stayedOpen = d.isVisible();
    // An accepted visit has already closed the dialog, so it is rejected only if it is still open.
    if (stayedOpen)
      d.reject();
  });
  form->NewAttendanceAction->trigger();
  EXPECT_EQ(stayedOpen, c.refused) << Said();
  if (c.refused)
    EXPECT_EQ(messages.Last(), refusal);
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << Said();
  // The visit added by AddVisit counts as one, so a refused visit leaves 1 and an accepted one
  // makes 2.
  EXPECT_EQ(Count("JobAttendance", 601), c.refused ? QStringLiteral("1") : QStringLiteral("2"));
}

INSTANTIATE_TEST_SUITE_P(Visits, JobAttendanceOverlapTest, ::testing::ValuesIn(kOverlaps),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(JobAttendancePageTest, AJobIssuedToNobodyLeavesTheCompanyEmpty) {
  TJobDetailsFrm *form = OpenOn(603);
  Edit(*form);
  // Starts with a value that is not null. If the dialog never opened, the check for null would
  // fail instead of passing by accident.
  QVariant company = S("unread");
  auto look = OnNextModal<TJobAttendanceDlg>([&](TJobAttendanceDlg &d) {
    company = d.JobAttendanceSP->FieldByName(u"SupplierCompanyID").Value();
    d.reject();
  });
  form->NewAttendanceAction->trigger();
  EXPECT_TRUE(company.isNull()) << company.toString().toStdString();
  Cancel(*form);
}

// The dialogs read the job from the server: a change typed into the job
// just before reaches them (the job row is posted first).
struct JobAsTypedCase {
  // One row for each dialog: attendance picks which one is opened, field and value are what is
  // changed in the job first, and seen is what the dialog must then show.
  const char *label;
  bool attendance;
  const char16_t *field;
  int value;
  const char *seen;
};

const JobAsTypedCase kJobAsTyped[] = {
    {"TheSignOffListOffersTheNewClientsStaff", true, u"ClientCompanyID", 15, "Olly Other"},
    {"TheLabourLineTakesTheNewTechnician", false, u"IssuedToContactID", 32, "32"},
};

class JobAsTypedTest : public JobAttendancePageTest, public ::testing::WithParamInterface<JobAsTypedCase> {};

TEST_P(JobAsTypedTest, TheDialogSeesTheJobAsTyped) {
  const JobAsTypedCase &c = GetParam();
  // The new values need rows to point at: company 15 with one member of staff, and a second
  // technician, 32, at the supplier the job already has.
  Sql(QStringLiteral("INSERT INTO \"Company\" (\"CompanyID\", \"CompanyName\") VALUES (15, 'Other Towers'); "
                     "INSERT INTO \"CompanyContact\" (\"CompanyContactID\", \"CompanyID\", \"FirstName\", "
                     "\"LastName\") VALUES (51, 15, 'Olly', 'Other'), (32, 13, 'Sid', 'Second')"));
  TJobDetailsFrm *form = OpenOn(601);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  // The value is set but not posted here. The job row stays in edit when the action is triggered,
  // which is the state this test is about.
  form->JobsSP->FieldByName(c.field).SetValue(c.value);
  QString seen = S("unread");
  std::unique_ptr<QTimer> look;
  if (c.attendance) {
    look = OnNextModal<TJobAttendanceDlg>([&](TJobAttendanceDlg &d) {
      QStringList names;
      const int name = d.StaffListSP->FieldByName(u"FullName").Index();
      // All names are collected, not just looked for. The result must equal "Olly Other" exactly,
      // so the list would also fail if it still held Fay Frontdesk of the old client.
      for (int row = 0; row < d.StaffListSP->RecordCount(); ++row)
        names << d.StaffListSP->ValueAt(row, name).toString();
      seen = names.join(QLatin1Char(','));
      d.reject();
    });
    form->NewAttendanceAction->trigger();
  } else {
    look = OnNextModal<TJobLabourDlg>([&](TJobLabourDlg &d) {
      seen = d.JobLabourSP->FieldByName(u"CompanyContactID").AsString();
      d.reject();
    });
    form->NewLabourAction->trigger();
  }
  EXPECT_EQ(seen, QString::fromLatin1(c.seen)) << Said();
  Cancel(*form);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, JobAsTypedTest, ::testing::ValuesIn(kJobAsTyped),
                         [](const auto &info) { return std::string(info.param.label); });

// A visit's times typed as people type them, into the empty boxes of the
// dialog, in either order.
struct TypedVisitCase {
  const char *label;
  bool timeFirst;
  const char *date;
  const char *time;
};

// All four ways of typing mean 10:00 on 1 February 2026. "1/2/26" is read day first with a
// two-digit year, and "1000" and "10.00" are both taken as ten o'clock.
const TypedVisitCase kTypedVisits[] = {
    {"TimeThenDate", true, "1/2/26", "10:00"},
    {"DateThenTime", false, "01/02/2026", "10:00"},
    {"RunTogetherTime", true, "01/02/2026", "1000"},
    {"TimeWithAPoint", false, "1/2/26", "10.00"},
};

class TypedVisitTest : public JobAttendancePageTest, public ::testing::WithParamInterface<TypedVisitCase> {};

TEST_P(TypedVisitTest, TheDialogTakesTheTimesAsTyped) {
  const TypedVisitCase &c = GetParam();
  TJobDetailsFrm *form = OpenOn(601);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  QString stored, dateShown, timeShown;
  auto typed = OnNextModal<TJobAttendanceDlg>([&](TJobAttendanceDlg &d) {
    auto *date = d.findChild<QLineEdit *>(QStringLiteral("SignInPicker"));
    auto *time = d.findChild<QLineEdit *>(QStringLiteral("SignInTimePicker"));
    // Without the boxes the dialog is closed and the handler leaves. The stored text then stays
    // empty and the checks below fail, instead of a null pointer being used.
    if (!date || !time) {
      d.reject();
      return;
    }
    // As a user types: the dialog active, each box clicked into.
    QApplication::setActiveWindow(&d);
    // The click lands near the left edge at half height, and Tab moves the focus away, so the box
    // is left as a user would leave it. The second box is filled only after the first has been
    // left, which is what makes the order matter.
    const auto type = [](QLineEdit *box, const char *text) {
      QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
      QTest::keyClicks(box, QString::fromLatin1(text));
      QTest::keyClick(box, Qt::Key_Tab);
    };
    if (c.timeFirst) {
      type(time, c.time);
      type(date, c.date);
    } else {
      type(date, c.date);
      type(time, c.time);
    }
    // Called before the field is read, so that the check covers what the dataset holds and not
    // merely the text in the boxes.
    d.JobAttendanceSP->CheckBrowseMode();
    stored = d.JobAttendanceSP->FieldByName(u"SignInDate").AsDateTime().toString(Qt::ISODate);
    dateShown = date->text();
    timeShown = time->text();
    d.reject();
  });
  form->NewAttendanceAction->trigger();
  EXPECT_EQ(stored, QStringLiteral("2026-02-01T10:00:00")) << Said();
  // The shown text is parsed back instead of compared, so the test holds whatever format the boxes
  // use to display the value.
  EXPECT_EQ(TDateEdit::Parse(dateShown), QDate(2026, 2, 1)) << dateShown.toStdString();
  EXPECT_EQ(TTimeEdit::Parse(timeShown), QTime(10, 0)) << timeShown.toStdString();
  Cancel(*form);
}

INSTANTIATE_TEST_SUITE_P(Typing, TypedVisitTest, ::testing::ValuesIn(kTypedVisits),
                         [](const auto &info) { return std::string(info.param.label); });

// ---------------------------------------------------------------- labour from a visit

TEST_F(JobAttendancePageTest, LabourFromAVisitIsPricedByTheLabourDialogForTheVisitsTime) {
  TJobDetailsFrm *form = OpenOn(601);
  Edit(*form);
  QString shown;
  // Two handlers wait at once here: this one for the labour dialog, and the one in EnterVisit for
  // the attendance dialog. Each is tied to its dialog's class. This one is set up first because
  // the labour dialog opens within EnterVisit, after the question is answered with Yes.
  auto labour = OnNextModal<TJobLabourDlg>([&](TJobLabourDlg &d) {
    TDataSet &line = *d.JobLabourSP;
    // What the visit handed over is noted before anything is changed: the technician, hours and
    // minutes, and the sign-in as the labour date, with its time of day.
    shown = QStringLiteral("%1 %2:%3 %4").arg(line.FieldByName(u"CompanyContactID").AsString(),
                                              line.FieldByName(u"Hours").AsString(),
                                              line.FieldByName(u"Minutes").AsString(),
                                              line.FieldByName(u"LabourDate").AsDateTime().toString(Qt::ISODate));
    line.FieldByName(u"CostRate").SetValue(QVariant::fromValue(TMoney::FromInt(60)));
    d.TemplateOkBtn->click();
  });
  EnterVisit(*form, mrYes);
  EXPECT_EQ(shown, QStringLiteral("31 2:29 2026-03-02T08:15:40")) << Said();
  TJobLabourPage &labourPage = *form->CostsTab->LabourPage;
  ASSERT_EQ(labourPage.JobLabourSP->RecordCount(), 1) << Said();
  // 60 an hour for 2 h 29 min.
  EXPECT_EQ(labourPage.JobLabourSP->FieldByName(u"CostExTax").AsCurrency(), TMoney::FromInt(149));
  Save(*form);
  EXPECT_EQ(Count("JobLabour", 601), QStringLiteral("1"));
  EXPECT_EQ(Count("JobAttendance", 601), QStringLiteral("1"));
}

TEST_F(JobAttendancePageTest, ARefusedLabourLineIsShownAndLeavesTheVisitAlone) {
  // Both halves are needed for the refusal: job 602 is priced up, and the right to edit such a job
  // is denied to the user's level.
  Deny("EditPricedUpAction");
  TJobDetailsFrm *form = OpenOn(602);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << Said();
  bool stayedOpen = false;
  auto labour = OnNextModal<TJobLabourDlg>([&](TJobLabourDlg &d) {
    d.TemplateOkBtn->click();
    stayedOpen = d.isVisible();
    d.reject();
  });
  EnterVisit(*form, mrYes);
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(messages.Texts().join(QLatin1Char('|')).contains(QStringLiteral("priced up"))) << Said();
  EXPECT_EQ(form->CostsTab->LabourPage->JobLabourSP->RecordCount(), 0);
  // The visit is already in the page when the labour dialog opens, so giving up on the labour line
  // must not take it out. Save then writes the visit alone.
  EXPECT_EQ(form->AttendancePage->JobAttendanceSP->RecordCount(), 1);
  Save(*form);
  EXPECT_EQ(Count("JobLabour", 602), QStringLiteral("0"));
  EXPECT_EQ(Count("JobAttendance", 602), QStringLiteral("1"));
}

// ---------------------------------------------------------------- delete, browse

TEST_F(JobAttendancePageTest, DeleteAsksThenTakesTheVisitOutUntilTheJobIsCancelled) {
  AddVisit(901, 601);
  TJobDetailsFrm *form = OpenOn(601);
  Edit(*form);
  ASSERT_EQ(form->AttendancePage->JobAttendanceSP->RecordCount(), 1) << Said();
  // The question is answered with Yes, so the row leaves the page at once. The delete is still
  // part of the job's edit, and that is why Cancel can bring the visit back on the server.
  messages.Expect(QStringLiteral("Are you sure you want to delete this attendance?"), mrYes);
  form->DeleteAttendanceAction->trigger();
  EXPECT_EQ(form->AttendancePage->JobAttendanceSP->RecordCount(), 0);
  Cancel(*form);
  EXPECT_EQ(Count("JobAttendance", 601), QStringLiteral("1"));
}

TEST_F(JobAttendancePageTest, InBrowseTheDialogOnlyShowsTheVisitWithItsSignature) {
  // A real PNG is made in memory, so the test needs no picture file. The buffer writes straight
  // into the byte array that is then stored as the signature.
  QImage picture(40, 20, QImage::Format_RGB32);
  picture.fill(Qt::black);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  AddVisit(901, 601, png);
  // One day later, so that the same technician's two visits don't overlap. Its bytes can't be read
  // as a picture, and the dialog must still open and show no signature.
  AddVisit(902, 601, QByteArray("not a picture"), 1);
  TJobDetailsFrm *form = OpenOn(601);
  ASSERT_EQ(form->FormState, fsBrowse);
  TJobAttendancePage &page = *form->AttendancePage;
  ASSERT_EQ(page.JobAttendanceSP->RecordCount(), 2);
  EXPECT_FALSE(form->NewAttendanceAction->isEnabled());
  for (const auto &[visit, pictured] : {std::pair{901, true}, std::pair{902, false}}) {
    ASSERT_TRUE(page.JobAttendanceSP->Locate(QStringLiteral("JobAttendanceID"), visit));
    // Both start as the opposite of what is expected. If the dialog did not open, the checks below
    // would fail.
    bool enabled = true, shows = !pictured;
    auto look = OnNextModal<TJobAttendanceDlg>([&](TJobAttendanceDlg &d) {
      enabled = d.DetailPnl->isEnabled();
      shows = !d.TechnicianSignatureImg->pixmap().isNull();
      d.reject();
    });
    // The details can be opened in browse, unlike a new visit, whose action is disabled. The panel
    // inside must then be disabled, so the visit can be looked at but not changed.
    page.AttendanceDetailBtn->click();
    EXPECT_FALSE(enabled) << visit;
    EXPECT_EQ(shows, pictured) << visit;
  }
}

// ---------------------------------------------------------------- the map

TEST_F(JobAttendancePageTest, TheMapOpensAtTheVisitsPlaceAndNowhereWithoutOne) {
  AddVisit(901, 601);
  QList<QUrl> opened;
  // Takes the place of opening a browser: the address is noted and success is reported.
  MainDM->OpenUrl = [&](const QUrl &url) {
    opened << url;
    return true;
  };
  TJobDetailsFrm *form = OpenOn(601);
  form->AttendancePage->OpenAttendanceMapAction->trigger();
  // The stored visit has no sign-out coordinates, so this action must open nothing. The single
  // address in the list comes from the sign-in.
  form->AttendancePage->OpenAttendanceSignOutMapAction->trigger();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].toString(), QStringLiteral("https://maps.google.com/maps?daddr=-33.8688000000,151.2093000000"));
}

struct AttendanceMapCase {
  const char *label;
  double latitude;
  double longitude;
  // An empty text stands for an empty URL, meaning that there is no place to open.
  const char *url;
};

// Latitude runs from -90 to 90 and longitude from -180 to 180, so 90.5 and -181 are just outside.
// NaN is a case of its own: it compares false with both limits, so a test for "too small or too
// large" alone would let it through. The valid place also fixes the ten decimals and the minus
// sign.
const AttendanceMapCase kAttendanceMapCases[] = {
    {"APlace", 51.5, -0.125, "https://maps.google.com/maps?daddr=51.5000000000,-0.1250000000"},
    {"NoLatitudeOffTheGlobe", 90.5, 0, ""},
    {"NoLongitudeOffTheGlobe", 0, -181, ""},
    {"NoNumberThatIsNone", std::numeric_limits<double>::quiet_NaN(), 0, ""},
};

// Derives from the plain test class: the URL is computed from two numbers, so neither a server nor
// a form is needed.
class AttendanceMapUrlTest : public ::testing::TestWithParam<AttendanceMapCase> {};

TEST_P(AttendanceMapUrlTest, IsBuiltFromTheNumbers) {
  const AttendanceMapCase &c = GetParam();
  EXPECT_EQ(AttendanceMapUrl(c.latitude, c.longitude).toString(), QString::fromLatin1(c.url));
}

INSTANTIATE_TEST_SUITE_P(Places, AttendanceMapUrlTest, ::testing::ValuesIn(kAttendanceMapCases),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
