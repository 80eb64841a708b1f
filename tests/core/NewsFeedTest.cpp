#include "Exceptions.h"
#include "LoginFixture.h"
#include "NewsFeed.h"

#include <QDate>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

using ::PrintTo; // the cases print by their label

// A self-signed certificate for 127.0.0.1 and its key, only for the loopback
// server of these tests.
constexpr const char *kLoopbackCertificate = R"(-----BEGIN CERTIFICATE-----
MIIBkTCCATagAwIBAgIUHRZwTCsnlM+eK/jlKoAXQlqiD/QwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNDA4MDUyN1oYDzIxMjYxMTIw
MDgwNTI3WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAATEJlZYOvjKxQg19r+0BCaJKHhrPnN6Dc53LrBPS7UgpPH4gCTP0GtC
ZOCP48bfsvConRxpwjDW6NU7r6wF2B6to2QwYjAdBgNVHQ4EFgQUynG10nt62AHN
2r6o4P674K20ufwwHwYDVR0jBBgwFoAUynG10nt62AHN2r6o4P674K20ufwwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0kAMEYC
IQCFjg+JHEOwqLhIMslMKf74fhMlQxtiFXfxKz8/vV0FagIhANtEKIi4R2jw4e0H
v4WUswqnYsvOL/KiyazrjHeXWbiW
-----END CERTIFICATE-----
)";
constexpr const char *kLoopbackKey = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgjxjoIKi/+5Sfdpkl
ZTsm90mLhbck5V34mdlyDsmdT/mhRANCAATEJlZYOvjKxQg19r+0BCaJKHhrPnN6
Dc53LrBPS7UgpPH4gCTP0GtCZOCP48bfsvConRxpwjDW6NU7r6wF2B6t
-----END PRIVATE KEY-----
)";

QSslCertificate loopbackCertificate() { return QSslCertificate(QByteArray(kLoopbackCertificate), QSsl::Pem); }

// A one-page web server on the loopback interface, run by the test's own
// event loop: it answers every GET with the same status and body, or never
// answers at all.
class LoopbackHttpServer {
public:
  explicit LoopbackHttpServer(bool tls = false) {
    if (tls) {
      auto server = std::make_unique<QSslServer>();
      QSslConfiguration config = QSslConfiguration::defaultConfiguration();
      config.setLocalCertificate(loopbackCertificate());
      config.setPrivateKey(QSslKey(QByteArray(kLoopbackKey), QSsl::Ec, QSsl::Pem));
      config.setPeerVerifyMode(QSslSocket::VerifyNone);
      server->setSslConfiguration(config);
      m_server = std::move(server);
    } else {
      m_server = std::make_unique<QTcpServer>();
    }
    QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, [this] { accept(); });
    if (!m_server->listen(QHostAddress::LocalHost))
      ADD_FAILURE() << "loopback server: " << m_server->errorString().toStdString();
    m_tls = tls;
  }

  QUrl Url(const QString &path = QStringLiteral("/feed.rss")) const {
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(m_server->serverPort())
                    .arg(path));
  }
  void Serve(QByteArray body, int status = 200) {
    m_body = std::move(body);
    m_status = status;
    m_silent = false;
  }
  // Reads requests but never answers them.
  void NeverAnswer() { m_silent = true; }
  int Requests() const { return m_requests; }

private:
  void accept() {
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
      socket->setParent(m_server.get());
      auto request = std::make_shared<QByteArray>();
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
        *request += socket->readAll();
        if (!request->contains("\r\n\r\n"))
          return;
        request->clear();
        ++m_requests;
        if (m_silent)
          return;
        const QByteArray head = "HTTP/1.1 " + QByteArray::number(m_status) +
                                " Answer\r\nContent-Type: application/rss+xml\r\nContent-Length: " +
                                QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n";
        socket->write(head + m_body);
        socket->disconnectFromHost();
      });
    }
  }

  std::unique_ptr<QTcpServer> m_server;
  bool m_tls = false;
  QByteArray m_body;
  int m_status = 200;
  bool m_silent = false;
  int m_requests = 0;
};

QByteArray item(const QString &title, const QString &link, const QString &description) {
  return QStringLiteral("<item><title>%1</title><link>%2</link><description>%3</description>"
                        "<pubDate>Mon, 07 Dec 2026 09:00:00 GMT</pubDate></item>")
      .arg(title.toHtmlEscaped(), link.toHtmlEscaped(), description.toHtmlEscaped())
      .toUtf8();
}

