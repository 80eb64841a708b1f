/*
 * Runs one SMTP conversation per accepted connection in a worker thread, keeps each message that
 * is completed, and later picks headers, text and attachments out of the raw MIME data. The test's
 * thread and the worker meet in the shared State, whose fields are read and written under its
 * mutex. The conversation looks up refusals and latency when the command they concern arrives, so
 * a test sets them before it sends. The parsing functions work on a message's own bytes and need
 * no lock.
 */
#include "TestSmtpReceiver.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// Owned jointly by the receiver and its sessions, so it lasts as long as the last of them.
struct TTestSmtpReceiver::State {
  mutable QMutex mutex;
  QList<TReceivedMail> mails;
  // MAIL commands still to be refused; each refusal counts it down.
  int refuseNext = 0;
  int refuseCode = 451;
  QHash<QString, int> refusedRecipients; // address: the code RCPT TO gets
  int latencyMs = 0;
  int connections = 0;
  QStringList logins; // "user:password" of each AUTH PLAIN
};

namespace {

QString addressIn(const QByteArray &line) {
  const int open = line.indexOf('<'), close = line.lastIndexOf('>');
  return open >= 0 && close > open ? QString::fromUtf8(line.mid(open + 1, close - open - 1)) : QString();
}

// One SMTP conversation.
class Session : public QObject {
public:
  // The socket is the parent, so a session is deleted with its socket once the peer disconnects.
  Session(QTcpSocket *socket, std::shared_ptr<TTestSmtpReceiver::State> state)
      : QObject(socket), m_socket(socket), m_state(std::move(state)) {
    QObject::connect(socket, &QTcpSocket::readyRead, this, [this] { read(); });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    reply("220 localhost test receiver ready");
  }

private:
  void reply(const QByteArray &line) { m_socket->write(line + "\r\n"); }

  void read() {
    // One readyRead may bring several lines or half of one; an unfinished line stays in the
    // socket's buffer until the next signal.
    while (m_socket->canReadLine()) {
      QByteArray line = m_socket->readLine();
      if (line.endsWith("\r\n"))
        line.chop(2);
      else if (line.endsWith('\n'))
        line.chop(1);
      // A login reply and message data are taken before any verb is looked for; otherwise a body
      // line such as "QUIT" would be obeyed as a command.
      if (m_inAuth) {
        m_inAuth = false;
        login(line);
        continue;
      }
      if (m_inData) {
        if (line == ".") {
          m_inData = false;
          int latency = 0;
          {
            QMutexLocker lock(&m_state->mutex);
            latency = m_state->latencyMs;
            if (latency == 0)
              m_state->mails.append(m_mail);
          }
          if (latency == 0) {
            reply("250 OK queued");
          } else {
            // Kept (and answered) only when the time is up: a message the
            // sender gave up on meanwhile is not received.
            QTimer::singleShot(latency, m_socket, [this, mail = m_mail] {
              // With the socket as context the timer dies with it; this check covers the time
              // between the disconnection and the deletion.
              if (m_socket->state() != QAbstractSocket::ConnectedState)
                return;
              {
                QMutexLocker lock(&m_state->mutex);
                m_state->mails.append(mail);
              }
              reply("250 OK queued");
            });
          }
          // A delayed message is not touched by this: the timer's lambda holds its own copy.
          m_mail = {};
        } else {
          // Undoes the sender's dot-stuffing, so "..x" is kept as ".x", and ends the line with
          // CRLF even if it came with a bare LF.
          m_mail.data += (line.startsWith('.') ? line.mid(1) : line) + "\r\n";
        }
        continue;
      }
      const QByteArray verb = line.left(4).toUpper();
      if (verb == "EHLO") {
        reply("250-localhost");
        reply("250-SIZE 100000000");
        reply("250-AUTH PLAIN");
        reply("250 8BITMIME");
      } else if (verb == "HELO") {
        reply("250 localhost");
      } else if (verb == "MAIL") {
        QMutexLocker lock(&m_state->mutex);
        // After RefuseNext(2, 451) two MAIL commands get 451 and the third is accepted.
        if (m_state->refuseNext > 0) {
          --m_state->refuseNext;
          reply(QByteArray::number(m_state->refuseCode) + " Refused for the test");
          continue;
        }
        m_mail = {};
        m_mail.from = addressIn(line);
        reply("250 OK");
      } else if (verb == "RCPT") {
        const QString to = addressIn(line);
        QMutexLocker lock(&m_state->mutex);
        // An address not in the hash yields 0, which means accept. A refused recipient leaves
        // those already accepted in place.
        if (const int code = m_state->refusedRecipients.value(to.toLower())) {
          reply(QByteArray::number(code) + (code >= 500 ? " No such user here" : " Mailbox busy, try later"));
        } else {
          m_mail.recipients << to;
          reply("250 OK");
        }
      } else if (verb == "DATA") {
        m_inData = true;
        reply("354 End data with <CR><LF>.<CR><LF>");
      } else if (verb == "RSET") {
        m_mail = {};
        reply("250 OK");
      } else if (verb == "AUTH") {
        const QList<QByteArray> words = line.split(' ');
        // "AUTH PLAIN <base64>" carries the login in its third word; with fewer words the client
        // is prompted and its next line is the login.
        if (words.size() >= 3) {
          login(words[2]);
        } else {
          m_inAuth = true;
          reply("334 ");
        }
      } else if (verb == "NOOP") {
        reply("250 OK");
      } else if (verb == "QUIT") {
        reply("221 Bye");
        m_socket->disconnectFromHost();
      } else {
        reply("502 Command not implemented");
      }
    }
  }

