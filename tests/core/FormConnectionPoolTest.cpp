// The sessions of record forms' edits are kept for the next edit of the
// same login, never for another login, and never with a transaction left
// open.
#include "MaintenanceFrmFixture.h"

#include "DlgTemplateLogin.h"
#include "FormConnectionPool.h"
#include "SessionResume.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

namespace {

// The server process of the form's own session (it has one while it edits).
int BackendOf(const TWidgetDetailsFrm &form) { return PQbackendPID(form.FormConnection->Handle()); }

QString SessionUserOf(TWidgetDetailsFrm &form) {
  const PgResult r = form.FormConnection->Exec(QStringLiteral("SELECT \"sa_SessionUserID\"()"));
  return r.IsNull(0, 0) ? QStringLiteral("<null>") : QString::fromUtf8(r.Value(0, 0));
}

} // namespace

class FormConnectionPoolTest : public MaintenanceFrmTest {
protected:
  // The limits below are caps that only keep a fault from holding the test.

  // Whether a backend of the test server has ended (a closed connection's
  // backend leaves a moment after the client).
  bool Ended(int backendPid) const {
    QDeadlineTimer cap(60000);
    do {
      if (Scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = $1"), {Int(backendPid)}) ==
          QLatin1String("0"))
        return true;
      QThread::msleep(10);
    } while (!cap.hasExpired());
    return false;
  }
  // Whether the client has seen its server process end (the end of the
  // socket comes a moment after the process has left pg_stat_activity).
  static bool Dropped(TADOConnection &connection) {
    QDeadlineTimer cap(60000);
    while (connection.IsAlive() && !cap.hasExpired())
      QThread::msleep(10);
    return !connection.IsAlive();
  }
  // Whether the data module's connection warming has ended.
  bool WaitForWarming() const {
    QDeadlineTimer cap(60000);
    while (dm->FormConnections->Warming() && !cap.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return !dm->FormConnections->Warming();
  }
  // The server processes of the test's database.
  QString Backends() const {
    return Scalar(QStringLiteral("SELECT string_agg(pid::text, ',' ORDER BY pid) FROM pg_stat_activity "
                                 "WHERE datname = current_database() AND backend_type = 'client backend'"));
  }
  // Closes a form as the user does; its connection goes back.
  static void Close(TWidgetDetailsFrm *form) { delete form; }
  // A form of dataModule's user (MainDM's when null) in the edit of a new
  // widget: it holds a session of its own.
  TWidgetDetailsFrm *Editing(TMainDM *dataModule = nullptr) {
    TMainDM *as = dataModule ? dataModule : dm.get();
    const qint64 id = AddWidget(QStringLiteral("Widget %1").arg(++m_widgets));
    TWidgetDetailsFrm *form = OpenForm(as);
    As(as, [&] {
      form->SetPrimaryID(id);
      form->SetFormState(fsBrowse);
      Edit(*form);
    });
    EXPECT_EQ(form->FormState, fsEdit) << messages.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(form->FormConnection->SharesSession());
    return form;
  }

private:
  int m_widgets = 0;
};

TEST_F(FormConnectionPoolTest, AClosedFormsConnectionServesTheNextFormOfTheLogin) {
  TWidgetDetailsFrm *first = Editing();
  const int backend = BackendOf(*first);
  Close(first);
  EXPECT_EQ(dm->FormConnections->IdleCount(), 1);

  TWidgetDetailsFrm *second = Editing();
  EXPECT_EQ(BackendOf(*second), backend);
  EXPECT_EQ(SessionUserOf(*second), QString::number(aliceID));
  EXPECT_EQ(dm->FormConnections->IdleCount(), 0);
}

// At rest a program keeps one connection for the next form besides its main
// one, however many forms it had open: the others end with their forms.
TEST_F(FormConnectionPoolTest, OnlyOneClosedFormsConnectionIsKept) {
  std::vector<int> backends;
  std::vector<TWidgetDetailsFrm *> open;
  for (int i = 0; i < 3; ++i) {
    open.push_back(Editing());
    backends.push_back(BackendOf(*open.back()));
  }
  for (TWidgetDetailsFrm *form : open)
    Close(form);
  EXPECT_EQ(dm->FormConnections->IdleCount(), 1);
  EXPECT_TRUE(Ended(backends[1]));
  EXPECT_TRUE(Ended(backends[2]));
  EXPECT_EQ(BackendOf(*Editing()), backends[0]);
}

// A program nobody uses holds its main connection alone: the connection
// kept for the next form is closed when no form has taken it in time, and
// one a form took in time goes on serving it.
TEST_F(FormConnectionPoolTest, AKeptConnectionNoFormTakesInTimeIsClosed) {
  dm->FormConnections->SetIdleLife(std::chrono::milliseconds(300));
  TWidgetDetailsFrm *first = Editing();
  const int kept = BackendOf(*first);
  Close(first);
  ASSERT_EQ(dm->FormConnections->IdleCount(), 1);

  // Taken at once: the form works on it after the kept one's life is over
  // (a life of nothing: every kept connection's is over at once).
  TWidgetDetailsFrm *second = Editing();
  ASSERT_EQ(BackendOf(*second), kept);
  dm->FormConnections->SetIdleLife(std::chrono::milliseconds(0));
  dm->FormConnections->SetIdleLife(std::chrono::milliseconds(300));
  EXPECT_EQ(SessionUserOf(*second), QString::number(aliceID));

  // Given back: kept for its life, then closed, and its server process ends
  // (the cap only keeps a connection never closed from holding the test).
  Close(second);
  ASSERT_EQ(dm->FormConnections->IdleCount(), 1) << "closed before its life was over";
  EXPECT_TRUE(QTest::qWaitFor([this] { return dm->FormConnections->IdleCount() == 0; }, 60000));
  EXPECT_TRUE(Ended(kept));

  // The next form connects afresh.
  EXPECT_NE(BackendOf(*Editing()), kept);
}

// What happens between a form closing and the next one opening.
struct PoolLoginCase {
  const char *label;
  enum { Relogin, OtherUser, NewMainSession } change;
};

class FormConnectionPoolLoginTest : public FormConnectionPoolTest,
                                    public ::testing::WithParamInterface<PoolLoginCase> {};

TEST_P(FormConnectionPoolLoginTest, ALoginOrMainSessionChangeClosesTheKeptConnections) {
  TWidgetDetailsFrm *first = Editing();
  const int backend = BackendOf(*first);
  Close(first);
  int expectedUser = aliceID;
  switch (GetParam().change) {
  case PoolLoginCase::Relogin:
    ASSERT_EQ(CheckLogin(*dm->ADOConnection, QStringLiteral("alice"), QStringLiteral("Secret-1"))
                  .value(QStringLiteral("Success")),
              QStringLiteral("1"));
    dm->SetUserID(aliceID);
    break;
  case PoolLoginCase::OtherUser:
    expectedUser = LogIn(QStringLiteral("carol"));
    break;
  case PoolLoginCase::NewMainSession:
    dm->ADOConnection->Reconnect();
    ASSERT_EQ(CheckLogin(*dm->ADOConnection, QStringLiteral("alice"), QStringLiteral("Secret-1"))
                  .value(QStringLiteral("Success")),
              QStringLiteral("1"));
    break;
  }
  EXPECT_EQ(dm->FormConnections->IdleCount(), 0);
  EXPECT_TRUE(Ended(backend)) << "the kept connection is closed, not left joined to the old login";

  TWidgetDetailsFrm *second = Editing();
  EXPECT_NE(BackendOf(*second), backend);
  EXPECT_EQ(SessionUserOf(*second), QString::number(expectedUser));
}

INSTANTIATE_TEST_SUITE_P(Changes, FormConnectionPoolLoginTest,
                         ::testing::Values(PoolLoginCase{"relogin", PoolLoginCase::Relogin},
                                           PoolLoginCase{"other_user", PoolLoginCase::OtherUser},
                                           PoolLoginCase{"new_main_session", PoolLoginCase::NewMainSession}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(FormConnectionPoolTest, AFormOfAnotherLoginReturnsItsConnectionToThatLogin) {
  TMainDM *bob = LoginAs(QStringLiteral("bob"));
  TWidgetDetailsFrm *bobs = Editing(bob);
  const int bobsBackend = BackendOf(*bobs);
  // Closed while alice's data module is the program's.
  Close(bobs);
  EXPECT_EQ(dm->FormConnections->IdleCount(), 0);
  EXPECT_EQ(bob->FormConnections->IdleCount(), 1);

  TWidgetDetailsFrm *alices = Editing();
  EXPECT_NE(BackendOf(*alices), bobsBackend);
  EXPECT_EQ(SessionUserOf(*alices), QString::number(aliceID));
}

TEST_F(FormConnectionPoolTest, AnEditLeftOpenIsRolledBackAndItsLockFreedWhenTheFormCloses) {
  const int id = AddWidget(QStringLiteral("Pump"));
  TWidgetDetailsFrm *first = OpenForm();
  first->SetPrimaryID(id);
  first->SetFormState(fsBrowse);
  Edit(*first);
  ASSERT_EQ(first->FormState, fsEdit);
  first->MainDataSet->Edit();
  first->MainDataSet->FieldByName(u"Name").SetValue(QStringLiteral("Never saved"));
  first->MainDataSet->Post();
  const int backend = BackendOf(*first);
  Close(first);

  EXPECT_EQ(WidgetField(id, QStringLiteral("Name")), QStringLiteral("Pump"));
  EXPECT_EQ(WidgetField(id, QStringLiteral("RecordLockedBy")), QStringLiteral("<null>"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE pid = $1 AND locktype = 'advisory'"),
                   {Int(backend)}),
            QStringLiteral("0"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT state FROM pg_stat_activity WHERE pid = $1"), {Int(backend)}),
            QStringLiteral("idle"));

  TWidgetDetailsFrm *second = OpenForm();
  EXPECT_FALSE(second->FormConnection->InTransaction());
  second->SetPrimaryID(id);
  second->SetFormState(fsBrowse);
  Edit(*second);
  EXPECT_EQ(second->FormState, fsEdit) << messages.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(BackendOf(*second), backend);
  Cancel(*second);
}

// The server ends an edit's session (a restart, an administrator): the
// edit's end forgets it, and the next edit acts for the same user again on
// a new one, which goes back for the edit after.
TEST_F(FormConnectionPoolTest, AFormConnectionTheServerDroppedRejoinsTheLoginOnReconnecting) {
  TWidgetDetailsFrm *form = Editing();
  const int backend = BackendOf(*form);
  Scalar(QStringLiteral("SELECT pg_terminate_backend($1)"), {Int(backend)});
  ASSERT_TRUE(Dropped(*form->FormConnection));
  Cancel(*form);
  EXPECT_TRUE(form->FormConnection->SharesSession());
  EXPECT_EQ(dm->FormConnections->IdleCount(), 0);

  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << messages.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_NE(BackendOf(*form), backend);
  EXPECT_EQ(SessionUserOf(*form), QString::number(aliceID));

  // The new session is the login's: it goes back for the next edit.
  const int reconnected = BackendOf(*form);
  Close(form);
  EXPECT_EQ(dm->FormConnections->IdleCount(), 1);
  EXPECT_EQ(BackendOf(*Editing()), reconnected);
}

// The main session a form in browse reads through is ended by the server:
// the Edit logs it in again, and the edit's own session locks the record as
// the user.
TEST_F(FormConnectionPoolTest, EditAfterTheServerDroppedTheFormsConnectionLocksTheRecordAsTheUser) {
  const int id = AddWidget(QStringLiteral("Pump"));
  TWidgetDetailsFrm *form = OpenForm();
  form->SetPrimaryID(id);
  form->SetFormState(fsBrowse);
  ASSERT_TRUE(form->FormConnection->SharesSession());
  const int backend = PQbackendPID(dm->ADOConnection->Handle());
  Scalar(QStringLiteral("SELECT pg_terminate_backend($1)"), {Int(backend)});
  ASSERT_TRUE(Dropped(*form->FormConnection));

  Edit(*form);
  EXPECT_EQ(form->FormState, fsEdit) << messages.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(SessionUserOf(*form), QString::number(aliceID));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE pid = $1 AND locktype = 'advisory'"),
                   {Int(BackendOf(*form))}),
            QStringLiteral("1"));
  Cancel(*form);
}

TEST_F(FormConnectionPoolTest, AFormConnectionThatCannotRejoinTheLoginIsRefusedNotLeftAnonymous) {
  TWidgetDetailsFrm *form = OpenForm();
  const int backend = BackendOf(*form);
  // The main connection is gone as well, its login's token has ended and
  // the user does not give the password: nothing can vouch for the user.
  Sql(QStringLiteral("DELETE FROM \"sa_ResumeToken\""));
  TSessionResume::Of(*dm).RunLoginAgainDlg = [](TTemplateLoginDlg &) { return int(QDialog::Rejected); };
  const int mainBackend = PQbackendPID(dm->ADOConnection->Handle());
  Scalar(QStringLiteral("SELECT pg_terminate_backend(pid) FROM unnest(ARRAY[$1, $2]::int[]) AS pid"),
         {Int(backend), Int(mainBackend)});
  ASSERT_TRUE(Dropped(*form->FormConnection));
  ASSERT_TRUE(Dropped(*dm->ADOConnection));

  EXPECT_THROW(form->FormConnection->EnsureConnected(), EAbort);
  EXPECT_EQ(form->FormConnection->Handle(), nullptr);
  EXPECT_EQ(dm->ADOConnection->Handle(), nullptr);
}

TEST_F(FormConnectionPoolTest, AConnectionWarmedAfterLoginServesTheFirstForm) {
  ASSERT_EQ(dm->FormConnections->IdleCount(), 0);
  dm->FormConnections->Warm(*dm->ADOConnection);
  EXPECT_TRUE(dm->FormConnections->Warming());
  ASSERT_TRUE(WaitForWarming());
  ASSERT_EQ(dm->FormConnections->IdleCount(), 1);

  const QString backendsBefore = Backends();
  TWidgetDetailsFrm *form = Editing();
  EXPECT_EQ(Backends(), backendsBefore) << "the edit connected instead of taking the warmed session";
  EXPECT_EQ(dm->FormConnections->IdleCount(), 0);
  EXPECT_EQ(SessionUserOf(*form), QString::number(aliceID));
}

TEST_F(FormConnectionPoolTest, AConnectionWarmedForAnEarlierLoginIsNotKept) {
  dm->FormConnections->Warm(*dm->ADOConnection);
  LogIn(QStringLiteral("carol"));
  ASSERT_TRUE(WaitForWarming());
  EXPECT_EQ(dm->FormConnections->IdleCount(), 0);
}

// On a busy server the connection warmed after the login can take longer to
// open than the token that joins it lives: it still becomes the user's, the
// first edit takes it, and that edit saves as the user.
TEST_F(FormConnectionPoolTest, AConnectionWarmedAfterItsTokenRanOutStillSavesAsTheUser) {
  const qint64 id = AddWidget(QStringLiteral("Pump"));
  // Tokens are issued already past their life while the warming begins:
  // the join the warming connection opened for fails whenever it comes.
  Sql(QStringLiteral("ALTER TABLE \"sa_SessionToken\" ALTER COLUMN \"Issued\" "
                     "SET DEFAULT clock_timestamp() - interval '2 minutes'"));
  {
    const auto restore = qScopeGuard([this] {
      Sql(QStringLiteral("ALTER TABLE \"sa_SessionToken\" ALTER COLUMN \"Issued\" SET DEFAULT clock_timestamp()"));
    });
    dm->FormConnections->Warm(*dm->ADOConnection);
  }
  ASSERT_TRUE(WaitForWarming());
  ASSERT_EQ(dm->FormConnections->IdleCount(), 1) << "the warmed connection was dropped";

  const QString backendsBefore = Backends();
  TWidgetDetailsFrm *form = OpenForm();
  form->SetPrimaryID(id);
  form->SetFormState(fsBrowse);
  Edit(*form);
  ASSERT_EQ(form->FormState, fsEdit) << messages.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(Backends(), backendsBefore) << "the edit connected instead of taking the warmed session";
  EXPECT_EQ(SessionUserOf(*form), QString::number(aliceID));
  auto *name = form->findChild<QLineEdit *>(QStringLiteral("NameEdit"));
  ASSERT_NE(name, nullptr);
  name->setFocus();
  name->selectAll();
  QTest::keyClicks(name, QStringLiteral("Saved later"));
  Save(*form);
  EXPECT_EQ(form->FormState, fsBrowse) << messages.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(WidgetField(id, QStringLiteral("Name")), QStringLiteral("Saved later"));
}
