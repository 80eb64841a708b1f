/*
 * Writes an e-mail as the bytes to be sent. Build puts the headers first, passing addresses
 * through EncodeAddress and the subject through EncodeHeaderText, then the body alone or, with
 * attachments, a multipart message in which the body is the first part. The helpers choose the
 * plainest form a text allows: ASCII stays readable, other text becomes base64 or percent-encoded.
 * An address that is not a plain mailbox makes Build throw.
 */
#include "MimeMessage.h"

#include "Exceptions.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

const char *const kCrlf = "\r\n";

bool isAscii(const QString &text) {
  // The limit of 126 leaves out DEL (127) as well as everything beyond ASCII.
  for (const QChar c : text)
    if (c.unicode() > 126)
      return false;
  return true;
}

// Control characters (CR and LF above all) become spaces.
QString oneLine(const QString &text) {
  QString line = text;
  for (QChar &c : line)
    if (c.unicode() < 32 || c.unicode() == 127)
      c = QLatin1Char(' ');
  return line;
}

// RFC 2047 encoded words of at most 75 characters, cut between characters.
QByteArray encodedWords(const QString &text) {
  QByteArray out;
  QByteArray chunk;
  auto flush = [&] {
    if (chunk.isEmpty())
      return;
    // A line break and a space fold the header between two words; readers drop that white space
    // when they join adjacent encoded words.
    if (!out.isEmpty())
      out += "\r\n ";
    out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
    chunk.clear();
  };
  for (int i = 0; i < text.size(); ++i) {
    QString one(text[i]);
    // A character outside the basic plane is two QChars; taken together they become one four-byte
    // UTF-8 sequence, which is not split between two words.
    if (text[i].isHighSurrogate() && i + 1 < text.size())
      one += text[++i];
    const QByteArray bytes = one.toUtf8();
    // 45 bytes encode to 60 characters, within the 75 of a word.
    if (chunk.size() + bytes.size() > 45)
      flush();
    chunk += bytes;
  }
  flush();
  return out;
}

QByteArray boundary() {
  // Neither "=_" nor any other underscore sequence can occur in base64 data, and 64 random bits
  // keep the mark from matching a line of a plain body.
  return "=_tavimor_" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) +
         QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36);
}

QByteArray bodyPart(const QString &body, bool html) {
  QByteArray part = html ? "Content-Type: text/html; charset=UTF-8\r\n" : "Content-Type: text/plain; charset=UTF-8\r\n";
  QString text = body;
  // CR LF, lone CR and lone LF all become LF first, so that joining with CR LF below gives uniform
  // line ends.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  const QStringList lines = text.split(QLatin1Char('\n'));
  // Sent as 7bit only if ASCII throughout with no line over 900 characters, which stays under the
  // 998 that RFC 5322 allows. One line of 1000 letters therefore goes as base64.
  bool plain = isAscii(text);
  for (const QString &line : lines)
    plain = plain && line.size() <= 900;
  if (plain) {
    part += "Content-Transfer-Encoding: 7bit\r\n\r\n";
    part += lines.join(QStringLiteral("\r\n")).toLatin1();
    part += kCrlf;
  } else {
    part += "Content-Transfer-Encoding: base64\r\n\r\n";
    part += TMimeMessage::Base64Lines(lines.join(QStringLiteral("\r\n")).toUtf8());
  }
  return part;
}

// A file name for Content-Disposition: ASCII quoted, else RFC 2231.
QByteArray fileNameParameter(const QString &name) {
  const QString clean = oneLine(name).trimmed();
  if (isAscii(clean)) {
    QString quoted = clean;
    // Backslashes are doubled before quotes are escaped; the other way round, the backslashes
    // added for the quotes would be doubled too.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return "filename=\"" + quoted.toLatin1() + '"';
  }
  // For example "é.pdf" becomes filename*=UTF-8''%C3%A9.pdf.
  return "filename*=UTF-8''" + clean.toUtf8().toPercentEncoding();
}

} // namespace

bool TMimeMessage::IsPlainAddress(const QString &address) {
  static const QRegularExpression plain(QStringLiteral("^[^\\s<>()\\[\\],;:\"\\\\@]+@[A-Za-z0-9.-]+$"));
  // The pattern's first part admits letters beyond ASCII, so isAscii has to refuse them
  // separately.
  return plain.match(address).hasMatch() && isAscii(address);
}

QByteArray TMimeMessage::EncodeHeaderText(const QString &text) {
  const QString line = oneLine(text);
  if (isAscii(line))
    return line.toLatin1();
  return encodedWords(line);
}

