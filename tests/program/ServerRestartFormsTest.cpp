// The server restarted, or every session of the program ended by the server,
// under open record forms, one of them in edit with typed values: the
// program carries on logged in as the same user, the forms read again, and
// the edit is saved by a second Save.
#include "../core/PrivateServer.h"
#include "ADODataSet.h"
#include "FormRegistry.h"
#include "FrmMain.h"
#include "TaskPane.h"
#include "ProgramForms.h"
#include "RecordFormFixture.h"
#include "Sharding.h"

#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>

namespace {

const QString kLostEdit = QStringLiteral(
    "The connection to the server was lost during this edit, so nothing of it has been saved. What you typed is "
    "still on the screen: press Save to save it again, or Cancel to drop it.");

// Lets the timed refresh tick fast until it has ticked a number of times
// (the limit only keeps a stopped timer from holding the test).
void TickFast(TTaskPane &pane, int times = 10) {
  int ticks = 0;
  const QMetaObject::Connection counting =
      QObject::connect(pane.TaskPaneRefreshTimer, &QTimer::timeout, [&ticks] { ++ticks; });
  pane.SetRefreshInterval(0.005);
  EXPECT_TRUE(QTest::qWaitFor([&ticks, times] { return ticks >= times; }, 60000)) << "ticked " << ticks;
  pane.SetRefreshInterval(60);
  QObject::disconnect(counting);
}

// How the server lost the program's sessions.
enum class Loss { Restart, TerminatedBackends };

struct LossCase {
  const char *label;
  Loss loss;
};

class ServerRestartFormsTest : public RecordFormTest, public ::testing::WithParamInterface<LossCase> {
public:
  // One private server and one database with the demonstration data, as a
  // new site gets it, for every case: making them costs far more than a
  // case. The server is left running after each case and the database is
  // brought back to the demonstration rows before the next.
  static void SetUpTestSuite() {
    RecordFormTest::SetUpTestSuite();
    server = std::make_unique<PrivateServer>();
    if (!server->ok) {
      failure = server->Failure;
      return;
    }
    QProcess create;
    create.start(QStringLiteral(TAVIMOR_DB_TOOL), {QStringLiteral("create"), Private(), QStringLiteral("--demo")});
    if (!create.waitForFinished(300000) || create.exitStatus() != QProcess::NormalExit || create.exitCode() != 0) {
      failure = QStringLiteral("create failed: ") + QString::fromUtf8(create.readAllStandardError());
      return;
    }
    TADOConnection owner;
    owner.SetConnectionString(Private());
    owner.Open();
    TestServer::AddSeedSchema(owner);
  }
  static void TearDownTestSuite() {
    server.reset();
    failure.clear();
    RecordFormTest::TearDownTestSuite();
  }

protected:
  void SetUp() override {
    RecordFormTest::SetUp();
    before = RegisteredFormClasses();
    RegisterProgramForms();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    // A case that failed while the server was away left it stopped.
    ASSERT_TRUE(server->Start());
    owner.SetConnectionString(Private());
    owner.Open();
    owner.Exec(QStringLiteral("SELECT test_seed.reset(true)"));
    const PgResult user = owner.Exec(QStringLiteral(
        "INSERT INTO \"sa_User\" (\"UserID\", \"UserName\", \"Password\", \"SecurityLevel\") "
        "VALUES (\"sa_GetNextID\"('sa_User'), 'restart_alice', crypt('Secret-1', gen_salt('bf')), 1) "
        "RETURNING \"UserID\""));
    userId = QByteArray(user.Value(0, 0)).toInt();

    program = std::make_unique<TMainDM>();
    program->ADOConnection->SetConnectionString(Private());
    program->ADOConnection->Open();
    const auto login = CheckLogin(*program->ADOConnection, QStringLiteral("restart_alice"), QStringLiteral("Secret-1"));
    ASSERT_EQ(login.value(QStringLiteral("Success")), QStringLiteral("1"));
    program->SetUserID(userId);
    program->UserName = QStringLiteral("restart_alice");
    MainDM = program.get();
  }
  void TearDown() override {
    for (const QPointer<QWidget> &form : forms)
      delete form.data();
    forms.clear();
    program.reset();
    owner.Close();
    for (const QString &className : RegisteredFormClasses())
      if (!before.contains(className))
        UnregisterFormClass(className);
    RecordFormTest::TearDown();
  }
  static QString Private() {
    return server->ConnStr().replace(QStringLiteral("dbname=postgres"), QStringLiteral("dbname=tavimor"));
  }
  // A value of the private database, read on a connection of its own.
  QString Stored(const QString &sql, int key) const {
    TADOConnection c;
    c.SetConnectionString(Private());
    c.Open();
    const PgResult r = c.Exec(sql, {Int(key)});
    return r.Rows() == 0 ? QStringLiteral("<none>") : QString::fromUtf8(r.Value(0, 0));
  }
  QList<int> Keys(const char *table, const char *key) {
    const PgResult r = owner.Exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY 1 LIMIT 2")
                                      .arg(QString::fromUtf8(QuoteIdent(QLatin1String(key))),
                                           QString::fromUtf8(QuoteIdent(QLatin1String(table)))));
    QList<int> keys;
    for (int row = 0; row < r.Rows(); ++row)
      keys << QByteArray(r.Value(row, 0)).toInt();
    return keys;
  }
  TProjectTemplateMaintenanceFrm *OpenOn(const QString &className, int key) {
    auto *form = Open<TProjectTemplateMaintenanceFrm>(className, key);
    if (form) {
      EXPECT_TRUE(QTest::qWaitFor([form] { return !form->ScrollTimer->isActive(); }, 60000));
    }
    return form;
  }

