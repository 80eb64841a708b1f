#include "ConnectionString.h"
#include "DlgDataLink.h"
#include "DlgTemplateConnections.h"
#include "Exceptions.h"
#include "ModalDriver.h"
#include "ScriptedMessages.h"
#include "TestDatabase.h"
#include "UdlFile.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QByteArray kHeader = "[oledb]\n; Everything after this line is an OLE DB initstring\n";

// The dialog on a program folder with two connection files.
class ConnectionsDlgTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    put("Alpha.udl", "host=alpha dbname=one");
    put("Beta.udl", "host=beta dbname=two");
    dialog.LoadConnections(UdlFile::List(folder.path()));
  }
  QString path(const QString &name) const { return QDir(folder.path()).filePath(name); }
  void put(const char *name, const char *connection) const {
    QFile file(path(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kHeader + connection + '\n');
  }
  QByteArray bytes(const QString &name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir folder;
  ScriptedMessages messages;
  TTemplateConnectionsDlg dialog{folder.path()};
};

TEST_F(ConnectionsDlgTest, LooksAsSpecified) {
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Choose connection"));
  EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("TopLbl"))->text(),
            QStringLiteral("Please select which connection you would like to use for "));
  EXPECT_EQ(dialog.size(), QSize(373, 251));
  EXPECT_TRUE(dialog.TemplateOkBtn->isDefault());
  EXPECT_EQ(dialog.findChild<QListWidget *>(QStringLiteral("ConnectionsTV")), dialog.ConnectionsTV);

  struct ActionLook {
    const char *name, *caption, *hint;
    QKeySequence shortcut;
  };
  for (const ActionLook &a : {ActionLook{"NewConnectionAction", "New", "New Connection", {}},
                              ActionLook{"EditConnectionAction", "Edit", "Edit Connection", {}},
                              ActionLook{"DeleteConnectionAction", "Delete", "Delete Connection",
                                         QKeySequence(Qt::Key_Delete)}}) {
    SCOPED_TRACE(a.name);
    const auto *action = dialog.findChild<QAction *>(QLatin1String(a.name));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QLatin1String(a.caption));
    EXPECT_EQ(action->toolTip(), QLatin1String(a.hint));
    EXPECT_EQ(action->shortcut(), a.shortcut);
  }
  // The selected entry keeps its highlight without the focus.
  const QPalette p = dialog.ConnectionsTV->palette();
  EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Highlight), p.color(QPalette::Active, QPalette::Highlight));
}

TEST_F(ConnectionsDlgTest, TheFirstFileIsChosenAndNewOnesGoAtTheEnd) {
  EXPECT_EQ(dialog.GetSelectedConnection(), QStringLiteral("Alpha.udl"));
  dialog.AddConnection(QStringLiteral("Gamma.udl"));
  EXPECT_EQ(dialog.Connections(),
            (QStringList{QStringLiteral("Alpha.udl"), QStringLiteral("Beta.udl"), QStringLiteral("Gamma.udl")}));
  EXPECT_EQ(dialog.GetSelectedConnection(), QStringLiteral("Alpha.udl"));
  dialog.LoadConnections({});
  EXPECT_EQ(dialog.GetSelectedConnection(), QString());
}

TEST_F(ConnectionsDlgTest, DoubleClickOnTheChosenFileIsOk) {
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const QRect beta = dialog.ConnectionsTV->visualItemRect(dialog.ConnectionsTV->item(1));
  QTest::mouseClick(dialog.ConnectionsTV->viewport(), Qt::LeftButton, {}, beta.center());
  QTest::mouseDClick(dialog.ConnectionsTV->viewport(), Qt::LeftButton, {}, beta.center());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.GetSelectedConnection(), QStringLiteral("Beta.udl"));
}

struct DeleteCase {
  const char *name;
  int answer;
  bool byKey;
  QStringList listed;
  bool fileKept;
};

void PrintTo(const DeleteCase &c, std::ostream *os) { *os << c.name; }

