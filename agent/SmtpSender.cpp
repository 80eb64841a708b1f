/*
 * Sends one message per call over SMTP, through a libcurl handle that a sender creates on its
 * first real send and then reuses. The settings become a URL whose scheme decides between TLS from
 * the start and plain SMTP that may be upgraded. While curl_easy_perform runs, one callback feeds
 * it the message bytes and another follows the SMTP dialogue to note refused recipients. Send then
 * combines curl's result, those refusals and the last response code into the outcome that tells
 * the caller whether another try can help.
 */
#include "SmtpSender.h"

#include <QStringList>
#include <QUrl>
#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

void initCurlOnce() {
  // Global initialisation must be finished before other threads use libcurl; call_once makes
  // senders built at the same moment wait for the first.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Upload {
  // Borrowed, not copied: the message must outlive the transfer.
  const QByteArray *data;
  qsizetype offset = 0;
};

// Hands out the next piece, at most what curl's buffer holds; returning 0 tells curl that the
// message is complete. With a 65536-byte buffer, 100000 bytes go as 65536, then 34464, then 0.
size_t readUpload(char *buffer, size_t size, size_t count, void *user) {
  auto *upload = static_cast<Upload *>(user);
  const qsizetype left = upload->data->size() - upload->offset;
  const qsizetype n = std::min<qsizetype>(left, qsizetype(size * count));
  std::memcpy(buffer, upload->data->constData() + upload->offset, size_t(n));
  upload->offset += n;
  return size_t(n);
}

// Pairs each RCPT TO the sender writes with the server's answer, so that
// a recipient refused alone is known by its address.
struct Conversation {
  QString pendingRecipient;
  QList<TRefusedRecipient> refused;
};

int watchConversation(CURL *, curl_infotype type, char *data, size_t size, void *user) {
  auto *talk = static_cast<Conversation *>(user);
  const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
  if (type == CURLINFO_HEADER_OUT) {
    // Each command sent forgets the previous address, so a refusal of MAIL FROM or DATA is not
    // charged to a recipient.
    talk->pendingRecipient.clear();
    if (line.left(8).toUpper() == "RCPT TO:") {
      const qsizetype open = line.indexOf('<'), close = line.lastIndexOf('>');
      if (open >= 0 && close > open)
        talk->pendingRecipient = QString::fromUtf8(line.mid(open + 1, close - open - 1));
    }
  } else if (type == CURLINFO_HEADER_IN && !talk->pendingRecipient.isEmpty() && line.size() >= 3) {
    const int code = line.left(3).toInt();
    // A continued answer ("550-...") ends with its last line.
    if (line.size() > 3 && line[3] == '-')
      return 0;
    // An answer of 250 only clears the pending address, while 550 is recorded against it first.
    if (code >= 400)
      talk->refused.append({talk->pendingRecipient, code, QString::fromUtf8(line)});
    talk->pendingRecipient.clear();
  }
  return 0;
}

QString hostPart(const QString &server) {
  QString host = server.trimmed();
  if (host.contains(QLatin1String("://")))
    host = host.section(QLatin1String("://"), 1);
  const int colon = host.lastIndexOf(QLatin1Char(':'));
  if (colon > 0 && !host.contains(QLatin1Char(']')))
    host.truncate(colon);
  return host;
}

// Gives 0 when the text names no port or what follows the colon is not a number, which lets Url
// choose the default.
int portPart(const QString &server) {
  const QString host = server.trimmed().section(QLatin1String("://"), -1);
  const int colon = host.lastIndexOf(QLatin1Char(':'));
  bool ok = false;
  const int port = colon > 0 ? host.mid(colon + 1).toInt(&ok) : 0;
  return ok ? port : 0;
}

} // namespace

// The port field wins over a port in the server text, and the default comes last. With ssl on,
// "mail" yields smtps on port 465, while "mail:587" yields smtp on 587, where Send demands TLS
// through STARTTLS.
QString TSmtpSettings::Url() const {
  int p = port > 0 ? port : portPart(server);
  if (p <= 0)
    p = ssl ? 465 : 25;
  const bool implicitTls = ssl && p == 465;
  return QStringLiteral("%1://%2:%3").arg(implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp"),
                                          hostPart(server)).arg(p);
}