  // Ends every session of the program on the server.
  void Lose(Loss loss) {
    if (loss == Loss::Restart) {
      owner.Close();
      ASSERT_TRUE(server->Stop());
      ASSERT_TRUE(server->Start());
      return;
    }
    const PgResult ended = owner.Exec(QStringLiteral(
        "SELECT count(*) FILTER (WHERE pg_terminate_backend(a.pid, 5000)) FROM pg_stat_activity a "
        "WHERE a.datname = current_database() AND a.pid <> pg_backend_pid() AND a.backend_type = 'client backend'"));
    // The main session and the edit's own at least.
    ASSERT_GE(QByteArray(ended.Value(0, 0)).toInt(), 2);
  }

  static std::unique_ptr<PrivateServer> server;
  static QString failure; // why the suite's server or database was not made
  TADOConnection owner;
  std::unique_ptr<TMainDM> program;
  int userId = 0;
  QStringList before;
};

std::unique_ptr<PrivateServer> ServerRestartFormsTest::server;
QString ServerRestartFormsTest::failure;
[[maybe_unused]] const bool s_keptWhole = Sharding::KeepSuiteWhole("ServerRestartFormsTest");

TEST_P(ServerRestartFormsTest, ThreeOpenFormsCarryOnAndTheEditIsSaved) {
  const QList<int> companies = Keys("Company", "CompanyID");
  const QList<int> sites = Keys("Site", "SiteID");
  ASSERT_EQ(companies.size(), 2);
  ASSERT_EQ(sites.size(), 2);
  auto *company = OpenOn(QStringLiteral("TCompanyDetailsFrm"), companies[0]);
  auto *otherCompany = OpenOn(QStringLiteral("TCompanyDetailsFrm"), companies[1]);
  auto *site = OpenOn(QStringLiteral("TSiteDetailsFrm"), sites[0]);
  ASSERT_TRUE(company && otherCompany && site) << messages.Texts().join(QLatin1Char('|')).toStdString();
  ASSERT_TRUE(messages.Shown().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();

  company->SetFormState(fsBrowse);
  Edit(*company);
  ASSERT_EQ(company->FormState, fsEdit) << messages.Texts().join(QLatin1Char('|')).toStdString();
  auto *name = company->findChild<QLineEdit *>(QStringLiteral("CompanyNameEdit"));
  ASSERT_NE(name, nullptr);
  name->setFocus();
  name->selectAll();
  QTest::keyClicks(name, QStringLiteral("Restarted Holdings"));

  Lose(GetParam().loss);

  // The edit says what happened and keeps what was typed.
  messages.Expect(TMsgDlgType::mtWarning);
  Save(*company);
  EXPECT_EQ(messages.Texts(), QStringList{kLostEdit});
  EXPECT_EQ(company->FormState, fsEdit);
  EXPECT_EQ(name->text(), QStringLiteral("Restarted Holdings"));

  Save(*company);
  EXPECT_EQ(messages.Texts(), QStringList{kLostEdit}) << "the second Save says nothing more";
  EXPECT_EQ(company->FormState, fsBrowse);
  EXPECT_EQ(Stored(QStringLiteral("SELECT \"CompanyName\" FROM \"Company\" WHERE \"CompanyID\" = $1"), companies[0]),
            QStringLiteral("Restarted Holdings"));
  EXPECT_EQ(Stored(QStringLiteral("SELECT coalesce(\"RecordLockedBy\", '<null>') FROM \"Company\" "
                                  "WHERE \"CompanyID\" = $1"),
                   companies[0]),
            QStringLiteral("<null>"));

  // Still logged in as the same user, on the main session and on the others.
  TsaADOStoredProc who;
  who.SetConnection(program->ADOConnection);
  who.SetProcedureName(QStringLiteral("sa_SessionUserID"));
  ASSERT_TRUE(who.ExecProcChecked());
  EXPECT_EQ(who.Parameters().ParamByName(u"@RETURN_VALUE").Value().toInt(), userId);

  site->SetPrimaryID(sites[1]);
  site->SetFormState(fsBrowse);
  Edit(*site);
  EXPECT_EQ(site->FormState, fsEdit) << messages.Texts().join(QLatin1Char('|')).toStdString();
  Cancel(*site);
  otherCompany->SetPrimaryID(companies[0]);
  EXPECT_EQ(otherCompany->findChild<QLineEdit *>(QStringLiteral("CompanyNameEdit"))->text(),
            QStringLiteral("Restarted Holdings"));
  EXPECT_EQ(messages.Texts(), QStringList{kLostEdit});
}

// The whole program as its user has it: the main window with its timed
// refresh over the record forms. While the server is away (stopped, or its
// sessions of the program ended) the refresh stays quiet, each Save says one
// thing once, Cancel and Close work, and once the server is back the next
// Save stores what was typed.
TEST_P(ServerRestartFormsTest, UnderTheMainWindowAnEditOutlivesTheServerAndCancelAndCloseWork) {
  const QList<int> companies = Keys("Company", "CompanyID");
  const QList<int> sites = Keys("Site", "SiteID");
  ASSERT_EQ(companies.size(), 2);
  ASSERT_EQ(sites.size(), 2);
  auto window = std::make_unique<TMainFrm>();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  ASSERT_TRUE(QTest::qWaitFor([&window] { return !window->TaskPaneFillPending; }, 60000));
  auto *company = OpenOn(QStringLiteral("TCompanyDetailsFrm"), companies[0]);
  auto *site = OpenOn(QStringLiteral("TSiteDetailsFrm"), sites[0]);
  QPointer<TProjectTemplateMaintenanceFrm> closing = OpenOn(QStringLiteral("TCompanyDetailsFrm"), companies[1]);
  ASSERT_TRUE(company && site && closing) << messages.Texts().join(QLatin1Char('|')).toStdString();
  ASSERT_TRUE(messages.Shown().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();

  const auto typeInto = [](TProjectTemplateMaintenanceFrm &form, const char *editor, const QString &text) {
    auto *edit = form.findChild<QLineEdit *>(QLatin1String(editor));
    EXPECT_NE(edit, nullptr) << editor;
    if (!edit)
      return static_cast<QLineEdit *>(nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    return edit;
  };
  for (auto *form : {company, site, closing.data()}) {
    form->SetFormState(fsBrowse);
    Edit(*form);
    ASSERT_EQ(form->FormState, fsEdit) << messages.Texts().join(QLatin1Char('|')).toStdString();
  }
  QLineEdit *name = typeInto(*company, "CompanyNameEdit", QStringLiteral("Kept Holdings"));
  QLineEdit *siteName = typeInto(*site, "SiteNameEdit", QStringLiteral("Dropped Site"));
  ASSERT_TRUE(typeInto(*closing, "CompanyNameEdit", QStringLiteral("Dropped Holdings")));
  ASSERT_TRUE(name && siteName);
  const QString storedSite =
      Stored(QStringLiteral("SELECT \"SiteName\" FROM \"Site\" WHERE \"SiteID\" = $1"), sites[0]);

  const bool away = GetParam().loss == Loss::Restart;
  if (away) {
    owner.Close();
    ASSERT_TRUE(server->Stop());
  } else {
    Lose(Loss::TerminatedBackends);
  }
  // The timed refresh, ticking fast for a while: not one box.
  TickFast(*window->TaskPane);
  EXPECT_TRUE(messages.Shown().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();

  // The first Save tells that the edit's transaction went, once, and keeps
  // what was typed.
  Save(*company);
  EXPECT_EQ(messages.Texts(), QStringList{kLostEdit});
  EXPECT_EQ(company->FormState, fsEdit);
  EXPECT_EQ(name->text(), QStringLiteral("Kept Holdings"));
  messages.Clear();
  if (away) {
    // Again with the server still away: only that it cannot be reached.
    Save(*company);
    ASSERT_EQ(messages.Shown().size(), 1) << messages.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages.Last().endsWith(QStringLiteral(" has been lost and could not be re-established.\r\n\r\n"
                                                        "Please check your connection.")))
        << messages.Last().toStdString();
    EXPECT_EQ(company->FormState, fsEdit);
    EXPECT_EQ(name->text(), QStringLiteral("Kept Holdings"));
    messages.Clear();
  }

  // Cancel and Close work whatever the server does.
  Cancel(*site);
  EXPECT_EQ(site->FormState, fsBrowse) << messages.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(siteName->text(), storedSite);
  // The record cannot be read again while the server is away; that is said
  // once, in plain words.
  const QStringList afterCancel = messages.Texts();
  if (away) {
    ASSERT_EQ(afterCancel.size(), 1) << afterCancel.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(afterCancel.first().endsWith(QStringLiteral(" has been lost and could not be re-established.\r\n\r\n"
                                                            "Please check your connection.")))
        << afterCancel.first().toStdString();
  } else {
    EXPECT_TRUE(afterCancel.isEmpty()) << afterCancel.join(QLatin1Char('|')).toStdString();
  }
  messages.Clear();
  EXPECT_TRUE(site->close());
  EXPECT_TRUE(messages.Shown().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
  // A window closed in edit, its changes dropped.
  messages.Expect(TMsgDlgType::mtConfirmation, QStringLiteral("You are still in edit mode."), mrNo);
  if (away)
    messages.Expect(TMsgDlgType::mtError, QStringLiteral(" has been lost and could not be re-established."));
  EXPECT_TRUE(closing->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(closing.isNull());
  messages.Clear();

  if (away) {
    ASSERT_TRUE(server->Start());
    owner.Open();
  }
  Save(*company);
  EXPECT_TRUE(messages.Shown().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(company->FormState, fsBrowse);
  EXPECT_EQ(Stored(QStringLiteral("SELECT \"CompanyName\" FROM \"Company\" WHERE \"CompanyID\" = $1"), companies[0]),
            QStringLiteral("Kept Holdings"));
  EXPECT_EQ(Stored(QStringLiteral("SELECT coalesce(\"RecordLockedBy\", '<null>') FROM \"Company\" "
                                  "WHERE \"CompanyID\" = $1"),
                   companies[0]),
            QStringLiteral("<null>"));
  EXPECT_EQ(Stored(QStringLiteral("SELECT \"SiteName\" FROM \"Site\" WHERE \"SiteID\" = $1"), sites[0]), storedSite);
  EXPECT_NE(Stored(QStringLiteral("SELECT \"CompanyName\" FROM \"Company\" WHERE \"CompanyID\" = $1"), companies[1]),
            QStringLiteral("Dropped Holdings"));

  // The refresh reads again, on the main session logged in as the same user.
  TickFast(*window->TaskPane);
  EXPECT_TRUE(messages.Shown().isEmpty()) << messages.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(program->ADOConnection->IsAlive());
  TsaADOStoredProc who;
  who.SetConnection(program->ADOConnection);
  who.SetProcedureName(QStringLiteral("sa_SessionUserID"));
  ASSERT_TRUE(who.ExecProcChecked());
  EXPECT_EQ(who.Parameters().ParamByName(u"@RETURN_VALUE").Value().toInt(), userId);
  for (const QPointer<QWidget> &form : forms)
    delete form.data();
  forms.clear();
  window.reset();
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerRestartFormsTest,
                         ::testing::Values(LossCase{"ServerRestarted", Loss::Restart},
                                           LossCase{"BackendsTerminated", Loss::TerminatedBackends}),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
