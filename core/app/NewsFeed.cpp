/*
 * Fetches a news feed at most once a day for the program, stores its items in the database and
 * shows a notice while the current user has unread news. TNewsFeed lives on the user-interface
 * thread and decides whether to start a TSyncNews thread, which downloads, parses and stores over
 * its own connection. The worker gets all its input as copied options and reports back only
 * through its finished signal. Stopping sets a flag, aborts the transfer and waits for the thread,
 * after which no new worker is started.
 */
#include "NewsFeed.h"

#include "ADODataSet.h"
#include "Connection.h"
#include "DMMain.h"
#include "Exceptions.h"

#include <QDate>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QWidget>
#include <QXmlStreamReader>
#include <optional>

namespace {

constexpr auto kSyncDateColumn = "NewsFeedSyncDate";
constexpr auto kAddressColumn = "NewsFeedURL";

} // namespace

// --- parsing ----------------------------------------------------------------

bool IsWebLink(const QString &link) {
  // Strict parsing, a host and one of two schemes are all required, so a mailto link or a relative
  // path is refused. The same test serves the feed address and the links of the items.
  const QUrl url(link.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.isRelative() || url.host().isEmpty())
    return false;
  const QString scheme = url.scheme().toLower();
  return scheme == u"http" || scheme == u"https";
}

// Reads the first channel only and stops taking items at the first one that lacks a title, link or
// description. Of three items where the second has no link, only the first is returned. Text that
// is not well-formed XML gives an empty list.
QList<TNewsItem> ParseNewsFeed(const QByteArray &text) {
  QList<TNewsItem> items;
  QXmlStreamReader xml(text.trimmed());
  if (!xml.readNextStartElement())
    return items;

  bool channelFound = false;
  bool incomplete = false;
  while (xml.readNextStartElement()) { // children of the root
    if (channelFound || xml.name() != u"channel") {
      xml.skipCurrentElement();
      continue;
    }
    channelFound = true;
    while (xml.readNextStartElement()) { // children of the channel
      if (incomplete || xml.name() != u"item") {
        xml.skipCurrentElement();
        continue;
      }
      std::optional<QString> title, link, description;
      while (xml.readNextStartElement()) {
        // The first element of each name counts and repeats are skipped. The text of nested
        // elements is included, so markup inside a title does not raise an error.
        const auto take = [&xml](std::optional<QString> &slot) {
          if (slot)
            xml.skipCurrentElement();
          else
            slot = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        };
        if (xml.name() == u"title")
          take(title);
        else if (xml.name() == u"link")
          take(link);
        else if (xml.name() == u"description")
          take(description);
        else
          xml.skipCurrentElement();
      }
      // Elements that are present but empty still make a complete item. A link that is not a web
      // link is blanked and the item kept.
      if (title && link && description)
        items.append({*title, IsWebLink(*link) ? link->trimmed() : QString(), *description});
      else
        incomplete = true; // later items are not read, as the run stops here
    }
  }
  // The whole text must be a document: a broken tail spoils the items before
  // it too, as a parser that reads everything first would have refused it.
  while (!xml.atEnd())
    xml.readNext();
  if (xml.hasError() || !channelFound)
    return {};
  return items;
}

// --- the worker ---------------------------------------------------------------

TSyncNews::TSyncNews(Options options, QObject *parent) : QThread(parent), m_options(std::move(options)) {}

// A QThread must not be destroyed while it runs, so the destructor asks it to stop and waits.
TSyncNews::~TSyncNews() {
  Stop();
  wait();
}

