// The server's side of a job's attendance: the visits' durations from their
// full date-times, a visit ending before it starts refused with nothing
// written, deleting a visit only with its right, the table written only by
// holders of an attendance command, and nothing for a session that has not
// logged in.

#include "JobsFixture.h"

namespace {

using ::PrintTo;

// Staff() both stores this text for the new user and logs in with it, so the two uses have to stay
// the same.
const QString kAttendancePassword = QStringLiteral("Attend#2026");

class JobAttendanceProcsTest : public JobsTest {
protected:
  void SetUp() override {
    JobsTest::SetUp();
    // Contact 31, who signs in, belongs to the supplier, company 20, while contact 41, who signs
    // off, belongs to company 21, so the two names can't come from one company's contacts. The
    // visit has no sign-out position, and its span is 2:29:30, not a whole number of minutes.
    Sql(QStringLiteral(R"SQL(
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (20, 'Sparks Electrical'), (21, 'Harbour Towers');
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName") VALUES
  (31, 20, 'Sam', 'Sparks'), (41, 21, 'Fay', 'Frontdesk');
INSERT INTO "Job" ("JobID", "JobStatusID", "CallerName", "IssuedToCompanyID") VALUES (701, 1, 'Caller', 20);
INSERT INTO "JobAttendance" ("JobAttendanceID", "JobID", "SupplierCompanyID", "CompanyContactID", "SignInDate",
                             "SignOutDate", "SignInGPSLatitude", "SignInGPSLongitude", "StaffSignoffID")
VALUES (901, 701, 20, 31, '2026-03-02 08:15:40', '2026-03-02 10:45:10', -33.8688, 151.2093, 41);
)SQL"));
  }

  // A logged-in user of level 2 denied the named rights of the job form.
  TADOConnection &Staff(const QStringList &denied = {}) {
    // The value 2 in "Allow" is what denies a right here. The rows are written on each call, also
    // when the user is already logged in, and stay until a test deletes them.
    for (const QString &right : denied)
      Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                         "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                         "WHERE a.\"FormName\" = 'TJobDetailsFrm' AND a.\"ActionName\" = $1"),
          {Text(right)});
    // The user is added and logged in on the first call; later calls return the same session, so a
    // test can change the rights underneath a session that is already open.
    if (!m_staff) {
      AddUser({.name = QStringLiteral("attender"), .password = kAttendancePassword, .securityLevel = 2});
      m_staff = NotLoggedIn();
      // EXPECT and not ASSERT, because gtest's fatal assertions return without a value and this
      // method has to return a reference.
      EXPECT_EQ(CheckLogin(*m_staff, QStringLiteral("attender"), kAttendancePassword).value(QStringLiteral("Success")),
                QStringLiteral("1"));
    }
    return *m_staff;
  }
  QString Visits() const {
    // A null makes a whole concatenation null and string_agg skips nulls, so without the '-' a
    // visit not yet signed out would drop out of the text. The outer coalesce turns the null of an
    // empty table into an empty text, and the fixed order makes two calls comparable.
    return Scalar(QStringLiteral("SELECT coalesce(string_agg(\"JobAttendanceID\" || ' ' || \"SignInDate\" || ' ' || "
                                 "coalesce(\"SignOutDate\"::text, '-'), ',' ORDER BY \"JobAttendanceID\"), '') "
                                 "FROM \"JobAttendance\""));
  }

private:
  // Null until Staff() is first called. It goes with the fixture object, which gtest destroys
  // after TearDown has run.
  std::unique_ptr<TADOConnection> m_staff;
};

TEST_F(JobAttendanceProcsTest, EveryFunctionRefusesASessionThatHasNotLoggedIn) {
  // Three functions and one insert straight into the table, so a login check inside the functions
  // alone would not pass.
  const char *const calls[] = {
      R"(SELECT * FROM "Job_Attendance_ByJobID"(701))",
      R"(SELECT * FROM "JobAttendance_GetDetails_ByJobAttendanceID"(901))",
      R"(SELECT "JobAttendance_Delete"(901))",
      R"(INSERT INTO "JobAttendance" ("JobID") VALUES (701))",
  };
  auto anonymous = NotLoggedIn();
  for (const char *call : calls)
    EXPECT_NE(Refusal(*anonymous, QString::fromLatin1(call)), QString()) << call;
  // Visit 901 of the fixture is still the one row: neither the delete nor the insert got through.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"JobAttendance\"")), QStringLiteral("1"));
}

// ---------------------------------------------------------------- durations

