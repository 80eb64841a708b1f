#include "ConnectionString.h"
#include "DlgDataLink.h"
#include "DlgTemplateConnections.h"
#include "ModalDriver.h"
#include "ScriptedMessages.h"
#include "TemplateDMMain.h"
#include "TestDatabase.h"
#include "UdlFile.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kChoiceIncorrect = QStringLiteral("Incorrect database. Please select the correct one.");
const QString kUnable = QStringLiteral("Unable to connect to database.\r\nPlease check connection and try again");
const QString kSureDelete = QStringLiteral("Are you sure you wish to delete this connection?");

// Where a connection file points.
enum class Target { Ours, Foreign, Unreachable, NoString };

// What the user does with one showing of the connections dialog.
using Step = std::function<int(TTemplateConnectionsDlg &, ScriptedMessages &)>;

int pressOk(TTemplateConnectionsDlg &dialog) {
  dialog.TemplateOkBtn->click();
  return dialog.result();
}

const Step Ok = [](TTemplateConnectionsDlg &d, ScriptedMessages &) { return pressOk(d); };
const Step Cancel = [](TTemplateConnectionsDlg &d, ScriptedMessages &) {
  d.TemplateCancelBtn->click();
  return d.result();
};
Step Choose(const char *name) {
  return [name](TTemplateConnectionsDlg &d, ScriptedMessages &) {
    const auto items = d.ConnectionsTV->findItems(QString::fromLatin1(name), Qt::MatchExactly);
    EXPECT_EQ(items.size(), 1) << name;
    if (!items.isEmpty())
      d.ConnectionsTV->setCurrentItem(items.constFirst());
    return pressOk(d);
  };
}
const Step DeleteThenOk = [](TTemplateConnectionsDlg &d, ScriptedMessages &messages) {
  messages.Answer({mrYes});
  d.DeleteConnectionAction->trigger();
  return pressOk(d);
};

// One showing of the dialog as the test saw it.
struct Shown {
  QStringList files;
  bool splashVisible;
  bool operator==(const Shown &) const = default;
};

void PrintTo(const Shown &s, std::ostream *os) {
  *os << "[" << s.files.join(QLatin1Char(',')).toStdString() << "] splash " << (s.splashVisible ? "up" : "hidden");
}

struct ChoiceCase {
  const char *name;
  std::vector<std::pair<const char *, Target>> files;
  std::vector<Step> steps;
  bool result;
  QStringList messages;
  std::vector<Shown> shown;
  const char *chosen; // the file connected to, when the result is True
  std::vector<const char *> filesAfter;
};

void PrintTo(const ChoiceCase &c, std::ostream *os) { *os << c.name; }

QStringList names(std::initializer_list<const char *> list) {
  QStringList out;
  for (const char *n : list)
    out << QString::fromLatin1(n);
  return out;
}

// A program folder with connection files, the data module and a splash
// screen that is up, as start-up has them when the connection is chosen.
class ConnectionChoiceTest : public DatabaseTest {
public:
  static void SetUpTestSuite() {
    DatabaseTest::SetUpTestSuite();
    s_foreign = QStringLiteral("t_foreign_%1").arg(QCoreApplication::applicationPid());
    admin([](TADOConnection &c) {
      c.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(QString::fromUtf8(QuoteIdent(s_foreign))));
      c.Execute(QStringLiteral("CREATE DATABASE %1").arg(QString::fromUtf8(QuoteIdent(s_foreign))));
    });
  }
  static void TearDownTestSuite() {
    admin([](TADOConnection &c) {
      c.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QString::fromUtf8(QuoteIdent(s_foreign))));
    });
    DatabaseTest::TearDownTestSuite();
  }