void TSyncNews::Stop() {
  // The flag is set before the lock is taken, and download tests it under the same lock after
  // publishing its reply. Whichever side comes first, either this method sees the reply or
  // download sees the flag. The abort is queued because the reply belongs to the worker thread.
  m_stop.store(true);
  const std::lock_guard lock(m_replyMutex);
  if (m_reply)
    QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

void TSyncNews::run() {
  try {
    const QByteArray body = download();
    // An empty body stands for every kind of failed download, so nothing is stored for it.
    if (body.isEmpty() || m_stop.load())
      return;
    store(ParseNewsFeed(body));
  } catch (...) {
    // Every failure of the run is silent; what was stored stays.
  }
}

QByteArray TSyncNews::download() {
  if (!IsWebLink(m_options.Address.toString()))
    return {};
  // Created inside run, so the manager and its replies belong to the worker thread and are served
  // by the local event loop below.
  QNetworkAccessManager network;
  QNetworkRequest request(m_options.Address);
  // Redirects are followed, but not from https down to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  if (!m_options.ExtraCaCertificates.isEmpty()) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    // The extra certificates are added to the default ones and do not replace them.
    ssl.addCaCertificates(m_options.ExtraCaCertificates);
    request.setSslConfiguration(ssl);
  }

  QNetworkReply *reply = network.get(request);
  {
    const std::lock_guard lock(m_replyMutex);
    m_reply = reply;
    if (m_stop.load())
      reply->abort();
  }

  QByteArray body;
  bool tooLarge = false;
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
    body += reply->readAll();
    // Measured as data arrives, so an oversized feed is cut off early and not first collected
    // whole. The abort ends the reply, which also ends the loop.
    if (body.size() > m_options.MaxBytes) {
      tooLarge = true;
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // Limits the whole transfer and not the pause between two blocks of data.
  QTimer::singleShot(m_options.TimeoutMs, &loop, [reply] { reply->abort(); });
  // An abort made before the connections above has already sent its finished signal, and a loop
  // entered then would miss it.
  if (!reply->isFinished())
    loop.exec();

  {
    const std::lock_guard lock(m_replyMutex);
    // Cleared under the lock before the reply is deleted, so Stop cannot queue an abort on a
    // deleted object.
    m_reply = nullptr;
  }
  // Collects what arrived after the last readyRead; the size is therefore tested once more below.
  if (!tooLarge && reply->isOpen())
    body += reply->readAll();
  const bool ok = reply->error() == QNetworkReply::NoError && !tooLarge && body.size() <= m_options.MaxBytes;
  delete reply;
  return ok ? body : QByteArray();
}

void TSyncNews::store(const QList<TNewsItem> &items) {
  if (items.isEmpty())
    return;
  // A connection of the worker's own: the main one belongs to the
  // user-interface thread.
  TsaADOConnection connection;
  connection.SetConnectionString(m_options.ConnectionString);
  connection.Open();
  // Items carry the day of the download as their publish date, since the parser reads no date from
  // the feed.
  const QDateTime today = QDate::currentDate().startOfDay();
  for (const TNewsItem &item : items) {
    // Tested between items, so a stop waits for at most the call in progress. An item without a
    // usable link is sent with a null one.
    if (m_stop.load())
      return;
    Call(connection, "NewsFeed_SyncNewsFeed",
         {{"Title", item.Title},
          {"Link", item.Link.isEmpty() ? QVariant() : QVariant(item.Link)},
          {"Description", item.Description},
          {"PublishDate", today}});
  }
}

// --- the main window's side -----------------------------------------------------

TNewsFeed::TNewsFeed(QWidget *noticePanel, QObject *parent) : QObject(parent), m_panel(noticePanel) {}

TNewsFeed::~TNewsFeed() { Stop(); }

// An address set on the object comes first, then the program option, then the built-in default
// when the option is blank.
QUrl TNewsFeed::FeedAddress() const {
  if (m_address.isValid())
    return m_address;
  const QString option = MainDM->GetProgramSetting(QLatin1String(kAddressColumn)).trimmed();
  return QUrl(option.isEmpty() ? QLatin1String(DefaultFeedAddress) : option);
}

void TNewsFeed::CheckAtLogin() {
  const QDateTime last = MainDM->GetProgramDateSetting(QLatin1String(kSyncDateColumn));
  const QDate today = QDate::currentDate();
  // A sync date of today, or one in the future, means no download and only the count is refreshed.
  // A missing date counts as never synchronised.
  if (last.isValid() && today <= last.date()) {
    ShowUnreadNews();
    return;
  }
  if (!m_worker && !m_stopped) {
    TSyncNews::Options options;
    // Everything the worker needs is read from MainDM here, on the user-interface thread, so the
    // worker itself does not touch it.
    options.ConnectionString = MainDM->ADOConnection->ConnectionString();
    options.Address = FeedAddress();
    options.TimeoutMs = m_timeoutMs;
    options.MaxBytes = m_maxBytes;
    options.ExtraCaCertificates = m_extraCa;
    m_worker = std::make_unique<TSyncNews>(std::move(options));
    m_worker->setObjectName(QStringLiteral("TSyncNews"));
    // Queued: the worker's end is handled on this (the user-interface) thread.
    connect(m_worker.get(), &QThread::finished, this, &TNewsFeed::workerFinished, Qt::QueuedConnection);
    m_worker->start();
  }
  // Written at once, so a failed download waits for tomorrow and the other
  // users who log in today do not download again.
  MainDM->SetProgramDateSetting(QLatin1String(kSyncDateColumn), today.startOfDay());
}

void TNewsFeed::ShowUnreadNews() {
  const int total = CommittedCall("NewsFeed_GetTotalUnread_ByUserID", {{"UserID", MainDM->UserID}}).Out<int>("Total");
  if (m_panel)
    m_panel->setVisible(total > 0);
}

void TNewsFeed::Stop() {
  // Set before waiting and not cleared again here, so a finished signal still in the queue is
  // ignored by workerFinished.
  m_stopped = true;
  if (m_worker) {
    m_worker->Stop();
    m_worker->wait();
    m_worker.reset();
  }
}

void TNewsFeed::workerFinished() {
  if (m_stopped || !m_worker)
    return;
  // The finished signal is sent from the thread just before it ends, so the wait makes sure it has
  // ended before the object is deleted.
  m_worker->wait();
  m_worker.reset();
  try {
    ShowUnreadNews();
  } catch (const EAbort &) {
  } catch (const std::exception &) {
    // The count after a download is as silent as the download itself.
  }
  // Sent after a failed download or count as well, so it tells only that the run is over.
  Q_EMIT SyncFinished();
}
