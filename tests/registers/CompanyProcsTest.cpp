// The company register's server functions, called as working clients do:
// sessions of the client role logged in as users of the test.

#include "LoginFixture.h"

#include "ADODataSet.h"

#include <vector>

namespace {

// Every user the tests add themselves logs in with this password. The login that the server issues
// for "ben" comes with its own, which is read out of the reply.
const QString kPassword = QStringLiteral("Secret#123");
// A plain level, and one allowed to maintain users without being level 1.
constexpr int kPlainLevel = 70;
// Both levels are repeated as the literals 70 and 80 in kProcData and in the SQL of the
// private-details tests, so a change here has to be made there too.
constexpr int kUserAdminLevel = 80;

// Company 502 is the one to be merged into 501, and the two overlap on purpose: both have type 1
// and only 502 has type 2, and each has a main contact (601 and 603). The right of level 80 looks
// its action up by form and action name, so it does not depend on 9024 being the ID the action
// really has. The rows with ON CONFLICT DO NOTHING may already be in the database.
const char *const kProcData = R"SQL(
INSERT INTO "sa_SecurityLevel" ("SecurityLevel", "SecurityLevelDescription")
  VALUES (70, 'Plain'), (80, 'User admins') ON CONFLICT DO NOTHING;
INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName")
  VALUES (9024, 'TMainFrm', 'OpenUserDetailsAction') ON CONFLICT DO NOTHING;
INSERT INTO "sa_SecurityRight" ("SecurityLevel", "ActionID", "Allow")
  SELECT 80, a."ActionID", 1 FROM "sa_SecurityAction" a
  WHERE a."FormName" = 'TMainFrm' AND a."ActionName" = 'OpenUserDetailsAction' ON CONFLICT DO NOTHING;
INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (501, 'Master Ltd'), (502, 'Duplicate Ltd');
INSERT INTO "CompanyCompType" ("CompanyCompTypeID", "CompanyID", "CompTypeID") VALUES
  (5001, 501, 1), (5002, 502, 1), (5003, 502, 2);
INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName", "MainContact") VALUES
  (601, 501, 'Anna', 'Main', true), (602, 501, 'Ben', 'Other', false), (603, 502, 'Cy', 'Dup', true);
)SQL";

// Base of all the tests here. Sql() and Scalar() prepare and check data outside the client
// sessions under test, while LoggedIn() gives a session as a client would have it. Sessions held
// in a test body close when the body ends, before TearDown() lets go of the role they connected
// with.
class CompanyProcsTest : public LoginFixture {
protected:
  void SetUp() override {
    LoginFixture::SetUp();
    Sql(QString::fromUtf8(kProcData));
    m_role = ClientRole(QStringLiteral("company"));
  }
  // Undoes SetUp() in reverse. Without the reset the role would live until the fixture object is
  // destroyed, which is after the base has torn down.
  void TearDown() override {
    m_role.reset();
    LoginFixture::TearDown();
  }
  // Adds a user at the given level, connects in the client role and logs in on that connection;
  // each call opens a session of its own, so two calls give two competing clients. The login is
  // checked with EXPECT because the ASSERT macros cannot be used in a function that returns a
  // value: after a failed login the test goes on with a session that is not logged in.
  std::unique_ptr<TsaADOConnection> LoggedIn(const QString &name, int level) {
    LoginUser user{name, kPassword};
    user.securityLevel = level;
    AddUser(user);
    auto c = Connect(m_role.get());
    EXPECT_EQ(CheckLogin(*c, name, kPassword).value(QStringLiteral("Success")), QStringLiteral("1"));
    return c;
  }
  // Merges record "from" into record "to", which is the one that stays. The result is the SQLSTATE
  // of the failure, or an empty string when the merge went through. In these tests type 0 merges
  // companies and type 2 merges contacts.
  static QString Merge(TADOConnection &c, int type, int from, int to) {
    return FailureState(c, QStringLiteral("SELECT \"Action_MergeRecord\"($1, $2, $3)"), {Int(type), Int(from), Int(to)});
  }
  // Joins the IDs of all contacts marked as main, so comparing with a single ID checks two things
  // at once: which contact it is and that there is no second one. Two main contacts would give a
  // list such as "601,602".
  QString MainContacts(int company) const {
    return Scalar(QStringLiteral("SELECT string_agg(\"CompanyContactID\"::text, ',') FROM \"CompanyContact\" "
                                 "WHERE \"CompanyID\" = $1 AND \"MainContact\""),
                  {Int(company)});
  }

  // Owned here and lent to Connect() as a plain pointer, so it has to outlive the sessions opened
  // with it.
  std::unique_ptr<ServerRole> m_role;
};

