// An asset's attribute rows name their asset and attribute without foreign
// keys: statement triggers keep the rule, the deletes that take the rows
// along, and a type's save that guards its assets instead of locking each.
// Proved here against two sessions at once and against each way a row can
// lose its owner.

#include "AssetTypesFixture.h"

#include "Connection.h"
#include "TestDatabase.h"

#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <thread>

namespace {

const QString kPassword = QStringLiteral("Policy#2026");

const char *const kOrphans = R"(SELECT count(*) FROM "AssetFieldDetail" d
  WHERE NOT EXISTS (SELECT 1 FROM "Asset" a WHERE a."AssetID" = d."AssetID")
     OR NOT EXISTS (SELECT 1 FROM "LU_AssetTypeField" f WHERE f."AssetTypeFieldID" = d."AssetTypeFieldID"))";

const char *const kRows = R"(SELECT coalesce(string_agg("AssetID" || ':' || "AssetTypeFieldID", ','
  ORDER BY "AssetID", "AssetTypeFieldID"), '') FROM "AssetFieldDetail")";

class AssetFieldDetailKeysTest : public AssetTypesTest {
protected:
  std::unique_ptr<TADOConnection> SecondSession() const {
    auto c = NotLoggedIn();
    EXPECT_EQ(CheckLogin(*c, QStringLiteral("policy_clerk"), kPassword).value(QStringLiteral("Success")),
              QStringLiteral("1"));
    return c;
  }
  // Waits until some session of the database waits for a lock; false when
  // none does within a minute, a cap that only keeps a fault from holding
  // the test.
  bool SomeoneWaitsForALock() const {
    for (QDeadlineTimer cap(60000); !cap.hasExpired(); QThread::msleep(10)) {
      if (Scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                "AND wait_event_type = 'Lock'")) != QLatin1String("0"))
        return true;
    }
    return false;
  }
};

// --- two sessions at once ----------------------------------------------------------------

// Which of the two goes first: the other waits for it, then goes on.
struct RaceCase {
  const char *label;
  bool saveFirst;
};

class AssetFieldDetailRaceTest : public AssetFieldDetailKeysTest, public ::testing::WithParamInterface<RaceCase> {};

// A type saved with a new attribute while one of its assets is deleted:
// whichever goes first, the deleted asset keeps no attribute row and the
// other asset gets the new one.
TEST_P(AssetFieldDetailRaceTest, AnAssetDeletedWhileItsTypeIsSavedLeavesNoRow) {
  Sql(QStringLiteral("INSERT INTO \"AssetFieldDetail\" (\"AssetID\", \"AssetTypeFieldID\") "
                     "VALUES (41, 91), (41, 92), (42, 91), (42, 92)"));
  auto saver = OrdinaryUser(false);
  auto deleter = SecondSession();
  const auto save = [](TADOConnection &c) {
    c.Execute(QStringLiteral("INSERT INTO \"LU_AssetTypeField\" (\"AssetTypeFieldID\", \"AssetTypeID\", "
                             "\"FieldName\", \"FieldTypeID\", \"OrderNo\") VALUES (93, 61, 'Colour', 1, 3)"));
    c.Execute(QStringLiteral("SELECT \"AssetType_PopulateAssetAttribute\"(61)"));
  };
  const auto remove = [](TADOConnection &c) {
    c.Execute(QStringLiteral("SELECT \"sa_Row_Delete\"('Asset', '{AssetID}', '{42}')"));
  };
  TADOConnection &first = GetParam().saveFirst ? *saver : *deleter;
  TADOConnection &second = GetParam().saveFirst ? *deleter : *saver;
  first.Execute(QStringLiteral("BEGIN"));
  (GetParam().saveFirst ? save : remove)(first);

  std::atomic<bool> done{false};
  std::string failure;
  std::thread other([&] {
    try {
      second.Execute(QStringLiteral("BEGIN"));
      (GetParam().saveFirst ? remove : save)(second);
      second.Execute(QStringLiteral("COMMIT"));
    } catch (const std::exception &e) {
      failure = e.what();
    }
    done = true;
  });
  const bool waited = SomeoneWaitsForALock();
  const bool finishedEarly = done.load();
  first.Execute(QStringLiteral("COMMIT"));
  other.join();

  EXPECT_TRUE(waited) << "the second session waits for the first";
  EXPECT_FALSE(finishedEarly);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(Scalar(QString::fromUtf8(kOrphans)), QStringLiteral("0"));
  EXPECT_EQ(Scalar(QString::fromUtf8(kRows)), QStringLiteral("41:91,41:92,41:93"));
}

