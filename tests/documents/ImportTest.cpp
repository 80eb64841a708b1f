/*
 * Runs the SQL script, report project and postcode imports of dm through their real file box and
 * checks the messages shown and the rows left in the database. Each import blocks in its modal
 * box, so WithFile arranges the answer first and starts the import afterwards. Scripts leave their
 * traces in the table ImportProbe, whose presence or absence tells whether a script ran or was
 * undone. The postcode tests start from one old row, which shows whether the list was replaced or
 * kept.
 */
#include "../core/ModalDriver.h"
#include "DlgProgress.h"
#include "DocumentsFixture.h"
#include "Exceptions.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString kComplete = QStringLiteral("Import Complete");

class ImportTest : public DocumentsTest {
protected:
  // The scripts make a table of their own; each test starts without it.
  void SetUp() override {
    DocumentsTest::SetUp();
    // CASCADE also removes whatever depends on the table. The function is dropped separately,
    // since a script that stopped halfway could leave it behind.
    Sql(QStringLiteral("DROP TABLE IF EXISTS \"ImportProbe\" CASCADE; DROP FUNCTION IF EXISTS \"ImportProbeFill\"()"));
  }
  // Runs an import, answering its open box with the file (or Cancel).
  template <class Run> void WithFile(const QString &path, Run run) {
    // The returned object is held until run has come back, because the box opens only inside run.
    auto box = OnNextModal<QFileDialog>([path](QFileDialog &dialog) {
      // An empty path stands for Cancel, so a test needs no second helper for it.
      if (path.isEmpty()) {
        dialog.reject();
        return;
      }
      dialog.selectFile(path);
      PressFileDialogButton(dialog);
    });
    run();
  }
  void ImportScript(const QString &script) {
    // The .sql ending matters: the same kind of statement in a .txt file is expected to import
    // nothing.
    const QString path = WriteScratchFile(QStringLiteral("script.sql"), script.toUtf8());
    WithFile(path, [this] { dm->ImportReportFile(); });
  }
  // Joins the values in the order of insertion, which the serial n records. An empty table gives
  // an empty string, but a missing table is an SQL error, so tests where the table may be absent
  // ask ProbeExists instead.
  QString ProbeRows() {
    return Scalar(QStringLiteral("SELECT coalesce(string_agg(v, '|' ORDER BY n), '') FROM \"ImportProbe\""));
  }
  // to_regclass gives null for a missing table instead of raising an error. The inner double
  // quotes keep the capitals of the name, and the boolean comes back as the text t.
  bool ProbeExists() { return Scalar(QStringLiteral("SELECT to_regclass('\"ImportProbe\"') IS NOT NULL")) == u"t"; }
};

// --- SQL scripts -------------------------------------------------------------------

struct ScriptCase {
  // Also the last part of the test's name, so it may hold only letters, digits and underscores and
  // must be unique within its suite.
  const char *label;
  const char *script;
  const char *rows; // what "ImportProbe" holds afterwards
};
// GoogleTest finds this overload by the argument's type and prints the label instead of the raw
// bytes of the struct.
void PrintTo(const ScriptCase &c, std::ostream *os) { *os << c.label; }

class ScriptImportTest : public ImportTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(ScriptImportTest, RunsTheScriptBatchByBatch) {
  ImportScript(QString::fromUtf8(GetParam().script));
  // Comparing the whole list also catches a second message, such as an error shown next to the
  // success.
  EXPECT_EQ(messages.Texts(), QStringList{kComplete});
  EXPECT_EQ(ProbeRows(), QString::fromUtf8(GetParam().rows));
}

