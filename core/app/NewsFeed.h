#pragma once

// The maker's news feed and the notice of unread news.
//
// How the main window uses it:
//   - at creation: NewsFeed = std::make_unique<TNewsFeed>(NewsFeedPnl, this);
//     the panel is hidden until the unread count says otherwise;
//   - SetupAfterLogin, step 9: NewsFeed->CheckAtLogin();
//   - after TNewsFeedDlg ends with OK: NewsFeed->ShowUnreadNews();
//   - when the window closes (FormCloseQuery, or its destructor):
//     NewsFeed->Stop(); the destructor stops too. After Stop the worker has
//     ended and nothing touches the panel any more.
// CheckAtLogin and ShowUnreadNews let a database error of the unread count
// through (it reaches the crash-report handler); the download never shows
// anything.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <memory>
#include <mutex>

class QWidget;
class QNetworkReply;

// One item of a feed as the database gets it.
struct TNewsItem {
  QString Title;
  QString Link; // empty when the feed's link was not http or https
  QString Description;
};

// Reads an RSS document: the root's child "channel", its "item" children and
// their first "title", "link" and "description", in document order up to the
// first item that lacks one of the three. Text that is not XML or has no
// channel gives no items. Leading and trailing blanks of the whole text are
// ignored. Links that are not absolute http or https addresses are dropped
// (the item is kept without a link), so nothing the feed says can make the
// program open a script or a local file.
QList<TNewsItem> ParseNewsFeed(const QByteArray &text);
// True for an absolute http or https address with a host.
bool IsWebLink(const QString &link);

// The worker: downloads the feed over its own network access and stores every
// item through its own database connection, then ends. Errors end the run
// silently; items already stored stay. Never touches a widget.
class TSyncNews : public QThread {
  Q_OBJECT
public:
  struct Options {
    QString ConnectionString; // the main connection's
    QUrl Address;
    int TimeoutMs = 30000;           // the whole download
    qint64 MaxBytes = 4 * 1024 * 1024; // larger bodies are abandoned
    QList<QSslCertificate> ExtraCaCertificates; // trusted besides the system's
  };

  explicit TSyncNews(Options options, QObject *parent = nullptr);
  // Stops and joins.
  ~TSyncNews() override;

  // Aborts a running download and makes the run end at the next item; safe
  // from any thread. Wait() (QThread::wait) joins.
  void Stop();

protected:
  void run() override;

private:
  QByteArray download();
  void store(const QList<TNewsItem> &items);

  Options m_options;
  std::atomic<bool> m_stop{false};
  std::mutex m_replyMutex;
  QNetworkReply *m_reply = nullptr; // lives on the worker thread
};

// The main window's side: starts the worker once a day and keeps the notice
// panel in step with the unread count. Lives on the user-interface thread.
class TNewsFeed : public QObject {
  Q_OBJECT
public:
  // The maker's news service; the program option "NewsFeedURL" overrides it.
  static constexpr const char *DefaultFeedAddress = "https://www.tavimor.com/news/feed.rss";

  explicit TNewsFeed(QWidget *noticePanel, QObject *parent = nullptr);
  ~TNewsFeed() override;

  // Step 9 of the main window's set-up: when today is later than
  // NewsFeedSyncDate (null counts as earlier), starts the worker and writes
  // today's date at once; otherwise counts the unread items now.
  void CheckAtLogin();
  // Counts the logged-in user's unread items on the main connection and shows
  // the panel when there are any, hides it otherwise.
  void ShowUnreadNews();
  // Aborts the download and joins the worker; the panel is not touched
  // afterwards. Idempotent.
  void Stop();
  // True from the worker's start until its end has been handled here.
  bool WorkerRunning() const { return m_worker != nullptr; }

  // The address used: SetFeedAddress when given, else the program option
  // "NewsFeedURL" when not empty, else DefaultFeedAddress.
  QUrl FeedAddress() const;
  void SetFeedAddress(const QUrl &address) { m_address = address; }
  // Worker limits and trust; tests shorten and extend them.
  void SetTimeoutMs(int ms) { m_timeoutMs = ms; }
  void SetMaxBytes(qint64 bytes) { m_maxBytes = bytes; }
  void SetExtraCaCertificates(const QList<QSslCertificate> &certificates) { m_extraCa = certificates; }

Q_SIGNALS:
  // The worker has ended and the unread count after it has run.
  void SyncFinished();

private:
  void workerFinished();

  QPointer<QWidget> m_panel;
  std::unique_ptr<TSyncNews> m_worker;
  bool m_stopped = false;
  QUrl m_address;
  int m_timeoutMs = 30000;
  qint64 m_maxBytes = 4 * 1024 * 1024;
  QList<QSslCertificate> m_extraCa;
};