// Both sessions are driven from one thread, so the second call must fail by itself while the first
// transaction is open; if it waited without limit, the test would never reach the commit. 55P03 is
// PostgreSQL's "lock not available".
TEST_F(CompanyProcsTest, TwoSessionsSettingTheMainContactLeaveExactlyOne) {
  auto first = LoggedIn(QStringLiteral("first"), 1);
  auto second = LoggedIn(QStringLiteral("second"), 1);
  // The explicit transaction keeps the first session's change uncommitted, and its locks held,
  // until CommitTrans() below.
  first->BeginTrans();
  first->Exec(QStringLiteral("SELECT \"CompanyContact_SetMain\"(602)"));
  // The other session waits for the company and gives up; it overwrites nothing.
  EXPECT_EQ(FailureState(*second, QStringLiteral("SELECT \"CompanyContact_SetMain\"(601)")), QStringLiteral("55P03"));
  first->CommitTrans();
  EXPECT_EQ(MainContacts(501), QStringLiteral("602"));
  // The same call that was refused now succeeds, which shows that the open transaction was the
  // only obstacle. The mark moves from 602 to 601 and does not stay on both.
  EXPECT_EQ(FailureState(*second, QStringLiteral("SELECT \"CompanyContact_SetMain\"(601)")), QString());
  EXPECT_EQ(MainContacts(501), QStringLiteral("601"));
}

// The session has the client role but never calls CheckLogin(), so the role alone must not be
// enough. 42501 is "insufficient privilege"; the list covers a writer, the merge, a detail reader
// and a search.
TEST_F(CompanyProcsTest, NotLoggedInSessionGetsNothing) {
  auto anonymous = Connect(m_role.get());
  for (const char *sql : {"SELECT \"CompanyContact_SetMain\"(601)", "SELECT \"Action_MergeRecord\"(0, 502, 501)",
                          "SELECT * FROM \"Company_Detail_ByCompanyID\"(501)",
                          "SELECT * FROM \"LU_Postcode_Search\"('', '', '')"})
    EXPECT_EQ(FailureState(*anonymous, QString::fromUtf8(sql)), QStringLiteral("42501")) << sql;
}

// A table made after the merge function, referencing the merged kind; the
// merge re-points its rows all the same.
struct MergeCase {
  // Becomes the last part of the test's name, so it must be unique within the suite and hold only
  // letters, digits and underscores.
  const char *label;
  // 2 makes the test reference "CompanyContact"; any other value makes it reference "Company".
  int type;
  int from;
  int to;
  const char *table; // columns: key, reference, and for unique links a kind
  // Adds UNIQUE ("Ref", "Kind"), so that a re-pointed row can collide with one the master already
  // has.
  bool uniqueLink;
  const char *expectedRefs; // the references to "to" afterwards, by key
};

class MergeReferenceTest : public CompanyProcsTest, public ::testing::WithParamInterface<MergeCase> {};

// Creates a table the merge function cannot know by name, fills it with references to both
// records, merges, and then looks at which rows point to the master and whether the merged record
// is gone.
TEST_P(MergeReferenceTest, RepointsReferencesOfLaterTables) {
  const MergeCase &c = GetParam();
  const QString table = QString::fromUtf8(c.table);
  const QString target = c.type == 2 ? QStringLiteral("\"CompanyContact\"") : QStringLiteral("\"Company\"");
  // REFERENCES without a column means the primary key of the target. The name is quoted here and
  // in each later statement because PostgreSQL would otherwise fold it to lower case.
  Sql(QStringLiteral("CREATE TABLE \"%1\" (\"ID\" integer PRIMARY KEY, \"Ref\" integer REFERENCES %2, \"Kind\" integer%3)")
          .arg(table, target, c.uniqueLink ? QStringLiteral(", UNIQUE (\"Ref\", \"Kind\")") : QString()));
  // Rows 1 and 2 refer to the merged record with kinds 1 and 2, row 3 to the master with kind 1.
  // Without the unique rule all three end up at the master: "1,2,3". With it, row 1 would become a
  // second (501, 1) beside row 3, so it has to go and only row 2 moves: "2,3".
  Sql(QStringLiteral("INSERT INTO \"%1\" VALUES (1, $1, 1), (2, $1, 2), (3, $2, 1)").arg(table),
      {Int(c.from), Int(c.to)});
  auto admin = LoggedIn(QStringLiteral("merger"), 1);
  EXPECT_EQ(Merge(*admin, c.type, c.from, c.to), QString());
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"ID\"::text, ',' ORDER BY \"ID\") FROM \"%1\" WHERE \"Ref\" = $1")
                       .arg(table),
                   {Int(c.to)}),
            QString::fromUtf8(c.expectedRefs));
  // The foreign key has no ON DELETE action, so the merged record can only be deleted once no row
  // of the new table refers to it any more.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = $1")
                       .arg(target, c.type == 2 ? QStringLiteral("\"CompanyContactID\"") : QStringLiteral("\"CompanyID\"")),
                   {Int(c.from)}),
            QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MergeReferenceTest,
    ::testing::Values(MergeCase{"CompanyReference", 0, 502, 501, "LaterCompanyRef", false, "1,2,3"},
                      MergeCase{"CompanyUniqueLink", 0, 502, 501, "LaterCompanyLink", true, "2,3"},
                      MergeCase{"ContactReference", 2, 602, 601, "LaterContactRef", false, "1,2,3"}),
    [](const auto &info) { return std::string(info.param.label); });

