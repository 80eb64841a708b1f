// Clients change and delete rows only through the server's writer: it
// writes a row by its primary key for the session's user when the table's
// declared right allows it, the row is in the user's sight and no other
// session edits the record; names are taken as data, never as SQL. The
// data layer posts a logged-in client's changes through it.

#include "ADODataSet.h"
#include "Exceptions.h"
#include "LoginFixture.h"

#include <QCryptographicHash>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

const QString kWriterPassword = QStringLiteral("Writer#4242");
// The SQL texts below also spell this key out as 9101, so the two have to change together.
constexpr int kCompanyID = 9101;

// The owner sets up and inspects rows through Sql and Scalar, while users act through connections
// of their own. Rows the owner writes have to be committed before a user's session can see them.
class RowWriter : public LoginFixture {
protected:
  void SetUp() override {
    LoginFixture::SetUp();
    Sql(QStringLiteral("INSERT INTO \"Company\" (\"CompanyID\", \"CompanyName\") VALUES ($1, 'Example Ltd')"),
        {Int(kCompanyID)});
  }
  // Each call gives a separate connection, which the caller owns, so two users in one test are two
  // sessions.
  std::unique_ptr<TADOConnection> User(const QString &name, const QStringList &deniedForms = {}) {
    return OrdinaryClient(name, kWriterPassword, deniedForms);
  }
  QString CompanyName() const {
    return Scalar(QStringLiteral("SELECT \"CompanyName\" FROM \"Company\" WHERE \"CompanyID\" = $1"), {Int(kCompanyID)});
  }
  // The first value of a statement's first row, or the SQLSTATE it failed
  // with (and its message, kept for the assertion's report).
  static QString Answer(TADOConnection &c, const QString &sql, QString *message = nullptr) {
    // Success and failure come back as the same kind of text, so one expected string can be an
    // outcome word, a count or an SQLSTATE. The message is left untouched when the statement
    // succeeds.
    try {
      const PgResult r = c.Exec(sql);
      return r.Rows() ? QString::fromUtf8(r.Value(0, 0)) : QStringLiteral("no row");
    } catch (const EDatabaseError &e) {
      if (message)
        *message = e.Message();
      return e.SqlState();
    }
  }
};

struct Refusal {
  // It becomes part of the test's name, so it has to be unique and hold only letters, digits and
  // underscores.
  const char *label;
  // The test reads the first character, so this has to be an empty string, not a null pointer,
  // when nothing is denied.
  const char *deniedForm; // a form whose every action the user is denied, or ""
  const char *setUp;      // run by the owner first, or nullptr
  const char *sql;        // the user's call
  const char *answer;     // its outcome or SQLSTATE
};