QByteArray TMimeMessage::EncodeAddress(const TMailAddress &address) {
  const QString mailbox = address.address.trimmed();
  if (!IsPlainAddress(mailbox))
    throw Exception(QStringLiteral("\"%1\" is not an e-mail address.").arg(oneLine(mailbox)));
  const QString name = oneLine(address.name).trimmed();
  if (name.isEmpty())
    return mailbox.toLatin1();
  QByteArray shown;
  if (!isAscii(name)) {
    shown = encodedWords(name);
  } else {
    QString quoted = name;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    shown = '"' + quoted.toLatin1() + '"';
  }
  return shown + " <" + mailbox.toLatin1() + '>';
}

QByteArray TMimeMessage::Base64Lines(const QByteArray &data) {
  const QByteArray encoded = data.toBase64();
  QByteArray out;
  // Two more bytes for each line end: 100 bytes encode to 136 characters, written as lines of 76
  // and 60, 140 bytes in all.
  out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
  for (qsizetype i = 0; i < encoded.size(); i += 76) {
    out += encoded.mid(i, 76);
    out += kCrlf;
  }
  return out;
}

QByteArray TMimeMessage::ContentTypeFor(const QString &fileName) {
  // The text after the last dot, in lower case: "a.tar.PDF" counts as pdf. A name with no dot is
  // compared whole.
  const QString suffix = fileName.section(QLatin1Char('.'), -1).toLower();
  if (suffix == QLatin1String("pdf"))
    return "application/pdf";
  if (suffix == QLatin1String("png"))
    return "image/png";
  if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
    return "image/jpeg";
  if (suffix == QLatin1String("gif"))
    return "image/gif";
  if (suffix == QLatin1String("txt"))
    return "text/plain";
  if (suffix == QLatin1String("csv"))
    return "text/csv";
  return "application/octet-stream";
}

QList<QString> TMimeMessage::EnvelopeRecipients() const {
  QList<QString> all;
  for (const QList<TMailAddress> *list : {&to, &cc, &bcc})
    for (const TMailAddress &a : *list)
      all.append(a.address.trimmed());
  return all;
}

qint64 TMimeMessage::AttachmentBytes() const {
  qint64 total = 0;
  for (const TMailAttachment &a : attachments)
    total += a.data.size();
  return total;
}

QByteArray TMimeMessage::Build() const {
  auto addressList = [](const QList<TMailAddress> &list) {
    QByteArray line;
    for (const TMailAddress &a : list) {
      // Each further address goes on a folded line of its own, which keeps long recipient lists
      // from making one long header line.
      if (!line.isEmpty())
        line += ",\r\n ";
      line += EncodeAddress(a);
    }
    return line;
  };
  QByteArray out;
  out += "From: " + EncodeAddress(from) + kCrlf;
  if (!to.isEmpty())
    out += "To: " + addressList(to) + kCrlf;
  if (!cc.isEmpty())
    out += "Cc: " + addressList(cc) + kCrlf;
  out += "Subject: " + EncodeHeaderText(subject) + kCrlf;
  out += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + kCrlf;
  QByteArray id = messageId;
  if (id.isEmpty())
    id = QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36) + '.' +
         QByteArray::number(QRandomGenerator::global()->generate64(), 36) + '@' +
         from.address.section(QLatin1Char('@'), 1).toLatin1();
  out += "Message-ID: <" + EncodeHeaderText(QString::fromLatin1(id)) + '>' + kCrlf;
  out += "MIME-Version: 1.0\r\n";
  if (attachments.isEmpty()) {
    // Without attachments the part's own Content headers simply continue the message headers, and
    // its blank line ends them.
    out += bodyPart(body, html);
    return out;
  }
  const QByteArray mark = boundary();
  out += "Content-Type: multipart/mixed; boundary=\"" + mark + "\"\r\n\r\n";
  out += "This is a multi-part message in MIME format.\r\n";
  // bodyPart and Base64Lines end what they write with CR LF, so the next "--" mark starts a line,
  // as a boundary must.
  out += "--" + mark + kCrlf + bodyPart(body, html);
  for (const TMailAttachment &a : attachments) {
    const QByteArray type = a.contentType.isEmpty() ? ContentTypeFor(a.fileName) : a.contentType;
    out += "--" + mark + kCrlf;
    out += "Content-Type: " + type + kCrlf;
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; " + fileNameParameter(a.fileName) + "\r\n\r\n";
    out += Base64Lines(a.data);
  }
  // The two closing dashes mark the end of the last part.
  out += "--" + mark + "--\r\n";
  return out;
}
