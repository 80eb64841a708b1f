// The asset types' server side as clients reach it: rights of the tables,
// the gate before login, depreciation conditions evaluated as values, the
// frequency check of Save and the asset pick list.

#include "AssetTypesFixture.h"

#include "Connection.h"

namespace {

// --- rights ------------------------------------------------------------------------------

struct WriteCase {
  const char *label;
  const char *sql;
};

// New rows take id 600, clear of the seeded ids, while changes and deletions name seeded rows:
// type 61, frequency 51, value 95. The risk row deleted is 72 and not 71, because check 81 points
// at 71.
const WriteCase kWrites[] = {
    {"NewType", R"(INSERT INTO "LU_AssetType" ("AssetTypeID", "AssetTypeDesc") VALUES (600, 'Pump'))"},
    {"ChangeType", R"(SELECT * FROM "sa_Row_Update"('LU_AssetType', '{AssetTypeID}', '{61}', '{Note}', '{x}', '{}', '{}', '{}'))"},
    {"FrequencyBudget", R"(SELECT * FROM "sa_Row_Update"('AssetTypeFrequency', '{AssetTypeFrequencyID}', '{51}', '{BudgetCostPerItem}', '{1}', '{}', '{}', '{}'))"},
    {"CheckItem", R"(INSERT INTO "AssetTypeFrequencyCheck" ("AssetTypeFrequencyCheckID", "AssetTypeFrequencyID", "Item")
                     VALUES (600, 52, 'Look'))"},
    {"Attribute", R"(INSERT INTO "LU_AssetTypeField" ("AssetTypeFieldID", "AssetTypeID", "FieldName") VALUES (600, 61, 'x'))"},
    {"PossibleValue", R"(SELECT "sa_Row_Delete"('LU_AssetTypeFieldValue', '{AssetTypeFieldValueID}', '{95}'))"},
    {"RiskRow", R"(SELECT "sa_Row_Delete"('AssetTypeJSA', '{AssetTypeJSAID}', '{72}'))"},
    {"Schedule", R"(INSERT INTO "AssetTypeDeprSchedule" ("AssetTypeDeprScheduleID", "AssetTypeID") VALUES (600, 61))"},
    {"ImportKey", R"(INSERT INTO "AssetTypeImport" ("AssetTypeImportID", "AssetTypeID", "ImportCode") VALUES (600, 61, 'K'))"},
    {"AttributeRows", R"(SELECT "AssetType_PopulateAssetAttribute"(61))"},
};

class AssetTypeRightsTest : public AssetTypesTest, public ::testing::WithParamInterface<WriteCase> {};

// The same statement is tried twice by the same clerk: with the forms' actions denied it must end
// in 42501, insufficient privilege, and with the denial lifted it must go through. The second half
// shows that the refusal came from the rights and not from a mistake in the statement.
TEST_P(AssetTypeRightsTest, OnlyAUserWithTheFormsRightsChangesTheType) {
  {
    auto denied = OrdinaryUser(true);
    EXPECT_EQ(FailureState(*denied, QString::fromUtf8(GetParam().sql)), QStringLiteral("42501"));
  }
  // Removing the level's rows lifts the denial: a denied action is written down as a row with
  // Allow 2, and these writes are permitted once no such row is left.
  Sql(QStringLiteral("DELETE FROM \"sa_SecurityRight\" WHERE \"SecurityLevel\" = 2"));
  // A second OrdinaryUser call would add the clerk again, so the login is done by hand on a fresh
  // connection.
  auto allowed = NotLoggedIn();
  EXPECT_EQ(CheckLogin(*allowed, QStringLiteral("policy_clerk"), QStringLiteral("Policy#2026"))
                .value(QStringLiteral("Success")),
            QStringLiteral("1"));
  // FailureState gives an empty string for a statement that went through, and a null QString
  // compares equal to an empty one.
  EXPECT_EQ(FailureState(*allowed, QString::fromUtf8(GetParam().sql)), QString());
}

INSTANTIATE_TEST_SUITE_P(Tables, AssetTypeRightsTest, ::testing::ValuesIn(kWrites));

// A deficiency code's comment and action are as long as a job's deficiency
// can take them, and no longer, whoever writes them.
struct DeficiencyTextCase {
  // Becomes part of the GoogleTest name through the generator below, so it has to be unique and
  // made of letters, digits or underscores.
  const char *label;
  const char *column;
  int length;
  const char *state; // empty: written
};

class DeficiencyTextTest : public AssetTypesTest, public ::testing::WithParamInterface<DeficiencyTextCase> {};

// The limit is tried from both sides: 8000 characters must be stored and 8001 must fail with
// 23514, a check violation. The insert goes straight to the table from a client session, so it is
// the database that refuses it and no form is involved.
TEST_P(DeficiencyTextTest, IsBoundedByTheServer) {
  const DeficiencyTextCase &c = GetParam();
  auto client = OrdinaryUser(false);
  const QString insert = QStringLiteral("INSERT INTO \"AssetTypeDeficiency\" (\"AssetTypeDeficiencyID\", \"AssetTypeID\", "
                                        "\"DeficiencyCode\", \"%1\") VALUES (600, 61, 'D1', repeat('x', %2))")
                             .arg(QString::fromLatin1(c.column))
                             .arg(c.length);
  EXPECT_EQ(FailureState(*client, insert), QString::fromLatin1(c.state));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM \"AssetTypeDeficiency\" WHERE \"AssetTypeDeficiencyID\" = 600")),
            QString::fromLatin1(*c.state ? "0" : "1"));
}

