#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Where and how the agent sends mail: the options row's SMTP values and the
// secret password setting. The password is never written to a log.
struct TSmtpSettings {
  QString server;   // host, or host:port
  int port = 0;     // 0: from the server text, else 25 (465 with implicit TLS)
  bool ssl = false; // TLS required: implicit on port 465, STARTTLS elsewhere
  QString username;
  QString password;
  QString domain;   // the name given in EHLO; empty: libcurl's default
  QString fromAddress;
  int timeoutSeconds = 60;

  // "smtp://host:port" or "smtps://host:port".
  QString Url() const;
  // What the log may show: the URL and the user, never the password.
  QString Describe() const;
};

// A recipient the mail server would not take (its answer to RCPT TO).
struct TRefusedRecipient {
  QString address;
  int code = 0;
  QString error;
  // A 5xx answer: sending to it again will not help.
  bool Permanent() const { return code >= 500; }
};

struct TSendResult {
  // The server took the message, for every recipient but those refused.
  bool sent = false;
  // The server refused for good (a 5xx answer): sending again will not help.
  bool permanent = false;
  QString error;
  // Recipients refused one by one; the others still get the message.
  QList<TRefusedRecipient> refused;
};

// Sends messages over SMTP with libcurl, keeping the connection open from
// one message to the next. One sender per thread.
class TSmtpSender {
public:
  explicit TSmtpSender(TSmtpSettings settings);
  ~TSmtpSender();
  TSmtpSender(const TSmtpSender &) = delete;
  TSmtpSender &operator=(const TSmtpSender &) = delete;

  const TSmtpSettings &Settings() const { return m_settings; }
  TSendResult Send(const QString &envelopeFrom, const QList<QString> &recipients, const QByteArray &message);

private:
  TSmtpSettings m_settings;
  void *m_curl = nullptr;
};