// The cases pin down what separates batches. Blanks around GO and CRLF line ends are accepted, and
// the two GO lines in a row leave an empty batch that must do no harm. Semicolons do not split a
// batch: the function body between the dollar quotes has to reach the server in one piece.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptImportTest,
    ::testing::Values(
        ScriptCase{"last_batch_without_go",
                   "CREATE TABLE \"ImportProbe\" (n serial, v text)\nGO\n"
                   "INSERT INTO \"ImportProbe\" (v) VALUES ('a')\nGO\n"
                   "INSERT INTO \"ImportProbe\" (v) VALUES ('last')\n",
                   "a|last"},
        // A lower-case go is no separator: here it stays inside the text
        // literal it is a line of.
        ScriptCase{"lower_case_go_is_part_of_the_batch",
                   "CREATE TABLE \"ImportProbe\" (n serial, v text)\nGO\n"
                   "INSERT INTO \"ImportProbe\" (v) VALUES ('x\ngo\ny')\n",
                   "x\ngo\ny"},
        ScriptCase{"go_with_blanks_and_crlf",
                   "CREATE TABLE \"ImportProbe\" (n serial, v text)\r\n  GO  \r\n"
                   "INSERT INTO \"ImportProbe\" (v) VALUES ('b');\r\nINSERT INTO \"ImportProbe\" (v) VALUES ('c')\r\n"
                   "GO\r\nGO\r\n",
                   "b|c"},
        ScriptCase{"dollar_quoted_function",
                   "CREATE TABLE \"ImportProbe\" (n serial, v text)\nGO\n"
                   "CREATE FUNCTION \"ImportProbeFill\"() RETURNS void LANGUAGE plpgsql AS $$\nBEGIN\n"
                   "  INSERT INTO \"ImportProbe\" (v) VALUES ('f');\nEND\n$$;\nSELECT \"ImportProbeFill\"();\n"
                   "DROP FUNCTION \"ImportProbeFill\"()\n",
                   "f"}),
    [](const auto &info) { return std::string(info.param.label); });

// Batch 1 creates the table, batch 2 inserts a row and then divides by zero, and batch 3 must not
// run. The error names the batch, counted from 1, and since the table of batch 1 is gone too, the
// script has to run as one transaction.
TEST_F(ImportTest, AFailingBatchUndoesTheWholeScriptAndIsReported) {
  ImportScript(QStringLiteral("CREATE TABLE \"ImportProbe\" (n serial, v text)\nGO\n"
                              "INSERT INTO \"ImportProbe\" (v) VALUES ('a'); SELECT 1/0\nGO\n"
                              "INSERT INTO \"ImportProbe\" (v) VALUES ('never')\n"));
  ASSERT_EQ(messages.Shown().size(), 1);
  EXPECT_EQ(messages.Shown().at(0).kind, TMsgDlgType::mtError);
  EXPECT_TRUE(messages.Last().contains(QStringLiteral("division by zero"))) << messages.Last().toStdString();
  EXPECT_TRUE(messages.Last().contains(QStringLiteral("Batch 2"))) << messages.Last().toStdString();
  EXPECT_FALSE(messages.Texts().contains(kComplete));
  EXPECT_FALSE(ProbeExists()) << "the first batch must be undone";
}

struct RightCase {
  const char *label;
  // Level 1 means user 1, the administrator; another level gets a new user of its own.
  int level;
  int allow; // 0: no row
  bool allowed;
};
void PrintTo(const RightCase &c, std::ostream *os) { *os << c.label; }

class ScriptRightTest : public ImportTest, public ::testing::WithParamInterface<RightCase> {};

TEST_P(ScriptRightTest, OnlyUsersWithTheImportRightRunScripts) {
  const RightCase &c = GetParam();
  // User 1 exists already and only needs the session registered; for the other levels a user is
  // created and logged in.
  if (c.level == 1)
    dm->ADOConnection->Exec(QStringLiteral("SELECT \"sa_Session_Register\"(1)"));
  else
    LogInAsNewUser(c.level);
  // With allow 0 no right is stored, which tests the default: level 1 may import and level 7 may
  // not. A stored 1 allows and a stored 2 denies, even for level 1.
  if (c.allow)
    SetRight(c.level, QStringLiteral("ReportsImportAction"), c.allow);
  ImportScript(QStringLiteral("CREATE TABLE \"ImportProbe\" (n serial, v text)\n"));
  EXPECT_EQ(ProbeExists(), c.allowed);
  if (c.allowed) {
    EXPECT_EQ(messages.Texts(), QStringList{kComplete});
  } else {
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("You are not allowed to import scripts.")});
  }
}

INSTANTIATE_TEST_SUITE_P(Rights, ScriptRightTest,
                         ::testing::Values(RightCase{"administrator", 1, 0, true},
                                           RightCase{"administrator_denied", 1, 2, false},
                                           RightCase{"staff_without_right", 7, 0, false},
                                           RightCase{"staff_denied", 7, 2, false},
                                           RightCase{"staff_allowed", 7, 1, true}),
                         [](const auto &info) { return std::string(info.param.label); });

// Calls the server function directly on a fresh connection where sa_Session_Register was never
// run, so none of the client's own checks take part. The refusal must come from the server.
TEST_F(ImportTest, ASessionThatNeverLoggedInIsRefusedByTheServer) {
  TADOConnection other;
  other.SetConnectionString(ConnStr());
  other.Open();
  EXPECT_THROW(other.Exec(QStringLiteral("SELECT \"sa_Script_Run\"(ARRAY['CREATE TABLE \"ImportProbe\" (v text)'])")),
               EDatabaseError);
  EXPECT_FALSE(ProbeExists());
}

