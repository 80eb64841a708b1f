/*
 * Checks the main data module against a live database: action rights, the options row, the current
 * user's details, lookups and calls on the main connection. Tests change rows through the
 * fixture's Sql on another connection and then ask the module, so a value it still holds shows up
 * as the old answer. Two notions of the current user run side by side: the id given to the module
 * by SetUserID and the one the server session learns from sa_Session_Register. HasActionRight and
 * TrackLogin raise when the user they act for is not the session's.
 */
#include "ADODataSet.h"
#include "DataModuleFixture.h"
#include "Exceptions.h"

#include <QDesktopServices>
#include <QLabel>
#include <QUrl>

// --- rights -------------------------------------------------------------------

namespace {

// One question about a right and its expected answer. The name becomes part of the test's name, so
// it must be unique and made of letters and digits.
struct RightCase {
  const char *name;
  int userId;
  const char *action;
  const char *form;
  bool allowed;
};

// User 2 is on level 2, user 3 on level 3 and user 1 is the administrator. An action without a row
// is allowed, except for user and security maintenance, which need an explicit allow unless the
// user is an administrator. "openjobdetailsaction" is allowed because it matches no row: the
// denial is for the name in its exact case.
const RightCase kRightCases[] = {
    {"DeniedRow", 2, "OpenJobDetailsAction", "TMainFrm", false},
    {"AllowedRow", 2, "OpenSiteDetailsAction", "TMainFrm", true},
    {"NoRowIsAllowed", 2, "OpenAssetDetailsAction", "TMainFrm", true},
    {"UnknownActionIsAllowed", 2, "NoSuchAction", "TMainFrm", true},
    {"SameActionOfAnotherForm", 2, "OpenJobDetailsAction", "TJobDetailsFrm", true},
    {"DeniedOnTheOtherForm", 2, "SaveJobAction", "TJobDetailsFrm", false},
    {"AnotherLevelAllows", 3, "OpenJobDetailsAction", "TMainFrm", true},
    {"AdministratorWithoutRows", 1, "OpenJobDetailsAction", "TMainFrm", true},
    {"UserMaintenanceNeedsARow", 3, "OpenUserDetailsAction", "TMainFrm", false},
    {"SecurityMaintenanceNeedsARow", 2, "OpenSecurityAdminAction", "TMainFrm", false},
    {"AdministratorsNeedNoRow", 1, "OpenSecurityAdminAction", "TMainFrm", true},
    {"NameCaseMatters", 2, "openjobdetailsaction", "TMainFrm", true},
};

} // namespace

