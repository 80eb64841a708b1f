#include "DataAccessFixture.h"
#include "Exceptions.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QtEndian>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

struct ConnectionStringCase {
  const char *text;
  const char *server;
  const char *database;
  TAuthenticationMethod authentication;
  const char *user;
  const char *password;
};

class ConnectionPropertiesTest : public ::testing::TestWithParam<ConnectionStringCase> {};

TEST_P(ConnectionPropertiesTest, AreReadFromTheStringWhileClosed) {
  const ConnectionStringCase &c = GetParam();
  TsaADOConnection conn;
  conn.SetConnectionString(QString::fromUtf8(c.text));
  EXPECT_EQ(conn.ServerName(), QString::fromUtf8(c.server));
  EXPECT_EQ(conn.DatabaseName(), QString::fromUtf8(c.database));
  EXPECT_EQ(conn.Authentication(), c.authentication);
  EXPECT_EQ(conn.UserName(), QString::fromUtf8(c.user));
  EXPECT_EQ(conn.Password(), QString::fromUtf8(c.password));
}

INSTANTIATE_TEST_SUITE_P(
    Strings, ConnectionPropertiesTest,
    ::testing::Values(
        // The operating system vouches for the user: no password, no user shown.
        ConnectionStringCase{"host=db1 port=5432 dbname=assets user=alice sslmode=prefer", "db1", "assets",
                             TAuthenticationMethod::amWindows, "", ""},
        ConnectionStringCase{"user=bob password=s3cret host=db2 dbname=fm", "db2", "fm",
                             TAuthenticationMethod::amSQL, "bob", "s3cret"},
        // Quoted values, blanks around "=".
        ConnectionStringCase{"host=DB3 dbname='my db' user=carol password='it\\'s'", "DB3", "my db",
                             TAuthenticationMethod::amSQL, "carol", "it's"},
        ConnectionStringCase{"host = db4  dbname = 'a\\'b'", "db4", "a'b", TAuthenticationMethod::amWindows, "", ""},
        ConnectionStringCase{"", "", "", TAuthenticationMethod::amWindows, "", ""},
        ConnectionStringCase{"postgresql://dave:pw@db5:5433/fm2", "db5", "fm2", TAuthenticationMethod::amSQL, "dave", "pw"}));

TEST(ConnectionStringTest, MalformedStringsAreRefusedNamingTheFault) {
  // libpq knows its keys in lower case only, and no ";" between pairs.
  for (const char *bad : {"host=db dbname", "=x", "host='unclosed", "host='x'y", "postgresql://[bad",
                          "HOST=db", "colour=blue"}) {
    TsaADOConnection conn;
    try {
      conn.SetConnectionString(QString::fromUtf8(bad));
      ADD_FAILURE() << "accepted " << bad;
    } catch (const EDatabaseError &e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Malformed connection string"))) << e.Message().toStdString();
    }
  }
}

struct ReadingCase {
  const char *name;
  const char *text;
  const char *key;
  const char *value;
};

class ConnectionStringReadingTest : public ::testing::TestWithParam<ReadingCase> {};

// Each value as libpq gives it to the connection, and again after the
// string is written back.
TEST_P(ConnectionStringReadingTest, AgreesWithLibpq) {
  const ReadingCase &c = GetParam();
  const auto cs = ConnectionString::Parse(QString::fromUtf8(c.text));
  EXPECT_EQ(cs.Value(QString::fromLatin1(c.key)), QString::fromUtf8(c.value));
  const auto again = ConnectionString::Parse(cs.ToString());
  EXPECT_EQ(again.Value(QString::fromLatin1(c.key)), QString::fromUtf8(c.value)) << cs.ToString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ConnectionStringReadingTest,
    ::testing::Values(ReadingCase{"BackslashInAPlainValue", "host=/tmp/x user=o\\'k", "user", "o'k"},
                      ReadingCase{"QuotedBlank", "host=/tmp/x dbname='a b'", "dbname", "a b"},
                      ReadingCase{"QuotedBackslash", "dbname='c:\\\\data'", "dbname", "c:\\data"},
                      ReadingCase{"KeyLookedUpInAnyCase", "dbname=fm", "DBNAME", "fm"},
                      ReadingCase{"SemicolonInAValue", "application_name=a;b", "application_name", "a;b"},
                      ReadingCase{"SemicolonSeparatesNothing", "host=db;dbname=x", "host", "db;dbname=x"},
                      ReadingCase{"UriPercentEncoded", "postgresql://db5/f%20m", "dbname", "f m"},
                      ReadingCase{"UriQuery", "postgresql:///fm?host=/tmp/s&sslmode=require", "sslmode", "require"}),
    [](const ::testing::TestParamInfo<ReadingCase> &info) { return std::string(info.param.name); });