QByteArray rss(const QByteArray &items) {
  return "  \r\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>"
         "<title>Tavimor news</title><link>https://www.tavimor.com/</link>" +
         items + "</channel></rss>\n\n";
}

class NewsFeedTest : public LoginFixture {
protected:
  void SetUp() override {
    LoginFixture::SetUp();
    userId = AddUser({QStringLiteral("reader")});
    // The main connection is this user's session, as after a login (whose
    // password check is the login tests' business).
    dm->ADOConnection->Exec(QStringLiteral("SELECT \"sa_Session_Register\"($1)"), {Int(userId)});
    dm->SetUserID(userId);
    panel = new QWidget(&host);
    panel->setObjectName(QStringLiteral("NewsFeedPnl"));
    panel->hide();
  }

  std::unique_ptr<TNewsFeed> Feed(const QUrl &address) {
    auto feed = std::make_unique<TNewsFeed>(panel);
    feed->SetFeedAddress(address);
    feed->SetTimeoutMs(10000);
    return feed;
  }
  // Logs in: the feed's step of the main window's set-up, and waits for a
  // worker it started.
  void LoginAndWait(TNewsFeed &feed) {
    QSignalSpy finished(&feed, &TNewsFeed::SyncFinished);
    feed.CheckAtLogin();
    if (feed.WorkerRunning()) {
      ASSERT_TRUE(finished.wait(60000)) << "the worker did not finish";
    }
  }
  // The stored titles in the order stored, joined by "|".
  std::string StoredTitles() const {
    QStringList titles;
    const PgResult r = dm->ADOConnection->Exec(
        QStringLiteral("SELECT \"Title\" FROM \"NewsFeed\" ORDER BY \"NewsFeedID\""));
    for (int row = 0; row < r.Rows(); ++row)
      titles.append(QString::fromUtf8(r.Value(row, 0)));
    return titles.join(QLatin1Char('|')).toStdString();
  }
  QString SyncDate() const { return Scalar(QStringLiteral("SELECT \"NewsFeedSyncDate\"::text FROM \"Plendrik\"")); }
  static QString Today() { return QDate::currentDate().toString(Qt::ISODate); }
  void AddStoredItem(const QString &title) {
    Sql(QStringLiteral("INSERT INTO \"NewsFeed\" (\"Title\", \"Description\") VALUES ($1, 'x')"), {Text(title)});
  }
  void MarkAllRead() {
    Sql(QStringLiteral("INSERT INTO \"NewsFeedRead\" (\"NewsFeedID\", \"UserID\") "
                       "SELECT \"NewsFeedID\", $1::integer FROM \"NewsFeed\" ON CONFLICT DO NOTHING"),
        {Int(userId)});
  }

  int userId = 0;
  QWidget host;
  QWidget *panel = nullptr;
};

// --- once a day -----------------------------------------------------------------

struct SyncDateCase {
  const char *label;
  std::optional<int> daysAgo; // none: the date is null
  bool downloads;
};

class NewsFeedSyncDate : public NewsFeedTest, public ::testing::WithParamInterface<SyncDateCase> {};