class ConnectionsDlgDelete : public ConnectionsDlgTest, public ::testing::WithParamInterface<DeleteCase> {};

INSTANTIATE_TEST_SUITE_P(
    Answers, ConnectionsDlgDelete,
    ::testing::Values(DeleteCase{"NoKeepsTheFile", mrNo, false,
                                 {QStringLiteral("Alpha.udl"), QStringLiteral("Beta.udl")}, true},
                      DeleteCase{"YesDeletesFileAndEntry", mrYes, false, {QStringLiteral("Beta.udl")}, false},
                      DeleteCase{"TheDeleteKeyAsksToo", mrYes, true, {QStringLiteral("Beta.udl")}, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_P(ConnectionsDlgDelete, AsksBeforeDeletingTheChosenFile) {
  const DeleteCase &c = GetParam();
  messages.Answer({c.answer});
  if (c.byKey) {
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.ConnectionsTV->setFocus();
    QTest::keyClick(dialog.ConnectionsTV, Qt::Key_Delete);
  } else {
    dialog.DeleteConnectionAction->trigger();
  }
  ASSERT_EQ(messages.Shown().size(), 1);
  EXPECT_EQ(messages.Last(), QStringLiteral("Are you sure you wish to delete this connection?"));
  EXPECT_EQ(messages.Shown().first().kind, TMsgDlgType::mtConfirmation);
  EXPECT_EQ(messages.Shown().first().buttons, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo);
  EXPECT_EQ(dialog.Connections(), c.listed);
  EXPECT_EQ(QFile::exists(path(QStringLiteral("Alpha.udl"))), c.fileKept);
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("Beta.udl"))));
  // OK takes what is shown as chosen.
  EXPECT_TRUE(dialog.ConnectionsTV->currentItem()->isSelected());
}

TEST_F(ConnectionsDlgTest, TheSaveBoxSurvivesAVisitToProc) {
  // Files in /proc never end when read: telling their type by content hangs.
  bool visited = false;
  auto saveBox = OnNextModal<QFileDialog>([&](QFileDialog &box) {
    if (!visited) {
      visited = true;
      auto *model = box.findChild<QFileSystemModel *>();
      ASSERT_TRUE(model);
      QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
      box.setDirectory(QStringLiteral("/proc"));
      // Until the box has read the folder (the cap only keeps a box that
      // never does from holding the test).
      EXPECT_TRUE(QTest::qWaitFor([&loaded] { return loaded.count() > 0; }, 60000));
      QProcess::execute(QStringLiteral("true"), {}); // a process comes and goes: /proc changes
      QCoreApplication::processEvents();
    }
    box.setDirectory(folder.path());
    box.reject();
  });
  dialog.NewConnectionAction->trigger();
  EXPECT_TRUE(visited);
}

TEST_F(ConnectionsDlgTest, DeleteWithNothingChosenDoesNothing) {
  dialog.LoadConnections({});
  dialog.DeleteConnectionAction->trigger();
  EXPECT_TRUE(messages.Shown().isEmpty());
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("Alpha.udl"))));
}

// What the user does in the save box and in the data-link dialog.
struct NewCase {
  const char *name;
  const char *saveAs;        // nullptr: the save box is cancelled
  bool inOtherFolder;
  const char *host;          // nullptr: the data-link dialog is cancelled; "" leaves it unchanged
  const char *expectedFile;  // the file written, or nullptr
  bool listed;
};

void PrintTo(const NewCase &c, std::ostream *os) { *os << c.name; }

class ConnectionsDlgNew : public ConnectionsDlgTest, public ::testing::WithParamInterface<NewCase> {};