class RightsTest : public DataModuleTest, public ::testing::WithParamInterface<RightCase> {
protected:
  void SetUp() override {
    // The base step must come first: its reset deletes the users and levels from 2 upwards that
    // are inserted below, and it creates dm.
    DataModuleTest::SetUp();
    // Rights are joined to actions by form and action name, not by the numbers 9010 to 9013,
    // because ON CONFLICT DO NOTHING may have kept an existing row with another number. An allow
    // value of 1 grants the action and 2 denies it.
    Sql(QStringLiteral(R"SQL(
      INSERT INTO "sa_SecurityLevel" VALUES (2, 'Office', NULL), (3, 'Field', NULL);
      INSERT INTO "sa_User" ("UserID", "UserName", "SecurityLevel") VALUES (2, 'office', 2), (3, 'field', 3);
      -- Some of the actions are among the program's own rows already.
      INSERT INTO "sa_SecurityAction" VALUES
        (9010, 'TMainFrm', 'OpenJobDetailsAction', 'Jobs'),
        (9011, 'TMainFrm', 'OpenSiteDetailsAction', 'Sites'),
        (9012, 'TMainFrm', 'OpenAssetDetailsAction', 'Assets'),
        (9013, 'TJobDetailsFrm', 'SaveJobAction', 'Save')
      ON CONFLICT DO NOTHING;
      INSERT INTO "sa_SecurityRight"
      SELECT r.level, a."ActionID", r.allow
      FROM (VALUES (2, 'TMainFrm', 'OpenJobDetailsAction', 2), (2, 'TMainFrm', 'OpenSiteDetailsAction', 1),
                   (2, 'TJobDetailsFrm', 'SaveJobAction', 2), (3, 'TMainFrm', 'OpenJobDetailsAction', 1))
           AS r(level, form, action, allow)
      JOIN "sa_SecurityAction" a ON a."FormName" = r.form AND a."ActionName" = r.action;
    )SQL"));
  }
  // Rights are the session's own user's: the server is told who that is, as
  // a login would.
  void LogInAs(int userId) {
    dm->ADOConnection->Exec(QStringLiteral("SELECT \"sa_Session_Register\"($1)"), {Int(userId)});
  }
};

TEST_P(RightsTest, OnlyAnAllowOfOneOrNoRowAllows) {
  const RightCase &c = GetParam();
  LogInAs(c.userId);
  EXPECT_EQ(dm->HasActionRight(QLatin1String(c.action), QLatin1String(c.form), c.userId), c.allowed);
  // The procedure's dataset must be closed again once the answer is read.
  EXPECT_FALSE(dm->GetAccessRightsForActionNameSP->Active());
  // HasMainFrmRight takes neither form nor user: it answers for the main form and the user given
  // to SetUserID, so cases on another form cannot be compared.
  if (QLatin1String(c.form) == QLatin1String("TMainFrm")) {
    dm->SetUserID(c.userId);
    EXPECT_EQ(dm->HasMainFrmRight(QLatin1String(c.action)), c.allowed);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RightsTest, ::testing::ValuesIn(kRightCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The session belongs to user 2, so asking about user 3, who exists, and user 99, who does not,
// raises in the same way and returns no answer.
TEST_F(RightsTest, AnotherUsersRightsAreRefused) {
  LogInAs(2);
  EXPECT_THROW(dm->HasActionRight(QStringLiteral("OpenJobDetailsAction"), QStringLiteral("TMainFrm"), 3),
               EDatabaseError);
  EXPECT_THROW(dm->HasActionRight(QStringLiteral("OpenJobDetailsAction"), QStringLiteral("TMainFrm"), 99),
               EDatabaseError);
}

// Level 2 has two rows on this form, a deny (2) for jobs and an allow (1) for sites. The asset
// action has no row and is left out, and SaveJobAction belongs to the other form.
TEST_F(RightsTest, FormRightsListTheRowsOfTheUsersLevel) {
  LogInAs(2);
  TADOStoredProc &sp = *dm->GetUserSecurityRightsSP;
  sp.Parameters().ParamByName(u"@UserID").SetValue(2);
  sp.Parameters().ParamByName(u"@FormName").SetValue(QStringLiteral("TMainFrm"));
  sp.Open();
  QStringList rows;
  for (sp.First(); !sp.Eof(); sp.Next())
    rows << sp.FieldByName(u"ActionName").AsString() + QLatin1Char('=') + sp.FieldByName(u"Allow").AsString();
  // The administrative rights are denied without a row.
  EXPECT_EQ(rows, (QStringList{QStringLiteral("OpenApplicationDetailsAction=2"), QStringLiteral("OpenJobDetailsAction=2"),
                               QStringLiteral("OpenSecurityAdminAction=2"),
                               QStringLiteral("OpenSiteDetailsAction=1"), QStringLiteral("OpenUserDetailsAction=2")}));
}

TEST_F(RightsTest, LinkCaptionsLookClickableOnlyWhenAllowed) {
  LogInAs(2);
  dm->SetUserID(2);
  QWidget form;
  QLabel caption(QStringLiteral("Supplier"), &form);
  dm->SetLinkLabelAccess(&caption, QStringLiteral("OpenSiteDetailsAction"));
  EXPECT_TRUE(caption.font().underline());
  EXPECT_EQ(caption.cursor().shape(), Qt::PointingHandCursor);
  // The same label is used again, so this call has to undo the underline and the cursor set by the
  // first one.
  dm->SetLinkLabelAccess(&caption, QStringLiteral("OpenJobDetailsAction"));
  EXPECT_FALSE(caption.font().underline());
  // The shape alone would not tell an arrow set on the label from no cursor of its own; the
  // attribute does.
  EXPECT_FALSE(caption.testAttribute(Qt::WA_SetCursor)) << "the default cursor";
  EXPECT_EQ(caption.cursor().shape(), Qt::ArrowCursor);
}

// --- program options ------------------------------------------------------------

class ProgramOptionsTest : public DataModuleTest {};

// Options come back as text whatever the column's type: booleans as "True" or "False", numbers as
// digits, and an option without a value as an empty string. The last case shows that the column
// name is matched without regard to case.
TEST_F(ProgramOptionsTest, SeededOptionsReadAsText) {
  const struct {
    const char *column;
    const char *text;
  } cases[] = {
      {"TrackChange", "True"},   {"AutoUpdate", "False"},   {"ConfirmSave", "False"},
      {"MaxSearchResults", "1000"}, {"RefreshDropDownList", "0"}, {"RoundingType", ""},
      {"AccountingPackage", ""}, {"HintVisibleTime", ""},  {"TenantLabel", "Tenant"},
      {"trackchange", "True"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(dm->GetProgramSetting(QLatin1String(c.column)), QLatin1String(c.text)) << c.column;
}

TEST_F(ProgramOptionsTest, TheRowIsReadOnceAndAChangeSavedElsewhereIsSeenAfterTheNextLogin) {
  EXPECT_EQ(dm->GetProgramSetting(QStringLiteral("MaxSearchResults")), QStringLiteral("1000"));
  Sql(QStringLiteral("UPDATE \"Plendrik\" SET \"MaxSearchResults\" = 250, \"SMTPServer\" = 'mail.example.org'"));
  EXPECT_EQ(dm->GetProgramSetting(QStringLiteral("MaxSearchResults")), QStringLiteral("1000")) << "kept";
  // Setting the same user id again is enough to drop the held row, so the id need not change for
  // the new values to be read.
  dm->SetUserID(dm->UserID);
  EXPECT_EQ(dm->GetProgramSetting(QStringLiteral("MaxSearchResults")), QStringLiteral("250"));
  EXPECT_EQ(dm->GetProgramSetting(QStringLiteral("SMTPServer")), QStringLiteral("mail.example.org"));
}

// The failed lookup must not spoil the module for the next one: a known option still reads
// normally afterwards.
TEST_F(ProgramOptionsTest, AMissingColumnRaises) {
  EXPECT_THROW(dm->GetProgramSetting(QStringLiteral("NoSuchOption")), EDatabaseError);
  EXPECT_EQ(dm->GetProgramSetting(QStringLiteral("MaxSearchResults")), QStringLiteral("1000"));
}

TEST_F(ProgramOptionsTest, DatedOptionIsWrittenToTheRowAndReadBack) {
  EXPECT_FALSE(dm->GetProgramDateSetting(QStringLiteral("NewsFeedSyncDate")).isValid());
  // The column keeps the day alone, so the time of 9:30 is lost and the text read back is
  // 2024-05-17.
  dm->SetProgramDateSetting(QStringLiteral("NewsFeedSyncDate"), QDateTime(QDate(2024, 5, 17), QTime(9, 30)));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"NewsFeedSyncDate\" FROM \"Plendrik\"")), QStringLiteral("2024-05-17"));
  EXPECT_EQ(dm->GetProgramDateSetting(QStringLiteral("NewsFeedSyncDate")).date(), QDate(2024, 5, 17));
  // The read above may be answered from the held row; after this call the date has to come from
  // the server.
  dm->ForgetProgramOptions();
  EXPECT_EQ(dm->GetProgramDateSetting(QStringLiteral("NewsFeedSyncDate")).date(), QDate(2024, 5, 17));
  // Other options of the row are untouched.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"MaxSearchResults\" FROM \"Plendrik\"")), QStringLiteral("1000"));
}

TEST_F(ProgramOptionsTest, AccountingPackageAndPriorityImageFollowTheRow) {
  EXPECT_FALSE(dm->HasAccountingPackage());
  EXPECT_EQ(dm->GetAccountingPackage(), 0);
  EXPECT_FALSE(dm->HasPriorityImage());
  // Two bytes are enough for HasPriorityImage to say yes: it reports that the column has data, not
  // that the data is a picture.
  Sql(QStringLiteral("UPDATE \"Plendrik\" SET \"AccountingPackage\" = 6, \"PriorityImage\" = '\\x00ff'::bytea"));
  dm->ForgetProgramOptions();
  EXPECT_TRUE(dm->HasAccountingPackage());
  EXPECT_EQ(dm->GetAccountingPackage(), 6);
  EXPECT_TRUE(dm->HasPriorityImage());
}

// The option is in seconds and the answer in milliseconds: 4 gives 4000, and with no option set
// the answer is 2500.
TEST_F(ProgramOptionsTest, HintTimeIsReadOnceInSeconds) {
  EXPECT_EQ(dm->GetHintVisibleTime(), 2500);
  Sql(QStringLiteral("UPDATE \"Plendrik\" SET \"HintVisibleTime\" = 4"));
  EXPECT_EQ(dm->GetHintVisibleTime(), 2500) << "held until cleared";
  // Two values are held here, the options row and the hint time worked out from it. Forgetting the
  // row and setting the time to 0 makes the next call read the option again.
  dm->ForgetProgramOptions();
  dm->SetHintVisibleTime(0);
  EXPECT_EQ(dm->GetHintVisibleTime(), 4000);
}

// Amounts are in units of a ten-thousandth, so 123401 is 12.3401. Without an option it rounds to
// the nearest cent, 12.34. Type 1 goes to the next cent upwards: 12.3401 becomes 12.35, while
// -12.3401 becomes -12.34, since upwards means towards the larger number and not away from zero.
TEST_F(ProgramOptionsTest, RoundingTypeIsHeldOnceKnown) {
  const TMoney amount = TMoney::FromUnits(123401); // 12.3401
  EXPECT_EQ(dm->RoundCurrency(amount), TMoney::FromUnits(123400)) << "no option: to the nearest cent";
  Sql(QStringLiteral("UPDATE \"Plendrik\" SET \"RoundingType\" = 1"));
  dm->ForgetProgramOptions();
  EXPECT_EQ(dm->RoundCurrency(amount), TMoney::FromUnits(123500)) << "asked again while empty";
  EXPECT_EQ(dm->RoundCurrency(-amount), TMoney::FromUnits(-123400));
  // Once a type has been read, even ForgetProgramOptions does not make RoundCurrency ask again, so
  // the change to 2 has no effect. An empty type is not held in this way, which is why the change
  // to 1 above was seen.
  Sql(QStringLiteral("UPDATE \"Plendrik\" SET \"RoundingType\" = 2"));
  dm->ForgetProgramOptions();
  EXPECT_EQ(dm->RoundCurrency(amount), TMoney::FromUnits(123500)) << "held for the rest of the run";
}

// --- the logged-in user -------------------------------------------------------------

class UserServicesTest : public DataModuleTest {};

// A null answer covers both a user without a contact (1) and a user who does not exist (77).
TEST_F(UserServicesTest, CompanyContactOfTheCurrentUser) {
  Sql(QStringLiteral("INSERT INTO \"sa_User\" (\"UserID\", \"UserName\", \"CompanyContactID\") VALUES (2, 'ctan', 42)"));
  const struct {
    int userId;
    QVariant contact;
  } cases[] = {{2, 42}, {1, QVariant()}, {77, QVariant()}};
  for (const auto &c : cases) {
    dm->SetUserID(c.userId);
    const QVariant got = dm->GetCompanyContactID();
    EXPECT_EQ(got.isNull(), c.contact.isNull()) << c.userId;
    if (!c.contact.isNull()) {
      EXPECT_EQ(got.toInt(), c.contact.toInt());
    }
    EXPECT_FALSE(dm->sa_UserDetailsSP->Active());
  }
}

// The user procedure leaves out the password and failed-login columns, so a form that edits and
// posts the row neither sees the hash nor overwrites it. The stored hash is compared as text
// before and after the save. Cost 4 is the lowest that pgcrypto takes for this method, which keeps
// the test quick.
TEST_F(UserServicesTest, TheUserRowCarriesNoPasswordHashAndSavesWithoutLosingIt) {
  Sql(QStringLiteral("UPDATE \"sa_User\" SET \"Password\" = crypt('s3cret', gen_salt('bf', 4)) WHERE \"UserID\" = 1"));
  const QString hash = Scalar(QStringLiteral("SELECT \"Password\" FROM \"sa_User\" WHERE \"UserID\" = 1"));
  TADOStoredProc &sp = *dm->sa_UserDetailsSP;
  sp.Parameters().ParamByName(u"@UserID").SetValue(1);
  sp.Open();
  // An ASSERT, because the edit below needs a current row.
  ASSERT_EQ(sp.RecordCount(), 1);
  EXPECT_EQ(sp.FindField(u"Password"), nullptr);
  EXPECT_EQ(sp.FindField(u"FailedLoginCount"), nullptr);
  sp.Edit();
  sp.FieldByName(u"RecordLockedBy").SetValue(QStringLiteral("admin"));
  sp.Post();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"RecordLockedBy\" FROM \"sa_User\" WHERE \"UserID\" = 1")),
            QStringLiteral("admin"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Password\" FROM \"sa_User\" WHERE \"UserID\" = 1")), hash);
}