// Checks the three ways the companies overlap. Type 1, which both have, must appear once and type
// 2 must be added; contact 603 joins 601 and 602, which makes three.
TEST_F(CompanyProcsTest, MergeMovesContactsAndTypesAndKeepsOneMainContact) {
  auto admin = LoggedIn(QStringLiteral("merger"), 1);
  EXPECT_EQ(Merge(*admin, 0, 502, 501), QString());
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"CompTypeID\"::text, ',' ORDER BY 1) FROM \"CompanyCompType\" "
                                  "WHERE \"CompanyID\" = 501")),
            QStringLiteral("1,2"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"CompanyContact\" WHERE \"CompanyID\" = 501")),
            QStringLiteral("3"));
  // Contact 603 was the main contact of 502 and arrives as an ordinary one, so the master's own
  // main contact keeps its place.
  EXPECT_EQ(MainContacts(501), QStringLiteral("601"));
}

// Calls the function directly and not through Merge(), because the message matters here and
// Merge() gives only the SQLSTATE.
TEST_F(CompanyProcsTest, MergeOfARecordIntoItselfIsRefusedWithTheText) {
  auto admin = LoggedIn(QStringLiteral("merger"), 1);
  try {
    admin->Exec(QStringLiteral("SELECT \"Action_MergeRecord\"(0, 501, 501)"));
    // FAIL() records the failure and returns from the test; it does not throw, so the handler
    // below never sees it.
    FAIL() << "merged a record into itself";
  } catch (const std::exception &e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Cannot Merge the same Record"))) << e.what();
  }
  // A merge ends by removing the merged record, which here is also the master, so the company must
  // still be there after the refusal.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Company\" WHERE \"CompanyID\" = 501")), QStringLiteral("1"));
}

// The reference to 502 satisfies the CHECK, but moving it to 501 violates it, which is 23514,
// "check violation". The counts afterwards are those of kProcData: one contact, the company itself
// and two types, so no step of the merge done before the failure has stayed.
TEST_F(CompanyProcsTest, FailedMergeChangesNothing) {
  // A later table whose rule the re-pointing breaks: the whole merge fails.
  Sql(QStringLiteral("CREATE TABLE \"LaterStrictRef\" (\"ID\" integer PRIMARY KEY, "
                     "\"Ref\" integer REFERENCES \"Company\" CHECK (\"Ref\" <> 501))"));
  Sql(QStringLiteral("INSERT INTO \"LaterStrictRef\" VALUES (1, 502)"));
  auto admin = LoggedIn(QStringLiteral("merger"), 1);
  EXPECT_EQ(Merge(*admin, 0, 502, 501), QStringLiteral("23514"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"CompanyContact\" WHERE \"CompanyID\" = 502")),
            QStringLiteral("1"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Company\" WHERE \"CompanyID\" = 502")), QStringLiteral("1"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"CompanyCompType\" WHERE \"CompanyID\" = 502")),
            QStringLiteral("2"));
}

// The editor takes the record lock inside a transaction that stays open while the other session
// tries to merge. The merge has to report 55P03 and not wait, since the rollback comes later on
// the same thread.
TEST_F(CompanyProcsTest, MergeOfACompanyBeingEditedIsRefused) {
  auto editor = LoggedIn(QStringLiteral("editor"), 1);
  editor->BeginTrans();
  editor->Exec(QStringLiteral("SELECT * FROM \"sa_RecordLock_Acquire\"('Company', 502)"));
  auto admin = LoggedIn(QStringLiteral("merger"), 1);
  EXPECT_EQ(Merge(*admin, 0, 502, 501), QStringLiteral("55P03"));
  editor->RollbackTrans();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"Company\" WHERE \"CompanyID\" = 502")), QStringLiteral("1"));
}

// A contact keeps one login at most: merging two contacts that both have one
// is refused and changes nothing; one login moves with its contact.
struct ContactLoginMergeCase {
  const char *label;
  bool fromHasLogin;
  bool toHasLogin;
  // Also used as a flag: a first character other than the terminator means that a refusal is
  // expected.
  const char *failure;      // SQLSTATE, empty when the merge goes through
  const char *loginsOfTo;   // the logins of the master afterwards
};

class ContactLoginMergeTest : public CompanyProcsTest,
                              public ::testing::WithParamInterface<ContactLoginMergeCase> {};

