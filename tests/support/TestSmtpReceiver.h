#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>
#include <memory>

// A message as the receiver got it: the envelope and the data.
struct TReceivedMail {
  QString from;
  QStringList recipients;
  QByteArray data;

  // A header's value, folded lines joined; empty when absent.
  QString Header(const QByteArray &name) const;
  // How many times a header occurs.
  int HeaderCount(const QByteArray &name) const;
  // The text (or HTML) part, decoded.
  QString BodyText() const;
  // The attachments: file name and decoded bytes, in order.
  QList<QPair<QString, QByteArray>> Attachments() const;
};

// A small SMTP server on 127.0.0.1 for tests, in a thread of its own (the
// sender blocks while it talks to it). Speaks plain SMTP without TLS or
// authentication, keeps what arrives and can refuse on demand.
class TTestSmtpReceiver {
public:
  TTestSmtpReceiver();
  ~TTestSmtpReceiver();

  quint16 Port() const { return m_port; }
  QList<TReceivedMail> Mails() const;
  int Count() const;
  // Waits until at least count messages have arrived; false on time-out.
  bool WaitForMails(int count, int timeoutMs = 10000) const;
  // Answers MAIL FROM of the next count messages with code (4xx: try again).
  void RefuseNext(int count, int code = 451);
  // Answers RCPT TO of this address with code (550: for good; 4xx: for
  // now); code 0 takes it again.
  void RefuseRecipient(const QString &address, int code = 550);
  // Answers the end of each message's data this long after it came, as a
  // slow or distant mail server does; other connections are served
  // meanwhile.
  void SetLatency(int milliseconds);
  // "user:password" of each login (AUTH PLAIN) so far.
  QStringList Logins() const;
  // Connections accepted so far.
  int Connections() const;

  // For the session objects in the receiver's thread.
  struct State;
  std::shared_ptr<State> m_state;

private:
  QThread m_thread;
  quint16 m_port = 0;
};
