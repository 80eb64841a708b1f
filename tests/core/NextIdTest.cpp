#include "ADODataSet.h"
#include "DataModuleFixture.h"
#include "Exceptions.h"
#include "LoginFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <latch>
#include <set>
#include <thread>

class NextIdTest : public DataModuleTest {};

TEST_F(NextIdTest, EachNameCountsOnByItself) {
  const int job1 = dm->GetNextID(QStringLiteral("Job"));
  const int comment1 = dm->GetNextID(QStringLiteral("Comment"));
  const int job2 = dm->GetNextID(QStringLiteral("Job"));
  const int comment2 = dm->GetNextID(QStringLiteral("Comment"));
  EXPECT_EQ(job1, 1);
  EXPECT_EQ(job2, 2);
  EXPECT_EQ(comment1, 1);
  EXPECT_EQ(comment2, 2);
}

TEST_F(NextIdTest, FirstKeyOfATableStartsAboveItsRows) {
  Sql(QStringLiteral("INSERT INTO \"sa_User\" (\"UserID\", \"UserName\") VALUES (57, 'kdunn')"));
  Sql(QStringLiteral("INSERT INTO \"LU_Function\" VALUES (-3, 'Negative')"));
  const struct {
    const char *name;
    int first;
  } cases[] = {
      {"sa_User", 58},             // integer key with rows
      {"sa_SecurityLevel", 2},     // the seeded level 1
      {"LU_Function", 1},          // only a key below zero
      {"sa_DefaultField", 1},      // empty table
      {"sa_ProgramSetting", 1},    // a key of several columns
  };
  for (const auto &c : cases)
    EXPECT_EQ(dm->GetNextID(QString::fromUtf8(c.name)), c.first) << c.name;
  // A name that is no table's, and was not declared, gets no key, nor a
  // row or a sequence.
  for (const char *name : {"sa_User ", "SA_USER", "NoSuchTable", "sa_User\"; DROP TABLE \"sa_NextID\"; --"}) {
    EXPECT_THROW(dm->GetNextID(QString::fromUtf8(name)), EDatabaseError) << name;
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM pg_class WHERE relname = 'sa_NextID_' || md5($1)"),
                     {Text(QString::fromUtf8(name))}),
              QStringLiteral("0"))
        << name;
  }
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_NextID\"")), QString::number(std::size(cases)));
  // Later keys go on from the first, whatever the table holds by then.
  Sql(QStringLiteral("INSERT INTO \"sa_User\" (\"UserID\", \"UserName\") VALUES (90, 'pnair')"));
  EXPECT_EQ(dm->GetNextID(QStringLiteral("sa_User")), 59);
}

TEST_F(NextIdTest, AnEmptyNameIsRefused) {
  EXPECT_THROW(dm->GetNextID(QString()), EDatabaseError);
  EXPECT_THROW(dm->GetNextID(QStringLiteral("")), EDatabaseError);
  // The procedure is usable again after a refusal.
  EXPECT_EQ(dm->GetNextID(QStringLiteral("Job")), 1);
}