// Merges contact 602 into 601 with the logins the case asks for. Both outcomes are checked in both
// directions: a merge that goes through although a failure was expected fails on the EXPECT_STREQ,
// and an unexpected error fails on the comparison of its SQLSTATE with the empty string.
TEST_P(ContactLoginMergeTest, MergeKeepsOneLoginPerContact) {
  const ContactLoginMergeCase &c = GetParam();
  auto admin = LoggedIn(QStringLiteral("merger"), 1);
  // The user is added first, as the UPDATE needs the ID that AddUser() returns to link the login
  // to the contact.
  if (c.fromHasLogin)
    Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = 602 WHERE \"UserID\" = $1"),
        {Int(AddUser({QStringLiteral("ben"), kPassword}))});
  if (c.toHasLogin)
    Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = 601 WHERE \"UserID\" = $1"),
        {Int(AddUser({QStringLiteral("anna"), kPassword}))});
  try {
    admin->Exec(QStringLiteral("SELECT \"Action_MergeRecord\"(2, 602, 601)"));
    EXPECT_STREQ(c.failure, "");
  } catch (const EDatabaseError &e) {
    // P0001 is the state of an exception raised by a server function itself, shared by many
    // errors, so the full text is compared as well.
    EXPECT_EQ(e.SqlState(), QString::fromUtf8(c.failure));
    EXPECT_EQ(e.Message(),
              QStringLiteral("Both contacts have a login. Remove the login of one of them before merging."));
  }
  // With both logins the master keeps only "anna"; with one on 602 the answer is "ben", so the
  // login has followed its contact. string_agg gives NULL over no rows, which coalesce turns into
  // the empty string of the last case.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT coalesce(string_agg(\"UserName\", ',' ORDER BY 1), '') FROM \"sa_User\" "
                                  "WHERE \"CompanyContactID\" = 601")),
            QString::fromUtf8(c.loginsOfTo));
  // An empty failure text gives "0", as contact 602 is gone after the merge; "P0001" gives "1", as
  // the refusal leaves it in place.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"CompanyContact\" WHERE \"CompanyContactID\" = 602")),
            QString::fromLatin1(*c.failure ? "1" : "0"));
}

INSTANTIATE_TEST_SUITE_P(
    Logins, ContactLoginMergeTest,
    ::testing::Values(ContactLoginMergeCase{"BothHaveALogin", true, true, "P0001", "anna"},
                      ContactLoginMergeCase{"OnlyTheMergedHasOne", true, false, "", "ben"},
                      ContactLoginMergeCase{"OnlyTheMasterHasOne", false, true, "", "anna"},
                      ContactLoginMergeCase{"NeitherHasOne", false, false, "", ""}),
    [](const auto &info) { return std::string(info.param.label); });

// A document of a building opens the building's site; a contact's opens its
// company.
TEST_F(CompanyProcsTest, DocumentLinkParentOfABuildingIsItsSite) {
  Sql(QStringLiteral("INSERT INTO \"Site\" (\"SiteID\", \"SiteName\") VALUES (701, 'North Campus');"
                     "INSERT INTO \"SiteBuilding\" (\"SiteBuildingID\", \"SiteID\", \"BuildingName\") "
                     "VALUES (711, 701, 'Library')"));
  // The type decides what the ID refers to: 8 with building 711 gives site 701, and 15 with
  // contact 603 gives company 502. Building 799 does not exist; the parent is then NULL in a row
  // that is still returned, and coalesce makes that visible as "<null>".
  auto user = LoggedIn(QStringLiteral("reader"), 1);
  const QString parent = QStringLiteral("SELECT coalesce(\"ParentID\"::text, '<null>') AS \"P\" "
                                        "FROM \"DocumentLink_GetParentID\"($1, $2)");
  EXPECT_EQ(Row(*user, parent, {Int(8), Int(711)}).value(QStringLiteral("P")), QStringLiteral("701"));
  EXPECT_EQ(Row(*user, parent, {Int(15), Int(603)}).value(QStringLiteral("P")), QStringLiteral("502"));
  EXPECT_EQ(Row(*user, parent, {Int(8), Int(799)}).value(QStringLiteral("P")), QStringLiteral("<null>"));
}

// A notification belongs to a job that exists and goes with it.
TEST_F(CompanyProcsTest, JobNotificationNeedsItsJob) {
  auto owner = Connect();
  // The same statement with the same values runs twice, so the job's existence is the only
  // difference. The first try breaks the foreign key (23503) and leaves no row, which keeps ID 1
  // free for the second.
  const QString add = QStringLiteral("INSERT INTO \"JobNotification\" (\"JobNotificationID\", \"JobID\", \"CompanyID\") "
                                     "VALUES ($1, $2, 501)");
  EXPECT_EQ(FailureState(*owner, add, {Int(1), Int(9999)}), QStringLiteral("23503"));
  Sql(QStringLiteral("INSERT INTO \"LU_JobStatus\" (\"JobStatusID\", \"JobStatusDescription\") VALUES (701, 'New');"
                     "INSERT INTO \"Job\" (\"JobID\", \"JobStatusID\") VALUES (9999, 701)"));
  EXPECT_EQ(FailureState(*owner, add, {Int(1), Int(9999)}), QString());
  // Only the job is deleted. The notification was the table's one row, so a count of zero means
  // the deletion carried over to it.
  Sql(QStringLiteral("DELETE FROM \"Job\" WHERE \"JobID\" = 9999"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"JobNotification\"")), QStringLiteral("0"));
}

