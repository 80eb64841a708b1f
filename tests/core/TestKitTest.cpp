// The test kit itself: the scripted message service fails a test on boxes
// it did not expect, and the shard database's reset.

#include "Connection.h"
#include "ModalGuard.h"
#include "ScriptedMessages.h"
#include "TestDatabase.h"

#include <QDialog>
#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// What a test does around one error box, and the failure it then gets
// (none: empty).
struct BoxCase {
  const char *label;
  void (*script)(ScriptedMessages &);
  void (*check)(ScriptedMessages &);
  const char *failure;
};
void PrintTo(const BoxCase &c, std::ostream *os) { *os << c.label; }

void nothing(ScriptedMessages &) {}

class ScriptedMessagesTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(ScriptedMessagesTest, ABoxMustBeExpectedOrChecked) {
  const BoxCase &c = GetParam();
  const auto run = [&c] {
    ScriptedMessages messages;
    c.script(messages);
    MessageDlg(QStringLiteral("Could not save: disk full"), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    c.check(messages);
  };
  if (*c.failure)
    EXPECT_NONFATAL_FAILURE(run(), c.failure);
  else
    run();
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, ScriptedMessagesTest,
    ::testing::Values(
        BoxCase{"Unexpected", nothing, nothing, "a message box the test did not expect: error box"},
        BoxCase{"ClearedUnread", nothing, [](ScriptedMessages &m) { m.Clear(); }, "did not expect"},
        BoxCase{"ExpectedByText", [](ScriptedMessages &m) { m.Expect(QStringLiteral("disk full")); }, nothing, ""},
        BoxCase{"ExpectedByKind", [](ScriptedMessages &m) { m.Expect(TMsgDlgType::mtError); }, nothing, ""},
        BoxCase{"OtherText", [](ScriptedMessages &m) { m.Expect(QStringLiteral("Saved")); }, nothing,
                "expected a message box with \"Saved\""},
        BoxCase{"OtherKind", [](ScriptedMessages &m) { m.Expect(TMsgDlgType::mtWarning); }, nothing,
                "expected a warning box"},
        BoxCase{"Answered", [](ScriptedMessages &m) { m.Answer({mrOk}); }, nothing, ""},
        BoxCase{"CheckedAfter", nothing, [](ScriptedMessages &m) { EXPECT_EQ(m.Texts().size(), 1); }, ""},
        BoxCase{"SecondNeverCame",
                [](ScriptedMessages &m) { m.Expect(TMsgDlgType::mtError).Expect(QStringLiteral("Retry?")); },
                nothing, "an expected message box never came: \"Retry?\""}),
    [](const auto &info) { return std::string(info.param.label); });

// A dialog nobody answers fails its test and is closed, instead of holding
// the program until CTest ends it; one the test leaves open while it goes on
// is no wait.
class ModalGuardTest : public ::testing::Test {
protected:
  void SetUp() override { previous = ModalGuard::SetLimitMs(0); }
  void TearDown() override { ModalGuard::SetLimitMs(previous); }
  int previous = 0;
};

TEST_F(ModalGuardTest, AnUnansweredDialogFailsTheTestAndCloses) {
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("NobodyAnswers"));
  int result = QDialog::Accepted;
  EXPECT_NONFATAL_FAILURE(result = dialog.exec(), "\"NobodyAnswers\"");
  EXPECT_EQ(result, QDialog::Rejected);
}

TEST_F(ModalGuardTest, AnsweredAndOpenDialogsPass) {
  QDialog answered;
  QTimer::singleShot(0, &answered, &QDialog::accept);
  EXPECT_EQ(answered.exec(), QDialog::Accepted);
  QDialog open;
  open.setModal(true);
  open.show();
  ModalGuard::CheckNow();
  ModalGuard::CheckNow();
  EXPECT_TRUE(open.isVisible());
}

// Rows a test leaves behind, in tables the template seeds and in those it
// leaves empty; a reset puts the template's rows back.
class ShardResetTest : public DatabaseTest {
protected:
  QString Scalar(TADOConnection &c, const QString &sql) {
    const PgResult r = c.Exec(sql);
    return r.Rows() && !r.IsNull(0, 0) ? QString::fromUtf8(r.Value(0, 0)) : QStringLiteral("<null>");
  }
};

TEST_F(ShardResetTest, EmptiesTablesAndPutsTheSeededRowsBack) {
  TADOConnection c;
  c.SetConnectionString(ConnStr());
  c.Open();
  const QString seededUser = Scalar(c, QStringLiteral("SELECT \"UserName\" FROM \"sa_User\" WHERE \"UserID\" = 1"));
  const QString seededLevels = Scalar(c, QStringLiteral("SELECT count(*) FROM \"sa_SecurityLevel\""));
  c.Execute(QStringLiteral(
      "INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") VALUES (77, 'Extra');"
      "INSERT INTO \"sa_User\" (\"UserID\", \"UserName\", \"SecurityLevel\") VALUES (77, 'extra', 77);"
      "UPDATE \"sa_User\" SET \"UserName\" = 'renamed' WHERE \"UserID\" = 1;"
      "DELETE FROM \"LU_SearchStatus\";"
      "INSERT INTO \"sa_NextID\" (\"IDName\", \"IDValue\") VALUES ('Extra', 5);"));

  ResetDatabase();

  EXPECT_EQ(Scalar(c, QStringLiteral("SELECT \"UserName\" FROM \"sa_User\" WHERE \"UserID\" = 1")), seededUser);
  EXPECT_EQ(Scalar(c, QStringLiteral("SELECT count(*) FROM \"sa_User\" WHERE \"UserID\" = 77")), QStringLiteral("0"));
  EXPECT_EQ(Scalar(c, QStringLiteral("SELECT count(*) FROM \"sa_SecurityLevel\"")), seededLevels);
  EXPECT_EQ(Scalar(c, QStringLiteral("SELECT count(*) FROM \"LU_SearchStatus\"")), QStringLiteral("1"));
  EXPECT_EQ(Scalar(c, QStringLiteral("SELECT count(*) FROM \"sa_NextID\"")), QStringLiteral("0"));
}

