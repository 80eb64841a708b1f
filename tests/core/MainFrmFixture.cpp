/*
 * Puts a main window test on a working login: a user of security level 2, signed in on the
 * program's own connection, and record forms that write the calls they get into one string list.
 * SetUp makes that session before a window exists, Open builds the window on it, and TearDown
 * takes the window down before the login fixture goes. Rights, settings and probe classes that the
 * window should find at its creation are set between SetUp and Open.
 */
#include "MainFrmFixture.h"

#include "SQLini.h"

#include <QCoreApplication>
#include <QTest>

// The list is borrowed: it must outlive the form, which appends to it on every call noted here.
TProbeRecordFrm::TProbeRecordFrm(QStringList *calls) : m_calls(calls) {
  resize(300, 200);
  FormCreate();
  SetModal(false);
}

void TProbeRecordFrm::RunSearchOnOpen() { m_calls->append(QStringLiteral("RunSearchOnOpen")); }
void TProbeRecordFrm::SetPrimaryID(qint64 primaryId) { m_calls->append(QStringLiteral("SetPrimaryID %1").arg(primaryId)); }
void TProbeRecordFrm::SetFormState(int state) { m_calls->append(QStringLiteral("SetFormState %1").arg(state)); }
// The flags become words, so a test compares a call as one string: 7, false, true gives
// "RunToolbarActionSearch 7 - search".
void TProbeRecordFrm::RunToolbarActionSearch(int toolbarActionId, bool newAfterOpen, bool executeSearch) {
  m_calls->append(QStringLiteral("RunToolbarActionSearch %1 %2 %3")
                      .arg(toolbarActionId)
                      .arg(newAfterOpen ? "new" : "-")
                      .arg(executeSearch ? "search" : "-"));
}

void MainFrmTest::SetUp() {
  LoginFixture::SetUp();
  // The news feed of the day has been fetched: no download from a test.
  Sql(QStringLiteral("UPDATE \"Plendrik\" SET \"NewsFeedSyncDate\" = current_date"));
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityLevel\" (\"SecurityLevel\", \"SecurityLevelDescription\") "
                     "VALUES (2, 'Staff') ON CONFLICT DO NOTHING"));
  userId = AddUser({QStringLiteral("mainfrm_user"), QStringLiteral("Secret#123")});
  // The program's connection is an ordinary client login, as on a shared
  // server, so a right the client role lacks fails here.
  dm->ADOConnection->SetConnectionString(TestServer::ClientConnectionString(DatabaseName()));
  dm->ADOConnection->Open();
  // The server knows who this session is, as after a login.
  const auto row = CheckLogin(*dm->ADOConnection, QStringLiteral("mainfrm_user"), QStringLiteral("Secret#123"));
  // A failed login ends SetUp here and skips the test body, but TearDown still runs, then without
  // a window.
  ASSERT_EQ(row.value(QStringLiteral("Success")), QStringLiteral("1"));
  dm->SetUserID(userId);
  dm->UserName = QStringLiteral("mainfrm_user");
  dm->SecurityLevel = 2;
}

void MainFrmTest::TearDown() {
  if (window) {
    window->FormCloseQuery();
    window.reset();
  }
  // No event loop runs here, so forms given to deleteLater go only by this call, while the call
  // list they point to still exists.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (const QString &name : m_registered)
    UnregisterFormClass(name);
  LoginFixture::TearDown();
}

// A window still held is destroyed only after the new one is built; reset it first to have one at
// a time.
TMainFrm &MainFrmTest::Open() {
  window = std::make_unique<TMainFrm>();
  window->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  return *window;
}

bool MainFrmTest::Close() {
  const bool closed = window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return closed;
}

// The first statement adds the action unless it exists, numbered one above the highest (1 in an
// empty table). The second overwrites an earlier right, so the last call counts.
void MainFrmTest::SetRight(const QString &actionName, int allow) {
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityAction\" (\"ActionID\", \"FormName\", \"ActionName\") "
                     "SELECT coalesce(max(\"ActionID\"), 0) + 1, 'TMainFrm', $1 FROM \"sa_SecurityAction\" "
                     "ON CONFLICT (\"FormName\", \"ActionName\") DO NOTHING"),
      {Text(actionName)});
  Sql(QStringLiteral("INSERT INTO \"sa_SecurityRight\" (\"SecurityLevel\", \"ActionID\", \"Allow\") "
                     "SELECT 2, \"ActionID\", $2::smallint FROM \"sa_SecurityAction\" "
                     "WHERE \"FormName\" = 'TMainFrm' AND \"ActionName\" = $1 "
                     "ON CONFLICT (\"SecurityLevel\", \"ActionID\") DO UPDATE SET \"Allow\" = excluded.\"Allow\""),
      {Text(actionName), Int(allow)});
}

// The factory holds this fixture, so TearDown must unregister the name before the fixture dies.
void MainFrmTest::RegisterProbe(const QString &className) {
  RegisterFormClass(className, [this] { return new TProbeRecordFrm(&calls); });
  m_registered.append(className);
}

int MainFrmTest::ReadSetting(const QString &section, const QString &key, int fallback) const {
  return dm->IniFile->ReadInteger(section, key, false, fallback);
}

void MainFrmTest::StoreSetting(const QString &section, const QString &key, const QString &value) {
  dm->IniFile->WriteString(section, key, false, value);
}