INSTANTIATE_TEST_SUITE_P(
    Answers, ConnectionsDlgNew,
    ::testing::Values(NewCase{"SaveBoxCancelled", nullptr, false, nullptr, nullptr, false},
                      NewCase{"DataLinkCancelled", "Gamma", false, nullptr, nullptr, false},
                      NewCase{"DataLinkUnchanged", "Gamma", false, "", nullptr, false},
                      NewCase{"WrittenListedAndChosen", "Gamma", false, "db.example.org", "Gamma.udl", true},
                      NewCase{"ExtensionKeptWhenTyped", "Delta.udl", false, "db.example.org", "Delta.udl", true},
                      NewCase{"SavedElsewhereIsNotListed", "Gamma", true, "db.example.org", "Gamma.udl", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_P(ConnectionsDlgNew, WritesTheFileFromTheDataLinkDialog) {
  const NewCase &c = GetParam();
  QTemporaryDir elsewhere;
  const QString target = c.inOtherFolder ? elsewhere.path() : folder.path();
  bool dataLinkShown = false;
  auto saveBox = OnNextModal<QFileDialog>([&](QFileDialog &box) {
    EXPECT_EQ(box.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(box.defaultSuffix(), QStringLiteral("udl"));
    EXPECT_EQ(box.nameFilters(), (QStringList{QStringLiteral("UDL Files (*.udl)"), QStringLiteral("All Files (*)")}));
    EXPECT_EQ(QDir(box.directory()), QDir(folder.path()));
    if (!c.saveAs) {
      box.reject();
      return;
    }
    box.setDirectory(target);
    box.selectFile(QString::fromLatin1(c.saveAs));
    PressFileDialogButton(box);
  });
  auto dataLink = OnNextModal<TDataLinkDlg>([&](TDataLinkDlg &link) {
    dataLinkShown = true;
    EXPECT_EQ(link.ConnectionString(), QString());
    if (!c.host) {
      link.TemplateCancelBtn->click();
      return;
    }
    link.HostEdit->setText(QString::fromLatin1(c.host));
    link.DatabaseEdit->setText(*c.host ? QStringLiteral("tavimor") : QString());
    link.TemplateOkBtn->click();
  });

  dialog.NewConnectionAction->trigger();

  EXPECT_EQ(dataLinkShown, c.saveAs != nullptr);
  EXPECT_TRUE(messages.Shown().isEmpty()) << messages.Last().toStdString();
  QStringList expectedList{QStringLiteral("Alpha.udl"), QStringLiteral("Beta.udl")};
  if (c.listed)
    expectedList << QString::fromLatin1(c.expectedFile);
  EXPECT_EQ(dialog.Connections(), expectedList);
  EXPECT_EQ(dialog.GetSelectedConnection(), c.listed ? QString::fromLatin1(c.expectedFile) : QStringLiteral("Alpha.udl"));
  const QStringList written = QDir(target).entryList({QStringLiteral("Gamma*"), QStringLiteral("Delta*")}, QDir::Files);
  if (!c.expectedFile) {
    EXPECT_EQ(written, QStringList());
    return;
  }
  EXPECT_EQ(written, QStringList{QString::fromLatin1(c.expectedFile)});
  EXPECT_EQ(UdlFile::Read(QDir(target).filePath(QString::fromLatin1(c.expectedFile))),
            QStringLiteral("host=db.example.org dbname=tavimor sslmode=require"));
}

struct EditCase {
  const char *name;
  const char *before;  // the file's connection string
  const char *newDatabase; // nullptr: cancelled
  const char *after;   // the file's connection string afterwards
};

void PrintTo(const EditCase &c, std::ostream *os) { *os << c.name; }

class ConnectionsDlgEdit : public ConnectionsDlgTest, public ::testing::WithParamInterface<EditCase> {};

INSTANTIATE_TEST_SUITE_P(
    Answers, ConnectionsDlgEdit,
    ::testing::Values(EditCase{"ChangedIsWrittenBack", "host=alpha dbname=one connect_timeout=3", "two",
                               "host=alpha dbname=two connect_timeout=3"},
                      EditCase{"WrittenBackWithoutItsPassword", "host=alpha password=Secret1 dbname=one", "two",
                               "host=alpha dbname=two"},
                      EditCase{"CancelLeavesTheFile", "host=alpha password=Secret1 dbname=one", nullptr,
                               "host=alpha password=Secret1 dbname=one"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_P(ConnectionsDlgEdit, EditsTheChosenFileInTheDataLinkDialog) {
  const EditCase &c = GetParam();
  put("Alpha.udl", c.before);
  auto dataLink = OnNextModal<TDataLinkDlg>([&](TDataLinkDlg &link) {
    EXPECT_EQ(link.HostEdit->text(), QStringLiteral("alpha"));
    EXPECT_EQ(link.DatabaseEdit->text(), QStringLiteral("one"));
    if (!c.newDatabase) {
      link.TemplateCancelBtn->click();
      return;
    }
    link.DatabaseEdit->setText(QString::fromLatin1(c.newDatabase));
    link.TemplateOkBtn->click();
  });
  dialog.EditConnectionAction->trigger();
  EXPECT_TRUE(messages.Shown().isEmpty()) << messages.Last().toStdString();
  EXPECT_EQ(UdlFile::Read(path(QStringLiteral("Alpha.udl"))), QString::fromLatin1(c.after));
  EXPECT_EQ(UdlFile::Read(path(QStringLiteral("Beta.udl"))), QStringLiteral("host=beta dbname=two"));
}

TEST_F(ConnectionsDlgTest, EditOfAFileThatIsGoneSaysWhy) {
  ASSERT_TRUE(QFile::remove(path(QStringLiteral("Alpha.udl"))));
  dialog.EditConnectionAction->trigger();
  ASSERT_EQ(messages.Shown().size(), 1);
  EXPECT_EQ(messages.Shown().first().kind, TMsgDlgType::mtError);
  EXPECT_TRUE(messages.Last().contains(QStringLiteral("Alpha.udl"))) << messages.Last().toStdString();
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("Alpha.udl"))));
}

// --- the data-link dialog ----------------------------------------------------

TEST(DataLinkDlgTest, ShowsTheFieldsAndKeepsOtherKeywordsButNoPassword) {
  TDataLinkDlg link(QStringLiteral("host=h port=6432 dbname=d user=u sslmode=require connect_timeout=3 "
                                   "password=Secret1"));
  EXPECT_EQ(link.HostEdit->text(), QStringLiteral("h"));
  EXPECT_EQ(link.PortEdit->text(), QStringLiteral("6432"));
  EXPECT_EQ(link.DatabaseEdit->text(), QStringLiteral("d"));
  EXPECT_EQ(link.UserEdit->text(), QStringLiteral("u"));
  EXPECT_EQ(link.SslModeCombo->currentData().toString(), QStringLiteral("require"));
  EXPECT_EQ(link.ConnectionString(), link.StartingString());
  EXPECT_EQ(link.ConnectionString(), QStringLiteral("host=h port=6432 dbname=d user=u sslmode=require connect_timeout=3"));

  link.PortEdit->clear();
  link.SslModeCombo->setCurrentIndex(link.SslModeCombo->findData(QString()));
  link.HostEdit->setText(QStringLiteral("/srv/pg sockets"));
  EXPECT_EQ(link.ConnectionString(), QStringLiteral("host='/srv/pg sockets' dbname=d user=u connect_timeout=3"));
}

// What the SSL mode becomes as the user types hosts, one after the other.
struct SslDefaultCase {
  const char *name;
  const char *start;                 // the connection string opened
  std::vector<const char *> hosts;   // typed in turn into the host field
  const char *chosenMode;            // picked by the user before typing, or nullptr
  const char *expectedMode;          // "" is the default
};

void PrintTo(const SslDefaultCase &c, std::ostream *os) { *os << c.name; }

class DataLinkSslDefault : public ::testing::TestWithParam<SslDefaultCase> {};

INSTANTIATE_TEST_SUITE_P(
    Hosts, DataLinkSslDefault,
    ::testing::Values(
        SslDefaultCase{"HostNameAsksForTls", "", {"db.example.org"}, nullptr, "require"},
        SslDefaultCase{"LocalhostIsTheNetworkToo", "", {"localhost"}, nullptr, "require"},
        SslDefaultCase{"AddressAsksForTls", "dbname=d", {"10.0.0.7"}, nullptr, "require"},
        SslDefaultCase{"ListWithAHostName", "", {"/run/postgresql,db.example.org"}, nullptr, "require"},
        SslDefaultCase{"SocketFolderNeedsNone", "", {"/run/postgresql"}, nullptr, ""},
        SslDefaultCase{"AbstractSocketNeedsNone", "", {"@pg"}, nullptr, ""},
        SslDefaultCase{"BackToASocketDropsIt", "", {"db", "/run/postgresql"}, nullptr, ""},
        SslDefaultCase{"StrongerModeOfTheFileKept", "sslmode=verify-full", {"db.example.org"}, nullptr,
                       "verify-full"},
        SslDefaultCase{"WeakerModeOfTheFileKept", "host=/tmp sslmode=disable", {"db.example.org"}, nullptr,
                       "disable"},
        SslDefaultCase{"ModeChosenByTheUserKept", "sslmode=prefer", {"db.example.org"}, "", ""},
        SslDefaultCase{"ModeChosenThenAnotherHost", "", {"db", "/tmp", "db2"}, "prefer", "prefer"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_P(DataLinkSslDefault, AHostNameAsksForTlsUnlessAModeWasChosen) {
  const SslDefaultCase &c = GetParam();
  TDataLinkDlg link(QString::fromLatin1(c.start));
  link.show();
  if (c.chosenMode) {
    // As a user does it: the combo's popup, then the chosen row.
    QComboBox &combo = *link.SslModeCombo;
    const int row = combo.findData(QString::fromLatin1(c.chosenMode));
    ASSERT_GE(row, 0);
    combo.setFocus();
    while (combo.currentIndex() != row)
      QTest::keyClick(&combo, combo.currentIndex() < row ? Qt::Key_Down : Qt::Key_Up);
  }
  for (const char *host : c.hosts) {
    link.HostEdit->clear();
    QTest::keyClicks(link.HostEdit, QString::fromLatin1(host));
  }
  EXPECT_EQ(link.SslModeCombo->currentData().toString(), QString::fromLatin1(c.expectedMode));
  EXPECT_EQ(ConnectionString::Parse(link.ConnectionString()).Value(u"sslmode"), QString::fromLatin1(c.expectedMode));
}

TEST(DataLinkDlgTest, AMalformedStringCannotBeEdited) {
  EXPECT_THROW(TDataLinkDlg(QStringLiteral("dbname='unclosed")), Exception);
}

class DataLinkTestConnection : public DatabaseTest {};

TEST_F(DataLinkTestConnection, TellsWhetherTheServerCanBeReached) {
  struct Case {
    const char *name;
    QString connection;
    TMsgDlgType kind;
    QString textStart;
  };
  const QTemporaryDir nowhere;
  const Case cases[] = {
      {"TestServer", ConnStr(), TMsgDlgType::mtInformation, QStringLiteral("Test connection succeeded.")},
      {"NoSuchSocketFolder", QStringLiteral("host=%1/gone dbname=x").arg(nowhere.path()), TMsgDlgType::mtError,
       QStringLiteral("Test connection failed:\r\n")},
      {"NoSuchDatabase", TestServer::ConnectionString(QStringLiteral("no_such_database_here")), TMsgDlgType::mtError,
       QStringLiteral("Test connection failed:\r\n")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedMessages messages;
    TDataLinkDlg link(c.connection);
    link.TestConnectionBtn->click();
    ASSERT_EQ(messages.Shown().size(), 1);
    EXPECT_EQ(messages.Shown().first().kind, c.kind);
    EXPECT_TRUE(messages.Last().startsWith(c.textStart)) << messages.Last().toStdString();
    EXPECT_GT(messages.Last().size(), c.textStart.size() - 1);
  }
}

} // namespace
