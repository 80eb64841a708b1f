#include "DocumentsFixture.h"

#include "Exceptions.h"

#include <QFile>

namespace {

const char *const kReset = R"SQL(
DELETE FROM "DocumentLink";
DELETE FROM "DocumentKeyword";
DELETE FROM "Document";
DELETE FROM "LU_DocumentCategory";
DELETE FROM "Postcode";
DELETE FROM "sa_Report";
DELETE FROM "sa_SecurityRight";
DELETE FROM "sa_SecurityAction";
DELETE FROM "sa_User" WHERE "UserID" <> 1;
DELETE FROM "sa_SecurityLevel" WHERE "SecurityLevel" <> 1;
DELETE FROM "sa_ProgramSetting";
UPDATE "Plendrik" SET "ImageWidth" = 0, "ImageHeight" = 0;
DROP TABLE IF EXISTS "ImportProbe";
)SQL";

} // namespace

TADOConnection &DocumentsTest::admin() const {
  if (!m_admin) {
    m_admin = std::make_unique<TADOConnection>();
    m_admin->SetConnectionString(ConnStr());
    m_admin->Open();
  }
  return *m_admin;
}

void DocumentsTest::SetUp() {
  ASSERT_TRUE(scratch.isValid());
  TMainDM::AskDocumentAction = nullptr;
  Sql(QString::fromUtf8(kReset));
  dm = std::make_unique<TMainDM>();
  dm->ADOConnection->SetConnectionString(ConnStr());
  dm->ADOConnection->Open();
  MainDM = dm.get();
  settings = std::make_unique<TSettingDM>();
  SettingDM = settings.get();
  dm->SetUserID(1);
  dm->ADOConnection->Exec(QStringLiteral("SELECT \"sa_Session_Register\"(1)"));
}

void DocumentsTest::TearDown() {
  TMainDM::AskDocumentAction = nullptr;
  SettingDM = nullptr;
  settings.reset();
  MainDM = nullptr;
  dm.reset();
}

void DocumentsTest::Sql(const QString &sql, const SqlParams &params) const {
  if (params.empty())
    admin().Execute(sql);
  else
    admin().Exec(sql, params);
}

QString DocumentsTest::Scalar(const QString &sql, const SqlParams &params) const {
  const PgResult r = admin().Exec(sql, params);
  if (r.Rows() == 0)
    return QStringLiteral("<none>");
  return r.IsNull(0, 0) ? QStringLiteral("<null>") : QString::fromUtf8(r.Value(0, 0));
}

int DocumentsTest::AddDocument(const QString &name, const QByteArray &content, const QString &url) {
  return Scalar(QStringLiteral("INSERT INTO \"Document\" (\"DocumentID\", \"DocumentName\", \"Document\", \"URL\", "
                               "  \"DateEntered\", \"EnteredBy\") "
                               "VALUES (\"sa_GetNextID\"('Document'), $1, $2, $3, localtimestamp, 1) "
                               "RETURNING \"DocumentID\""),
                {Text(name), content.isNull() ? SqlParam::Null() : Bytes(content),
                 url.isNull() ? SqlParam::Null() : Text(url)})
      .toInt();
}

int DocumentsTest::AddCategory(const QString &name, int parentId) {
  return Scalar(QStringLiteral("SELECT \"DocumentCategoryID\" FROM \"LU_DocumentCategory_Insert\"($1, $2)"),
                {Int(parentId), Text(name)})
      .toInt();
}

int DocumentsTest::LogInAsNewUser(int securityLevel) {
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") "
                     "VALUES ($1::integer, 'Level ' || $1::text) ON CONFLICT DO NOTHING"),
      {Int(securityLevel)});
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
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                     "SELECT $1, a.\"ActionID\", $3 FROM \"sa_SecurityAction\" a "
                     "WHERE a.\"FormName\" = 'TMainFrm' AND a.\"ActionName\" = $2"),
      {Int(securityLevel), Text(action), Int(allow)});
}

QString DocumentsTest::WriteScratchFile(const QString &name, const QByteArray &content) const {
  const QString path = scratch.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
    throw Exception(QStringLiteral("cannot write %1").arg(path));
  return path;
}