// A table a suite makes for its tests is emptied between them.
TEST_F(ShardResetTest, EmptiesATableTheSuiteMade) {
  TADOConnection c;
  c.SetConnectionString(ConnStr());
  c.Open();
  c.Execute(QStringLiteral("CREATE TABLE \"ShardOwn\" (n integer); INSERT INTO \"ShardOwn\" VALUES (1), (2)"));

  ResetDatabase();

  EXPECT_EQ(Scalar(c, QStringLiteral("SELECT count(*) FROM \"ShardOwn\"")), QStringLiteral("0"));
}

// Every kind of change to a seeded table is put back, after the copy was
// made and again after a reset: a reset leaves alone only the tables
// nothing wrote since the one before.
struct SeededChange {
  const char *label;
  const char *sql;
};

class ShardResetChangeTest : public ShardResetTest, public ::testing::WithParamInterface<SeededChange> {};

TEST_P(ShardResetChangeTest, PutsTheSeededRowsBackAfterEveryKindOfChange) {
  TADOConnection c;
  c.SetConnectionString(ConnStr());
  c.Open();
  const QString types = QStringLiteral(
      "SELECT md5(string_agg(t::text, '|' ORDER BY \"DocumentTypeID\")) FROM \"LU_DocumentType\" t");
  const QString seeded = Scalar(c, types);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    c.Execute(QString::fromUtf8(GetParam().sql));
    ASSERT_NE(Scalar(c, types), seeded);
    ResetDatabase();
    EXPECT_EQ(Scalar(c, types), seeded);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ShardResetChangeTest,
    ::testing::Values(
        SeededChange{"updated", "UPDATE \"LU_DocumentType\" SET \"DocumentTypeDesc\" = 'Renamed' "
                                "WHERE \"DocumentTypeID\" = 2"},
        SeededChange{"deleted", "DELETE FROM \"LU_DocumentType\" WHERE \"DocumentTypeID\" = 2"},
        SeededChange{"added", "INSERT INTO \"LU_DocumentType\" VALUES (900, 'Extra')"},
        SeededChange{"replaced_by_as_many", "DELETE FROM \"LU_DocumentType\" WHERE \"DocumentTypeID\" = 2; "
                                            "INSERT INTO \"LU_DocumentType\" VALUES (900, 'Extra')"},
        SeededChange{"written_as_a_replica", "SET session_replication_role = replica; "
                                             "DELETE FROM \"LU_DocumentType\" WHERE \"DocumentTypeID\" = 2; "
                                             "RESET session_replication_role"},
        SeededChange{"emptied_in_a_rolled_back_savepoint_then_renamed",
                     "BEGIN; SAVEPOINT s; DELETE FROM \"LU_DocumentType\"; ROLLBACK TO SAVEPOINT s; "
                     "UPDATE \"LU_DocumentType\" SET \"DocumentTypeDesc\" = 'Renamed' "
                     "WHERE \"DocumentTypeID\" = 3; COMMIT"}),
    [](const auto &info) { return std::string(info.param.label); });

// A suite that changes the schema leaves the next one a fresh copy.
class ShardSchemaChangeTest : public DatabaseTest {};

TEST_F(ShardSchemaChangeTest, TheNextSuiteGetsAFreshCopy) {
  {
    TADOConnection c;
    c.SetConnectionString(ConnStr());
    c.Open();
    c.Execute(QStringLiteral("CREATE TABLE \"ShardProbe\" (n integer)"));
  }
  const QString next = ShardDatabase::Ready();
  EXPECT_NE(next, DatabaseName());
  TADOConnection c;
  c.SetConnectionString(TestServer::ConnectionString(next));
  c.Open();
  const PgResult r = c.Exec(QStringLiteral("SELECT to_regclass('\"ShardProbe\"') IS NULL"));
  EXPECT_EQ(QByteArray(r.Value(0, 0)), "t");
}

// Every login marks its session with a temporary table: that goes with the
// session and must not cost the next suite a new copy.
class ShardTemporaryObjectTest : public DatabaseTest {};

TEST_F(ShardTemporaryObjectTest, ATemporaryTableKeepsTheCopy) {
  {
    TADOConnection c;
    c.SetConnectionString(ConnStr());
    c.Open();
    c.Execute(QStringLiteral("CREATE TEMPORARY TABLE \"ShardProbe\" (n integer)"));
    c.Execute(QStringLiteral("SELECT \"sa_LoginMark_Set\"()"));
  }
  EXPECT_EQ(ShardDatabase::Ready(), DatabaseName());
}

} // namespace