TEST(ConnectionStringTest, APasswordStrippedFromAUriIsGoneAndAMalformedOneIsNotQuoted) {
  auto cs = ConnectionString::Parse(QStringLiteral("postgresql://dave:s3cret@db5:5433/fm2"));
  cs.Remove(u"password");
  EXPECT_FALSE(cs.ToString().contains(QStringLiteral("s3cret"))) << cs.ToString().toStdString();
  EXPECT_EQ(ConnectionString::Parse(cs.ToString()).Value(u"user"), QStringLiteral("dave"));
  try {
    ConnectionString::Parse(QStringLiteral("postgresql://dave:s3cret@[db5/fm2"));
    ADD_FAILURE() << "accepted";
  } catch (const EDatabaseError &e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Malformed connection string"))) << e.Message().toStdString();
    EXPECT_FALSE(e.Message().contains(QStringLiteral("s3cret"))) << e.Message().toStdString();
  }
}

class ConnectionTest : public DataAccessTest {};

TEST_F(ConnectionTest, WhileConnectedTheDatabaseNameComesFromTheServer) {
  TsaADOConnection c;
  c.SetConnectionString(ConnStr() + QStringLiteral(" dbname=") + DatabaseName());
  c.Open();
  EXPECT_EQ(c.DatabaseName(), DatabaseName());
  // The test server trusts the operating system (peer authentication).
  EXPECT_EQ(c.Authentication(), TAuthenticationMethod::amWindows);
}

TEST_F(ConnectionTest, AnUnreachableServerIsReportedAndAbortsSilently) {
  TsaADOConnection gone;
  gone.SetConnectionString(QStringLiteral("host=/nonexistent/socket/dir dbname=x connect_timeout=2"));
  try {
    gone.Open();
    ADD_FAILURE() << "opened";
  } catch (const EDatabaseError &e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("/nonexistent/socket/dir"))) << e.Message().toStdString();
  }
  EXPECT_THROW(gone.EnsureConnected(), EAbort);
  EXPECT_EQ(messages.Last(), QStringLiteral("The connection to the server /nonexistent/socket/dir could not be "
                                            "established.\r\n\r\nPlease check your connection."));
  ASSERT_EQ(messages.Shown().size(), 1);
  EXPECT_EQ(messages.Shown().first().kind, TMsgDlgType::mtError);

  TsaADOStoredProc sp;
  sp.SetConnection(&gone);
  sp.SetProcedureName(QStringLiteral("Job_Count"));
  EXPECT_FALSE(sp.ExecProcChecked());
  EXPECT_EQ(messages.Shown().size(), 2);

  TsaBetterADODataSet ds;
  ds.SetConnection(&gone);
  ds.SetCommandText(QStringLiteral("Job_List"));
  messages.Expect(TMsgDlgType::mtError, QStringLiteral("could not be established"));
  EXPECT_THROW(ds.OpenChecked(), EAbort);
  EXPECT_FALSE(ds.Active());
}

