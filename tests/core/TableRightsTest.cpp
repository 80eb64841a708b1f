// What a logged-in user may change, table by table, as the server enforces
// it: every table is declared with the rights that guard it, a user whose
// level denies every action changes none of them (but the rows every user
// keeps), and a user holding one of a table's rights changes it. The tables
// are read from the catalogue, so a table added later is walked the day it
// is written, and one without a declaration fails here.

#include "Exceptions.h"
#include "LoginFixture.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

const QString kRightsPassword = QStringLiteral("Guarded#123");
const QString kRightsRefused = QStringLiteral("42501");
// A level with a denying row for every action, and one whose rows the tests
// switch on one at a time.
constexpr int kDeniedLevel = 91;

struct Table {
  QString name;
  QString guard;
  QString column; // one the client may write, as an array literal of its name
  QString key;    // the primary key's columns, as an array literal
  QString noKey;  // as many nulls, a key no row has
};

class TableRights : public LoginFixture {
protected:
  void SetUp() override {
    LoginFixture::SetUp();
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") "
                       "VALUES ($1, 'Denied everything') ON CONFLICT DO NOTHING"),
        {Int(kDeniedLevel)});
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                       "SELECT $1, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                       "ON CONFLICT (\"SecurityLevel\", \"ActionID\") DO UPDATE SET \"Allow\" = 2"),
        {Int(kDeniedLevel)});
    Sql(QStringLiteral("UPDATE \"sa_User\" SET \"Password\" = crypt($1, gen_salt('bf', 4)) "
                       "WHERE \"UserID\" = 1 AND \"Password\" IS NULL"),
        {Text(kRightsPassword)});
    m_role = ClientRole(QStringLiteral("guarded"));
  }
  void TearDown() override {
    m_role.reset();
    LoginFixture::TearDown();
  }

  std::unique_ptr<TsaADOConnection> LoggedIn(const QString &name, int level) {
    if (Scalar(QStringLiteral("SELECT 1 FROM \"sa_User\" WHERE \"UserName\" = $1"), {Text(name)}) != "1") {
      LoginUser user{name, kRightsPassword};
      user.securityLevel = level;
      AddUser(user);
    }
    auto c = Connect(m_role.get());
    EXPECT_EQ(CheckLogin(*c, name, kRightsPassword).value(QStringLiteral("Success")), QStringLiteral("1"));
    return c;
  }
  std::unique_ptr<TsaADOConnection> Denied() { return LoggedIn(QStringLiteral("denied"), kDeniedLevel); }
  std::unique_ptr<TsaADOConnection> Administrator() {
    return LoggedIn(UserField(1, QStringLiteral("UserName")), 1);
  }

  // The tables the trigger guards: every one but the security tables and
  // those open before login, with a column to write.
  QList<Table> GuardedTables() const {
    QList<Table> tables;
    TADOConnection c;
    c.SetConnectionString(ConnStr());
    c.Open();
    const PgResult r = c.Exec(QStringLiteral(
        "SELECT d.\"TableName\", coalesce(d.\"Guard\", ''), "
        "  (SELECT ARRAY[a.attname::text]::text FROM pg_attribute a "
        "   WHERE a.attrelid = to_regclass(quote_ident(d.\"TableName\")) "
        "     AND a.attnum > 0 AND NOT a.attisdropped AND a.attidentity = '' AND a.attgenerated = '' "
        "   ORDER BY a.attnum LIMIT 1), "
        "  k.names::text, array_fill(NULL::text, ARRAY[cardinality(k.names)])::text "
        "FROM \"sa_TableRights_Declared\"() d "
        "LEFT JOIN LATERAL (SELECT array_agg(a.attname::text ORDER BY a.attnum) AS names "
        "                   FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
        "                    AND a.attnum = ANY (i.indkey::int2[]) "
        "                   WHERE i.indrelid = to_regclass(quote_ident(d.\"TableName\")) AND i.indisprimary) k ON true "
        "WHERE d.\"Exists\" AND d.\"Guard\" IS DISTINCT FROM 'security table' "
        "  AND d.\"Guard\" IS DISTINCT FROM 'before login' "
        "ORDER BY 1"));
    for (int row = 0; row < r.Rows(); ++row)
      tables.append({QString::fromUtf8(r.Value(row, 0)), QString::fromUtf8(r.Value(row, 1)),
                     QString::fromUtf8(r.Value(row, 2)), QString::fromUtf8(r.Value(row, 3)),
                     QString::fromUtf8(r.Value(row, 4))});
    return tables;
  }

  // How a statement ends, rolled back: its SQLSTATE and message when it
  // fails, empty when it runs.
  struct Outcome {
    QString state;
    QString message;
  };
  static Outcome Try(TADOConnection &c, const QString &sql) {
    c.BeginTrans();
    Outcome outcome;
    try {
      c.Execute(sql);
    } catch (const EDatabaseError &e) {
      outcome = {e.SqlState(), e.Message()};
    }
    c.RollbackTrans();
    return outcome;
  }
  // A change and a delete through the server's writer (of a key no row
  // has: the rights are asked all the same), and an insert.
  static QStringList Writes(const Table &t) {
    const QString table = QStringLiteral("\"%1\"").arg(t.name);
    return {QStringLiteral("SELECT \"Outcome\" FROM \"sa_Row_Update\"('%1', '%2', '%3', '%4', "
                           "array_fill(NULL::text, ARRAY[1]), '{}', '{}', '{}')")
                .arg(t.name, t.key, t.noKey, t.column),
            QStringLiteral("SELECT \"sa_Row_Delete\"('%1', '%2', '%3')").arg(t.name, t.key, t.noKey),
            QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)};
  }

  std::unique_ptr<ServerRole> m_role;
};