// Both users ask for a login at level 1 for contact 602. The plain user is refused and no user row
// is left behind; the user admin gets the login, but at level 80, their own, and not at the level
// asked for.
TEST_F(CompanyProcsTest, ContactLoginNeedsTheUserRightAndIsCappedAtTheCallersLevel) {
  auto plain = LoggedIn(QStringLiteral("plain"), kPlainLevel);
  const QString issue = QStringLiteral(
      "SELECT \"Message\" FROM \"ActionButton_CompanyContact_IssueLogin\"($1, $2, $3, NULL, 0)");
  EXPECT_EQ(FailureState(*plain, issue, {Int(602), Text(QStringLiteral("ben")), Int(1)}), QStringLiteral("42501"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_User\" WHERE \"UserName\" = 'ben'")), QStringLiteral("0"));

  auto userAdmin = LoggedIn(QStringLiteral("useradmin"), kUserAdminLevel);
  const auto reply = Row(*userAdmin, issue, {Int(602), Text(QStringLiteral("ben")), Int(1)});
  // The fixed start of the message matters for reading the password below: split at single spaces,
  // "The login ben has been created" takes words 0 to 5, and the password is word 9. A change of
  // wording on the server moves that position.
  EXPECT_TRUE(reply.value(QStringLiteral("Message")).startsWith(QStringLiteral("The login ben has been created")));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"SecurityLevel\" FROM \"sa_User\" WHERE \"UserName\" = 'ben'")),
            QString::number(kUserAdminLevel));
  // Only the hash is stored; the password the message told logs in, to be
  // changed at once.
  const QString password = reply.value(QStringLiteral("Message")).section(QLatin1Char(' '), 9, 9);
  // The pattern is the start of a bcrypt hash, where "_" stands for any one character, as in
  // "$2a$". It is inside a string literal, so its dollar signs are not parameters; only the $1
  // outside is, and it makes sure the password is not stored as it is.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Password\" LIKE '$2_$%' AND \"Password\" <> $1 FROM \"sa_User\" "
                                  "WHERE \"UserName\" = 'ben'"),
                   {Text(password)}),
            QStringLiteral("t"));
  // A fresh session proves that the password works. The answer is "2" and not the "1" that
  // LoggedIn() expects, because this password must be changed first.
  auto ben = Connect(m_role.get());
  EXPECT_EQ(CheckLogin(*ben, QStringLiteral("ben"), password).value(QStringLiteral("Success")), QStringLiteral("2"));
}


// A contact's private details on the server: who reads them and who may
// change them, whatever road a client session takes. Contact 602 has them;
// level 70 is denied "ViewContactPrivateDetailAction".
struct PrivateRoadCase {
  const char *label;
  int level;
  int ownContact; // the user's own contact; 0: none
  // Whether the private details of contact 602 are readable and changeable for this user.
  bool sees;
};