struct JobAttendanceDurationCase {
  const char *label;
  const char *signIn;
  // Null stands for a visit that has not been signed out.
  const char *signOut;
  // The expected values are texts, as Rows() returns them. Hours and minutes are the two parts of
  // one span; the total is that same span in decimal hours.
  const char *hours;
  const char *minutes;
  const char *total;
};

// Seconds are dropped from the span, not from its two ends: 08:15:40 to 10:45:10 is 2:29:30 and
// counts as 149 minutes, where 08:15 to 10:45 would give 150. The total follows the whole minutes
// too: 149 / 60 = 2.483, shown as 2.48. From 08:00 on the 2nd to 09:30 on the 4th is 48 hours and
// 1:30, so 49.50.
const JobAttendanceDurationCase kJobAttendanceDurations[] = {
    {"SecondsAreDropped", "2026-03-02 08:15:40", "2026-03-02 10:45:10", "2", "29", "2.48"},
    {"ANightVisitCountsItsEightHours", "2026-03-02 22:00", "2026-03-03 06:00", "8", "0", "8.00"},
    {"AVisitOverDaysCountsThemAll", "2026-03-02 08:00", "2026-03-04 09:30", "49", "30", "49.50"},
    {"NoSignOutCountsNothing", "2026-03-02 08:00", nullptr, "0", "0", "0.00"},
    {"HalfAHundredthRoundsUp", "2026-03-02 08:00", "2026-03-02 08:03", "0", "3", "0.05"},
};

class JobAttendanceDurationTest : public JobAttendanceProcsTest,
                                  public ::testing::WithParamInterface<JobAttendanceDurationCase> {};

TEST_P(JobAttendanceDurationTest, TheListCountsTheVisitFromItsFullDateTimes) {
  const JobAttendanceDurationCase &c = GetParam();
  // No WHERE is needed while the fixture holds a single visit; a second one there would be changed
  // as well.
  Sql(QStringLiteral("UPDATE \"JobAttendance\" SET \"SignInDate\" = $1::timestamp, \"SignOutDate\" = $2::timestamp"),
      {Text(QString::fromLatin1(c.signIn)), c.signOut ? Text(QString::fromLatin1(c.signOut)) : SqlParam::Null()});
  const auto rows = Rows(Staff(), QStringLiteral("SELECT * FROM \"Job_Attendance_ByJobID\"(701)"));
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].value(QStringLiteral("C_Hour")), QString::fromLatin1(c.hours));
  EXPECT_EQ(rows[0].value(QStringLiteral("C_Minute")), QString::fromLatin1(c.minutes));
  EXPECT_EQ(rows[0].value(QStringLiteral("C_HourMinute")), QString::fromLatin1(c.total));
}

// The label becomes part of the test's name, so gtest needs it to be unique in the table and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Visits, JobAttendanceDurationTest, ::testing::ValuesIn(kJobAttendanceDurations),
                         [](const auto &info) { return std::string(info.param.label); });

// Each name is reached from its own column of the visit: the company from SupplierCompanyID, the
// technician from CompanyContactID and the sign-off from StaffSignoffID. The missing sign-out
// position has to come back as null and not as 0, which would be a real place.
TEST_F(JobAttendanceProcsTest, TheListNamesTheCompanyTechnicianSignOffAndPositions) {
  const auto rows = Rows(Staff(), QStringLiteral("SELECT * FROM \"Job_Attendance_ByJobID\"(701)"));
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].value(QStringLiteral("CompanyName")), QStringLiteral("Sparks Electrical"));
  EXPECT_EQ(rows[0].value(QStringLiteral("TechnicianName")), QStringLiteral("Sam Sparks"));
  EXPECT_EQ(rows[0].value(QStringLiteral("StaffSignoffName")), QStringLiteral("Fay Frontdesk"));
  EXPECT_EQ(rows[0].value(QStringLiteral("SignInGPSLatitudeStr")), QStringLiteral("-33.8688"));
  EXPECT_EQ(rows[0].value(QStringLiteral("SignInGPSLongitudeStr")), QStringLiteral("151.2093"));
  EXPECT_EQ(rows[0].value(QStringLiteral("SignOutGPSLatitudeStr")), QStringLiteral("<null>"));
}

// ---------------------------------------------------------------- bad visits

struct JobAttendanceRefusalCase {
  const char *label;
  const char *statement;
  const char *refusal;
};