INSTANTIATE_TEST_SUITE_P(Texts, DeficiencyTextTest,
                         ::testing::Values(DeficiencyTextCase{"CommentAtItsLimit", "Comment", 8000, ""},
                                           DeficiencyTextCase{"CommentBeyondIt", "Comment", 8001, "23514"},
                                           DeficiencyTextCase{"ActionAtItsLimit", "Action", 8000, ""},
                                           DeficiencyTextCase{"ActionBeyondIt", "Action", 8001, "23514"}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(AssetTypesTest, NothingOfTheAssetTypesBeforeLogin) {
  auto c = NotLoggedIn();
  // For the functions some failure is enough, since the SQLSTATE is not pinned; the statement is
  // streamed out to tell which call got through.
  for (const char *sql : {R"(SELECT * FROM "LU_AssetType_Details_ByAssetTypeID"(61))",
                          R"(SELECT * FROM "AssetTypeFrequency_ValidateCheck"(61))",
                          R"(SELECT * FROM "AssetTypeDeprScheduleCondition_Holds"(41, 'AssetNo', '=', 'A-41'))",
                          R"(SELECT * FROM "LU_AssetType_DetailList_All"(NULL, NULL))",
                          R"(SELECT * FROM "Asset_PickList"(NULL, 'A', 10))",
                          R"(SELECT * FROM "AssetType_GetRiskRating"(1, 1))",
                          R"(SELECT "AssetType_PopulateAssetAttribute"(61))",
                          R"(SELECT * FROM "Schedule_ByAssetTypeID"(61))",
                          R"(SELECT "AssetTypeFrequency_AddSchedule"(8, 52, 2, 1, 1, NULL))",
                          R"(SELECT "AssetTypeFrequency_RemoveFromSchedule_ByAssetTypeFrequencyID"(51))"})
    EXPECT_NE(FailureState(*c, QString::fromUtf8(sql)), QString()) << sql;
  // Tables show such a session no row.
  for (const char *table : {"LU_AssetType", "AssetTypeFrequency", "AssetTypeJSA", "Asset", "LU_RiskRating"})
    EXPECT_EQ(Row(*c, QStringLiteral("SELECT count(*) AS n FROM \"%1\"").arg(QLatin1String(table)))
                  .value(QStringLiteral("n")),
              QStringLiteral("0"))
        << table;
}

// --- the schedules that use a type -------------------------------------------------------

class ScheduleFrequencyTest : public AssetTypesTest {
protected:
  void SetUp() override {
    AssetTypesTest::SetUp();
    // Has to follow the base rows, because the schedules refer to assets 41 and 42, type 62 and
    // frequencies 51 and 52 by id.
    UseInSchedules();
    // A Monthly frequency of type 61 that no schedule has yet.
    Sql(QStringLiteral("INSERT INTO \"AssetTypeFrequency\" (\"AssetTypeFrequencyID\", \"AssetTypeID\", \"FrequencyID\") "
                       "VALUES (53, 61, 1)"));
  }
  // schedule:frequency of every schedule check, in order.
  QString Checks() const {
    // Gives 7:51,7:52,8:51 straight after SetUp. Comparing the whole list also shows a row lost or
    // added by mistake in another schedule, and the ORDER BY keeps the text independent of how the
    // rows are stored.
    return Scalar(QStringLiteral("SELECT string_agg(\"ScheduleID\" || ':' || \"AssetTypeFrequencyID\", ',' "
                                 "ORDER BY \"ScheduleID\", \"AssetTypeFrequencyID\") FROM \"ScheduleAssetTypeFrequency\""));
  }
};

// A schedule counts for a type through its assets: 7 and 8 hold assets 41 and 42 of type 61, 9
// holds asset 43 of type 62. Type 63 is made without an asset and so must give an empty list.
TEST_F(ScheduleFrequencyTest, TheSchedulesOfATypeAreThoseWithAnAssetOfIt) {
  auto c = OrdinaryUser(false);
  // concat_ws leaves NULLs out together with their separator, so the number of parts varies:
  // schedule 7 has a provider and no lock holder and shows Sparks, schedule 8 has no provider and
  // shows bob in that place. WITH ORDINALITY numbers the rows as the function returns them, so the
  // aggregate checks the function's own order.
  const QString list = QStringLiteral(
      "SELECT coalesce(string_agg(concat_ws('|', s.\"ScheduleID\", s.\"ScheduleDesc\", "
      "s.\"ServiceProviderCompanyName\", s.\"RecordLockedBy\", s.\"SiteName\", s.\"ScheduleStartDate\"), ',' "
      "ORDER BY n), '') AS s "
      "FROM \"Schedule_ByAssetTypeID\"(%1) WITH ORDINALITY s(\"ScheduleID\", \"ScheduleDesc\", "
      "\"ServiceProviderCompanyName\", \"RecordLockedBy\", \"SiteName\", \"ScheduleStartDate\", n)");
  EXPECT_EQ(Row(*c, list.arg(61)).value(QStringLiteral("s")),
            QStringLiteral("7|North sites|Sparks|Civic|2026-01-01 00:00:00,8|South sites|bob|Library|2026-02-01 00:00:00"));
  EXPECT_EQ(Row(*c, list.arg(62)).value(QStringLiteral("s")), QStringLiteral("9|Lifts|Sparks|Civic|2026-03-01 00:00:00"));
  Sql(QStringLiteral("INSERT INTO \"LU_AssetType\" (\"AssetTypeID\", \"AssetTypeDesc\") VALUES (63, 'Pump')"));
  EXPECT_EQ(Row(*c, list.arg(63)).value(QStringLiteral("s")), QString());
}

struct AddScheduleCase {
  const char *label;
  // In order: schedule, asset type frequency, FrequencyID, time and cost per item, then an
  // argument that is NULL in these cases. The text is spliced into the call unbound, so it must be
  // valid SQL.
  const char *call;     // the arguments
  const char *failure;  // SQLSTATE, empty when it is added
  // The second part is the FrequencyID, 1 for Monthly, and not the asset type frequency 53 that
  // the call names. Empty when the call must add nothing.
  const char *added;    // the new check: schedule:frequency:time:cost:tax:provider:technician
};

// Row 53 is Monthly (1) and belongs to type 61, which decides two refusals: schedule 9 has just a
// lift of type 62, and a passed FrequencyID of 3 disagrees with the row. Provider 11 and
// technician 12 come from schedule 7. A cost of 0.125 must come back as 0.1300, rounded to two
// decimals and shown with four. 23505 is a duplicate, P0002 a missing row.
const AddScheduleCase kAddSchedule[] = {
    {"WithTheSchedulesProviderAndTechnician", "7, 53, 1, 1.5, 12.5, NULL", "", "7:1:1.50:12.5000::11:12"},
    {"ScheduleWithoutProvider", "8, 53, 1, 0, 0.125, NULL", "", "8:1:0.00:0.1300:::"},
    {"ScheduleWithoutAnAssetOfTheType", "9, 53, 1, 1, 1, NULL", "23514", ""},
    {"ScheduleHasItAlready", "7, 52, 2, 1, 1, NULL", "23505", ""},
    {"NotTheFrequencyOfTheRow", "7, 53, 3, 1, 1, NULL", "23514", ""},
    {"NoSuchSchedule", "99, 53, 1, 1, 1, NULL", "P0002", ""},
    {"NoSuchFrequency", "7, 999, 1, 1, 1, NULL", "P0002", ""},
    {"NegativeTime", "7, 53, 1, -1, 1, NULL", "23514", ""},
};

class AddScheduleTest : public ScheduleFrequencyTest, public ::testing::WithParamInterface<AddScheduleCase> {};

TEST_P(AddScheduleTest, AFrequencyJoinsOneScheduleThatUsesItsType) {
  const AddScheduleCase &c = GetParam();
  auto user = OrdinaryUser(false);
  EXPECT_EQ(FailureState(*user, QStringLiteral("SELECT \"AssetTypeFrequency_AddSchedule\"(%1)").arg(QLatin1String(c.call))),
            QString::fromUtf8(c.failure));
  // Frequency 53 starts in no schedule, so whatever this finds was added by the call. The coalesce
  // on the nullable ids keeps their places: concat_ws would otherwise drop a NULL and shift the
  // provider into the tax code's position.
  EXPECT_EQ(Scalar(QStringLiteral(
                "SELECT coalesce(string_agg(concat_ws(':', \"ScheduleID\", \"FrequencyID\", \"BudgetTimePerItem\", "
                "\"BudgetCostPerItem\", coalesce(\"TaxCodeID\"::text, ''), coalesce(\"ServiceProviderCompanyID\"::text, ''), "
                "coalesce(\"IssuedToContactID\"::text, '')), ','), '') FROM \"ScheduleAssetTypeFrequency\" "
                "WHERE \"AssetTypeFrequencyID\" = 53")),
            QString::fromUtf8(c.added));
}

INSTANTIATE_TEST_SUITE_P(Calls, AddScheduleTest, ::testing::ValuesIn(kAddSchedule),
                         [](const auto &info) { return std::string(info.param.label); });

// Frequency 51 is in schedules 7 and 8 at the start and must leave both in one call, while 52
// stays in schedule 7.
TEST_F(ScheduleFrequencyTest, RemovingAFrequencyTakesItOutOfEverySchedule) {
  auto user = OrdinaryUser(false);
  EXPECT_EQ(FailureState(*user, QStringLiteral(
                                    "SELECT \"AssetTypeFrequency_RemoveFromSchedule_ByAssetTypeFrequencyID\"(51)")),
            QString());
  EXPECT_EQ(Checks(), QStringLiteral("7:52"));
  EXPECT_EQ(Count("AssetTypeFrequency", QStringLiteral("\"AssetTypeFrequencyID\" = 51")), QStringLiteral("1"))
      << "the frequency itself stays";
}

struct ScheduleWriteCase {
  const char *label;
  const char *sql;
  const char *after;  // the schedules' checks once it went through
};

// Both calls reach schedule 8, which the locking test relies on: one adds 53 to it, the other
// takes 51 out of 7 and 8. The name bob in the RecordLockedBy of schedule 8 must not stop either
// call; a lock held by another user's open transaction must.
const ScheduleWriteCase kScheduleWrites[] = {
    {"Add", R"(SELECT "AssetTypeFrequency_AddSchedule"(8, 53, 1, 1, 1, NULL))", "7:51,7:52,8:51,8:53"},
    {"Remove", R"(SELECT "AssetTypeFrequency_RemoveFromSchedule_ByAssetTypeFrequencyID"(51))", "7:52"},
};

class ScheduleWriteTest : public ScheduleFrequencyTest, public ::testing::WithParamInterface<ScheduleWriteCase> {
protected:
  // An ordinary user whose level holds none of a form's rights.
  std::unique_ptr<TADOConnection> UserWithout(const char *form) {
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") "
                       "VALUES (2, 'Staff') ON CONFLICT DO NOTHING"));
    // Writes one row per action of the form, with Allow 2 as the denial. The rows stay until the
    // test deletes them, so a caller that goes on to another form must clear them first.
    Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                       "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a WHERE a.\"FormName\" = $1"),
        {Text(QString::fromLatin1(form))});
    // The check set-up window changes an asset type's frequencies too.
    if (QString::fromLatin1(form) == QStringLiteral("TAssetTypeDetailsFrm"))
      Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                         "SELECT 2, a.\"ActionID\", 2 FROM \"sa_SecurityAction\" a "
                         "WHERE a.\"FormName\" = 'TMainFrm' AND a.\"ActionName\" = 'OpenCheckSetupAction'"));
    return LoggedInClerk();
  }
  // The ordinary user logged in anew, with the level's rights as they are.
  std::unique_ptr<TADOConnection> LoggedInClerk() {
    // The first call goes through OrdinaryUser, which creates the account; later calls in the same
    // test find it there and just log in. The flag keeps the account from being added twice.
    if (!m_added) {
      m_added = true;
      return OrdinaryUser(false);
    }
    auto c = NotLoggedIn();
    EXPECT_EQ(CheckLogin(*c, QStringLiteral("policy_clerk"), QStringLiteral("Policy#2026")).value(QStringLiteral("Success")),
              QStringLiteral("1"));
    return c;
  }
  bool m_added = false;
};