// Gives contact 602 a value in each private column, denies level 70 the right to see them and
// keeps one logged-in session for the whole test.
class CompanyContactPrivateTest : public CompanyProcsTest, public ::testing::WithParamInterface<PrivateRoadCase> {
protected:
  void SetUp() override {
    CompanyProcsTest::SetUp();
    Sql(QStringLiteral(
        "INSERT INTO \"LU_EmploymentType\" (\"EmploymentTypeID\", \"EmploymentTypeDesc\") VALUES (3, 'Casual') "
        "  ON CONFLICT DO NOTHING;"
        "UPDATE \"CompanyContact\" SET \"DateOfBirth\" = '1980-02-03', \"EmploymentStartDate\" = '2020-01-06', "
        "  \"ProbationEndDate\" = '2020-07-06', \"WorkDailyHours\" = 7.5, \"EmploymentTypeID\" = 3, "
        "  \"Address\" = '1 Home St', \"Suburb\" = 'Carlton', \"State\" = 'VIC', \"PostCode\" = '3053', "
        "  \"Country\" = 'Australia', \"ApprovalAmount\" = 500, \"PhoneNo\" = '03 9000 0000' "
        "WHERE \"CompanyContactID\" = 602;"
        "INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
        "  SELECT 70, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
        "  WHERE a.\"FormName\" = 'TCompanyDetailsFrm' AND a.\"ActionName\" = 'ViewContactPrivateDetailAction' "
        "ON CONFLICT DO NOTHING"));
    const PrivateRoadCase &c = GetParam();
    // The user must exist before the link to a contact can be set, so the link is made after the
    // login. The case of a user's own contact therefore passes only if the server looks the link
    // up later than at login.
    session = LoggedIn(QStringLiteral("pat"), c.level);
    if (c.ownContact)
      Sql(QStringLiteral("UPDATE \"sa_User\" SET \"CompanyContactID\" = $1 WHERE \"UserName\" = 'pat'"),
          {Int(c.ownContact)});
  }
  void TearDown() override {
    // The session is a member and would otherwise outlive the body of the test; it has to close
    // before the base fixture drops the role it uses.
    session.reset();
    CompanyProcsTest::TearDown();
  }
  // The private details of contact 602 as the owner sees them.
  QString Stored() const {
    // concat_ws leaves NULLs out altogether, without an empty place between the bars, so a cleared
    // date makes the text one part shorter.
    return Scalar(QStringLiteral(
        "SELECT concat_ws('|', \"DateOfBirth\"::date, \"EmploymentStartDate\"::date, \"ProbationEndDate\"::date, "
        "  \"WorkDailyHours\", \"EmploymentTypeID\", \"Address\", \"Suburb\", \"State\", \"PostCode\", \"Country\") "
        "FROM \"CompanyContact\" WHERE \"CompanyContactID\" = 602"));
  }
  // The same columns of a row a client read; dates without their time.
  static QString Shown(const QHash<QString, QString> &row) {
    // The column order must be the one in Stored(), as both are compared with kStored. Unlike
    // there, each column always gives a part, so a masked row has ten times "<null>". Cutting at
    // ten characters keeps "1980-02-03" of a date with a time and leaves "<null>" whole.
    QStringList values;
    for (const char *column : {"DateOfBirth", "EmploymentStartDate", "ProbationEndDate"})
      values << row.value(QString::fromLatin1(column)).left(10);
    for (const char *column : {"WorkDailyHours", "EmploymentTypeID", "Address", "Suburb", "State", "PostCode", "Country"})
      values << row.value(QString::fromLatin1(column));
    return values.join(QLatin1Char('|'));
  }

  static inline const QString kStored =
      QStringLiteral("1980-02-03|2020-01-06|2020-07-06|7.50|3|1 Home St|Carlton|VIC|3053|Australia");
  static inline const QString kMasked = QStringLiteral("<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|"
                                                       "<null>|<null>");
  std::unique_ptr<TsaADOConnection> session;
};

TEST_P(CompanyContactPrivateTest, TheReadersGiveThemOnlyToThoseWhoMaySeeThem) {
  const PrivateRoadCase &c = GetParam();
  // Both the company's list and the contact's own detail reader must mask in the same way, or one
  // would give away what the other hides.
  for (const char *reader : {"SELECT * FROM \"Company_Contact_ByCompanyID\"(501) WHERE \"CompanyContactID\" = 602",
                             "SELECT * FROM \"CompanyContact_Detail_ByCompanyContactID\"(602)"}) {
    const auto row = Row(*session, QString::fromUtf8(reader));
    EXPECT_EQ(Shown(row), c.sees ? kStored : kMasked) << reader;
    // What the contact's public page shows is everyone's.
    EXPECT_EQ(row.value(QStringLiteral("PhoneNo")), QStringLiteral("03 9000 0000")) << reader;
    // Compared as a number, so the decimals the column is printed with do not matter.
    EXPECT_EQ(row.value(QStringLiteral("ApprovalAmount")).toDouble(), 500.0) << reader;
  }
  // The reader keeps its order and every contact.
  const auto other = Row(*session, QStringLiteral("SELECT string_agg(\"CompanyContactID\"::text, ',') AS ids "
                                                  "FROM \"Company_Contact_ByCompanyID\"(501)"));
  // The aggregate has no ORDER BY and so takes the rows as the reader gives them. Masking must
  // neither drop contact 602 nor move it.
  EXPECT_EQ(other.value(QStringLiteral("ids")), QStringLiteral("601,602"));
}

// Holds for each user of the suite, the right holder too: the details come through the readers
// only. Besides plain selects, the statements try the indirect ways to learn a value: a filter
// that counts matches, RETURNING after an allowed change, and an update that reads the column to
// compute its new value.
TEST_P(CompanyContactPrivateTest, TheTableItselfDoesNotShowThemToAnyClient) {
  for (const char *sql : {"SELECT \"DateOfBirth\" FROM \"CompanyContact\" WHERE \"CompanyContactID\" = 602",
                          "SELECT * FROM \"CompanyContact\"",
                          "SELECT count(*) FROM \"CompanyContact\" WHERE \"Suburb\" = 'Carlton'",
                          "UPDATE \"CompanyContact\" SET \"PhoneNo\" = 'x' WHERE \"CompanyContactID\" = 602 "
                          "RETURNING \"Address\"",
                          "UPDATE \"CompanyContact\" SET \"Country\" = \"Country\" || '' "
                          "WHERE \"CompanyContactID\" = 602"})
    EXPECT_EQ(FailureState(*session, QString::fromUtf8(sql)), QStringLiteral("42501")) << sql;
  // The refusals are for the private columns and not for the table: a public column can still be
  // selected directly.
  EXPECT_EQ(Row(*session, QStringLiteral("SELECT \"PhoneNo\" FROM \"CompanyContact\" WHERE \"CompanyContactID\" = 602"))
                .value(QStringLiteral("PhoneNo")),
            QStringLiteral("03 9000 0000"));
  EXPECT_EQ(Stored(), kStored);
}