INSTANTIATE_TEST_SUITE_P(Orders, AssetFieldDetailRaceTest,
                         ::testing::Values(RaceCase{"SaveFirst", true}, RaceCase{"DeleteFirst", false}),
                         [](const auto &info) { return std::string(info.param.label); });

// An asset moved to another type during its old type's save waits for the
// save: its rows then stay those of the asset, never of a vanished one.
TEST_F(AssetFieldDetailKeysTest, AnAssetChangingTypeWaitsForTheTypesSave) {
  auto saver = OrdinaryUser(false);
  auto mover = SecondSession();
  mover->Execute(QStringLiteral("SET lock_timeout = '300ms'"));
  saver->Execute(QStringLiteral("BEGIN"));
  saver->Execute(QStringLiteral("SELECT \"AssetType_PopulateAssetAttribute\"(61)"));
  EXPECT_EQ(FailureState(*mover, QStringLiteral("SELECT * FROM \"sa_Row_Update\"('Asset', '{AssetID}', '{42}', '{AssetTypeID}', '{62}', '{}', '{}', '{}')")),
            QStringLiteral("55P03"));
  EXPECT_EQ(FailureState(*mover, QStringLiteral("SELECT * FROM \"sa_Row_Update\"('Asset', '{AssetID}', '{42}', '{AssetName}', '{x}', '{}', '{}', '{}')")),
            QString())
      << "other changes go on";
  saver->Execute(QStringLiteral("COMMIT"));
  EXPECT_EQ(FailureState(*mover, QStringLiteral("SELECT * FROM \"sa_Row_Update\"('Asset', '{AssetID}', '{42}', '{AssetTypeID}', '{62}', '{}', '{}', '{}')")),
            QString());
}

// --- the rule, the deletes and the values, as a client meets them -------------------------
// Changes and deletes go through the server's writer, as the program's do.

struct KeyCase {
  const char *label;
  const char *sql;
  const char *state; // SQLSTATE of the refusal; empty when it goes through
  const char *rows;  // the attribute rows afterwards
};

const KeyCase kKeys[] = {
    {"AssetDeleted", R"(SELECT "sa_Row_Delete"('Asset', '{AssetID}', '{42}'))", "", "41:91,41:92"},
    {"BothAssetsDeleted", R"(SELECT count(*) FROM "Asset" a, "sa_Row_Delete"('Asset', '{AssetID}', ARRAY[a."AssetID"::text]) d)", "", ""},
    {"AttributeDeleted", R"(SELECT "sa_Row_Delete"('LU_AssetTypeField', '{AssetTypeFieldID}', '{91}'))", "", "41:92,42:92"},
    {"RowOfNoAsset", R"(INSERT INTO "AssetFieldDetail" ("AssetID", "AssetTypeFieldID") VALUES (49, 91))", "23503",
     "41:91,41:92,42:91,42:92"},
    {"RowOfNoAttribute", R"(INSERT INTO "AssetFieldDetail" ("AssetID", "AssetTypeFieldID") VALUES (41, 99))", "23503",
     "41:91,41:92,42:91,42:92"},
    {"RowMovedToNoAsset", R"(SELECT * FROM "sa_Row_Update"('AssetFieldDetail', '{AssetID,AssetTypeFieldID}', '{42,91}', '{AssetID}', '{49}', '{}', '{}', '{}'))", "23503",
     "41:91,41:92,42:91,42:92"},
    {"AssetKeyChanged", R"(SELECT * FROM "sa_Row_Update"('Asset', '{AssetID}', '{42}', '{AssetID}', '{49}', '{}', '{}', '{}'))", "23503",
     "41:91,41:92,42:91,42:92"},
    {"AttributeKeyChanged", R"(SELECT * FROM "sa_Row_Update"('LU_AssetTypeField', '{AssetTypeFieldID}', '{92}', '{AssetTypeFieldID}', '{99}', '{}', '{}', '{}'))",
     "23503", "41:91,41:92,42:91,42:92"},
    // Non-empty values are still checked against the attribute.
    {"ValueNotPossible", R"(SELECT count(*) FROM "AssetFieldDetail" d, "sa_Row_Update"('AssetFieldDetail', '{AssetID,AssetTypeFieldID}', ARRAY[d."AssetID"::text, d."AssetTypeFieldID"::text], '{Value}', '{Ionisation}', '{}', '{}', '{}') w WHERE d."AssetTypeFieldID" = 91)",
     "22023", "41:91,41:92,42:91,42:92"},
    {"NumberNotWhole", R"(SELECT count(*) FROM "AssetFieldDetail" d, "sa_Row_Update"('AssetFieldDetail', '{AssetID,AssetTypeFieldID}', ARRAY[d."AssetID"::text, d."AssetTypeFieldID"::text], '{Value}', '{north}', '{}', '{}', '{}') w WHERE d."AssetTypeFieldID" = 92)", "22023",
     "41:91,41:92,42:91,42:92"},
    {"NewRowWithBadValue", R"(INSERT INTO "AssetFieldDetail" VALUES (41, 93, 'x'))", "22023",
     "41:91,41:92,42:91,42:92"},
    {"PossibleValue", R"(SELECT count(*) FROM "AssetFieldDetail" d, "sa_Row_Update"('AssetFieldDetail', '{AssetID,AssetTypeFieldID}', ARRAY[d."AssetID"::text, d."AssetTypeFieldID"::text], '{Value}', '{PE}', '{}', '{}', '{}') w WHERE d."AssetTypeFieldID" = 91)", "",
     "41:91,41:92,42:91,42:92"},
};