// Both the asset type's frequencies and the schedules' checks must be the
// user's to change.
TEST_P(ScheduleWriteTest, OnlyAUserWithBothFormsRightsChangesTheSchedules) {
  const QString before = Checks();
  // One form is denied at a time and the rows are deleted before the next pass, so each pass shows
  // that lacking this one form's rights is enough for a refusal. Without the delete, the second
  // pass would still carry the first form's denial and prove nothing about its own.
  for (const char *form : {"TAssetTypeDetailsFrm", "TScheduleDetailsFrm"}) {
    auto denied = UserWithout(form);
    EXPECT_EQ(FailureState(*denied, QString::fromUtf8(GetParam().sql)), QStringLiteral("42501")) << form;
    EXPECT_EQ(Checks(), before) << form;
    Sql(QStringLiteral("DELETE FROM \"sa_SecurityRight\" WHERE \"SecurityLevel\" = 2"));
  }
  auto allowed = LoggedInClerk();
  EXPECT_EQ(FailureState(*allowed, QString::fromUtf8(GetParam().sql)), QString());
  EXPECT_EQ(Checks(), QString::fromUtf8(GetParam().after));
}

// Taking out a frequency that no schedule has asks nothing of the
// schedules' rights, so an asset type user without them removes it.
TEST_F(ScheduleWriteTest, AFrequencyNoScheduleHasGoesWithoutTheSchedulesRights) {
  auto user = UserWithout("TScheduleDetailsFrm");
  EXPECT_EQ(FailureState(*user, QStringLiteral(
                                    "SELECT \"AssetTypeFrequency_RemoveFromSchedule_ByAssetTypeFrequencyID\"(53)")),
            QString());
  // Frequency 52 is in schedule 7, so here the schedules' rights are asked for and the removal is
  // refused.
  EXPECT_EQ(FailureState(*user, QStringLiteral(
                                    "SELECT \"AssetTypeFrequency_RemoveFromSchedule_ByAssetTypeFrequencyID\"(52)")),
            QStringLiteral("42501"));
  EXPECT_EQ(Checks(), QStringLiteral("7:51,7:52,8:51"));
}