// sa_Row_Update takes the table, key columns, key values, columns to change and their new values,
// then the columns and values the user had read. A row out of sight answers like one that does not
// exist, with gone or 0. Otherwise the codes are PostgreSQL's: 42501 for a missing privilege,
// 42P10 for a key that is not the primary one, 42P01 and 42703 for an unknown table or column, and
// 22P02 for text that is no valid number.
const Refusal kRefusals[] = {
    {"ARowOutOfTheUsersSight", "",
     "INSERT INTO \"sa_SearchSelectedString\" (\"UserID\", \"FormID\", \"SelectedString\") "
     "SELECT 1, min(\"FormID\"), 'theirs' FROM \"sa_SearchForm\"",
     "SELECT w.\"Outcome\" FROM (SELECT min(\"FormID\") AS f FROM \"sa_SearchForm\") k, "
     "\"sa_Row_Update\"('sa_SearchSelectedString', '{UserID,FormID}', ARRAY['1', k.f::text], '{SelectedString}', "
     "'{mine}', '{}', '{}', '{}') w",
     "gone"},
    {"DeletingARowOutOfTheUsersSight", "",
     "INSERT INTO \"sa_SearchSelectedString\" (\"UserID\", \"FormID\", \"SelectedString\") "
     "SELECT 1, min(\"FormID\"), 'theirs' FROM \"sa_SearchForm\"",
     "SELECT \"sa_Row_Delete\"('sa_SearchSelectedString', '{UserID,FormID}', "
     "ARRAY['1', (SELECT min(\"FormID\") FROM \"sa_SearchForm\")::text])",
     "0"},
    {"ATableTheUserHasNoRightTo", "TCompanyDetailsFrm", nullptr,
     "SELECT \"Outcome\" FROM \"sa_Row_Update\"('Company', '{CompanyID}', '{9101}', '{CompanyName}', '{Mine}', "
     "'{}', '{}', '{}')",
     "42501"},
    {"DeletingFromATableTheUserHasNoRightTo", "TCompanyDetailsFrm", nullptr,
     "SELECT \"sa_Row_Delete\"('Company', '{CompanyID}', '{9101}')", "42501"},
    // A function that changes rows runs as the writer, bound as the user was.
    {"AFunctionDeletingFromATableTheUserHasNoRightTo", "TCompanyDetailsFrm", nullptr,
     "SELECT \"Company_ContactRole_ClearAll_ByCompanyContactID\"(1)", "42501"},
    {"ATableOnlyTheFunctionsWrite", "", nullptr,
     "SELECT \"Outcome\" FROM \"sa_Row_Update\"('sa_History', '{HistoryID}', '{1}', '{HistoryID}', '{1}', "
     "'{}', '{}', '{}')",
     "42501"},
    {"ASecurityTable", "", nullptr,
     "SELECT \"Outcome\" FROM \"sa_Row_Update\"('sa_Session', '{BackendPID}', '{1}', '{UserID}', '{1}', "
     "'{}', '{}', '{}')",
     "42501"},
    {"AKeyThatIsNotThePrimaryKey", "", nullptr,
     "SELECT \"Outcome\" FROM \"sa_Row_Update\"('Company', '{CompanyName}', '{Example Ltd}', '{CompanyName}', "
     "'{Mine}', '{}', '{}', '{}')",
     "42P10"},
    {"NoKeyAtAll", "", nullptr, "SELECT \"sa_Row_Delete\"('Company', '{}', '{}')", "42P10"},
    {"ATableNameCarryingSql", "", nullptr,
     "SELECT \"Outcome\" FROM \"sa_Row_Update\"('Company\" SET \"CompanyName\" = ''Mine''; --', '{CompanyID}', "
     "'{9101}', '{CompanyName}', '{Mine}', '{}', '{}', '{}')",
     "42P01"},
    {"AColumnNameCarryingSql", "", nullptr,
     "SELECT \"Outcome\" FROM \"sa_Row_Update\"('Company', '{CompanyID}', '{9101}', "
     "ARRAY['CompanyName\" = ''Mine'', \"CompanyName'], '{Mine}', '{}', '{}', '{}')",
     "42703"},
    {"AValueCarryingSql", "", nullptr,
     "SELECT \"Outcome\" FROM \"sa_Row_Update\"('Company', '{CompanyID}', ARRAY['9101 OR true'], '{CompanyName}', "
     "'{Mine}', '{}', '{}', '{}')",
     "22P02"},
    {"ATableOfTheSystem", "", nullptr,
     "SELECT \"Outcome\" FROM \"sa_Row_Update\"('pg_authid', '{oid}', '{10}', '{rolsuper}', '{true}', "
     "'{}', '{}', '{}')",
     "42P01"},
};

class WriterRefusal : public RowWriter, public ::testing::WithParamInterface<Refusal> {};

TEST_P(WriterRefusal, LeavesTheRowAsItWas) {
  const Refusal &t = GetParam();
  if (t.setUp)
    Sql(QString::fromUtf8(t.setUp));
  // Taken after the owner's set-up, so that it includes the row just inserted and the comparison
  // at the end covers the user's call alone.
  const QString before = Scalar(QStringLiteral("SELECT string_agg(\"SelectedString\", ',') FROM \"sa_SearchSelectedString\""));
  auto user = User(QStringLiteral("writer_user"),
                   *t.deniedForm ? QStringList{QString::fromUtf8(t.deniedForm)} : QStringList());
  QString message;
  EXPECT_EQ(Answer(*user, QString::fromUtf8(t.sql), &message), QString::fromUtf8(t.answer))
      << message.toStdString();
  // The answer alone would not show a change that was kept in spite of it, so both tables are read
  // again.
  EXPECT_EQ(CompanyName(), QStringLiteral("Example Ltd"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"SelectedString\", ',') FROM \"sa_SearchSelectedString\"")),
            before);
}