class AssetFieldDetailKeyTest : public AssetFieldDetailKeysTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(AssetFieldDetailKeyTest, KeepsEveryRowToAnAssetAndAnAttribute) {
  Sql(QStringLiteral("INSERT INTO \"LU_AssetTypeField\" (\"AssetTypeFieldID\", \"AssetTypeID\", \"FieldName\", "
                     "\"FieldTypeID\", \"OrderNo\") VALUES (93, 62, 'Rating', 0, 1)"));
  Sql(QStringLiteral("INSERT INTO \"AssetFieldDetail\" (\"AssetID\", \"AssetTypeFieldID\") "
                     "VALUES (41, 91), (41, 92), (42, 91), (42, 92)"));
  auto user = OrdinaryUser(false);
  EXPECT_EQ(FailureState(*user, QString::fromUtf8(GetParam().sql)), QString::fromLatin1(GetParam().state));
  EXPECT_EQ(Scalar(QString::fromUtf8(kRows)), QString::fromLatin1(GetParam().rows));
  EXPECT_EQ(Scalar(QString::fromUtf8(kOrphans)), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(Cases, AssetFieldDetailKeyTest, ::testing::ValuesIn(kKeys),
                         [](const auto &info) { return std::string(info.param.label); });

// A delete on an older snapshot could not see rows another session has
// just added for the asset, so it is refused rather than leave them.
TEST_F(AssetFieldDetailKeysTest, AnAssetIsDeletedOnlyOnAFreshSnapshot) {
  Sql(QStringLiteral("INSERT INTO \"AssetFieldDetail\" (\"AssetID\", \"AssetTypeFieldID\") VALUES (42, 91)"));
  auto user = OrdinaryUser(false);
  user->Execute(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ"));
  EXPECT_EQ(FailureState(*user, QStringLiteral("SELECT \"sa_Row_Delete\"('Asset', '{AssetID}', '{42}')")),
            QStringLiteral("0A000"));
  user->Execute(QStringLiteral("ROLLBACK"));
  EXPECT_EQ(Count("Asset", QStringLiteral("\"AssetID\" = 42")), QStringLiteral("1"));
  EXPECT_EQ(Scalar(QString::fromUtf8(kRows)), QStringLiteral("42:91"));
}

// The guard of a type is for those who may change attribute rows, and for
// no session before login.
TEST_F(AssetFieldDetailKeysTest, TheTypesGuardNeedsTheRightToChangeAttributeRows) {
  const QString guard = QStringLiteral("SELECT \"AssetFieldDetail_GuardAssetType\"(61)");
  EXPECT_EQ(FailureState(*NotLoggedIn(), guard), QStringLiteral("42501"));
  auto denied = OrdinaryUser(true);
  EXPECT_EQ(FailureState(*denied, guard), QStringLiteral("42501"));
  EXPECT_EQ(FailureState(*denied, QStringLiteral("SELECT \"AssetType_PopulateAssetAttribute\"(61)")),
            QStringLiteral("42501"));
  EXPECT_EQ(Count("AssetFieldDetail", QStringLiteral("true")), QStringLiteral("0"));
}

} // namespace