// While another user edits schedule 8, neither call changes a schedule.
TEST_P(ScheduleWriteTest, AScheduleAnotherUserEditsIsLeftAlone) {
  const QString before = Checks();
  // The editor is a different user and must stay connected until the refusal has been checked,
  // because its open transaction holds the lock that makes the calls fail with 55P03, lock not
  // available.
  auto editor = EditingSchedule(8);
  auto user = OrdinaryUser(false);
  EXPECT_EQ(FailureState(*user, QString::fromUtf8(GetParam().sql)), QStringLiteral("55P03"));
  // For Remove this shows that the call is all or nothing: schedule 7 is free and also has 51, yet
  // must keep it because schedule 8 is locked.
  EXPECT_EQ(Checks(), before);
  // Ending the transaction gives up the lock, after which the same statement from the same waiting
  // session must go through.
  editor->RollbackTrans();
  EXPECT_EQ(FailureState(*user, QString::fromUtf8(GetParam().sql)), QString());
  EXPECT_EQ(Checks(), QString::fromUtf8(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(Calls, ScheduleWriteTest, ::testing::ValuesIn(kScheduleWrites),
                         [](const auto &info) { return std::string(info.param.label); });

// --- depreciation conditions -------------------------------------------------------------

struct ConditionCase {
  const char *label;
  int asset;
  const char *source;
  const char *expr;
  const char *value; // null: no value
  const char *holds; // "t", "f" or the SQLSTATE of the refusal
};

// Asset 41 cost 85 and has a quantity of 1; asset 42 cost 4800, has a quantity of 2 and no
// location. PriceBelow tells numbers from text: 85 is below 5000, but as text '85' sorts after
// '5000'. PriceAtLeast and PriceAbove use the exact price, so >= holds and > does not. 22023 is an
// invalid parameter value.
const ConditionCase kConditions[] = {
    {"PriceBelow", 41, "PurchasePrice", "<", "5000", "t"},
    {"PriceAtLeast", 41, "PurchasePrice", ">=", "85", "t"},
    {"PriceAbove", 41, "PurchasePrice", ">", "85", "f"},
    {"NumberEquals", 41, "AssetNo", "=", "A-41", "t"},
    {"NumberDiffers", 41, "AssetNo", "<>", "A-41", "f"},
    {"NumberLike", 42, "AssetNo", "LIKE", "A-%", "t"},
    {"NumberNotLike", 42, "AssetNo", "NOT LIKE", "A-%", "f"},
    {"LocationIsEmpty", 42, "Location", "IS", nullptr, "t"},
    {"LocationIsNotEmpty", 42, "Location", "IS NOT", nullptr, "f"},
    {"InstalledAfter", 42, "InstallationDate", ">", "2024-01-01", "t"},
    {"QuantityAtMost", 42, "Quantity", "<=", "1", "f"},
    // Texts that read as SQL are compared as the values they are.
    {"QuoteInValue", 42, "AssetName", "=", "O'Brien's office detector", "t"},
    {"OrTrueInValue", 41, "AssetName", "=", "x' OR '1'='1", "f"},
    {"StatementInValue", 41, "AssetNo", "=", "A-41'; DELETE FROM \"Asset\"; --", "f"},
    {"SqlAsLikePattern", 41, "AssetNo", "LIKE", "%' OR 1=1 --", "f"},
    // Only the listed fields, operators and values of the field's type.
    {"UnlistedField", 41, "RecordLockedBy", "=", "x", "22023"},
    {"FieldNameWithSql", 41, "AssetNo\" = \"AssetNo", "=", "x", "22023"},
    {"UnknownOperator", 41, "AssetNo", "= ANY", "x", "22023"},
    {"OperatorWithSql", 41, "AssetNo", "= 'x' OR 1=1 OR 'a' =", "a", "22023"},
    {"NoNumber", 41, "PurchasePrice", "<", "cheap", "22023"},
};

class DeprConditionTest : public AssetTypesTest, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(DeprConditionTest, HoldsForTheAssetOrIsRefused) {
  const ConditionCase &c = GetParam();
  auto user = OrdinaryUser(false);
  // The values are bound and not written into the statement, so the texts reach the function
  // exactly as they stand in the table, and a quote in them can matter only inside the function.
  const QString sql = QStringLiteral("SELECT \"AssetTypeDeprScheduleCondition_Holds\"($1::integer, $2, $3, $4) AS h");
  const SqlParams params{Int(c.asset), Text(QString::fromUtf8(c.source)), Text(QString::fromUtf8(c.expr)),
                         c.value ? Text(QString::fromUtf8(c.value)) : SqlParam::Null()};
  const QString expected = QString::fromLatin1(c.holds);
  if (expected == QLatin1String("t") || expected == QLatin1String("f"))
    EXPECT_EQ(Row(*user, sql, params).value(QStringLiteral("h")), expected);
  else
    EXPECT_EQ(FailureState(*user, sql, params), expected);
  // The count catches a value such as the one with DELETE FROM being run instead of compared,
  // which the returned truth value alone might not show.
  EXPECT_EQ(Count("Asset", QStringLiteral("true")), QStringLiteral("2"));
}

INSTANTIATE_TEST_SUITE_P(Cases, DeprConditionTest, ::testing::ValuesIn(kConditions));

// A schedule's conditions, joined in order by AND and OR; a value that
// carries SQL is stored and read back as typed.
TEST_F(AssetTypesTest, ScheduleConditionsJoinInOrderAndKeepTheirValues) {
  const QString sqlText = QStringLiteral("x'); DROP TABLE \"Asset\"; --");
  Sql(QStringLiteral("INSERT INTO \"AssetTypeDeprSchedule\" (\"AssetTypeDeprScheduleID\", \"AssetTypeID\", "
                     "\"ScheduleDescription\") VALUES (31, 61, 'Cheap'), (32, 61, 'Cheap or named'), (33, 61, 'None')"));
  // A row's LogicalOperator joins it to the result of the rows before it: in schedule 32 the OR
  // sits on the second row. If the first row's AND joined the two, asset 42 could not match after
  // its renaming, because 4800 is not below 1000.
  Sql(QStringLiteral(R"SQL(
INSERT INTO "AssetTypeDeprScheduleCondition" ("AssetTypeDeprScheduleConditionID", "AssetTypeDeprScheduleID",
  "ConditionOrder", "LogicalOperator", "ConditionSource", "ValueExpr", "Value") VALUES
  (1, 31, 1, 'AND', 'PurchasePrice', '<', '1000'), (2, 31, 2, 'AND', 'Quantity', '=', '1'),
  (3, 32, 1, 'AND', 'PurchasePrice', '<', '1000'), (4, 32, 2, 'OR', 'AssetName', '=', $1);
)SQL"),
      {Text(sqlText)});
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Value\" FROM \"AssetTypeDeprScheduleCondition\" WHERE "
                                  "\"AssetTypeDeprScheduleConditionID\" = 4")),
            sqlText);
  auto user = OrdinaryUser(false);
  const auto matches = [&](int schedule, int asset) {
    return Row(*user, QStringLiteral("SELECT \"Matches\" FROM \"AssetTypeDeprSchedule_AssetMatches\"($1, $2)"),
               {Int(schedule), Int(asset)})
        .value(QStringLiteral("Matches"));
  };
  EXPECT_EQ(matches(31, 41), QStringLiteral("t"));
  EXPECT_EQ(matches(31, 42), QStringLiteral("f")) << "4800 and two of them";
  // Neither side of the OR holds yet: 4800 is not below 1000 and the name is still the seeded one.
  EXPECT_EQ(matches(32, 42), QStringLiteral("f"));
  Sql(QStringLiteral("UPDATE \"Asset\" SET \"AssetName\" = $1 WHERE \"AssetID\" = 42"), {Text(sqlText)});
  EXPECT_EQ(matches(32, 42), QStringLiteral("t")) << "the name equals the stored text";
  EXPECT_EQ(matches(33, 42), QStringLiteral("t")) << "no condition suits every asset";
  EXPECT_EQ(Count("Asset", QStringLiteral("true")), QStringLiteral("2"));
}