TEST_P(CompanyContactPrivateTest, OnlyThoseWhoMaySeeThemChangeThem) {
  const PrivateRoadCase &c = GetParam();
  // Through the server's writer, as the contact list posts.
  EXPECT_EQ(FailureState(*session, QStringLiteral("SELECT * FROM \"sa_Row_Update\"('CompanyContact', "
                                                  "'{CompanyContactID}', '{602}', '{Suburb,DateOfBirth}', "
                                                  "ARRAY['Fitzroy', NULL], '{}', '{}', '{}')")),
            c.sees ? QString() : QStringLiteral("42501"));
  // The update sets the suburb and clears the date of birth. The cleared date drops out of the
  // text, so it starts with the employment date and has nine parts, not ten.
  EXPECT_EQ(Stored(), c.sees ? QStringLiteral("2020-01-06|2020-07-06|7.50|3|1 Home St|Fitzroy|VIC|3053|Australia")
                             : kStored);
  // A new contact with private details is the right holders' alone.
  EXPECT_EQ(FailureState(*session, QStringLiteral("INSERT INTO \"CompanyContact\" (\"CompanyContactID\", "
                                                  "\"CompanyID\", \"FirstName\", \"Country\") "
                                                  "VALUES (604, 501, 'Dee', 'Australia')")),
            c.level == kPlainLevel ? QStringLiteral("42501") : QString());
  // This row names no private column, so each user may add it. The insert before it is judged by
  // level and not by c.sees: the user whose own contact is 602 may change that contact, but has no
  // right to create another one with private details.
  EXPECT_EQ(FailureState(*session, QStringLiteral("INSERT INTO \"CompanyContact\" (\"CompanyContactID\", "
                                                  "\"CompanyID\", \"FirstName\") VALUES (605, 501, 'Eve')")),
            QString());
}

// Each user may change the phone number, including those to whom the readers show NULL in the
// private columns. Those NULLs must not find their way back into the row.
TEST_P(CompanyContactPrivateTest, APlainChangeLeavesThemAsTheyWere) {
  EXPECT_EQ(FailureState(*session, QStringLiteral("SELECT * FROM \"sa_Row_Update\"('CompanyContact', "
                                                  "'{CompanyContactID}', '{602}', '{PhoneNo}', '{03 9111 1111}', "
                                                  "'{}', '{}', '{PhoneNo}')")),
            QString());
  EXPECT_EQ(Stored(), kStored);
}

// The data-access layer edits the reader's rows: a plain change posts
// without the unreadable columns, and a user who may see them saves them.
TEST_P(CompanyContactPrivateTest, TheContactListPostsAsItsUserMay) {
  // Runs two edits on the same open row: first a public field, which each user may post, then two
  // private ones, which depend on c.sees.
  const PrivateRoadCase &c = GetParam();
  TADOStoredProc contacts;
  contacts.SetConnection(session.get());
  contacts.SetProcedureName(QStringLiteral("Company_Contact_ByCompanyID"));
  contacts.Parameters().ParamByName(u"@CompanyID").SetValue(501);
  contacts.Open();
  // An ASSERT, because the edits below would change another contact if the cursor were not on 602.
  ASSERT_TRUE(contacts.Locate(QStringLiteral("CompanyContactID"), 602));
  contacts.Edit();
  contacts.FieldByName(u"PhoneNo").SetValue(QStringLiteral("03 9222 2222"));
  contacts.Post();
  // The row of a user without the right holds NULL for the private fields. Posting them along with
  // the phone number would either be refused or wipe the stored values.
  EXPECT_EQ(Stored(), kStored);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"PhoneNo\" FROM \"CompanyContact\" WHERE \"CompanyContactID\" = 602")),
            QStringLiteral("03 9222 2222"));
  contacts.Edit();
  contacts.FieldByName(u"Suburb").SetValue(QStringLiteral("Fitzroy"));
  contacts.FieldByName(u"WorkDailyHours").SetValue(8);
  if (c.sees) {
    contacts.Post();
    // The dataset must show the new suburb after the post as well; the stored hours read 8.00
    // because the column keeps two decimals.
    EXPECT_EQ(contacts.FieldByName(u"Suburb").AsString(), QStringLiteral("Fitzroy"));
    EXPECT_EQ(Stored(), QStringLiteral("1980-02-03|2020-01-06|2020-07-06|8.00|3|1 Home St|Fitzroy|VIC|3053|Australia"));
  } else {
    try {
      contacts.Post();
      ADD_FAILURE() << "a user who may not see them changed a contact's private details";
    } catch (const EDatabaseError &e) {
      // The message names the contact, Ben Other, so the user learns whose details were refused.
      // It is searched for and not compared whole, which allows for text around it.
      EXPECT_TRUE(e.Message().contains(QStringLiteral("You do not have the right to change the private details of Ben Other.")))
          << e.Message().toStdString();
    }
    // Drops the refused values from the dataset, so that nothing is left to post when it closes.
    contacts.Cancel();
    EXPECT_EQ(Stored(), kStored);
  }
}