// The name is built from first and last name, with nulls treated unevenly: a missing first name
// keeps the space, giving " Okoro", while a missing last name leaves none, giving "Mei". A user
// without a contact has an empty name, and a null "Controller" counts as false.
TEST_F(UserServicesTest, ContactNameAndControllerFlag) {
  Sql(QStringLiteral(R"SQL(
    INSERT INTO "Company" ("CompanyID", "CompanyName") VALUES (900, 'Facilities Co');
    INSERT INTO "CompanyContact" ("CompanyContactID", "CompanyID", "FirstName", "LastName", "Controller")
    VALUES (901, 900, 'Ana', 'Silva', true), (902, 900, NULL, 'Okoro', NULL), (903, 900, 'Mei', NULL, false);
    INSERT INTO "sa_User" ("UserID", "UserName", "CompanyContactID")
    VALUES (2, 'asilva', 901), (3, 'okoro', 902), (4, 'mei', 903), (5, 'nobody', NULL);
  )SQL"));
  const struct {
    int userId;
    const char *name;
    bool controller;
  } cases[] = {{2, "Ana Silva", true}, {3, " Okoro", false}, {4, "Mei", false}, {5, "", false}};
  for (const auto &c : cases) {
    dm->SetUserID(c.userId);
    EXPECT_EQ(dm->GetContactName(), QLatin1String(c.name)) << c.userId;
    EXPECT_EQ(dm->GetIsController(), c.controller) << c.userId;
  }
}

TEST_F(UserServicesTest, TrackLoginRecordsTheSessionsUser) {
  Sql(QStringLiteral("INSERT INTO \"sa_User\" (\"UserID\", \"UserName\") VALUES (2, 'rkhan')"));
  // Before a login the server knows no user to record.
  dm->SetUserID(2);
  // SetUserID tells the module alone who the user is. The server knows nobody until
  // sa_Session_Register runs on this connection, so the call raises.
  EXPECT_THROW(dm->TrackLogin(), EDatabaseError);

  dm->ADOConnection->Exec(QStringLiteral("SELECT \"sa_Session_Register\"(2)"));
  dm->TrackLogin();
  dm->TrackLogin();
  // Nobody records a login for someone else.
  dm->SetUserID(1);
  // The module now says user 1 while the session is still user 2's, so the server refuses. The
  // count at the end checks that no row was left for user 1.
  EXPECT_THROW(dm->TrackLogin(), EDatabaseError);

  TADOStoredProc history;
  history.SetConnection(dm->ADOConnection);
  // The ";1" suffix is accepted as part of a procedure name.
  history.SetProcedureName(QStringLiteral("sa_User_LoginHistory_ByUserID;1"));
  history.Parameters().ParamByName(u"@UserID").SetValue(2);
  history.Open();
  // Two rows for the two successful calls: the refused first attempt for user 2 left none.
  EXPECT_EQ(history.RecordCount(), 2);
  EXPECT_EQ(history.FieldByName(u"Area").AsString(), QStringLiteral("Desktop"));
  EXPECT_FALSE(history.FieldByName(u"LoginDateTime").IsNull());
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_UserLoginHistory\" WHERE \"UserID\" = 1")),
            QStringLiteral("0"));
}