// Eight users taking keys of one name at the same moment, the first of them
// creating the name's row: every key is handed out exactly once.
TEST_F(NextIdTest, ConcurrentConnectionsNeverGetTheSameKey) {
  constexpr int kThreads = 8;
  constexpr int kKeysEach = 250;
  // A key name of no table: the owner declares it, without its sequence.
  Sql(QStringLiteral("INSERT INTO \"sa_NextID\" (\"IDName\", \"IDValue\") VALUES ('WorkOrder', 0)"));
  std::vector<std::vector<int>> keys(kThreads);
  std::vector<std::string> errors(kThreads);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  const QString connStr = ConnStr();
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      try {
        TADOConnection conn;
        conn.SetConnectionString(connStr);
        conn.Open();
        TADOStoredProc proc;
        proc.SetConnection(&conn);
        proc.SetProcedureName(QStringLiteral("sa_GetNextID;1"));
        start.arrive_and_wait();
        for (int i = 0; i < kKeysEach; ++i) {
          proc.Parameters().ParamByName(u"@IDName").SetValue(QStringLiteral("WorkOrder"));
          proc.Parameters().ParamByName(u"@IDValue").Unassign();
          proc.ExecProc();
          keys[size_t(t)].push_back(proc.Parameters().ParamByName(u"@IDValue").Value().toInt());
        }
      } catch (const std::exception &e) {
        errors[size_t(t)] = e.what();
      }
    });
  for (std::thread &t : threads)
    t.join();

  std::set<int> all;
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(errors[size_t(t)], "");
    // Each connection sees its own keys rise.
    EXPECT_TRUE(std::is_sorted(keys[size_t(t)].begin(), keys[size_t(t)].end()));
    all.insert(keys[size_t(t)].begin(), keys[size_t(t)].end());
  }
  EXPECT_EQ(all.size(), size_t(kThreads * kKeysEach));
  EXPECT_EQ(*all.begin(), 1);
  EXPECT_EQ(*all.rbegin(), kThreads * kKeysEach);
}

// Keys rise across connections in the order they are taken, and a key taken
// in a transaction that rolled back is not handed out again.
TEST_F(NextIdTest, KeysRiseAcrossConnectionsAndSurviveARollback) {
  TADOConnection other;
  other.SetConnectionString(ConnStr());
  other.Open();
  TADOStoredProc proc;
  proc.SetConnection(&other);
  proc.SetProcedureName(QStringLiteral("sa_GetNextID;1"));
  const auto otherKey = [&] {
    proc.Parameters().ParamByName(u"@IDName").SetValue(QStringLiteral("Job"));
    proc.Parameters().ParamByName(u"@IDValue").Unassign();
    proc.ExecProc();
    return proc.Parameters().ParamByName(u"@IDValue").Value().toInt();
  };
  std::vector<int> keys;
  for (int i = 0; i < 3; ++i) {
    keys.push_back(dm->GetNextID(QStringLiteral("Job")));
    keys.push_back(otherKey());
  }
  EXPECT_EQ(keys, (std::vector<int>{1, 2, 3, 4, 5, 6}));

  other.BeginTrans();
  const int undone = otherKey();
  other.RollbackTrans();
  EXPECT_GT(dm->GetNextID(QStringLiteral("Job")), undone);
}

// Keys are bigint: a name goes on past the largest integer, whether its key
// was set there by hand or its sequence got there.
TEST_F(NextIdTest, KeysGoOnPastTheIntegerRange) {
  const QString next = QStringLiteral("SELECT \"IDValue\" FROM \"sa_GetNextID\"('Job')");
  Sql(QStringLiteral("INSERT INTO \"sa_NextID\" (\"IDName\", \"IDValue\") VALUES ('Job', 2147483646)"));
  EXPECT_EQ(Scalar(next), QStringLiteral("2147483647"));
  EXPECT_EQ(Scalar(next), QStringLiteral("2147483648"));
  Sql(QStringLiteral("UPDATE \"sa_NextID\" SET \"IDValue\" = 9000000000 WHERE \"IDName\" = 'Job'"));
  EXPECT_EQ(Scalar(next), QStringLiteral("9000000001"));
}

// The program takes such a key whole, as the record forms' New does.
TEST_F(NextIdTest, TheProgramTakesKeysPastTheIntegerRange) {
  Sql(QStringLiteral("INSERT INTO \"sa_NextID\" (\"IDName\", \"IDValue\") VALUES ('Job', 2147483647)"));
  EXPECT_EQ(dm->GetNextID(QStringLiteral("Job")), Q_INT64_C(2147483648));
  EXPECT_EQ(dm->GetNextID(QStringLiteral("Job")), Q_INT64_C(2147483649));
}