// The user linked to 601 shows that having a contact is not enough: it must be the very contact
// whose details are asked for, as in the last case.
INSTANTIATE_TEST_SUITE_P(Users, CompanyContactPrivateTest,
                         ::testing::Values(PrivateRoadCase{"RightHolder", kUserAdminLevel, 0, true},
                                           PrivateRoadCase{"WithoutTheRight", kPlainLevel, 0, false},
                                           PrivateRoadCase{"WithoutTheRightOnAnother", kPlainLevel, 601, false},
                                           PrivateRoadCase{"WithoutTheRightOnTheirOwn", kPlainLevel, 602, true}),
                         [](const auto &info) { return std::string(info.param.label); });

// Sending a notification again is a command of the job, company and
// purchase order forms: a user holding it on any one of them queues the
// notification afresh, one denied it on all three changes nothing. A
// notification whose attempts ran out goes back in the mail queue.
struct ResendCase {
  const char *label;
  // Forms on which level 70 is denied the send action; a form left out gets no denial from the
  // test.
  std::vector<const char *> deniedForms;
  bool sent;
};

class JobNotificationResendTest : public CompanyProcsTest, public ::testing::WithParamInterface<ResendCase> {};

// Starts from a notification that has failed five times and has no retry date, sets the denials of
// the case, and then resends it as a user of level 70, the level the denials are for.
TEST_P(JobNotificationResendTest, NeedsTheSendRightOfAFormThatSendsAgain) {
  const ResendCase &c = GetParam();
  Sql(QStringLiteral("INSERT INTO \"JobNotification\" (\"JobNotificationID\", \"CompanyID\", \"DateSent\", \"Error\", "
                     "\"ErrorDate\", \"Attempts\", \"RetryDate\") "
                     "VALUES (4001, 501, NULL, 'Mailbox full', '2026-11-02 09:00', 5, NULL)"));
  for (const char *form : c.deniedForms)
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                       "SELECT $1, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                       "WHERE a.\"FormName\" = $2 AND a.\"ActionName\" = 'SendNotificationAction'"),
        {Int(kPlainLevel), Text(QString::fromLatin1(form))});
  auto user = LoggedIn(QStringLiteral("sender"), kPlainLevel);
  EXPECT_EQ(FailureState(*user, QStringLiteral("SELECT \"JobNotification_Resend\"(4001)")),
            c.sent ? QString() : QStringLiteral("42501"));
  // Waiting for the mail sender: neither sent nor failed, no attempt spent.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT concat_ws(' ', coalesce(\"Error\", '-'), \"ErrorDate\" IS NULL, \"Attempts\", "
                                  "\"QueuedDate\" IS NOT NULL) FROM \"JobNotification\" WHERE \"JobNotificationID\" = 4001")),
            c.sent ? QStringLiteral("- t 0 t") : QStringLiteral("Mailbox full f 5 f"));
  // An ID without a notification must be reported, with P0002 for "no data found", and not pass as
  // a success.
  if (c.sent)
    EXPECT_EQ(FailureState(*user, QStringLiteral("SELECT \"JobNotification_Resend\"(4999)")), QStringLiteral("P0002"));
}

// Each of the last three cases leaves a different form without a denial, so each form is shown to
// be enough by itself.
INSTANTIATE_TEST_SUITE_P(
    Rights, JobNotificationResendTest,
    ::testing::Values(
        ResendCase{"DeniedOnEveryForm", {"TJobDetailsFrm", "TCompanyDetailsFrm", "TPurchaseOrderDetailsFrm"}, false},
        ResendCase{"JobFormsRight", {"TCompanyDetailsFrm", "TPurchaseOrderDetailsFrm"}, true},
        ResendCase{"CompanyFormsRight", {"TJobDetailsFrm", "TPurchaseOrderDetailsFrm"}, true},
        ResendCase{"PurchaseOrderFormsRight", {"TJobDetailsFrm", "TCompanyDetailsFrm"}, true}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