// The second case moves the sign-out to 10:00 on the day before. By the clock alone that is after
// 08:15:40, so it is refused just when the dates are compared too. The third goes one degree past
// the latitude's limit of 90 and is matched on the word "check" in the message.
const JobAttendanceRefusalCase kJobAttendanceRefusals[] = {
    {"ANewVisitEndingBeforeItStarts",
     R"(INSERT INTO "JobAttendance" ("JobID", "SignInDate", "SignOutDate")
        VALUES (701, '2026-03-02 10:00', '2026-03-02 09:59'))",
     "Sign Out must be later than the Sign In."},
    {"ASignOutMovedBeforeTheSignIn",
     R"(SELECT * FROM "sa_Row_Update"('JobAttendance', '{JobAttendanceID}', '{901}', '{SignOutDate}', ARRAY['2026-03-01 10:00']::text[], '{}', '{}', '{}'))",
     "Sign Out must be later than the Sign In."},
    {"APositionOffTheGlobe",
     R"(SELECT * FROM "sa_Row_Update"('JobAttendance', '{JobAttendanceID}', '{901}', '{SignOutGPSLatitude}', ARRAY['91']::text[], '{}', '{}', '{}'))", "check"},
};

class JobAttendanceRefusalTest : public JobAttendanceProcsTest,
                                 public ::testing::WithParamInterface<JobAttendanceRefusalCase> {};

TEST_P(JobAttendanceRefusalTest, IsRefusedWithNothingWritten) {
  const JobAttendanceRefusalCase &c = GetParam();
  // Taken before the statement runs, so the comparison at the end is with the table as the fixture
  // left it.
  const QString before = Visits();
  const QString refusal = Refusal(Staff(), QString::fromLatin1(c.statement));
  EXPECT_TRUE(refusal.contains(QString::fromLatin1(c.refusal))) << refusal.toStdString();
  EXPECT_EQ(Visits(), before);
}

INSTANTIATE_TEST_SUITE_P(Visits, JobAttendanceRefusalTest, ::testing::ValuesIn(kJobAttendanceRefusals),
                         [](const auto &info) { return std::string(info.param.label); });

// The boundary of the rule above: a sign-out equal to the sign-in is accepted. The new value is
// read from the row itself, so it matches to the second, 08:15:40.
TEST_F(JobAttendanceProcsTest, AVisitEndingAsItStartsIsKept) {
  EXPECT_EQ(Refusal(Staff(), QStringLiteral("SELECT w.* FROM \"JobAttendance\" a, \"sa_Row_Update\"('JobAttendance', "
                                           "'{JobAttendanceID}', ARRAY[a.\"JobAttendanceID\"::text], '{SignOutDate}', "
                                           "ARRAY[a.\"SignInDate\"::text], '{}', '{}', '{}') w")),
            QString());
}

// ---------------------------------------------------------------- rights

TEST_F(JobAttendanceProcsTest, DeletingAVisitTakesTheRightToDeleteAttendances) {
  TADOConnection &denied = Staff({QStringLiteral("DeleteAttendanceAction")});
  EXPECT_TRUE(Refusal(denied, QStringLiteral("SELECT \"JobAttendance_Delete\"(901)"))
                  .contains(QStringLiteral("right to delete attendances")));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"JobAttendance\"")), QStringLiteral("1"));
  // With the denial gone the same session may delete at once. The right is therefore looked up
  // when the function is called, not remembered from the login.
  Sql(QStringLiteral("DELETE FROM \"sa_SecurityRight\""));
  EXPECT_EQ(Refusal(Staff(), QStringLiteral("SELECT \"JobAttendance_Delete\"(901)")), QString());
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"JobAttendance\"")), QStringLiteral("0"));
}

TEST_F(JobAttendanceProcsTest, AUserWithoutAnAttendanceCommandWritesNoVisit) {
  // All three commands are denied together, as the test is about a user who holds none of them.
  TADOConnection &denied = Staff({QStringLiteral("NewAttendanceAction"), QStringLiteral("EditAttendanceAction"),
                                  QStringLiteral("DeleteAttendanceAction")});
  const QString before = Visits();
  EXPECT_NE(Refusal(denied, QStringLiteral("INSERT INTO \"JobAttendance\" (\"JobID\") VALUES (701)")), QString());
  EXPECT_NE(Refusal(denied, QStringLiteral("SELECT * FROM \"sa_Row_Update\"('JobAttendance', '{JobAttendanceID}', "
                                           "'{901}', '{ManualEntry}', '{true}', '{}', '{}', '{}')")),
            QString());
  EXPECT_EQ(Visits(), before);
}

} // namespace