// Every key sequence (the identities' and the key names' own) is as wide as
// a bigint, so a table added later cannot bring a narrower one.
TEST_F(NextIdTest, EverySequenceAndIdentityIsBigint) {
  dm->GetNextID(QStringLiteral("Job"));
  EXPECT_EQ(Scalar(QStringLiteral(
                "SELECT string_agg(s.seqrelid::regclass::text, ', ' ORDER BY 1) FROM pg_sequence s "
                "WHERE s.seqtypid <> 'bigint'::regtype "
                "  AND (s.seqrelid IN (SELECT x.\"IDSequence\" FROM \"sa_NextID\" x) "
                "    OR EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_class'::regclass "
                "                 AND d.objid = s.seqrelid AND d.deptype IN ('i', 'a')))")),
            QStringLiteral("<null>"));
  EXPECT_EQ(Scalar(QStringLiteral(
                "SELECT string_agg(format('%s.%s', a.attrelid::regclass, a.attname), ', ' ORDER BY 1) "
                "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                "JOIN pg_namespace n ON n.oid = c.relnamespace "
                "WHERE n.nspname = 'public' AND a.attidentity <> '' AND a.atttypid <> 'bigint'::regtype")),
            QStringLiteral("<null>"));
  // A column that refers to such a key holds all of it.
  EXPECT_EQ(Scalar(QStringLiteral(
                "SELECT string_agg(format('%s.%s', a.attrelid::regclass, a.attname), ', ' ORDER BY 1) "
                "FROM pg_constraint c "
                "JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = ANY (c.conkey) "
                "JOIN pg_attribute k ON k.attrelid = c.confrelid "
                "  AND k.attnum = c.confkey[array_position(c.conkey, a.attnum)] "
                "WHERE c.contype = 'f' AND c.connamespace = 'public'::regnamespace "
                "  AND k.atttypid = 'bigint'::regtype AND a.atttypid <> 'bigint'::regtype")),
            QStringLiteral("<null>"));
}

// A key the server's own functions take from "sa_GetNextID" for a table
// (the name is the table's, the key its single-column primary key) goes
// past the integer range like every key of a name, so the column holds a
// bigint; the columns referring to it are held to that by the test above.
// Found in the functions' bodies, so a function written later is covered.
TEST_F(NextIdTest, KeysTheServerTakesForATableAreBigint) {
  const QString narrowKeys = QStringLiteral(
      "SELECT string_agg(DISTINCT format('%s.%I', c.oid::regclass, a.attname), ', ') "
      "FROM pg_proc p "
      "CROSS JOIN LATERAL regexp_matches(p.prosrc, 'sa_GetNextID\"?\\s*\\(\\s*''([^'']+)''', 'g') m "
      "JOIN pg_class c ON c.relname = m[1] AND c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p') "
      "JOIN pg_index i ON i.indrelid = c.oid AND i.indisprimary AND i.indnatts = 1 "
      "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = i.indkey[0] "
      "WHERE p.pronamespace = 'public'::regnamespace "
      "  AND a.atttypid IN ('smallint'::regtype, 'integer'::regtype)");
  EXPECT_EQ(Scalar(narrowKeys), QStringLiteral("<null>"));

  // The rule finds what it is about: a function written later that takes an
  // integer table's key (tried in a transaction that leaves nothing behind).
  TADOConnection c;
  c.SetConnectionString(ConnStr());
  c.Open();
  c.BeginTrans();
  c.Execute(QStringLiteral("CREATE TABLE \"NarrowKeyProbe\" (\"NarrowKeyProbeID\" integer PRIMARY KEY)"));
  c.Execute(QStringLiteral("CREATE FUNCTION \"NarrowKeyProbe_Insert\"() RETURNS void LANGUAGE sql AS "
                           "$$ INSERT INTO \"NarrowKeyProbe\" VALUES (\"sa_GetNextID\"('NarrowKeyProbe')) $$"));
  const PgResult found = c.Exec(narrowKeys);
  c.RollbackTrans();
  ASSERT_EQ(found.Rows(), 1);
  EXPECT_EQ(QString::fromUtf8(found.Value(0, 0)), QStringLiteral("\"NarrowKeyProbe\".\"NarrowKeyProbeID\""));
}