INSTANTIATE_TEST_SUITE_P(Cases, WriterRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(RowWriter, ARecordAnotherUserEditsIsRefusedUntilTheEditEnds) {
  auto editor = User(QStringLiteral("editor"));
  editor->BeginTrans();
  // ASSERT ends the test if the lock is not acquired, since the refusals below would then mean
  // nothing.
  ASSERT_EQ(Answer(*editor, QStringLiteral("SELECT \"Acquired\" FROM \"sa_RecordLock_Acquire\"('Company', 9101)")),
            QStringLiteral("t"));
  auto other = User(QStringLiteral("other"));
  const QString change = QStringLiteral(
      "SELECT \"Outcome\" FROM \"sa_Row_Update\"('Company', '{CompanyID}', '{9101}', '{CompanyName}', '{Theirs}', "
      "'{}', '{}', '{}')");
  QString message;
  // 55P03 is PostgreSQL's code for a lock that is not available. The other user has to be answered
  // at once: waiting for the editor's commit would hang the test, which makes that commit further
  // down.
  EXPECT_EQ(Answer(*other, change, &message), QStringLiteral("55P03"));
  EXPECT_TRUE(message.contains(QStringLiteral("it is being edited by editor"))) << message.toStdString();
  EXPECT_EQ(Answer(*other, QStringLiteral("SELECT \"sa_Row_Delete\"('Company', '{CompanyID}', '{9101}')")),
            QStringLiteral("55P03"));
  // The editor's own session writes its record.
  EXPECT_EQ(Answer(*editor, QStringLiteral("SELECT \"Outcome\" FROM \"sa_Row_Update\"('Company', '{CompanyID}', "
                                           "'{9101}', '{CompanyName}', '{Edited}', '{}', '{}', '{}')")),
            QStringLiteral("written"));
  editor->CommitTrans();
  // The same statement now goes through and replaces the editor's Edited. It sends no values as
  // read, so the writer has nothing to compare and reports no conflict.
  EXPECT_EQ(Answer(*other, change), QStringLiteral("written"));
  EXPECT_EQ(CompanyName(), QStringLiteral("Theirs"));
}

TEST_F(RowWriter, ATextTooLongIsRefusedNotCut) {
  auto user = User(QStringLiteral("writer_user"));
  // 22001 is PostgreSQL's code for a text too long for its type. An explicit cast to a varchar
  // with a length would cut the text silently, so the writer must not convert the value that way.
  EXPECT_EQ(Answer(*user, QStringLiteral("SELECT \"Outcome\" FROM \"sa_Row_Update\"('Company', '{CompanyID}', "
                                         "'{9101}', '{CompanyName}', ARRAY[repeat('x', 201)], '{}', '{}', '{}')")),
            QStringLiteral("22001"));
  EXPECT_EQ(CompanyName(), QStringLiteral("Example Ltd"));
}

TEST_F(RowWriter, AWriteRefusedForAnotherUsersChangeSaysSoAndWritesNothing) {
  auto user = User(QStringLiteral("writer_user"));
  // What the user read is no longer there: another user renamed it.
  Sql(QStringLiteral("UPDATE \"Company\" SET \"CompanyName\" = 'Renamed' WHERE \"CompanyID\" = $1"), {Int(kCompanyID)});
  // The user read Example Ltd but the row now holds Renamed, so the outcome is changed; key 9999
  // below finds no row and gives gone. Both are ordinary results, not errors.
  EXPECT_EQ(Answer(*user, QStringLiteral("SELECT \"Outcome\" FROM \"sa_Row_Update\"('Company', '{CompanyID}', "
                                         "'{9101}', '{CompanyName}', '{Mine}', '{CompanyName}', '{Example Ltd}', "
                                         "'{}')")),
            QStringLiteral("changed"));
  EXPECT_EQ(CompanyName(), QStringLiteral("Renamed"));
  EXPECT_EQ(Answer(*user, QStringLiteral("SELECT \"Outcome\" FROM \"sa_Row_Update\"('Company', '{CompanyID}', "
                                         "'{9999}', '{CompanyName}', '{Mine}', '{}', '{}', '{}')")),
            QStringLiteral("gone"));
}

// --- the data layer, as a logged-in client --------------------------------------------

class ClientPosting : public RowWriter {
protected:
  void SetUp() override {
    RowWriter::SetUp();
    m_user = User(QStringLiteral("writer_user"));
    m_rows.SetConnection(m_user.get());
    // The primary key is among the columns because the writer finds a row by it.
    m_rows.SetSQL(QStringLiteral("SELECT \"CompanyID\", \"CompanyName\", \"CompanyLogo\" FROM \"Company\" "
                                 "WHERE \"CompanyID\" = 9101"));
    m_rows.Open();
  }
  // The query was given a plain pointer to the connection, so it is closed before the connection
  // is destroyed; the base fixture cleans up last, when the user's connection is gone.
  void TearDown() override {
    m_rows.Close();
    m_user.reset();
    RowWriter::TearDown();
  }
  std::unique_ptr<TADOConnection> m_user;
  TADOQuery m_rows;
};

TEST_F(ClientPosting, ChangesReachTheTableAndComeBackAsStored) {
  // The two zero bytes are built separately because a text literal would end at the first of them.
  // Quotes, backslashes, braces and commas have a meaning of their own in PostgreSQL's array
  // texts.
  const QByteArray logo = QByteArray(2, '\0') + QByteArray("quote\"back\\slash{,}");
  m_rows.Edit();
  m_rows.FieldByName(u"CompanyName").SetValue(QStringLiteral("Quote \" comma , brace { NULL"));
  m_rows.FieldByName(u"CompanyLogo").SetValue(logo);
  m_rows.Post();
  EXPECT_EQ(CompanyName(), QStringLiteral("Quote \" comma , brace { NULL"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT md5(\"CompanyLogo\") FROM \"Company\" WHERE \"CompanyID\" = 9101")),
            QString::fromLatin1(QCryptographicHash::hash(logo, QCryptographicHash::Md5).toHex()));
  // A second change compares the file by what it holds now.
  m_rows.Edit();
  m_rows.FieldByName(u"CompanyName").SetValue(QStringLiteral("Logo taken off"));
  // A null variant has to arrive as SQL null, not as an empty file.
  m_rows.FieldByName(u"CompanyLogo").SetValue(QVariant());
  m_rows.Post();
  EXPECT_EQ(CompanyName(), QStringLiteral("Logo taken off"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT \"CompanyLogo\" IS NULL FROM \"Company\" WHERE \"CompanyID\" = 9101")),
            QStringLiteral("t"));
}