TEST_F(TableRights, EveryTableIsDeclaredOnceWithRightsThatExist) {
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(d.\"TableName\", ', ' ORDER BY d.\"TableName\") "
                                  "FROM \"sa_TableRights_Declared\"() d WHERE d.\"Guard\" IS NULL")),
            QStringLiteral("<null>"))
      << "tables without a declaration of the rights that guard them";
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(d.\"TableName\", ', ' ORDER BY d.\"TableName\") "
                                  "FROM \"sa_TableRights_Declared\"() d WHERE NOT d.\"Exists\"")),
            QStringLiteral("<null>"))
      << "declarations of tables that do not exist";
  // A right nobody can be denied (unknown to Security Maintenance) would let
  // everybody through.
  EXPECT_EQ(Scalar(QStringLiteral(
                "SELECT string_agg(r.\"TableName\" || ': ' || r.\"FormName\" || '.' || r.\"ActionName\", ', ') "
                "FROM \"sa_TableGuardRight\" r WHERE NOT EXISTS (SELECT 1 FROM \"sa_SecurityAction\" a "
                "  WHERE a.\"FormName\" = r.\"FormName\" AND a.\"ActionName\" = r.\"ActionName\")")),
            QStringLiteral("<null>"));
  // Tables named as declared guard the same way in both places.
  EXPECT_EQ(Scalar(QStringLiteral(
                "SELECT string_agg(g.\"TableName\", ', ') FROM \"sa_TableGuard\" g "
                "JOIN \"sa_ClientAccess\"() a ON a.\"ObjectName\" = g.\"TableName\"")),
            QStringLiteral("<null>"));
}

TEST_F(TableRights, ATableWithoutADeclarationIsFoundAndRefusedToEveryone) {
  Sql(QStringLiteral("CREATE TABLE \"PlantedUndeclared\" (\"PlantedID\" integer PRIMARY KEY)"));
  Sql(QStringLiteral("SELECT \"sa_ClientAccess_Apply\"()"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(d.\"TableName\", ', ') "
                                  "FROM \"sa_TableRights_Declared\"() d WHERE d.\"Guard\" IS NULL")),
            QStringLiteral("PlantedUndeclared"));
  {
    auto admin = Administrator();
    const Outcome o = Try(*admin, QStringLiteral("INSERT INTO \"PlantedUndeclared\" VALUES (1)"));
    EXPECT_EQ(o.state, kRightsRefused);
    EXPECT_TRUE(o.message.contains(QStringLiteral("No rights are declared for \"PlantedUndeclared\"")))
        << o.message.toStdString();
  }
  Sql(QStringLiteral("DROP TABLE \"PlantedUndeclared\""));
}