// The key names the program takes keys of: "GetNextID" with a name written
// out, and the tables of record forms, child lists and check lists, whose
// New takes a key of their TableName or LinkTable. Read from the sources, so
// a form written later is covered.
QStringList keyNamesTheProgramTakes() {
  static const QRegularExpression taken(QStringLiteral(
      R"re((?:GetNextID\(|\bTableName\s*=\s*|\bLinkTable\s*=\s*)(?:S|QStringLiteral)\("([A-Za-z_][A-Za-z0-9_]*)"\))re"));
  QStringList names;
  const QDir root(QStringLiteral(TAVIMOR_SOURCE_DIR));
  for (const QString &folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (folder == QLatin1String("tests") || folder == QLatin1String("bench") || folder.startsWith(QLatin1String("build")))
      continue;
    QDirIterator it(root.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile file(it.next());
      if (!file.open(QIODevice::ReadOnly))
        continue;
      for (const QRegularExpressionMatch &m : taken.globalMatch(QString::fromUtf8(file.readAll())))
        if (!names.contains(m.captured(1)))
          names << m.captured(1);
    }
  }
  return names;
}

// Keys the program takes that are still integer, each to be widened with
// the columns and functions that carry it, in their creates.
// The list only shrinks: a key widened leaves it, and no key joins it.
const char *const kProgramKeysNotYetWide[] = {
    "AssetCertificate.AssetCertificateID", "AssetComponent.AssetComponentID", "AssetDeprRate.AssetDeprRateID",
    "AssetReading.AssetReadingID", "AssetReadingValue.AssetReadingValueID",
    "AssetTypeDeficiency.AssetTypeDeficiencyID", "AssetTypeDeprSchedule.AssetTypeDeprScheduleID",
    "AssetTypeDeprScheduleCondition.AssetTypeDeprScheduleConditionID",
    "AssetTypeDeprScheduleRate.AssetTypeDeprScheduleRateID", "AssetTypeFrequency.AssetTypeFrequencyID",
    "AssetTypeFrequencyCheck.AssetTypeFrequencyCheckID", "AssetTypeImport.AssetTypeImportID",
    "AssetTypeJSA.AssetTypeJSAID", "Comment.CommentID", "Company.CompanyID", "CompanyAddress.CompanyAddressID",
    "CompanyComment.CompanyCommentID", "CompanyCompType.CompanyCompTypeID", "CompanyContact.CompanyContactID",
    "CompanyContactAuthorisation.CompanyContactAuthorisationID", "CompanyContactLeave.CompanyContactLeaveID",
    "CompanyContactRole.CompanyContactRoleID", "CompanyContactTraining.CompanyContactTrainingID",
    "CompanyCostType.CompanyCostTypeID", "CompanyCostTypeRate.CompanyCostTypeRateID",
    "CompanyDepartment.CompanyDepartmentID", "CompanyRegion.CompanyRegionID",
    "CompanySupplier.CompanySupplierID", "CompanyTenant.CompanyTenantID", "CompanyWorkType.CompanyWorkTypeID",
    "CompanyWorkTypeDate.CompanyWorkTypeDateID", "CompanyWorkTypeDateRate.CompanyWorkTypeDateRateID",
    "Contract.ContractID",
    "DocumentContentType.DocumentContentTypeID", "DocumentKeyword.DocumentKeywordID",
    "DocumentUsage.DocumentUsageID", "Inventory.InventoryID", "Key.KeyID",
    "KeyApprovalContact.KeyApprovalContactID", "KeyContact.KeyContactID", "KeyLock.KeyLockID",
    "LU_AssetType.AssetTypeID", "LU_AssetTypeField.AssetTypeFieldID",
    "LU_AssetTypeFieldValue.AssetTypeFieldValueID", "LU_JobStatus.JobStatusID",
    "LU_JobStatusReport.JobStatusReportID", "LU_JobType.JobTypeID", "LU_JobTypeContact.JobTypeContactID",
    "LU_JobTypeField.JobTypeFieldID", "LU_JobTypeFieldValue.JobTypeFieldValueID", "LU_RoomType.RoomTypeID",
    "LU_RoomTypeField.RoomTypeFieldID", "LU_RoomTypeFieldValue.RoomTypeFieldValueID",
    "LU_ServiceType.ServiceTypeID", "Lock.LockID", "Site.SiteID", "SiteAuthorisation.SiteAuthorisationID",
    "SiteBuilding.SiteBuildingID", "SiteBuildingCompany.SiteBuildingCompanyID",
    "SiteBuildingLevel.SiteBuildingLevelID", "SiteBuildingLevelRoom.SiteBuildingLevelRoomID",
    "SiteComments.SiteCommentID", "SiteContact.SiteContactID", "SiteCosts.SiteCostID",
    "SiteTenancy.SiteTenancyID", "Store.StoreID", "StorePosition.StorePositionID", "Survey.SurveyID",
    "sa_SecurityLevel.SecurityLevel"};