TEST_F(ClientPosting, AnotherUsersChangeMeanwhileIsNotOverwritten) {
  Sql(QStringLiteral("UPDATE \"Company\" SET \"CompanyName\" = 'Renamed' WHERE \"CompanyID\" = 9101"));
  m_rows.Edit();
  m_rows.FieldByName(u"CompanyName").SetValue(QStringLiteral("Mine"));
  // Edit works on the row as it was opened, so the stale name comes to light only at Post.
  EXPECT_THROW(m_rows.Post(), EUpdateConflict);
  EXPECT_EQ(CompanyName(), QStringLiteral("Renamed"));
}

TEST_F(ClientPosting, ADeleteReachesTheTableAndASecondOneIsAConflict) {
  m_rows.Delete();
  EXPECT_EQ(CompanyName(), QStringLiteral("<none>"));
  Sql(QStringLiteral("INSERT INTO \"Company\" (\"CompanyID\", \"CompanyName\") VALUES (9102, 'Second')"));
  TADOQuery second;
  second.SetConnection(m_user.get());
  second.SetSQL(QStringLiteral("SELECT \"CompanyID\", \"CompanyName\" FROM \"Company\" WHERE \"CompanyID\" = 9102"));
  second.Open();
  // The second query was opened before this, so it still holds the row; its delete finds nothing
  // on the server and has to be reported as a conflict instead of passing silently.
  Sql(QStringLiteral("DELETE FROM \"Company\" WHERE \"CompanyID\" = 9102"));
  EXPECT_THROW(second.Delete(), EUpdateConflict);
}

} // namespace