TEST_F(TableRights, AUserDeniedEveryActionChangesNoTableButTheRowsEveryUserKeeps) {
  const QList<Table> tables = GuardedTables();
  ASSERT_GT(tables.size(), 100) << "the schema's tables were not found";
  auto denied = Denied();
  QStringList wrong;
  for (const Table &t : tables) {
    for (const QString &sql : Writes(t)) {
      const Outcome o = Try(*denied, sql);
      if (t.guard == QLatin1String("logged in")) {
        if (o.state == kRightsRefused)
          wrong << sql + QStringLiteral(" refused: ") + o.message;
        continue;
      }
      const QString expected = t.guard == QLatin1String("administrators")
                                   ? QStringLiteral("Only an administrator may change \"%1\".").arg(t.name)
                               : t.guard == QLatin1String("functions only")
                                   ? QStringLiteral("\"%1\" is changed only by the program's own functions.").arg(t.name)
                                   : QStringLiteral("You do not have the right to change \"%1\".").arg(t.name);
      // A table with a guard of its own (the chart of accounts) may say why
      // in its own words first.
      const bool saidWhy = o.message.contains(expected) ||
                           (t.guard == QLatin1String("rights") &&
                            o.message.contains(QStringLiteral("You do not have the right to")));
      if (o.state != kRightsRefused || !saidWhy)
        wrong << sql + QStringLiteral(" -> ") + o.state + QLatin1Char(' ') + o.message;
    }
  }
  EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TableRights, EachDeclaredRightAloneLetsItsUserChangeTheTable) {
  auto denied = Denied();
  TADOConnection owner;
  owner.SetConnectionString(ConnStr());
  owner.Open();
  const PgResult rights = owner.Exec(QStringLiteral(
      "SELECT r.\"TableName\", r.\"FormName\", r.\"ActionName\", a.\"ActionID\" "
      "FROM \"sa_TableGuardRight\" r JOIN \"sa_SecurityAction\" a "
      "  ON a.\"FormName\" = r.\"FormName\" AND a.\"ActionName\" = r.\"ActionName\" ORDER BY 1, 2, 3"));
  ASSERT_GT(rights.Rows(), 100);
  QHash<QString, Table> tables;
  for (const Table &t : GuardedTables())
    tables.insert(t.name, t);
  QStringList wrong;
  for (int row = 0; row < rights.Rows(); ++row) {
    const Table t = tables.value(QString::fromUtf8(rights.Value(row, 0)));
    const QString right = QString::fromUtf8(rights.Value(row, 1)) + QLatin1Char('.') +
                          QString::fromUtf8(rights.Value(row, 2));
    const SqlParams action{SqlParam::Text(rights.Value(row, 3)), Int(kDeniedLevel)};
    owner.Exec(QStringLiteral("UPDATE \"sa_SecurityRight\" SET \"Allow\" = 1 "
                              "WHERE \"ActionID\" = $1 AND \"SecurityLevel\" = $2"),
               action);
    for (const QString &sql : Writes(t).mid(0, 2)) {
      const Outcome o = Try(*denied, sql);
      if (o.state == kRightsRefused)
        wrong << right + QStringLiteral(": ") + sql + QStringLiteral(" -> ") + o.message;
    }
    owner.Exec(QStringLiteral("UPDATE \"sa_SecurityRight\" SET \"Allow\" = 2 "
                              "WHERE \"ActionID\" = $1 AND \"SecurityLevel\" = $2"),
               action);
  }
  EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TableRights, AnAdministratorChangesEveryTableButThoseOfTheFunctions) {
  auto admin = Administrator();
  QStringList wrong;
  for (const Table &t : GuardedTables()) {
    const Outcome o = Try(*admin, Writes(t).first());
    if ((o.state == kRightsRefused) != (t.guard == QLatin1String("functions only")))
      wrong << t.name + QStringLiteral(" -> ") + o.state + QLatin1Char(' ') + o.message;
  }
  EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TableRights, SearchesOfALoggedInClientUseTheirIndexes) {
  // Row security must not keep lower()/LIKE from the index: the policy is
  // settled when the query is planned.
  auto denied = Denied();
  const PgResult plan = denied->Exec(QStringLiteral(
      "EXPLAIN SELECT * FROM \"Company\" WHERE lower(\"CompanyName\") LIKE 'abc%'"));
  QString text;
  for (int row = 0; row < plan.Rows(); ++row)
    text += QString::fromUtf8(plan.Value(row, 0)) + QLatin1Char('\n');
  EXPECT_TRUE(text.contains(QStringLiteral("Index Cond"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("sa_LoggedIn"))) << text.toStdString();
}

// --- what the functions and the rows guard ----------------------------------------------

// A user denied every action tries something another way than through a
// table's declared rights; refused, or nothing done. Then the right (or the
// ownership) the way needs is given, and it works.
struct GuardedWay {
  const char *label;
  const char *setUp;    // run by the owner first, or nullptr
  const char *base;     // "Form.Action" allowed in both tries, or nullptr
  const char *sql;      // run as the user; its first value, rows changed or SQLSTATE
  const char *denied;   // what it gives without the right
  const char *allowRight; // "Form.Action" that lets it through, or nullptr
  const char *allowSql; // or what the owner does instead (%USER% the user's key)
  const char *allowed;  // what it gives then
};

const GuardedWay kGuardedWays[] = {
    {"QueuesATransmission", "INSERT INTO \"Site\" (\"SiteID\", \"SiteName\") VALUES (9001, 'Probe')", nullptr,
     "SELECT \"Result\" FROM \"WebServiceOut_CreateSite\"(9001)", "42501", "TSiteDetailsFrm.EditSiteAction",
     nullptr, "0"},
    {"QueuesAnInvoiceApproval", nullptr, nullptr,
     "SELECT \"Result\" FROM \"WebServiceOut_SetInvoiceStatus\"(1, 3::smallint)", "42501",
     "TMainFrm.OpenPurchaseInvoiceAction", nullptr, "1"},
    {"MarksARecordSent", nullptr, nullptr,
     "SELECT \"WebService_UpdateStatus\"('Site Details', 'Creating site', 9001, 0)", "42501",
     "TSiteDetailsFrm.EditSiteAction", nullptr, ""},
    {"MarksAnUnknownActionSent", nullptr, nullptr,
     "SELECT \"WebService_UpdateStatus\"('Site Details', 'Anything', 9001, 0)", "42501", nullptr,
     "SELECT 1", "42501"},
    {"TakesAnEditLock", nullptr, nullptr, "SELECT \"Acquired\" FROM \"sa_RecordLock_Acquire\"('Job', 9001)",
     "42501", "TJobDetailsFrm.EditJobAction", nullptr, "t"},
    {"RewritesAnotherUsersLayout",
     "INSERT INTO \"sa_SearchSelectedString\" (\"UserID\", \"FormID\", \"SelectedString\") "
     "SELECT 1, min(\"FormID\"), 'theirs' FROM \"sa_SearchForm\"",
     nullptr,
     "SELECT w.\"Outcome\" FROM (SELECT (SELECT \"UserID\" FROM \"sa_SearchSelectedString\" LIMIT 1) AS u, "
     "min(\"FormID\") AS f FROM \"sa_SearchForm\") k, \"sa_Row_Update\"('sa_SearchSelectedString', "
     "'{UserID,FormID}', ARRAY[k.u::text, k.f::text], '{SelectedString}', '{mine}', '{}', '{}', '{}') w",
     "gone", nullptr, "UPDATE \"sa_SearchSelectedString\" SET \"UserID\" = %USER%", "written"},
    {"StoresALayoutForAnotherUser", nullptr, nullptr,
     "INSERT INTO \"sa_SearchSelectedString\" (\"UserID\", \"FormID\", \"SelectedString\") "
     "SELECT 1, min(\"FormID\"), 'x' FROM \"sa_SearchForm\"",
     "42501", nullptr, "SELECT 1", "42501"},
    {"PublishesANewsItem", nullptr, nullptr, "SELECT \"NewsFeed_SyncNewsFeed\"('Probe', NULL, 'Everyone reads this', NULL)",
     "42501", "TMainFrm.OpenNewsFeedAction", nullptr, ""},
    {"AddsChangeHistory", nullptr, nullptr,
     "SELECT \"History_Insert\"('Record saved', 'TJobDetailsFrm', 9001, NULL, NULL, 1, NULL)", "42501",
     "TJobDetailsFrm.SaveJobAction", nullptr, ""},
    {"WritesAStockLineUpward",
     "INSERT INTO \"Inventory\" (\"InventoryID\") VALUES (9001); INSERT INTO \"Store\" (\"StoreID\") VALUES (9001); "
     "INSERT INTO \"StorePosition\" (\"StorePositionID\", \"StoreID\") VALUES (9001, 9001); "
     "INSERT INTO \"StorePositionInventory\" (\"StorePositionInventoryID\", \"InventoryID\", \"StorePositionID\", "
     "\"QtyOnHand\") VALUES (9001, 9001, 9001, 6)",
     "TInventoryDetailsFrm.EditInventoryAction",
     "INSERT INTO \"StorePositionInventory\" (\"StorePositionInventoryID\", \"InventoryID\", \"StorePositionID\", "
     "\"QtyOnHand\") VALUES (9002, 9001, 9001, 100)",
     "42501", "TInventoryDetailsFrm.AdjustInventoryAction", nullptr, "1"},
    {"RaisesAStockLine",
     "INSERT INTO \"Inventory\" (\"InventoryID\") VALUES (9001); INSERT INTO \"Store\" (\"StoreID\") VALUES (9001); "
     "INSERT INTO \"StorePosition\" (\"StorePositionID\", \"StoreID\") VALUES (9001, 9001); "
     "INSERT INTO \"StorePositionInventory\" (\"StorePositionInventoryID\", \"InventoryID\", \"StorePositionID\", "
     "\"QtyOnHand\") VALUES (9001, 9001, 9001, 6)",
     "TInventoryDetailsFrm.EditInventoryAction",
     "SELECT \"Outcome\" FROM \"sa_Row_Update\"('StorePositionInventory', '{StorePositionInventoryID}', '{9001}', "
     "'{QtyOnHand}', '{106}', '{}', '{}', '{}')",
     "42501", "TInventoryDetailsFrm.AdjustInventoryAction", nullptr, "written"},
    {"AddsAStorePosition", "INSERT INTO \"Store\" (\"StoreID\") VALUES (9001)", "TStoreDetailsFrm.EditStoreAction",
     "INSERT INTO \"StorePosition\" (\"StorePositionID\", \"StoreID\", \"PositionName\") VALUES (9002, 9001, 'Probe')",
     "42501", "TStoreDetailsFrm.AddStorePositionAction", nullptr, "1"},
    {"RemovesAStorePosition",
     "INSERT INTO \"Store\" (\"StoreID\") VALUES (9001); "
     "INSERT INTO \"StorePosition\" (\"StorePositionID\", \"StoreID\") VALUES (9001, 9001)",
     "TStoreDetailsFrm.EditStoreAction", "SELECT \"sa_Row_Delete\"('StorePosition', '{StorePositionID}', '{9001}')",
     "42501",
     "TStoreDetailsFrm.RemoveStorePositionAction", nullptr, "1"},
    {"MakesAKeyNameOfItsOwn", nullptr, nullptr, "SELECT \"IDValue\" FROM \"sa_GetNextID\"('NoSuchKeyName')", "42501",
     nullptr, "SELECT \"sa_NextID_Declare\"('NoSuchKeyName')", "1"},
};

class GuardedWays : public TableRights, public ::testing::WithParamInterface<GuardedWay> {
protected:
  // A right of the denied level switched on (Allow 1) or off (2).
  void Allow(const char *right, bool on) {
    const QStringList parts = QString::fromLatin1(right).split(QLatin1Char('.'));
    Sql(QStringLiteral("UPDATE \"sa_SecurityRight\" r SET \"Allow\" = $3 FROM \"sa_SecurityAction\" a "
                       "WHERE a.\"ActionID\" = r.\"ActionID\" AND r.\"SecurityLevel\" = $4 "
                       "  AND a.\"FormName\" = $1 AND a.\"ActionName\" = $2"),
        {Text(parts[0]), Text(parts[1]), Int(on ? 1 : 2), Int(kDeniedLevel)});
    ASSERT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"sa_SecurityAction\" "
                                    "WHERE \"FormName\" = $1 AND \"ActionName\" = $2"),
                     {Text(parts[0]), Text(parts[1])}),
              QStringLiteral("1"))
        << right;
  }
  // The first value a statement returns, the rows it changes, or the
  // SQLSTATE it fails with; rolled back.
  static QString Answer(TADOConnection &c, const QString &sql) {
    c.BeginTrans();
    QString answer;
    try {
      const PgResult r = c.Exec(sql);
      answer = r.Status() == PGRES_TUPLES_OK
                   ? (r.Rows() ? QString::fromUtf8(r.Value(0, 0)) : QStringLiteral("no row"))
                   : QString::fromLatin1(PQcmdTuples(r.get()));
    } catch (const EDatabaseError &e) {
      answer = e.SqlState();
    }
    c.RollbackTrans();
    return answer;
  }
};