// The same holds for the keys the program takes for a table: the column
// of its single-column primary key holds a bigint.
TEST_F(NextIdTest, KeysTheProgramTakesForATableAreBigint) {
  const QStringList names = keyNamesTheProgramTakes();
  // The scan finds what it is about: a form's table, a child list's, and a
  // name written out.
  for (const char *name : {"Job", "CompanyContactLeave", "Account"})
    ASSERT_TRUE(names.contains(QLatin1String(name))) << name;
  const QStringList narrow =
      Scalar(QStringLiteral("SELECT string_agg(DISTINCT c.relname || '.' || a.attname, ',') "
                            "FROM unnest(string_to_array($1, ',')) n(name) "
                            "JOIN pg_class c ON c.relname = n.name AND c.relnamespace = 'public'::regnamespace "
                            "  AND c.relkind IN ('r', 'p') "
                            "JOIN pg_index i ON i.indrelid = c.oid AND i.indisprimary AND i.indnatts = 1 "
                            "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = i.indkey[0] "
                            "WHERE a.atttypid IN ('smallint'::regtype, 'integer'::regtype)"),
             {SqlParam::Text(names.join(QLatin1Char(',')).toUtf8())})
          .split(QLatin1Char(','));
  QStringList listed;
  for (const char *key : kProgramKeysNotYetWide)
    listed << QLatin1String(key);
  QStringList newlyNarrow, widened;
  for (const QString &key : narrow)
    if (key != QLatin1String("<null>") && !listed.contains(key))
      newlyNarrow << key;
  for (const QString &key : listed)
    if (!narrow.contains(key))
      widened << key;
  EXPECT_EQ(newlyNarrow.join(QStringLiteral(", ")).toStdString(), "") << "keys the program takes that are integer";
  EXPECT_EQ(widened.join(QStringLiteral(", ")).toStdString(), "") << "widened: take them off the list";
}