protected:
  static void admin(const std::function<void(TADOConnection &)> &work) {
    TADOConnection c;
    c.SetConnectionString(TestServer::ConnectionString(QStringLiteral("postgres")));
    c.Open();
    work(c);
  }

  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    dm.SetProgramFolder(folder.path());
    dm.AppName = QStringLiteral("Tavimor4711");
    QPixmap picture(400, 250);
    picture.fill(Qt::white);
    splash.setPixmap(picture);
    splash.show();
    dm.SplashDialog = &splash;
    dm.RunConnectionsDlg = [this](TTemplateConnectionsDlg &dialog) {
      shown.push_back({dialog.Connections(), splash.isVisible()});
      if (steps.empty()) {
        ADD_FAILURE() << "the connections dialog was not expected";
        return int(QDialog::Rejected);
      }
      const Step step = steps.front();
      steps.erase(steps.begin());
      return step(dialog, messages);
    };
  }

  QString connectionFor(Target target) const {
    switch (target) {
    case Target::Ours:
      return ConnStr();
    case Target::Foreign:
      return TestServer::ConnectionString(s_foreign);
    case Target::Unreachable:
      return QStringLiteral("host=%1/no-such-folder dbname=tavimor").arg(folder.path());
    case Target::NoString:
      break;
    }
    return {};
  }

  void writeFile(const char *name, Target target) const {
    const QString path = QDir(folder.path()).filePath(QString::fromLatin1(name));
    if (target == Target::NoString) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("[oledb]\n; Everything after this line is an OLE DB initstring\n");
      return;
    }
    UdlFile::Write(path, connectionFor(target));
  }

  QString scalar(const char *sql) const {
    const PgResult r = dm.ADOConnection->Exec(QString::fromLatin1(sql));
    return QString::fromUtf8(r.Value(0, 0));
  }

  // The connection is open on the suite database under this run's name.
  void expectConnectedToOurs(const QString &file) const {
    EXPECT_TRUE(dm.ADOConnection->Connected());
    EXPECT_EQ(dm.UdlPath, QDir(folder.path()).filePath(file));
    EXPECT_EQ(scalar("SELECT current_database()"), DatabaseName());
    EXPECT_EQ(scalar("SELECT current_setting('application_name')"), dm.AppName);
    EXPECT_EQ(ConnectionString::Parse(dm.ADOConnection->ConnectionString()).Value(u"application_name"), dm.AppName);
  }

  static QString s_foreign;
  QTemporaryDir folder;
  TTemplateMainDM dm;
  ScriptedMessages messages;
  QSplashScreen splash;
  std::vector<Step> steps;
  std::vector<Shown> shown;
};

QString ConnectionChoiceTest::s_foreign;

class ConnectionChoiceCases : public ConnectionChoiceTest, public ::testing::WithParamInterface<ChoiceCase> {};

