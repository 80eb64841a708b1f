#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// One mailbox: "Name <address>", the name optional.
struct TMailAddress {
  QString name;
  QString address;
};

struct TMailAttachment {
  QString fileName;
  QByteArray contentType; // empty: taken from the file name
  QByteArray data;
};

// An Internet message (RFC 5322 with MIME): headers, a text or HTML body and
// attachments, written with CRLF line ends. Header values never carry a line
// break, whatever the caller passes, so no text can add a header; a value
// outside ASCII is written as an encoded word (RFC 2047).
class TMimeMessage {
public:
  TMailAddress from;
  QList<TMailAddress> to, cc, bcc;
  QString subject;
  QString body;
  bool html = false;
  QList<TMailAttachment> attachments;
  QDateTime date = QDateTime::currentDateTime();
  // Empty: one is made from the time and the sender's domain.
  QByteArray messageId;

  // The whole message. Bcc recipients are left out: they are only in the
  // envelope.
  QByteArray Build() const;
  // Every recipient's address (to, cc and bcc), for the envelope.
  QList<QString> EnvelopeRecipients() const;
  // The size of the attachments in bytes.
  qint64 AttachmentBytes() const;

  // A header value as one line: line breaks and other control characters
  // become spaces; non-ASCII text becomes UTF-8 encoded words.
  static QByteArray EncodeHeaderText(const QString &text);
  // "Name <address>" with the name encoded or quoted as needed; an address
  // holding anything but a plain mailbox is refused (Exception).
  static QByteArray EncodeAddress(const TMailAddress &address);
  // Whether text is a plain mailbox address (local@domain, no spaces,
  // brackets or control characters).
  static bool IsPlainAddress(const QString &address);
  // Base64 in lines of 76 characters, each ended by CRLF.
  static QByteArray Base64Lines(const QByteArray &data);
  static QByteArray ContentTypeFor(const QString &fileName);
};