// A key that is bigint is bigint wherever it is carried under its own name:
// a column of a table or row type, a function's parameter or result column.
// An integer one in between fails only when a key beyond the integer range
// passes through it, long after the table was widened, so the catalogue is
// searched for every key whose table holds it as bigint.
TEST_F(NextIdTest, AWideKeyIsWideWhereverItIsCarriedByName) {
  const QString narrowCarriers = QStringLiteral(
      "WITH wide AS ("
      "  SELECT DISTINCT a.attname FROM pg_index i "
      "  JOIN pg_class c ON c.oid = i.indrelid AND c.relnamespace = 'public'::regnamespace "
      "  JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = i.indkey[0] "
      "  WHERE i.indisprimary AND i.indnatts = 1 AND a.atttypid = 'bigint'::regtype) "
      "SELECT string_agg(x, ', ' ORDER BY x) FROM ("
      "  SELECT format('%s.%I', a.attrelid::regclass, a.attname) AS x FROM pg_attribute a "
      "  JOIN pg_class c ON c.oid = a.attrelid AND c.relnamespace = 'public'::regnamespace "
      "  WHERE c.relkind IN ('r', 'p', 'v', 'm', 'c') AND a.attnum > 0 AND NOT a.attisdropped "
      "    AND a.atttypid IN ('smallint'::regtype, 'integer'::regtype) AND a.attname IN (SELECT attname FROM wide) "
      "  UNION "
      "  SELECT format('%s %s', p.oid::regprocedure, quote_ident(arg.name)) FROM pg_proc p "
      "  CROSS JOIN LATERAL unnest(coalesce(p.proallargtypes, p.proargtypes::oid[]), p.proargnames) AS arg(type, name) "
      "  WHERE p.pronamespace = 'public'::regnamespace "
      "    AND arg.type IN ('smallint'::regtype, 'integer'::regtype) AND arg.name IN (SELECT attname FROM wide)) f");
  EXPECT_EQ(Scalar(narrowCarriers), QStringLiteral("<null>"));

  // The rule finds what it is about: a function written later that takes a
  // purchase order's key as an integer (tried in a transaction that leaves
  // nothing behind).
  TADOConnection c;
  c.SetConnectionString(ConnStr());
  c.Open();
  c.BeginTrans();
  c.Execute(QStringLiteral("CREATE FUNCTION \"NarrowKeyProbe\"(\"PurchaseOrderID\" integer) RETURNS void "
                           "LANGUAGE sql AS $$ SELECT $$"));
  const PgResult found = c.Exec(narrowCarriers);
  c.RollbackTrans();
  ASSERT_EQ(found.Rows(), 1);
  EXPECT_EQ(QString::fromUtf8(found.Value(0, 0)), QStringLiteral("\"NarrowKeyProbe\"(integer) \"PurchaseOrderID\""));
}

// A name's key set by hand (moved on past keys loaded from elsewhere) is
// where its next key goes on from.
TEST_F(NextIdTest, AKeySetByHandTakesEffect) {
  EXPECT_EQ(dm->GetNextID(QStringLiteral("Job")), 1);
  Sql(QStringLiteral("UPDATE \"sa_NextID\" SET \"IDValue\" = 500 WHERE \"IDName\" = 'Job'"));
  EXPECT_EQ(dm->GetNextID(QStringLiteral("Job")), 501);
  EXPECT_EQ(dm->GetNextID(QStringLiteral("Job")), 502);
  Sql(QStringLiteral("INSERT INTO \"sa_NextID\" (\"IDName\", \"IDValue\") VALUES ('Comment', 70)"));
  EXPECT_EQ(dm->GetNextID(QStringLiteral("Comment")), 71);
}

namespace {

// The contract as a user of the program meets it: sessions of the client
// role, logged in, taking keys through the key procedure at the same time.
struct KeyContractCase {
  const char *label;
  const char *name;
  const char *before;   // run by the owner first, or nullptr
  int sessions;         // sessions taking keys at once
  bool rolledBackFirst; // a key is first taken in a transaction that rolls back
  int first;            // the first key kept
};

const char *const kDeclareWorkOrder = "INSERT INTO \"sa_NextID\" (\"IDName\", \"IDValue\") VALUES ('WorkOrder', 0)";

const KeyContractCase kKeyContract[] = {
    // A key name that is not a table's, declared by the owner as a row.
    {"FreshName", "WorkOrder", kDeclareWorkOrder, 1, false, 1},
    {"TableWithRows", "LU_Function", "INSERT INTO \"LU_Function\" VALUES (40, 'Forty'), (7, 'Seven')", 1, false, 41},
    {"TwoSessionsMakeANameAtOnce", "WorkOrder", kDeclareWorkOrder, 2, false, 1},
    {"TwoSessionsMakeATableAtOnce", "LU_Function", "INSERT INTO \"LU_Function\" VALUES (40, 'Forty')", 2, false, 41},
    // The name's first key (1, 41) is taken before, outside a transaction.
    {"AfterARollback", "WorkOrder",
     "INSERT INTO \"sa_NextID\" (\"IDName\", \"IDValue\") VALUES ('WorkOrder', 0); SELECT \"sa_GetNextID\"('WorkOrder')",
     1, true, 3},
    {"AfterARollbackOnATable", "LU_Function",
     "INSERT INTO \"LU_Function\" VALUES (40, 'Forty'); SELECT \"sa_GetNextID\"('LU_Function')", 2, true, 43},
};

const QString kKeyUser = QStringLiteral("keytaker");
const QString kKeyPassword = QStringLiteral("Keys#2468");

int takeKey(TADOStoredProc &proc, const QString &name) {
  proc.Parameters().ParamByName(u"@IDName").SetValue(name);
  proc.Parameters().ParamByName(u"@IDValue").Unassign();
  proc.ExecProc();
  return proc.Parameters().ParamByName(u"@IDValue").Value().toInt();
}

} // namespace