TEST_P(GuardedWays, AreRefusedWithoutTheirRightAndOpenWithIt) {
  const GuardedWay &t = GetParam();
  if (t.setUp)
    Sql(QString::fromUtf8(t.setUp));
  if (t.base)
    Allow(t.base, true);
  auto denied = Denied();
  const QString sql = QString::fromUtf8(t.sql);
  EXPECT_EQ(Answer(*denied, sql), QString::fromUtf8(t.denied)) << "without the right: " << t.sql;
  if (t.allowRight)
    Allow(t.allowRight, true);
  if (t.allowSql)
    Sql(QString::fromUtf8(t.allowSql)
            .replace(QLatin1String("%USER%"),
                     Scalar(QStringLiteral("SELECT \"UserID\" FROM \"sa_User\" WHERE \"UserName\" = 'denied'"))));
  EXPECT_EQ(Answer(*denied, sql), QString::fromUtf8(t.allowed)) << "with it: " << t.sql;
}

INSTANTIATE_TEST_SUITE_P(Cases, GuardedWays, ::testing::ValuesIn(kGuardedWays),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(TableRights, AJobsMaterialIsTakenAndGivenBackWithoutTheAdjustRight) {
  // The line dialog of a job writes its lines itself: taking stock for a
  // job, and giving it back, is no adjustment.
  Sql(QStringLiteral("INSERT INTO \"Inventory\" (\"InventoryID\") VALUES (9001); "
                     "INSERT INTO \"Store\" (\"StoreID\") VALUES (9001); "
                     "INSERT INTO \"StorePosition\" (\"StorePositionID\", \"StoreID\") VALUES (9001, 9001); "
                     "INSERT INTO \"StorePositionInventory\" (\"StorePositionInventoryID\", \"InventoryID\", "
                     "\"StorePositionID\", \"QtyOnHand\") VALUES (9001, 9001, 9001, 6)"));
  auto denied = Denied();
  Sql(QStringLiteral("UPDATE \"sa_SecurityRight\" r SET \"Allow\" = 1 FROM \"sa_SecurityAction\" a "
                     "WHERE a.\"ActionID\" = r.\"ActionID\" AND r.\"SecurityLevel\" = $1 "
                     "  AND a.\"FormName\" = 'TInventoryDetailsFrm' AND a.\"ActionName\" = 'EditInventoryAction'"),
      {Int(kDeniedLevel)});
  denied->BeginTrans();
  denied->Execute(QStringLiteral("INSERT INTO \"StorePositionInventory\" (\"StorePositionInventoryID\", "
                                 "\"InventoryID\", \"StorePositionID\", \"JobID\", \"QtyOnHand\") "
                                 "VALUES (9002, 9001, 9001, 77, -4)"));
  denied->Execute(QStringLiteral("SELECT * FROM \"sa_Row_Update\"('StorePositionInventory', "
                                 "'{StorePositionInventoryID}', '{9002}', '{QtyOnHand}', '{-1}', '{}', '{}', '{}')"));
  // A job's material changes the level when the job's edit is saved; until
  // then the level is as it was.
  EXPECT_EQ(Row(*denied, QStringLiteral("SELECT \"QtyOnHand\"::integer AS q FROM \"Inventory_GetStoreLevel_ByInventory\"(9001)"))
                .value(QStringLiteral("q")),
            QStringLiteral("6"));
  denied->Execute(QStringLiteral("SELECT \"sa_Row_Delete\"('StorePositionInventory', '{StorePositionInventoryID}', "
                                 "'{9002}')"));
  denied->CommitTrans();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"QtyOnHand\"::integer FROM \"StorePositionInventoryLevel\" "
                                  "WHERE \"InventoryID\" = 9001")),
            QStringLiteral("6"));
}