INSTANTIATE_TEST_SUITE_P(
    Files, ConnectionChoiceCases,
    ::testing::Values(
        ChoiceCase{"OneFileOnOurDatabaseConnectsWithoutAsking",
                   {{"Live.udl", Target::Ours}}, {}, true, {}, {}, "Live.udl", {"Live.udl"}},
        ChoiceCase{"OneFileOnAForeignDatabaseSaysSoThenAsks",
                   {{"Other.udl", Target::Foreign}}, {Cancel}, false, {kChoiceIncorrect},
                   {{names({"Other.udl"}), true}}, nullptr, {"Other.udl"}},
        ChoiceCase{"OneFileOnAnUnreachableServerSaysSoThenAsks",
                   {{"Down.udl", Target::Unreachable}}, {Cancel}, false, {kUnable},
                   {{names({"Down.udl"}), true}}, nullptr, {"Down.udl"}},
        ChoiceCase{"AfterAFailureEvenTheOnlyFileIsAskedForAgain",
                   {{"Down.udl", Target::Unreachable}}, {Ok, Cancel}, false, {kUnable, kUnable},
                   {{names({"Down.udl"}), true}, {names({"Down.udl"}), true}}, nullptr, {"Down.udl"}},
        ChoiceCase{"DeletingTheOnlyFileThenOkFailsAndAsksWithAnEmptyList",
                   {{"Down.udl", Target::Unreachable}}, {DeleteThenOk, Cancel}, false,
                   {kUnable, kSureDelete, kUnable},
                   {{names({"Down.udl"}), true}, {{}, false}}, nullptr, {}},
        ChoiceCase{"AFileWithoutAConnectionStringCannotConnect",
                   {{"Broken.udl", Target::NoString}}, {Cancel}, false, {kUnable},
                   {{names({"Broken.udl"}), true}}, nullptr, {"Broken.udl"}},
        ChoiceCase{"TwoFilesAskWhichOne",
                   {{"B.udl", Target::Ours}, {"A.udl", Target::Foreign}}, {Choose("B.udl")}, true, {},
                   {{names({"A.udl", "B.udl"}), true}}, "B.udl", {"A.udl", "B.udl"}},
        ChoiceCase{"AWrongChoiceIsToldAndTheListComesBack",
                   {{"A.udl", Target::Foreign}, {"B.udl", Target::Ours}}, {Ok, Choose("B.udl")}, true,
                   {kChoiceIncorrect}, {{names({"A.udl", "B.udl"}), true}, {names({"A.udl", "B.udl"}), true}},
                   "B.udl", {"A.udl", "B.udl"}},
        ChoiceCase{"CancelWithSeveralFilesEndsTheChoice",
                   {{"A.udl", Target::Ours}, {"B.udl", Target::Ours}}, {Cancel}, false, {},
                   {{names({"A.udl", "B.udl"}), true}}, nullptr, {"A.udl", "B.udl"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_P(ConnectionChoiceCases, ChoosesChecksAndAsksAsNeeded) {
  const ChoiceCase &c = GetParam();
  for (const auto &[name, target] : c.files)
    writeFile(name, target);
  steps = c.steps;

  EXPECT_EQ(dm.ChooseConnection(), c.result);

  EXPECT_EQ(messages.Texts(), c.messages);
  EXPECT_EQ(shown, c.shown);
  EXPECT_TRUE(steps.empty()) << steps.size() << " dialog answers left over";
  QStringList after;
  for (const char *n : c.filesAfter)
    after << QString::fromLatin1(n);
  EXPECT_EQ(UdlFile::List(folder.path()), after);
  if (c.result)
    expectConnectedToOurs(QString::fromLatin1(c.chosen));
  else
    EXPECT_FALSE(dm.ADOConnection->Connected());
}

TEST_F(ConnectionChoiceTest, WithNoFileAFileMadeWithNewCanBeChosenAtOnce) {
  const ConnectionString ours = ConnectionString::Parse(ConnStr());
  steps = {[&](TTemplateConnectionsDlg &dialog, ScriptedMessages &) {
    auto saveBox = OnNextModal<QFileDialog>([](QFileDialog &box) {
      box.selectFile(QStringLiteral("Fresh"));
      PressFileDialogButton(box);
    });
    auto dataLink = OnNextModal<TDataLinkDlg>([&](TDataLinkDlg &link) {
      link.HostEdit->setText(ours.Value(u"host"));
      link.PortEdit->setText(ours.Value(u"port"));
      link.DatabaseEdit->setText(ours.Value(u"dbname"));
      link.UserEdit->setText(ours.Value(u"user"));
      link.TemplateOkBtn->click();
    });
    dialog.NewConnectionAction->trigger();
    EXPECT_EQ(dialog.Connections(), names({"Fresh.udl"}));
    EXPECT_EQ(dialog.GetSelectedConnection(), QStringLiteral("Fresh.udl"));
    return pressOk(dialog);
  }};

  EXPECT_TRUE(dm.ChooseConnection());

  EXPECT_EQ(shown, (std::vector<Shown>{{{}, false}}));
  EXPECT_TRUE(splash.isVisible()) << "the splash screen comes back once a file is chosen";
  EXPECT_EQ(messages.Texts(), QStringList());
  expectConnectedToOurs(QStringLiteral("Fresh.udl"));
}

} // namespace