// Sessions of the client role, of a user of the administrators' level.
class KeySessions : public LoginFixture {
protected:
  void SetUp() override {
    LoginFixture::SetUp();
    m_role = ClientRole(QStringLiteral("keys"));
    AddUser({kKeyUser, kKeyPassword, 1});
  }
  void TearDown() override {
    m_role.reset();
    LoginFixture::TearDown();
  }
  // A client-role session, logged in as the user when asked.
  std::unique_ptr<TsaADOConnection> Session(bool loggedIn) const {
    auto c = Connect(m_role.get());
    if (loggedIn) {
      EXPECT_EQ(CheckLogin(*c, kKeyUser, kKeyPassword).value(QStringLiteral("Success")), QStringLiteral("1"));
    }
    return c;
  }

  std::unique_ptr<ServerRole> m_role;
};

class KeyContractTest : public KeySessions, public ::testing::WithParamInterface<KeyContractCase> {};

TEST_P(KeyContractTest, KeysRiseAreNeverRepeatedAndStartAboveTheTable) {
  const KeyContractCase &c = GetParam();
  const QString name = QString::fromUtf8(c.name);
  if (c.before)
    Sql(QString::fromUtf8(c.before));
  constexpr int kKeysEach = 40;

  int undone = 0;
  if (c.rolledBackFirst) {
    auto session = Session(true);
    TADOStoredProc proc;
    proc.SetConnection(session.get());
    proc.SetProcedureName(QStringLiteral("sa_GetNextID;1"));
    session->BeginTrans();
    undone = takeKey(proc, name);
    session->RollbackTrans();
  }

  std::vector<std::vector<int>> keys(size_t(c.sessions));
  std::vector<std::string> errors(size_t(c.sessions));
  std::latch start(c.sessions);
  std::vector<std::thread> threads;
  for (int s = 0; s < c.sessions; ++s)
    threads.emplace_back([&, s] {
      try {
        auto session = Session(true);
        TADOStoredProc proc;
        proc.SetConnection(session.get());
        proc.SetProcedureName(QStringLiteral("sa_GetNextID;1"));
        start.arrive_and_wait();
        for (int i = 0; i < kKeysEach; ++i)
          keys[size_t(s)].push_back(takeKey(proc, name));
      } catch (const std::exception &e) {
        errors[size_t(s)] = e.what();
      }
    });
  for (std::thread &t : threads)
    t.join();

  std::set<int> all;
  for (int s = 0; s < c.sessions; ++s) {
    EXPECT_EQ(errors[size_t(s)], "");
    EXPECT_TRUE(std::adjacent_find(keys[size_t(s)].begin(), keys[size_t(s)].end(), std::greater_equal<>()) ==
                keys[size_t(s)].end())
        << "a session's keys do not rise";
    all.insert(keys[size_t(s)].begin(), keys[size_t(s)].end());
  }
  // Every key once, none left out, from the first the case expects on.
  const int total = c.sessions * kKeysEach;
  ASSERT_EQ(all.size(), size_t(total));
  EXPECT_EQ(*all.begin(), c.first);
  EXPECT_EQ(*all.rbegin(), c.first + total - 1);
  if (c.rolledBackFirst) {
    EXPECT_EQ(undone, c.first - 1);
  }
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_NextID\" WHERE \"IDName\" = $1"), {Text(name)}),
            QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyContractTest, ::testing::ValuesIn(kKeyContract),
                         [](const auto &info) { return std::string(info.param.label); });