TEST_F(TableRights, UserNamesAreListedOnlyToThoseWhoMaintainUsers) {
  {
    auto denied = Denied();
    EXPECT_EQ(Row(*denied, QStringLiteral("SELECT string_agg(\"UserName\", ',') AS n FROM \"sa_User_Names\"()"))
                  .value(QStringLiteral("n")),
              QStringLiteral("denied"));
    // Another logged-in session is not named while it edits nothing.
    auto admin = Administrator();
    const QString pid = Row(*admin, QStringLiteral("SELECT pg_backend_pid() AS p")).value(QStringLiteral("p"));
    EXPECT_EQ(Row(*denied, QStringLiteral("SELECT \"sa_SessionUserName\"($1) AS n"), {Text(pid)})
                  .value(QStringLiteral("n")),
              QStringLiteral("<null>"));
    // While it holds a record's edit lock, an Edit refused for it names it.
    admin->BeginTrans();
    admin->Exec(QStringLiteral("SELECT * FROM \"sa_RecordLock_Acquire\"('Job', 9001)"));
    EXPECT_EQ(Row(*denied, QStringLiteral("SELECT \"sa_SessionUserName\"($1) AS n"), {Text(pid)})
                  .value(QStringLiteral("n")),
              UserField(1, QStringLiteral("UserName")));
    admin->RollbackTrans();
  }
  Sql(QStringLiteral("UPDATE \"sa_SecurityRight\" r SET \"Allow\" = 1 FROM \"sa_SecurityAction\" a "
                     "WHERE a.\"ActionID\" = r.\"ActionID\" AND r.\"SecurityLevel\" = $1 "
                     "  AND a.\"FormName\" = 'TMainFrm' AND a.\"ActionName\" = 'OpenUserDetailsAction'"),
      {Int(kDeniedLevel)});
  auto maintainer = Denied();
  EXPECT_EQ(Row(*maintainer, QStringLiteral("SELECT count(*) AS n FROM \"sa_User_Names\"()")).value(QStringLiteral("n")),
            Scalar(QStringLiteral("SELECT count(*) FROM \"sa_User\"")));
}

// --- private reads --------------------------------------------------------------------

TEST_F(TableRights, SecretSettingsAreReadOnlyByAdministrators) {
  Sql(QStringLiteral("INSERT INTO \"sa_ProgramSetting\" VALUES ('Application', 'QJAPIToken', 1, 'token-1'), "
                     "('Application', 'AzureADClientSecret', 1, 'secret-1') ON CONFLICT DO NOTHING"));
  const QString read = QStringLiteral("SELECT \"SettingValue\" FROM \"sa_ProgramSettings\"('Application', $1, NULL, 1)");
  for (const char *name : {"QJAPIToken", "AzureADClientSecret"}) {
    auto denied = Denied();
    EXPECT_EQ(Row(*denied, read, {Text(QLatin1String(name))}).value(QStringLiteral("SettingValue")),
              QStringLiteral("<null>"))
        << name;
    auto admin = Administrator();
    EXPECT_NE(Row(*admin, read, {Text(QLatin1String(name))}).value(QStringLiteral("SettingValue")),
              QStringLiteral("<null>"))
        << name;
  }
}

} // namespace
