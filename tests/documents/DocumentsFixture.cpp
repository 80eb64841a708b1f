/*
 * Prepares client and server for tests that open, save, print and import documents, and plants the
 * rows they need by SQL. SetUp runs the base set-up before it touches dm, then names the user on
 * both sides: the client through SetUserID, the server session through sa_Session_Register.
 * LogInAsNewUser repeats that pair for another user, and SetRight then decides what that user's
 * level may do. Files the tests write go to the scratch folder.
 */
#include "DocumentsFixture.h"

#include "Exceptions.h"
#include "SubsystemHooks.h"

#include <QFile>

void DocumentsTest::SetUp() {
  ASSERT_TRUE(scratch.isValid());
  SubsystemHooks::SetDocumentActionAsker(nullptr);
  RecordFormTest::SetUp();
  dm->SetUserID(1);
  dm->ADOConnection->Exec(QStringLiteral("SELECT \"sa_Session_Register\"(1)"));
}

void DocumentsTest::TearDown() {
  // The hook outlives the test object, so an asker set by one test would otherwise answer in the
  // next.
  SubsystemHooks::SetDocumentActionAsker(nullptr);
  RecordFormTest::TearDown();
}

// A null content or url is stored as SQL NULL, while content that is empty but not null is stored
// as a file of zero bytes. The two behave differently when the document is opened.
qint64 DocumentsTest::AddDocument(const QString &name, const QByteArray &content, const QString &url) {
  return Scalar(QStringLiteral("INSERT INTO \"Document\" (\"DocumentID\", \"DocumentName\", \"Document\", \"URL\", "
                               "  \"DateEntered\", \"EnteredBy\") "
                               "VALUES (\"sa_GetNextID\"('Document'), $1, $2, $3, localtimestamp, 1) "
                               "RETURNING \"DocumentID\""),
                {Text(name), content.isNull() ? SqlParam::Null() : Bytes(content),
                 url.isNull() ? SqlParam::Null() : Text(url)})
      .toLongLong();
}

qint64 DocumentsTest::AddCategory(const QString &name, qint64 parentId) {
  return Scalar(QStringLiteral("SELECT \"DocumentCategoryID\" FROM \"LU_DocumentCategory_Insert\"($1, $2)"),
                {Int(parentId), Text(name)})
      .toLongLong();
}

void DocumentsTest::KeysAfter(const QString &name, qint64 last) {
  Sql(QStringLiteral("INSERT INTO \"sa_NextID\" (\"IDName\", \"IDValue\") VALUES ($1, $2) "
                     "ON CONFLICT (\"IDName\") DO UPDATE SET \"IDValue\" = excluded.\"IDValue\""),
      {Text(name), Int(last)});
}

int DocumentsTest::LogInAsNewUser(int securityLevel) {
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") "
                     "VALUES ($1::integer, 'Level ' || $1::text) ON CONFLICT DO NOTHING"),
      {Int(securityLevel)});
  // The casts let the one parameter serve as text in the name and as a number in the level: level
  // 7 gives the user name user7.
  const int userId = Scalar(QStringLiteral("INSERT INTO \"sa_User\" (\"UserID\", \"UserName\", \"SecurityLevel\") "
                                           "VALUES (\"sa_GetNextID\"('sa_User'), 'user' || $1::text, $1::integer) "
                                           "RETURNING \"UserID\""),
                            {Int(securityLevel)})
                         .toInt();
  dm->SetUserID(userId);
  dm->ADOConnection->Exec(QStringLiteral("SELECT \"sa_Session_Register\"($1)"), {Int(userId)});
  return userId;
}

void DocumentsTest::SetRight(int securityLevel, const QString &action, int allow) {
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityAction\" (\"ActionID\", \"FormName\", \"ActionName\") "
                     "VALUES (\"sa_GetNextID\"('sa_SecurityAction'), 'TMainFrm', $1) "
                     "ON CONFLICT (\"FormName\", \"ActionName\") DO NOTHING"),
      {Text(action)});
  // The action is looked up by name because the insert above yields no ActionID when the action
  // already exists.
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                     "SELECT $1, a.\"ActionID\", $3 FROM \"sa_SecurityAction\" a "
                     "WHERE a.\"FormName\" = 'TMainFrm' AND a.\"ActionName\" = $2"),
      {Int(securityLevel), Text(action), Int(allow)});
}

QString DocumentsTest::WriteScratchFile(const QString &name, const QByteArray &content) const {
  const QString path = scratch.filePath(name);
  QFile file(path);
  // A short write counts as a failure too, so no test goes on with half a file.
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
    throw Exception(QStringLiteral("cannot write %1").arg(path));
  return path;
}