// --- forms, procedures and links ---------------------------------------------------

class LookupServicesTest : public DataModuleTest {};

// Collects the addresses that would have been opened. QDesktopServices calls its handler by slot
// name through the meta-object, so the class needs Q_OBJECT, and the .moc file is included below
// because the class is declared in a source file.
class UrlCatcher : public QObject {
  Q_OBJECT
public:
  QStringList opened;
public Q_SLOTS:
  void open(const QUrl &url) { opened.append(url.toString()); }
};

TEST_F(LookupServicesTest, FormIdByCaption) {
  // The job form's own definition makes way for this one.
  Sql(QStringLiteral("DELETE FROM \"sa_SearchForm\" WHERE \"FormCaption\" = 'Job Details'"));
  Sql(QStringLiteral("INSERT INTO \"sa_SearchForm\" VALUES (14, 'Job Details'), (15, 'Sample Details')"));
  EXPECT_EQ(dm->GetFormIDByCaption(QStringLiteral("Sample Details")), 15);
  EXPECT_EQ(dm->GetFormIDByCaption(QStringLiteral("Job Details")), 14);
  // An unknown caption raises, so a caller never gets a form number that stands for "not found".
  EXPECT_THROW(dm->GetFormIDByCaption(QStringLiteral("No Such Form")), EDatabaseError);
}

