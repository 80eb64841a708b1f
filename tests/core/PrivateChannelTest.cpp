// Typed passwords travel only over a channel nobody else can read: the
// local socket, or TLS. Decided on the live connection, against real
// servers that listen on the loopback network with TLS and without.

#include "Connection.h"
#include "DataModuleFixture.h"
#include "DlgTemplateLogin.h"
#include "DlgTemplatePasswordChange.h"
#include "Exceptions.h"
#include "PrivateServer.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

// Compared as a whole, line breaks included, so a change to the wording in the program has to be
// made here too.
const QString kRefusal = QStringLiteral(
    "The connection to the server is not encrypted, so no password is sent over it.\r\n\r\n"
    "Ask your administrator to turn on TLS on the server and set the SSL mode of the connection to "
    "\"require\" or stronger, or connect through the server's local socket.");

// Socket means the fixture's own database; Plain and Tls select one of the two network servers.
enum class Over { Socket, Plain, Tls };

// The two network servers, shared by the tests of a suite.
struct NetworkServers {
  // Setting up a server runs several external tools, so both are made once for a suite and not for
  // each test.
  static void SetUp() {
    plain = std::make_unique<PrivateServer>(PrivateServer::Network::Plain);
    tls = std::make_unique<PrivateServer>(PrivateServer::Network::Tls);
  }
  static void TearDown() {
    // Destroying a PrivateServer stops it and removes its folder.
    plain.reset();
    tls.reset();
  }
  static bool Ready() { return plain && plain->ok && tls && tls->ok; }
  // Uses both pointers unchecked, so SetUp must have run. The tests evaluate it only when Ready is
  // false.
  static std::string Failure() { return (plain->Failure + QLatin1Char('|') + tls->Failure).toStdString(); }
  static QString ConnStr(Over over, const char *host, const char *sslMode) {
    // Anything but Tls selects the plain server, so callers have to deal with Socket before they
    // come here.
    const PrivateServer &server = over == Over::Tls ? *tls : *plain;
    return server.NetworkConnStr(QString::fromLatin1(host), QString::fromLatin1(sslMode));
  }
  static std::unique_ptr<PrivateServer> plain, tls;
};
std::unique_ptr<PrivateServer> NetworkServers::plain, NetworkServers::tls;

// Clear is a connection that opens but may not carry a password; NoConnection is one where Open
// itself must fail.
enum class Outcome { Private, Clear, NoConnection };

struct ChannelCase {
  const char *label;
  Over over;
  const char *host;    // for the network servers
  const char *sslMode; // "" leaves libpq's default ("prefer")
  Outcome outcome;
};

// GoogleTest finds this by overload and prints the label instead of the bytes of the struct.
void PrintTo(const ChannelCase &c, std::ostream *os) { *os << c.label; }

// Suite hooks are static and hide those of the base, so the base versions are called by name.
// Teardown runs in the reverse order of set-up.
class PrivateChannel : public DatabaseTest, public ::testing::WithParamInterface<ChannelCase> {
protected:
  static void SetUpTestSuite() {
    DatabaseTest::SetUpTestSuite();
    NetworkServers::SetUp();
  }
  static void TearDownTestSuite() {
    NetworkServers::TearDown();
    DatabaseTest::TearDownTestSuite();
  }
};

TEST_P(PrivateChannel, IsTheSocketOrTlsWhateverTheStringAsks) {
  const ChannelCase &c = GetParam();
  ASSERT_TRUE(NetworkServers::Ready()) << NetworkServers::Failure();
  TADOConnection connection;
  QString text = c.over == Over::Socket ? ConnStr() : NetworkServers::ConnStr(c.over, c.host, c.sslMode);
  if (c.over == Over::Socket && *c.sslMode)
    text += QStringLiteral(" sslmode=") + QLatin1String(c.sslMode);
  connection.SetConnectionString(text);
  // With "require" libpq gives up when the server has no TLS, whereas "prefer" goes on in the
  // clear. After a failed Open there is no channel, and the answer must be false.
  if (c.outcome == Outcome::NoConnection) {
    EXPECT_THROW(connection.Open(), EDatabaseError);
    EXPECT_FALSE(connection.IsPrivateChannel());
    return;
  }
  ASSERT_NO_THROW(connection.Open());
  // The answer has to follow the connection that was made. A TLS server reached with "disable" is
  // still clear, and the socket is private even with "disable".
  EXPECT_EQ(connection.IsPrivateChannel(), c.outcome == Outcome::Private);
  if (c.outcome == Outcome::Private) {
    EXPECT_NO_THROW(connection.RequirePrivateChannel());
    return;
  }
  try {
    connection.RequirePrivateChannel();
    ADD_FAILURE() << "a clear channel was accepted";
  } catch (const EDatabaseError &e) {
    EXPECT_EQ(e.Message(), kRefusal);
  }
}