QString TSmtpSettings::Describe() const {
  QString text = Url();
  if (ssl && !text.startsWith(QLatin1String("smtps")))
    text += QStringLiteral(" (STARTTLS)");
  if (!username.isEmpty())
    text += QStringLiteral(" as %1").arg(username);
  return text;
}

TSmtpSender::TSmtpSender(TSmtpSettings settings) : m_settings(std::move(settings)) { initCurlOnce(); }

TSmtpSender::~TSmtpSender() {
  if (m_curl)
    curl_easy_cleanup(static_cast<CURL *>(m_curl));
}

TSendResult TSmtpSender::Send(const QString &envelopeFrom, const QList<QString> &recipients,
                              const QByteArray &message) {
  TSendResult result;
  // Permanent, because another try would meet the same empty list.
  if (recipients.isEmpty()) {
    result.permanent = true;
    result.error = QStringLiteral("The message has no recipient with an e-mail address.");
    return result;
  }
  if (!m_curl)
    m_curl = curl_easy_init();
  CURL *curl = static_cast<CURL *>(m_curl);
  // The same handle keeps its connection to the server for the next message.
  curl_easy_reset(curl);
  // The domain, when given, is the name the agent greets the server with.
  QByteArray url = m_settings.Url().toUtf8();
  if (!m_settings.domain.trimmed().isEmpty())
    url += '/' + QUrl::toPercentEncoding(m_settings.domain.trimmed());
  const QByteArray from = '<' + envelopeFrom.toUtf8() + '>';
  const QByteArray user = m_settings.username.toUtf8();
  const QByteArray password = m_settings.password.toUtf8();
  // curl_slist_append copies each string, but the handle keeps only a pointer to the list, so it
  // is freed after the transfer.
  curl_slist *rcpt = nullptr;
  for (const QString &r : recipients)
    rcpt = curl_slist_append(rcpt, ('<' + r.toUtf8() + '>').constData());
  Upload upload{&message};
  char errors[CURL_ERROR_SIZE] = {};
  Conversation talk;

  curl_easy_setopt(curl, CURLOPT_URL, url.constData());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
  // A refused recipient does not stop the message to the others.
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT_ALLLOWFAILS, 1L);
  // libcurl calls this function only while VERBOSE is on, and then sends the trace here instead of
  // to standard error.
  curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, watchConversation);
  curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &talk);
  curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
  curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errors);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(m_settings.timeoutSeconds));
  // Keeps libcurl from using signals for its timeouts, since several threads may be sending at
  // once.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // With SSL ticked TLS is required (the password never crosses in the
  // clear); without, STARTTLS is still used when the server offers it.
  curl_easy_setopt(curl, CURLOPT_USE_SSL, long(m_settings.ssl ? CURLUSESSL_ALL : CURLUSESSL_TRY));
  if (!user.isEmpty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
  }
  const CURLcode code = curl_easy_perform(curl);
  curl_slist_free_all(rcpt);
  long response = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response);
  result.sent = code == CURLE_OK;
  // Can hold entries even when sent is true: those recipients were refused while the message went
  // to the others.
  result.refused = talk.refused;
  // One temporary refusal keeps the whole message open to another try: 550 with 451 is not
  // permanent, 550 with 553 is.
  if (!result.sent && !talk.refused.isEmpty() && talk.refused.size() == recipients.size()) {
    // Every recipient was refused: the message failed as they did.
    result.permanent = std::all_of(talk.refused.begin(), talk.refused.end(),
                                   [](const TRefusedRecipient &r) { return r.Permanent(); });
    QStringList names;
    for (const TRefusedRecipient &r : talk.refused)
      names << QStringLiteral("%1 (%2)").arg(r.address, r.error);
    result.error = QStringLiteral("Every recipient was refused: %1.").arg(names.join(QStringLiteral(", ")));
  } else if (!result.sent) {
    // A 5xx answer refuses for good (an unknown recipient, a message too
    // big); anything else (no connection, 4xx) is worth another try.
    result.permanent = response >= 500 && response < 600;
    result.error = QStringLiteral("%1%2").arg(
        QString::fromUtf8(errors[0] ? errors : curl_easy_strerror(code)),
        response ? QStringLiteral(" (the server answered %1)").arg(response) : QString());
  }
  return result;
}