// --- Save's check, the attribute rows, the risk matrix -------------------------------

TEST_F(AssetTypesTest, FrequenciesWithoutChecksAreNamedInOrder) {
  auto user = OrdinaryUser(false);
  const QString sql = QStringLiteral("SELECT coalesce(string_agg(\"FrequencyName\", ','), '') AS n "
                                     "FROM \"AssetTypeFrequency_ValidateCheck\"(61)");
  EXPECT_EQ(Row(*user, sql).value(QStringLiteral("n")), QString());
  // Emptying the table leaves 51, 52 and the new 53 without checks. Their ids run opposite to the
  // expected Monthly, Six Monthly, Yearly, and the aggregate has no ORDER BY, so a function that
  // returned them by id would fail here.
  Sql(QStringLiteral("DELETE FROM \"AssetTypeFrequencyCheck\"; INSERT INTO \"AssetTypeFrequency\" "
                     "(\"AssetTypeFrequencyID\", \"AssetTypeID\", \"FrequencyID\") VALUES (53, 61, 1)"));
  EXPECT_EQ(Row(*user, sql).value(QStringLiteral("n")), QStringLiteral("Monthly,Six Monthly,Yearly"));
}

TEST_F(AssetTypesTest, EveryAssetOfTheTypeGetsARowPerAttributeOnce) {
  auto user = OrdinaryUser(false);
  // Asset 41 already has a value for attribute 91; PE must survive both runs, so existing rows are
  // neither replaced nor doubled.
  Sql(QStringLiteral("INSERT INTO \"AssetFieldDetail\" VALUES (41, 91, 'PE')"));
  for (int run = 0; run < 2; ++run)
    EXPECT_EQ(FailureState(*user, QStringLiteral("SELECT \"AssetType_PopulateAssetAttribute\"(61)")), QString());
  // Two assets times two attributes make four rows, also after the second run. The dash stands for
  // a NULL value, which would otherwise make the whole entry NULL and have string_agg skip it.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"AssetID\" || ':' || \"AssetTypeFieldID\" || '=' || "
                                  "coalesce(\"Value\", '-'), ',' ORDER BY \"AssetID\", \"AssetTypeFieldID\") FROM \"AssetFieldDetail\"")),
            QStringLiteral("41:91=PE,41:92=-,42:91=-,42:92=-"));
}