// A server that has taken the connection but is slow to start the session
// (everyone logging in at once) is waited for past the connection string's
// connect_timeout, which is only how long a server may take to be reached:
// the open ends with the server's own answer. The stand-in server here
// answers only once that limit is well past, with the refusal of a full
// server.
TEST_F(ConnectionTest, ABusyServerThatTookTheConnectionIsWaitedForPastTheConnectTimeout) {
  const QString folder = QDir::tempPath() + QStringLiteral("/tavimor-busy-%1").arg(QCoreApplication::applicationPid());
  ASSERT_TRUE(QDir().mkpath(folder));
  const QByteArray path = (folder + QStringLiteral("/.s.PGSQL.5432")).toUtf8();
  ::unlink(path.constData());
  const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listening, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
  ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
  ASSERT_EQ(::listen(listening, 1), 0);
  constexpr int kConnectTimeoutS = 2;
  std::thread server([listening] {
    const int client = ::accept(listening, nullptr, nullptr);
    if (client < 0)
      return;
    char startup[1024];
    (void)::read(client, startup, sizeof startup);
    // Busy: the answer comes a second after the client's connect_timeout.
    QThread::msleep((kConnectTimeoutS + 1) * 1000);
    QByteArray fields = QByteArrayLiteral("SFATAL") + '\0' + QByteArrayLiteral("VFATAL") + '\0' +
                        QByteArrayLiteral("C53300") + '\0' + QByteArrayLiteral("Msorry, too many clients already") +
                        '\0' + '\0';
    QByteArray message(1, 'E');
    const quint32 length = qToBigEndian(quint32(fields.size() + 4));
    message.append(reinterpret_cast<const char *>(&length), 4).append(fields);
    // The client may have given up and gone: no signal for that.
    (void)::send(client, message.constData(), size_t(message.size()), MSG_NOSIGNAL);
    ::close(client);
  });
  TsaADOConnection busy;
  busy.SetConnectionString(QStringLiteral("host=%1 dbname=x connect_timeout=%2").arg(folder).arg(kConnectTimeoutS));
  QString why;
  try {
    busy.Open();
  } catch (const EDatabaseError &e) {
    why = e.Message();
  }
  server.join();
  ::close(listening);
  ::unlink(path.constData());
  QDir(folder).removeRecursively();
  EXPECT_TRUE(why.contains(QStringLiteral("too many clients"))) << why.toStdString();
}

TEST_F(ConnectionTest, AConnectionTheServerDroppedIsOpenedAgainByTheCheckedCalls) {
  TADOConnection admin;
  OpenOther(admin);
  const int pid = PQbackendPID(conn.Handle());
  admin.Exec(QStringLiteral("SELECT pg_terminate_backend($1)"), {SqlParam::Text(QByteArray::number(pid))});
  // Until the server has closed the socket (the cap only keeps a fault from
  // holding the test).
  for (QDeadlineTimer cap(60000); conn.IsAlive() && !cap.hasExpired();)
    QThread::msleep(10);
  EXPECT_FALSE(conn.IsAlive());

  TsaADOStoredProc sp;
  sp.SetConnection(&conn);
  sp.SetProcedureName(QStringLiteral("Job_Count"));
  EXPECT_TRUE(sp.ExecProcChecked());
  EXPECT_EQ(sp.Parameters().ParamByName(u"@RETURN_VALUE").Value().toInt(), 3);
  EXPECT_NE(PQbackendPID(conn.Handle()), pid);
  EXPECT_TRUE(messages.Shown().isEmpty());
}

TEST_F(ConnectionTest, APlainCallOnADroppedConnectionIsADatabaseError) {
  TADOConnection admin;
  OpenOther(admin);
  admin.Exec(QStringLiteral("SELECT pg_terminate_backend($1)"),
             {SqlParam::Text(QByteArray::number(PQbackendPID(conn.Handle())))});
  TADOStoredProc sp;
  sp.SetConnection(&conn);
  sp.SetProcedureName(QStringLiteral("Job_Count"));
  try {
    sp.ExecProc();
    ADD_FAILURE() << "ran on a dropped connection";
  } catch (const EDatabaseError &e) {
    EXPECT_TRUE(e.IsConnectionFailure()) << e.SqlState().toStdString() << " " << e.Message().toStdString();
  }
}