  // The decoded text is identity, NUL, user, NUL, password: "\0bob\0pw" splits into "", "bob" and
  // "pw" and is kept as "bob:pw". Whatever the credentials, the answer is 235.
  void login(const QByteArray &base64) {
    const QList<QByteArray> parts = QByteArray::fromBase64(base64).split('\0');
    QMutexLocker lock(&m_state->mutex);
    m_state->logins << QString::fromUtf8(parts.value(1) + ':' + parts.value(2));
    reply("235 Authentication successful");
  }

  QTcpSocket *m_socket;
  bool m_inAuth = false;
  std::shared_ptr<TTestSmtpReceiver::State> m_state;
  TReceivedMail m_mail;
  bool m_inData = false;
};

// Unfolds the header block up to the first blank line: "Subject: a" followed by " b" becomes
// "Subject: a b".
QList<QByteArray> headerLines(const QByteArray &data) {
  const int end = data.indexOf("\r\n\r\n");
  QList<QByteArray> lines;
  for (const QByteArray &line : data.left(end < 0 ? data.size() : end).split('\n')) {
    const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
    if ((l.startsWith(' ') || l.startsWith('\t')) && !lines.isEmpty())
      lines.last() += l;
    else
      lines << l;
  }
  return lines;
}

// Decodes UTF-8 base64 words and leaves other text alone. The lookahead swallows white space only
// between two such words, so "=?UTF-8?B?SGk=?= =?UTF-8?B?IQ==?=" gives "Hi!".
QString decodeWords(const QByteArray &value) {
  static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?=(?:\\s+(?==\\?UTF-8\\?B\\?))?"));
  QString text = QString::fromLatin1(value);
  QString out;
  qsizetype last = 0;
  for (auto it = word.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    out += text.mid(last, m.capturedStart() - last);
    out += QString::fromUtf8(QByteArray::fromBase64(m.captured(1).toLatin1()));
    last = m.capturedEnd();
  }
  return out + text.mid(last);
}

struct Part {
  QByteArray headers, body;
};

// Without a quoted boundary in the header the whole message is one part.
QList<Part> parts(const QByteArray &data) {
  const QByteArray head = data.left(data.indexOf("\r\n\r\n"));
  const int b = head.indexOf("boundary=\"");
  if (b < 0)
    return {{head, data.mid(data.indexOf("\r\n\r\n") + 4)}};
  const QByteArray boundary = "--" + head.mid(b + 10, head.indexOf('"', b + 10) - b - 10);
  QList<Part> list;
  qsizetype pos = data.indexOf(boundary);
  while (pos >= 0) {
    const qsizetype start = pos + boundary.size();
    if (data.mid(start, 2) == "--")
      break;
    const qsizetype next = data.indexOf(boundary, start);
    // Skips the CRLF after the boundary: with start 105 and next 200 the chunk is the 93 bytes
    // from 107 to 199.
    const QByteArray chunk = data.mid(start + 2, (next < 0 ? data.size() : next) - start - 2);
    const qsizetype split = chunk.indexOf("\r\n\r\n");
    list.append({chunk.left(split), chunk.mid(split + 4)});
    pos = next;
  }
  return list;
}

QByteArray decodeBody(const Part &p) {
  if (p.headers.contains("Content-Transfer-Encoding: base64"))
    return QByteArray::fromBase64(QByteArray(p.body).replace("\r\n", ""));
  // The last CRLF before a boundary belongs to the boundary, so one is dropped.
  QByteArray body = p.body;
  if (body.endsWith("\r\n"))
    body.chop(2);
  return body;
}

} // namespace