TEST_F(AssetTypesTest, RiskRatingComesFromTheMatrix) {
  auto user = OrdinaryUser(false);
  const auto rating = [&](int p, int c) {
    const auto row = Row(*user, QStringLiteral("SELECT * FROM \"AssetType_GetRiskRating\"($1, $2)"), {Int(p), Int(c)});
    return row.value(QStringLiteral("RiskDesc")) + QLatin1Char('/') + row.value(QStringLiteral("BackColor"));
  };
  EXPECT_EQ(rating(2, 2), QStringLiteral("Extreme/255"));
  EXPECT_EQ(rating(1, 2), rating(2, 1)) << "same rating, same colours";
  // Consequence 9 is not in the matrix, yet a background colour is still expected, with an empty
  // description beside it.
  EXPECT_EQ(rating(1, 9), QStringLiteral("/-16777211")) << "no rating: the window's colour";
}

// --- the pick lists ---------------------------------------------------------------------

struct PickCase {
  const char *label;
  const char *filter;
  const char *assets;
};

// A NULL and a text of blanks both mean no filter. The seeded assets have neither a percent sign
// nor an underscore, so those filters must find nothing; as LIKE wildcards % would fit both assets
// and A_4 would fit A-41 and A-42. The filter foyer finds Foyer detector, so case does not count.
const PickCase kPicks[] = {
    {"Everything", nullptr, "A-41,A-42"},
    {"Blanks", "   ", "A-41,A-42"},
    {"ByName", "foyer", "A-41"},
    {"Quote", "O'Brien", "A-42"},
    {"PercentIsText", "%", ""},
    {"UnderscoreIsText", "A_4", ""},
    {"SqlText", "' OR '1'='1", ""},
};

class AssetPickListTest : public AssetTypesTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(AssetPickListTest, FindsTheTextAsTyped) {
  auto user = OrdinaryUser(false);
  const char *filter = GetParam().filter;
  // The ORDER BY inside the aggregate fixes the order of the numbers, so this test says nothing
  // about the order of the list itself.
  EXPECT_EQ(Row(*user,
                QStringLiteral("SELECT coalesce(string_agg(\"AssetNo\", ',' ORDER BY \"AssetNo\"), '') AS a "
                               "FROM \"Asset_PickList\"(NULL, $1, 100)"),
                {filter ? Text(QString::fromUtf8(filter)) : SqlParam::Null()})
                .value(QStringLiteral("a")),
            QString::fromUtf8(GetParam().assets));
}

INSTANTIATE_TEST_SUITE_P(Filters, AssetPickListTest, ::testing::ValuesIn(kPicks));

} // namespace