// The waits of a timed task's tries to reopen a lost connection: the first
// spread evenly over its window, so that programs whose timed tasks tick
// together come at a restarted server one by one; later ones back off.
struct ReopenWaitCase {
  const char *label;
  int failedTries;
  int fromMs; // the least wait
  int toMs;   // past the longest
};

class ReopenWaitTest : public ::testing::TestWithParam<ReopenWaitCase> {};

TEST_P(ReopenWaitTest, FallWithinTheirBoundsSpreadEvenly) {
  const ReopenWaitCase &c = GetParam();
  QRandomGenerator random(47);
  constexpr int kDraws = 5000;
  constexpr int kSlices = 10;
  std::vector<int> perSlice(kSlices, 0);
  for (int draw = 0; draw < kDraws; ++draw) {
    const int wait = TADOConnection::ReopenWaitMs(c.failedTries, random);
    ASSERT_GE(wait, c.fromMs);
    ASSERT_LT(wait, c.toMs);
    ++perSlice[size_t((wait - c.fromMs) * qint64(kSlices) / (c.toMs - c.fromMs))];
  }
  // Each tenth of the window gets close to a tenth of the tries.
  for (int slice = 0; slice < kSlices; ++slice)
    EXPECT_GT(perSlice[size_t(slice)], kDraws / kSlices * 7 / 10) << "slice " << slice;
}

INSTANTIATE_TEST_SUITE_P(
    Tries, ReopenWaitTest,
    ::testing::Values(ReopenWaitCase{"First", 0, 0, TADOConnection::FirstReopenSpreadMs},
                      ReopenWaitCase{"AfterOneFailure", 1, 500, 1500},
                      ReopenWaitCase{"AfterTwoFailures", 2, 1000, 3000},
                      ReopenWaitCase{"AfterFourFailures", 4, 4000, 12000},
                      ReopenWaitCase{"AtTheLongest", 6, 15000, 45000},
                      ReopenWaitCase{"LongAfter", 40, 15000, 45000}),
    [](const ::testing::TestParamInfo<ReopenWaitCase> &info) { return std::string(info.param.label); });

// A timed task's first try waits a random part of the spread from the moment
// the loss is found; a statement (what the user asks for) reopens at once.
TEST_F(ConnectionTest, ALostConnectionWaitsItsSpreadForATimedTryButAStatementReopensItAtOnce) {
  conn.SetReopensWhenLost(true);
  TADOConnection admin;
  OpenOther(admin);
  std::vector<int> waits;
  for (int loss = 0; loss < 8; ++loss) {
    const int pid = PQbackendPID(conn.Handle());
    admin.Exec(QStringLiteral("SELECT pg_terminate_backend($1, 5000)"), {SqlParam::Text(QByteArray::number(pid))});
    for (QDeadlineTimer cap(60000); conn.IsAlive() && !cap.hasExpired();)
      QThread::msleep(10);
    ASSERT_TRUE(conn.Lost());
    waits.push_back(conn.ReopenDueInMs());
    EXPECT_LE(waits.back(), TADOConnection::FirstReopenSpreadMs);

    EXPECT_EQ(conn.Exec(QStringLiteral("SELECT 1")).Value(0, 0), QByteArray("1"));
    EXPECT_NE(PQbackendPID(conn.Handle()), pid);
    EXPECT_FALSE(conn.Lost());
    EXPECT_TRUE(conn.ReopenDue()) << "a connection open again owes no wait";
  }
  // Spread over the window, not all at its start.
  EXPECT_GT(*std::max_element(waits.begin(), waits.end()) - *std::min_element(waits.begin(), waits.end()),
            TADOConnection::FirstReopenSpreadMs / 10);
}

} // namespace