// The first match wins, whatever its case; the added colon keeps "To" from matching a longer name.
QString TReceivedMail::Header(const QByteArray &name) const {
  for (const QByteArray &line : headerLines(data))
    if (line.toLower().startsWith(name.toLower() + ':'))
      return decodeWords(line.mid(name.size() + 1).trimmed());
  return {};
}

int TReceivedMail::HeaderCount(const QByteArray &name) const {
  int n = 0;
  for (const QByteArray &line : headerLines(data))
    n += line.toLower().startsWith(name.toLower() + ':') ? 1 : 0;
  return n;
}

// The first part that is not an attachment wins, so of a text and an HTML version the earlier is
// returned.
QString TReceivedMail::BodyText() const {
  for (const Part &p : parts(data))
    if (!p.headers.contains("Content-Disposition: attachment"))
      return QString::fromUtf8(decodeBody(p));
  return {};
}

QList<QPair<QString, QByteArray>> TReceivedMail::Attachments() const {
  QList<QPair<QString, QByteArray>> list;
  for (const Part &p : parts(data)) {
    const int at = p.headers.indexOf("filename=\"");
    if (!p.headers.contains("Content-Disposition: attachment") || at < 0)
      continue;
    const QByteArray name = p.headers.mid(at + 10, p.headers.indexOf('"', at + 10) - at - 10);
    list.append({QString::fromUtf8(name), decodeBody(p)});
  }
  return list;
}

TTestSmtpReceiver::TTestSmtpReceiver() : m_state(std::make_shared<State>()) {
  m_thread.start();
  auto *server = new QTcpServer;
  server->moveToThread(&m_thread);
  // Listening has to happen in the server's own thread. The blocking call returns once m_port is
  // set, so Port() needs no lock; the thread must already be running or the call would never
  // return.
  QMetaObject::invokeMethod(
      server,
      [this, server] {
        server->listen(QHostAddress::LocalHost, 0);
        m_port = server->serverPort();
        QObject::connect(server, &QTcpServer::newConnection, server, [this, server] {
          while (QTcpSocket *socket = server->nextPendingConnection()) {
            {
              QMutexLocker lock(&m_state->mutex);
              ++m_state->connections;
            }
            new Session(socket, m_state);
          }
        });
        // Deleting the server takes its sockets, and with them their sessions, along.
        QObject::connect(&m_thread, &QThread::finished, server, &QObject::deleteLater);
      },
      Qt::BlockingQueuedConnection);
}

TTestSmtpReceiver::~TTestSmtpReceiver() {
  m_thread.quit();
  // The thread must have ended before its QThread member is destroyed.
  m_thread.wait();
}

QList<TReceivedMail> TTestSmtpReceiver::Mails() const {
  QMutexLocker lock(&m_state->mutex);
  return m_state->mails;
}

int TTestSmtpReceiver::Count() const {
  QMutexLocker lock(&m_state->mutex);
  return int(m_state->mails.size());
}

bool TTestSmtpReceiver::WaitForMails(int count, int timeoutMs) const {
  QDeadlineTimer deadline(timeoutMs);
  // The count is checked before the deadline, so a time-out of 0 still succeeds when the messages
  // are already there.
  while (Count() < count) {
    if (deadline.hasExpired())
      return false;
    QThread::msleep(10);
  }
  return true;
}

void TTestSmtpReceiver::RefuseNext(int count, int code) {
  QMutexLocker lock(&m_state->mutex);
  // Replaces what is left of an earlier call; a count of 0 cancels it.
  m_state->refuseNext = count;
  m_state->refuseCode = code;
}

void TTestSmtpReceiver::RefuseRecipient(const QString &address, int code) {
  QMutexLocker lock(&m_state->mutex);
  if (code)
    m_state->refusedRecipients.insert(address.toLower(), code);
  else
    m_state->refusedRecipients.remove(address.toLower());
}

void TTestSmtpReceiver::SetLatency(int milliseconds) {
  QMutexLocker lock(&m_state->mutex);
  m_state->latencyMs = milliseconds;
}

QStringList TTestSmtpReceiver::Logins() const {
  QMutexLocker lock(&m_state->mutex);
  return m_state->logins;
}

int TTestSmtpReceiver::Connections() const {
  QMutexLocker lock(&m_state->mutex);
  return m_state->connections;
}