// --- report projects and other files ---------------------------------------------------

TEST_F(ImportTest, AReportProjectIsStoredUnderItsNameAndReplacedOnReimport) {
  // The length 11 is given because the data has a zero byte after RAV, where a plain C string
  // would end. Without it the test would not show that binary content is accepted.
  const QByteArray first("RAV\x00\x01 first", 11), second("RAV second");
  WithFile(WriteScratchFile(QStringLiteral("Job Sheet.v2.RAV"), first), [this] { dm->ImportReportFile(); });
  WithFile(WriteScratchFile(QStringLiteral("Job Sheet.v2.RAV"), second), [this] { dm->ImportReportFile(); });
  EXPECT_EQ(messages.Texts(), (QStringList{kComplete, kComplete}));
  // Aggregating over the whole table shows a leftover first version as a second entry. Only the
  // last ending is cut from the file name, so Job Sheet.v2.RAV becomes Job Sheet.v2.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"ReportName\" || '=' || encode(\"Report\", 'escape'), ',') "
                                  "FROM \"sa_Report\"")),
            QStringLiteral("Job Sheet.v2=RAV second"));
}

TEST_F(ImportTest, OtherFilesImportNothingAndSaySo) {
  // The text is a valid script on purpose: if the content and not the ending decided, the table
  // would exist afterwards.
  WithFile(WriteScratchFile(QStringLiteral("notes.txt"), "CREATE TABLE \"ImportProbe\" (v text)"),
           [this] { dm->ImportReportFile(); });
  EXPECT_FALSE(messages.Texts().contains(kComplete));
  EXPECT_EQ(messages.Shown().size(), 1);
  EXPECT_FALSE(ProbeExists());
}

TEST_F(ImportTest, CancellingTheFileBoxDoesNothing) {
  WithFile(QString(), [this] { dm->ImportReportFile(); });
  WithFile(QString(), [this] { dm->ImportPostcodes(); });
  EXPECT_TRUE(messages.Shown().isEmpty());
}

// --- postcodes ---------------------------------------------------------------------------

const QString kPostcodesOk = QStringLiteral("Post Code imported successfully.");
const QString kPostcodesFailed = QStringLiteral("Post Code import failed");

// A refusal goes with succeeds = false but replaces the general failure text, so three outcomes
// are told apart: imported, failed, and nothing usable in the file.
struct PostcodeCase {
  const char *label;
  const char *file;
  const char *rows; // postcode/suburb/state, ordered, after the import
  bool succeeds;
  const char *counts = nullptr; // after a success: lines read, imported and skipped
  const char *refusal = nullptr; // a file without postcode lines: the box instead
};
void PrintTo(const PostcodeCase &c, std::ostream *os) { *os << c.label; }

class PostcodeImportTest : public ImportTest, public ::testing::WithParamInterface<PostcodeCase> {
protected:
  // Ordered by postcode and suburb, so the result does not depend on the order of the lines in the
  // file.
  QString Rows() {
    return Scalar(QStringLiteral("SELECT coalesce(string_agg(\"Postcode\" || '/' || \"Suburb\" || '/' || \"State\", "
                                 "'|' ORDER BY \"Postcode\", \"Suburb\"), '') FROM \"Postcode\""));
  }
};

TEST_P(PostcodeImportTest, ReplacesTheListOnlyFromAWholeGoodFile) {
  const PostcodeCase &c = GetParam();
  // The old row makes both outcomes visible: a good file must remove it, and a failed or refused
  // one must leave it as the only row.
  Sql(QStringLiteral("SELECT \"Postcode_Import\"('9999', 'Old Town', 'TAS')"));
  WithFile(WriteScratchFile(QStringLiteral("postcodes.csv"), QByteArray(c.file)), [this] { dm->ImportPostcodes(); });
  // The refusal is looked at first, because succeeds is false in those cases as well and would
  // otherwise select the failure text.
  const QString said = c.refusal  ? QString::fromUtf8(c.refusal)
                      : c.succeeds ? kPostcodesOk + QStringLiteral("\r\n") + QString::fromUtf8(c.counts)
                                   : kPostcodesFailed;
  EXPECT_EQ(messages.Texts(), QStringList{said});
  EXPECT_EQ(Rows(), QString::fromUtf8(c.rows));
}