// The cases pair what the string asks for with what the server offers, so neither of the two alone
// can explain the expected outcome.
INSTANTIATE_TEST_SUITE_P(
    Connections, PrivateChannel,
    ::testing::Values(
        ChannelCase{"Socket", Over::Socket, "", "", Outcome::Private},
        ChannelCase{"SocketWithSslDisabled", Over::Socket, "", "disable", Outcome::Private},
        ChannelCase{"AddressWithoutTls", Over::Plain, "127.0.0.1", "", Outcome::Clear},
        ChannelCase{"LocalhostWithoutTls", Over::Plain, "localhost", "disable", Outcome::Clear},
        // The string asks for TLS if the server has it; this one does not.
        ChannelCase{"PreferredTlsThatTheServerLacks", Over::Plain, "127.0.0.1", "prefer", Outcome::Clear},
        ChannelCase{"RequiredTlsThatTheServerLacks", Over::Plain, "127.0.0.1", "require", Outcome::NoConnection},
        ChannelCase{"TlsServerWithSslDisabled", Over::Tls, "127.0.0.1", "disable", Outcome::Clear},
        ChannelCase{"TlsServerWithTheDefaultMode", Over::Tls, "127.0.0.1", "", Outcome::Private},
        ChannelCase{"TlsRequired", Over::Tls, "127.0.0.1", "require", Outcome::Private},
        ChannelCase{"TlsRequiredOnLocalhost", Over::Tls, "localhost", "require", Outcome::Private}),
    [](const auto &info) { return std::string(info.param.label); });

// The dialogs that send a typed password, over each kind of channel. The
// network servers hold no schema: a password that is sent meets a missing
// function, one that is refused never leaves the program.
enum class Dialog { Login, PasswordChange };

// The refused flag tells whether the program itself must stop the password. The attempt ends in an
// error either way.
struct DialogCase {
  const char *label;
  Dialog dialog;
  Over over;
  bool refused;
};

void PrintTo(const DialogCase &c, std::ostream *os) { *os << c.label; }

class PasswordDialogChannel : public DataModuleTest, public ::testing::WithParamInterface<DialogCase> {
protected:
  static void SetUpTestSuite() {
    DataModuleTest::SetUpTestSuite();
    NetworkServers::SetUp();
  }
  static void TearDownTestSuite() {
    NetworkServers::TearDown();
    DataModuleTest::TearDownTestSuite();
  }
};

TEST_P(PasswordDialogChannel, RefusesToSendOverTheNetworkInTheClear) {
  const DialogCase &c = GetParam();
  ASSERT_TRUE(NetworkServers::Ready()) << NetworkServers::Failure();
  // For the socket the data module keeps the connection its fixture gave it. Otherwise it is
  // pointed at a network server, with an SSL mode that makes the channel certain: "require" for
  // TLS, "disable" for clear.
  if (c.over != Over::Socket) {
    dm->ADOConnection->SetConnectionString(
        NetworkServers::ConnStr(c.over, "127.0.0.1", c.over == Over::Tls ? "require" : "disable"));
    dm->ADOConnection->Open();
  }
  std::unique_ptr<TProjectTemplateMenuBaseDlg> dialog;
  if (c.dialog == Dialog::Login) {
    auto login = std::make_unique<TTemplateLoginDlg>(nullptr, dm.get());
    login->show();
    // Lets events queued by show run before the fields are filled.
    QApplication::processEvents();
    login->UserNameEdit->setText(QStringLiteral("nobody_here"));
    QTest::keyClicks(login->PasswordEdit, QStringLiteral("Secret12"));
    dialog = std::move(login);
  } else {
    auto change = std::make_unique<TTemplatePasswordChangeDlg>(nullptr, dm.get());
    change->SetUser(1, QStringLiteral("admin"));
    change->show();
    // All three fields get text, so that the dialog has something to send when OK is clicked.
    for (QLineEdit *edit : {change->OldPassword_Edit, change->NewPassword_1_Edit, change->NewPassword_2_Edit})
      QTest::keyClicks(edit, QStringLiteral("Secret12"));
    dialog = std::move(change);
  }
  // Drops whatever was shown while the dialog opened, so the count below covers the click on OK
  // alone.
  messages.Clear();
  QTest::mouseClick(dialog->TemplateOkBtn, Qt::LeftButton);

  // No case succeeds: the dialog stays open, nobody is logged in and exactly one error appears.
  // Just the text of that error tells a refusal from an attempt that reached the server and failed
  // there.
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dm->UserID, 0);
  ASSERT_EQ(messages.Shown().size(), 1) << messages.Texts().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(messages.Shown().first().kind, TMsgDlgType::mtError);
  if (c.refused)
    EXPECT_EQ(messages.Last(), kRefusal);
  else
    EXPECT_NE(messages.Last(), kRefusal);
}

// Both dialogs go through the same three channels, and the clear one is the single refusal for
// each.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, PasswordDialogChannel,
    ::testing::Values(DialogCase{"LoginOverTheSocket", Dialog::Login, Over::Socket, false},
                      DialogCase{"LoginInTheClear", Dialog::Login, Over::Plain, true},
                      DialogCase{"LoginOverTls", Dialog::Login, Over::Tls, false},
                      DialogCase{"ChangeOverTheSocket", Dialog::PasswordChange, Over::Socket, false},
                      DialogCase{"ChangeInTheClear", Dialog::PasswordChange, Over::Plain, true},
                      DialogCase{"ChangeOverTls", Dialog::PasswordChange, Over::Tls, false}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