// A session that has not logged in gets no key, and makes neither the
// name's row nor its sequence.
TEST_F(KeyContractTest, RefusedBeforeLogin) {
  auto session = Session(false);
  EXPECT_EQ(FailureState(*session, QStringLiteral("SELECT * FROM \"sa_GetNextID\"('WorkOrder')")),
            QStringLiteral("42501"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_NextID\" WHERE \"IDName\" = 'WorkOrder'")),
            QStringLiteral("0"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM pg_class WHERE relkind = 'S' AND relname = $1"),
                   {Text(QStringLiteral("sa_NextID_") +
                         QString::fromLatin1(QCryptographicHash::hash("WorkOrder", QCryptographicHash::Md5).toHex()))}),
            QStringLiteral("0"));
}

namespace {

// A key name's row changed by an administrator's own session, whose keys
// before came from the name's sequence, and the keys that follow.
struct HandChangeCase {
  const char *label;
  const char *name;
  const char *change;   // run in the administrator's session
  int next;             // its next key, or 0: refused
};

// Through the server's writer, as the program changes a row.
const HandChangeCase kHandChanges[] = {
    {"KeySet", "WorkOrder",
     "SELECT * FROM \"sa_Row_Update\"('sa_NextID', '{IDName}', '{WorkOrder}', '{IDValue}', '{500}', '{}', '{}', '{}')",
     501},
    {"KeySetLower", "WorkOrder",
     "SELECT * FROM \"sa_Row_Update\"('sa_NextID', '{IDName}', '{WorkOrder}', '{IDValue}', '{1}', '{}', '{}', '{}')",
     2},
    // A declared name removed is no name any more.
    {"NameRemoved", "WorkOrder", "SELECT \"sa_Row_Delete\"('sa_NextID', '{IDName}', '{WorkOrder}')", 0},
    // A table's name removed goes on from the table's keys.
    {"TableNameRemoved", "LU_Function", "SELECT \"sa_Row_Delete\"('sa_NextID', '{IDName}', '{LU_Function}')", 41},
    // A change of nothing the keys go on from leaves them be.
    {"KeyUnchanged", "WorkOrder",
     "SELECT * FROM \"sa_NextID\" n, \"sa_Row_Update\"('sa_NextID', '{IDName}', '{WorkOrder}', '{IDValue}', "
     "ARRAY[n.\"IDValue\"::text], '{}', '{}', '{}') WHERE n.\"IDName\" = 'WorkOrder'",
     4},
};

} // namespace

class KeyHandChangeTest : public KeySessions, public ::testing::WithParamInterface<HandChangeCase> {};

TEST_P(KeyHandChangeTest, TakesEffectAtTheNextKey) {
  const HandChangeCase &c = GetParam();
  const QString name = QString::fromUtf8(c.name);
  Sql(QString::fromUtf8(kDeclareWorkOrder));
  Sql(QStringLiteral("INSERT INTO \"LU_Function\" VALUES (40, 'Forty')"));
  auto session = Session(true);
  TADOStoredProc proc;
  proc.SetConnection(session.get());
  proc.SetProcedureName(QStringLiteral("sa_GetNextID;1"));
  for (int i = 0; i < 3; ++i)
    takeKey(proc, name);

  session->Execute(QString::fromUtf8(c.change));
  if (c.next == 0) {
    EXPECT_EQ(FailureState(*session, QStringLiteral("SELECT * FROM \"sa_GetNextID\"($1)"), {Text(name)}),
              QStringLiteral("42501"));
  } else {
    EXPECT_EQ(takeKey(proc, name), c.next);
    EXPECT_EQ(takeKey(proc, name), c.next + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyHandChangeTest, ::testing::ValuesIn(kHandChanges),
                         [](const auto &info) { return std::string(info.param.label); });