// While the progress dialog lets events through, other work reaches the main
// connection (the task pane's refresh, say): it is no part of the import,
// and a Cancel of the import does not take it back.
TEST_F(PostcodeImportTest, OtherWorkDuringTheImportIsNotPartOfIt) {
  Sql(QStringLiteral("SELECT \"Postcode_Import\"('9999', 'Old Town', 'TAS');"
                     "CREATE TABLE \"ImportProbe\" (n serial, v text)"));
  // Starts as true so that the test fails if the timer never meets the progress dialog.
  bool mainInTransaction = true;
  QTimer meanwhile;
  // An interval of 0 fires whenever the event loop gets a turn, so the dialog is caught at the
  // first chance during the import.
  meanwhile.setInterval(0);
  QObject::connect(&meanwhile, &QTimer::timeout, [&] {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *progress = qobject_cast<TProgressDlg *>(w); progress && progress->isVisible()) {
        // Stopped before anything else, so that a further turn of the event loop cannot insert a
        // second row or click again.
        meanwhile.stop();
        // The import must hold its transaction on another connection. If it used this one, the
        // insert below would join it and be rolled back by the Cancel.
        mainInTransaction = dm->ADOConnection->InTransaction();
        dm->ADOConnection->Exec(QStringLiteral("INSERT INTO \"ImportProbe\" (v) VALUES ('main')"));
        progress->TemplateCancelBtn->click();
        return;
      }
  });
  meanwhile.start();
  WithFile(WriteScratchFile(QStringLiteral("postcodes.csv"), QByteArray("2000,Sydney,NSW\n3000,Melbourne,VIC\n")),
           [this] { dm->ImportPostcodes(); });
  EXPECT_FALSE(mainInTransaction);
  // A cancelled import ends without any message, neither success nor failure.
  EXPECT_EQ(messages.Texts(), QStringList());
  EXPECT_EQ(ProbeRows(), QStringLiteral("main"));
  EXPECT_EQ(Rows(), QStringLiteral("9999/Old Town/TAS"));
}

// In heading_and_short_lines the blank line is not counted, so 3 lines are read; the heading and
// the line without a state are skipped, which leaves 1 imported. In too_long_postcode_fails the
// first line is good, yet it must not survive the failure of the second. Unquoted fields lose the
// blanks around them, while a comma inside quotes stays part of the suburb.
INSTANTIATE_TEST_SUITE_P(
    Files, PostcodeImportTest,
    ::testing::Values(
        PostcodeCase{"quoted_two_word_suburb", "2010,\"Surry Hills\",NSW\n", "2010/Surry Hills/NSW", true,
                     "1 lines read, 1 imported, 0 skipped."},
        PostcodeCase{"unquoted_two_word_suburb", "2010,Surry Hills,NSW\r\n3000, Melbourne , VIC\r\n",
                     "2010/Surry Hills/NSW|3000/Melbourne/VIC", true, "2 lines read, 2 imported, 0 skipped."},
        PostcodeCase{"quoted_comma", "0872,\"Ayers Rock, Yulara\",NT", "0872/Ayers Rock, Yulara/NT", true,
                     "1 lines read, 1 imported, 0 skipped."},
        PostcodeCase{"heading_and_short_lines", "Postcode,Suburb,State\n2000,Sydney,NSW\n\n4000,Brisbane\n",
                     "2000/Sydney/NSW", true, "3 lines read, 1 imported, 2 skipped."},
        PostcodeCase{"empty_first_field_counts_as_digits", ",Nowhere,WA\n", "/Nowhere/WA", true,
                     "1 lines read, 1 imported, 0 skipped."},
        PostcodeCase{"too_long_postcode_fails", "2000,Sydney,NSW\n12345678901,Far,XX\n", "9999/Old Town/TAS",
                     false},
        PostcodeCase{"unclosed_quote_fails", "2000,\"Sydney,NSW\n", "9999/Old Town/TAS", false},
        PostcodeCase{"another_kind_of_file_changes_nothing", "Name,Phone,Email\nAda,555 0101,ada@example.com\n"
                     "Bo,555 0102,bo@example.com\n", "9999/Old Town/TAS", false, nullptr,
                     "The file holds no postcode lines (postcode, suburb and state): the postcode list was not "
                     "changed.\r\n3 lines read, all skipped."},
        PostcodeCase{"empty_file_changes_nothing", "", "9999/Old Town/TAS", false, nullptr,
                     "The file holds no postcode lines (postcode, suburb and state): the postcode list was not "
                     "changed.\r\n0 lines read, all skipped."}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