TEST_P(NewsFeedSyncDate, DownloadsOnlyWhenTheDateIsBeforeTodayAndSetsItToToday) {
  LoopbackHttpServer server;
  server.Serve(rss(item("Release 5", "https://www.tavimor.com/r5", "New release")));
  const auto &daysAgo = GetParam().daysAgo;
  const QString today = Today();
  Sql(QStringLiteral("UPDATE \"Plendrik\" SET \"NewsFeedSyncDate\" = current_date - $1::integer"),
      {daysAgo ? Int(*daysAgo) : SqlParam::Null()});

  auto feed = Feed(server.Url());
  LoginAndWait(*feed);
  if (Today() != today)
    GTEST_SKIP() << "the date changed while the test ran";

  EXPECT_EQ(server.Requests(), GetParam().downloads ? 1 : 0);
  EXPECT_EQ(StoredTitles(), GetParam().downloads ? "Release 5" : "");
  EXPECT_EQ(SyncDate(), today);
  EXPECT_EQ(!panel->isHidden(), GetParam().downloads);
  EXPECT_TRUE(messages.Shown().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Dates, NewsFeedSyncDate,
    ::testing::Values(SyncDateCase{"null", std::nullopt, true}, SyncDateCase{"yesterday", 1, true},
                      SyncDateCase{"last_year", 400, true}, SyncDateCase{"today", 0, false}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(NewsFeedTest, SecondLoginOfTheDayOnlyCountsTheUnreadItems) {
  LoopbackHttpServer server;
  server.Serve(rss(item("One", "https://a.example/1", "first") + item("Two", "https://a.example/2", "second")));

  auto first = Feed(server.Url());
  LoginAndWait(*first);
  ASSERT_EQ(server.Requests(), 1);
  first.reset();

  panel->hide();
  auto second = Feed(server.Url());
  second->CheckAtLogin();
  EXPECT_FALSE(second->WorkerRunning());
  QCoreApplication::processEvents(); // anything the check queued
  EXPECT_EQ(server.Requests(), 1);
  EXPECT_FALSE(panel->isHidden()) << "two unread items were stored by the first login";
}

TEST_F(NewsFeedTest, DateIsWrittenBeforeTheDownloadEnds) {
  LoopbackHttpServer server;
  server.NeverAnswer();
  auto feed = Feed(server.Url());
  feed->CheckAtLogin();
  EXPECT_TRUE(feed->WorkerRunning());
  EXPECT_EQ(SyncDate(), Today());
}

// --- what the feed holds ---------------------------------------------------------------

struct FeedCase {
  const char *label;
  QByteArray body;
  int status;
  std::string stored; // titles joined by "|"
  qint64 maxBytes = 4 * 1024 * 1024;
};

class NewsFeedContent : public NewsFeedTest, public ::testing::WithParamInterface<FeedCase> {};

TEST_P(NewsFeedContent, StoresTheItemsUpToTheFirstFailureWithoutAWord) {
  const FeedCase &c = GetParam();
  LoopbackHttpServer server;
  server.Serve(c.body, c.status);
  auto feed = Feed(server.Url());
  feed->SetMaxBytes(c.maxBytes);
  LoginAndWait(*feed);

  EXPECT_EQ(server.Requests(), 1);
  EXPECT_EQ(StoredTitles(), c.stored);
  EXPECT_EQ(!panel->isHidden(), !c.stored.empty());
  EXPECT_TRUE(messages.Shown().isEmpty());
}

const QByteArray kThree = item("A", "https://a.example/a", "first") + item("B", "https://a.example/b", "second") +
                          item("C", "https://a.example/c", "third");

INSTANTIATE_TEST_SUITE_P(
    Feeds, NewsFeedContent,
    ::testing::Values(
        FeedCase{"three_items", rss(kThree), 200, "A|B|C"},
        FeedCase{"third_without_description",
                 rss(item("A", "https://a.example/a", "first") + item("B", "https://a.example/b", "second") +
                     "<item><title>C</title><link>https://a.example/c</link></item>" +
                     item("D", "https://a.example/d", "fourth")),
                 200,
                 "A|B"},
        FeedCase{"second_without_title",
                 rss(item("A", "https://a.example/a", "first") +
                     "<item><link>https://a.example/b</link><description>x</description></item>"),
                 200,
                 "A"},
        FeedCase{"other_children_ignored",
                 rss("<item><guid>1</guid><description>d</description><category>c</category>"
                     "<link>https://a.example/a</link><title>A</title><title>A again</title></item>"),
                 200,
                 "A"},
        FeedCase{"cdata_description",
                 rss("<item><title>A</title><link>https://a.example/a</link>"
                     "<description><![CDATA[<p>Hello</p>]]></description></item>"),
                 200,
                 "A"},
        FeedCase{"not_xml", "Service temporarily unavailable", 200, ""},
        FeedCase{"broken_tail", rss(kThree).replace("</channel></rss>", "</channel>"), 200, ""},
        FeedCase{"no_channel", "<rss version=\"2.0\">" + kThree + "</rss>", 200, ""},
        FeedCase{"empty_body", "", 200, ""},
        FeedCase{"http_error", rss(kThree), 500, ""},
        FeedCase{"body_over_the_cap",
                 rss(item("A", "https://a.example/a", QString(200 * 1024, QLatin1Char('x')))), 200, "", 64 * 1024}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(NewsFeedTest, OnlyWebLinksAreStoredAsLinks) {
  struct LinkCase {
    const char *title;
    QString link;
    QString stored; // "<null>": kept without a link
  };
  const LinkCase cases[] = {
      {"https", "https://www.tavimor.com/news/1", "https://www.tavimor.com/news/1"},
      {"http upper case", "HTTP://Example.COM/a?b=1", "HTTP://Example.COM/a?b=1"},
      {"padded", "  https://a.example/p  ", "https://a.example/p"},
      {"script", "javascript:alert(document.cookie)", "<null>"},
      {"script disguised", " JavaScript:alert(1)", "<null>"},
      {"local file", "file:///etc/passwd", "<null>"},
      {"ftp", "ftp://files.example/a", "<null>"},
      {"relative", "news/1.html", "<null>"},
      {"no host", "https:///path", "<null>"},
      {"empty", "", "<null>"},
  };
  QByteArray items;
  for (const LinkCase &c : cases)
    items += item(QLatin1String(c.title), c.link, QStringLiteral("d"));
  LoopbackHttpServer server;
  server.Serve(rss(items));
  auto feed = Feed(server.Url());
  LoginAndWait(*feed);

  for (const LinkCase &c : cases)
    EXPECT_EQ(Scalar(QStringLiteral("SELECT \"Link\" FROM \"NewsFeed\" WHERE \"Title\" = $1"), {Text(c.title)}),
              c.stored)
        << c.title;
}

// --- the connection to the maker ---------------------------------------------------------

TEST_F(NewsFeedTest, HttpsDownloadsOnlyFromATrustedCertificate) {
  struct TlsCase {
    const char *label;
    bool trusted;
    const char *stored;
  };
  for (const TlsCase &c : {TlsCase{"trusted", true, "A|B|C"}, TlsCase{"self-signed", false, ""}}) {
    SCOPED_TRACE(c.label);
    Sql(QStringLiteral("DELETE FROM \"NewsFeed\"; UPDATE \"Plendrik\" SET \"NewsFeedSyncDate\" = NULL"));
    LoopbackHttpServer server(true);
    server.Serve(rss(kThree));
    auto feed = Feed(server.Url());
    if (c.trusted)
      feed->SetExtraCaCertificates({loopbackCertificate()});
    LoginAndWait(*feed);
    EXPECT_EQ(StoredTitles(), c.stored);
    EXPECT_TRUE(messages.Shown().isEmpty());
  }
}

TEST_F(NewsFeedTest, NoNetworkStillShowsTheUnreadItemsAlreadyStored) {
  AddStoredItem(QStringLiteral("Old news"));
  quint16 closedPort = 0;
  {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    closedPort = probe.serverPort();
  }
  auto feed = Feed(QUrl(QStringLiteral("http://127.0.0.1:%1/feed.rss").arg(closedPort)));
  LoginAndWait(*feed);
  EXPECT_FALSE(panel->isHidden());
  EXPECT_TRUE(messages.Shown().isEmpty());
}

TEST_F(NewsFeedTest, AServerThatNeverAnswersTimesOut) {
  LoopbackHttpServer server;
  server.NeverAnswer();
  auto feed = Feed(server.Url());
  feed->SetTimeoutMs(300);
  LoginAndWait(*feed);
  EXPECT_EQ(server.Requests(), 1);
  EXPECT_EQ(StoredTitles(), "");
  EXPECT_TRUE(messages.Shown().isEmpty());
}

TEST_F(NewsFeedTest, StoppingAWaitingWorkerReturnsPromptlyAndLeavesThePanelAlone) {
  struct StopCase {
    const char *label;
    bool byDestructor;
  };
  for (const StopCase &c : {StopCase{"Stop", false}, StopCase{"destructor", true}}) {
    SCOPED_TRACE(c.label);
    Sql(QStringLiteral("UPDATE \"Plendrik\" SET \"NewsFeedSyncDate\" = NULL"));
    dm->ForgetProgramOptions(); // the first case's login read the row, as a login does
    AddStoredItem(QString::fromLatin1(c.label)); // an unread item the count would show
    panel->hide();
    LoopbackHttpServer server;
    server.NeverAnswer();
    auto feed = Feed(server.Url());
    feed->SetTimeoutMs(60000);
    QSignalSpy finished(feed.get(), &TNewsFeed::SyncFinished);
    feed->CheckAtLogin();
    // Wait until the worker is inside its download.
    ASSERT_TRUE(QTest::qWaitFor([&server] { return server.Requests() == 1; }, 60000));

    // Stopping ends the worker and leaves the panel alone (with a download
    // time-out of a minute, a stop that waited for it would show in the
    // test's time, not in a bound on it).
    if (c.byDestructor) {
      feed.reset();
    } else {
      feed->Stop();
      EXPECT_FALSE(feed->WorkerRunning());
    }
    QCoreApplication::processEvents(); // a late notice would arrive through the event loop
    EXPECT_TRUE(panel->isHidden());
    if (feed) {
      EXPECT_EQ(finished.count(), 0);
    }
  }
}

// --- the unread count ----------------------------------------------------------------------

TEST_F(NewsFeedTest, NoticeShowsExactlyWhenTheUserHasUnreadItems) {
  struct UnreadCase {
    const char *label;
    int items;
    bool allRead;
    bool visibleBefore;
    bool visibleAfter;
  };
  const UnreadCase cases[] = {
      {"none stored", 0, false, true, false},
      {"all read", 2, true, true, false},
      {"one unread", 1, false, false, true},
      {"two unread", 2, false, false, true},
  };
  for (const UnreadCase &c : cases) {
    SCOPED_TRACE(c.label);
    Sql(QStringLiteral("DELETE FROM \"NewsFeed\""));
    for (int i = 0; i < c.items; ++i)
      AddStoredItem(QStringLiteral("Item %1").arg(i));
    if (c.allRead)
      MarkAllRead();
    panel->setVisible(c.visibleBefore);
    TNewsFeed feed(panel);
    feed.ShowUnreadNews();
    EXPECT_EQ(!panel->isHidden(), c.visibleAfter);
  }
}

TEST_F(NewsFeedTest, UnreadCountIsTheSessionUsersOwn) {
  AddStoredItem(QStringLiteral("A"));
  AddStoredItem(QStringLiteral("B"));
  const int other = AddUser({QStringLiteral("other")});
  // Another user's reading does not change this user's count.
  Sql(QStringLiteral("INSERT INTO \"NewsFeedRead\" (\"NewsFeedID\", \"UserID\") "
                     "SELECT \"NewsFeedID\", $1::integer FROM \"NewsFeed\""),
      {Int(other)});
  const auto total = Row(*dm->ADOConnection,
                         QStringLiteral("SELECT * FROM \"NewsFeed_GetTotalUnread_ByUserID\"(\"UserID\" => $1)"),
                         {Int(userId)});
  EXPECT_EQ(total.value(QStringLiteral("Total")), QStringLiteral("2"));
  // Asking for someone else's count is refused.
  EXPECT_THROW(dm->ADOConnection->Exec(
                   QStringLiteral("SELECT * FROM \"NewsFeed_GetTotalUnread_ByUserID\"(\"UserID\" => $1)"), {Int(other)}),
               EDatabaseError);
}

TEST_F(NewsFeedTest, SameItemSentAgainIsRefreshedNotRepeated) {
  const auto sync = [this](const QString &title, const QVariant &link, const QString &description) {
    Sql(QStringLiteral("SELECT \"NewsFeed_SyncNewsFeed\"($1, $2, $3, localtimestamp)"),
        {Text(title), link.isNull() ? SqlParam::Null() : Text(link.toString()), Text(description)});
  };
  sync(QStringLiteral("A"), QStringLiteral("https://a.example/a"), QStringLiteral("old"));
  sync(QStringLiteral("A"), QStringLiteral("https://a.example/a"), QStringLiteral("new"));
  sync(QStringLiteral("N"), QVariant(), QStringLiteral("old"));
  sync(QStringLiteral("N"), QVariant(), QStringLiteral("new"));
  sync(QStringLiteral("A"), QStringLiteral("https://a.example/other"), QStringLiteral("another item"));
  sync(QString(300, QLatin1Char('T')), QString(1200, QLatin1Char('l')), QStringLiteral("overlong"));

  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"Title\" || '|' || coalesce(\"Link\", '-') || '|' || "
                                  "\"Description\", ';' ORDER BY \"NewsFeedID\") FROM \"NewsFeed\" "
                                  "WHERE length(\"Title\") < 10")),
            QStringLiteral("A|https://a.example/a|new;N|-|new;A|https://a.example/other|another item"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT length(\"Title\") || '|' || coalesce(\"Link\", '-') FROM \"NewsFeed\" "
                                  "WHERE \"Description\" = 'overlong'")),
            QStringLiteral("200|-"));
}

} // namespace