// The leading @ is optional, the ";1" suffix is ignored and the parameter matches in either case,
// but the procedure name must match exactly, so sa_getnextid is not found. Input-output parameters
// count, result columns do not. The last name would answer true if it were joined into the SQL
// text and not passed as a value.
TEST_F(LookupServicesTest, ParameterExistsAsksTheCatalogue) {
  const struct {
    const char *procedure;
    const char *parameter;
    bool exists;
  } cases[] = {
      {"sa_GetNextID", "@IDName", true},
      {"sa_GetNextID;1", "@idname", true},
      {"sa_GetNextID", "IDValue", true}, // input-output
      {"sa_GetNextID", "@Message", false},
      {"Security_AccessRights_ForUserID", "@ActionName", false}, // a result column
      {"Plendrik_Details", "@PlendrikID", false},
      {"No_Such_Procedure", "@IDName", false},
      {"sa_getnextid", "@IDName", false},
      {"sa_GetNextID') OR true --", "@IDName", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(dm->CheckParameterExists(QLatin1String(c.procedure), QLatin1String(c.parameter)), c.exists)
        << c.procedure << " " << c.parameter;
}

TEST_F(LookupServicesTest, MapLinkOpensOnlyAConfiguredWebAddress) {
  // Desktop services hand these schemes to the catcher instead of a browser.
  UrlCatcher catcher;
  QStringList &opened = catcher.opened;
  // "file" is caught as well, so that an attempt to open a local path would show up in the list
  // and not reach the desktop.
  const char *schemes[] = {"http", "https", "file"};
  for (const char *scheme : schemes)
    QDesktopServices::setUrlHandler(QLatin1String(scheme), &catcher, "open");

  dm->OpenMapLink(1, 2, 3);
  EXPECT_TRUE(opened.isEmpty()) << "MAPURL is empty";

  const struct {
    const char *mapUrl;
    const char *expected; // empty: nothing opened
  } cases[] = {
      {"https://maps.example.org/plan", "https://maps.example.org/plan?s=12&b=0&r=345"},
      {"http://intranet/map", "http://intranet/map?s=12&b=0&r=345"},
      {"file:///usr/bin/xterm", ""},
  };
  for (const auto &c : cases) {
    // The catcher adds to its list, so the addresses of the case before have to go first.
    opened.clear();
    settings->SetStringSetting(1, QLatin1String(c.mapUrl));
    // The three numbers become s, b and r in the query. A zero is sent as it is, "b=0", and not
    // left out.
    dm->OpenMapLink(12, 0, 345);
    EXPECT_EQ(opened, *c.expected ? QStringList{QLatin1String(c.expected)} : QStringList{}) << c.mapUrl;
  }
  // Handlers are registered for the whole process, while the catcher lives only as long as this
  // test.
  for (const char *scheme : schemes)
    QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

// The account tables come with purchasing; a stand-in shows what is sent.
TEST_F(LookupServicesTest, AccountCodeSendsNoSupplierOrDebtorForZero) {
  // Returns its four inputs joined by bars. concat_ws skips nulls, so each one is first turned
  // into the word 'null'; otherwise the positions would shift and a missing supplier would look
  // like a missing debtor.
  Sql(QStringLiteral(R"SQL(
    CREATE OR REPLACE FUNCTION "Account_CalculateAccountCode"(
      "ServiceTypeID" integer, "SiteID" integer DEFAULT NULL, "SupplierID" integer DEFAULT NULL,
      "DebtorID" integer DEFAULT NULL, "Code" INOUT varchar(100) DEFAULT NULL)
    LANGUAGE sql AS $$
      SELECT concat_ws('|', coalesce($1::text, 'null'), coalesce($2::text, 'null'),
                       coalesce($3::text, 'null'), coalesce($4::text, 'null'))::varchar
    $$;
  )SQL"));
  // Zero becomes null for the supplier and the debtor but stays 0 for the service type and the
  // site: 5, 0, 3, 0 is sent as "5|0|3|null".
  const struct {
    int serviceType, site, supplier, debtor;
    const char *sent;
  } cases[] = {
      {5, 7, 0, 12, "5|7|null|12"},
      {5, 0, 3, 0, "5|0|3|null"},
      {0, 0, 0, 0, "0|0|null|null"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(dm->CalculateAccountCode(c.serviceType, c.site, c.supplier, c.debtor), QLatin1String(c.sent));
}

#include "DataModuleTest.moc"

// --- calls on the main connection ----------------------------------------------

TEST_F(DataModuleTest, ProcedureInstalledAnswersFromTheCatalogueAndTakesNoNameAsSql) {
  EXPECT_TRUE(dm->ProcedureInstalled(QStringLiteral("sa_GetNextID")));
  EXPECT_FALSE(dm->ProcedureInstalled(QStringLiteral("No_Such_Procedure")));
  // A name with a quote and a second statement in it is looked up as a plain name and simply not
  // found.
  EXPECT_FALSE(dm->ProcedureInstalled(QStringLiteral("sa_GetNextID\"(); SELECT (\"x")));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM pg_proc WHERE proname = 'sa_GetNextID'")), QStringLiteral("1"));
}

TEST_F(DataModuleTest, CommittedCallRunsAtOnceOnTheMainConnectionAndRefusesAMisspeltInput) {
  // The reset empties "sa_NextID", so the test relies on no fixed start: it takes the first number
  // and expects the second call to give one more.
  const qint64 before =
      dm->CommittedCall(QStringLiteral("sa_GetNextID"), {{"IDName", QStringLiteral("sa_SecurityLevel")}})
          .Out<qint64>(QStringLiteral("IDValue"));
  EXPECT_EQ(dm->CommittedCall(QStringLiteral("sa_GetNextID"), {{"IDName", QStringLiteral("sa_SecurityLevel")}})
                .Out<qint64>(QStringLiteral("IDValue")),
            before + 1)
      << "each call is committed at once";
  // Caught by hand, not with EXPECT_THROW, because the message has to name the wrong input;
  // ADD_FAILURE covers the case where nothing is thrown.
  try {
    dm->CommittedCall(QStringLiteral("sa_GetNextID"), {{"IDNames", QStringLiteral("sa_SecurityLevel")}});
    ADD_FAILURE() << "a misspelt input is refused";
  } catch (const EDatabaseError &e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("IDNames"))) << e.Message().toStdString();
  }
}
