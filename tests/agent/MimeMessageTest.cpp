/*
 * Builds outgoing messages and reads them back with the test receiver's parser, so that the checks
 * are mostly about what a reader of the mail would see and not about its encoding. Message() gives
 * a valid start, a test changes the part it is about, and Parsed() turns the built text into a
 * received mail. The later tests need no message: they check how a schedule's relative dates and a
 * template's merge fields are filled in. The run date is passed in, so their results do not depend
 * on the clock.
 */
#include "Exceptions.h"
#include "MimeMessage.h"
#include "ScheduledReport.h"
#include "TestSmtpReceiver.h"

#include <gtest/gtest.h>

namespace {

TMimeMessage Message() {
  TMimeMessage m;
  m.from = {QStringLiteral("Tavimor"), QStringLiteral("tavimor@example.com")};
  m.to = {{QStringLiteral("Ann Example"), QStringLiteral("ann@example.com")}};
  m.subject = QStringLiteral("Job 7");
  m.body = QStringLiteral("Hello");
  return m;
}

// No SMTP exchange takes place here, so the first two members stay empty and only the headers,
// body and attachments of the result mean anything.
TReceivedMail Parsed(const TMimeMessage &m) { return {QString(), {}, m.Build()}; }

struct SubjectCase {
  const char *label;
  QString subject;
  QString shown;
};

class MimeSubjectTest : public ::testing::TestWithParam<SubjectCase> {};

// Whatever a subject holds, it stays one header: no line of it can start a
// header of its own.
TEST_P(MimeSubjectTest, SubjectIsOneHeaderLine) {
  TMimeMessage m = Message();
  m.subject = GetParam().subject;
  const TReceivedMail mail = Parsed(m);
  EXPECT_EQ(mail.Header("Subject"), GetParam().shown);
  EXPECT_EQ(mail.HeaderCount("Subject"), 1);
  EXPECT_EQ(mail.HeaderCount("Bcc"), 0);
  EXPECT_EQ(mail.HeaderCount("X-Injected"), 0);
  // The body is compared as well, because a blank line let through from the subject would end the
  // headers early and push the rest of them into the body.
  EXPECT_EQ(mail.BodyText(), QStringLiteral("Hello"));
}

// CR and LF each become one space: CRLF leaves two, a bare LF one and a double CRLF four. The last
// subject is 60 characters but 120 bytes in UTF-8, too long for one encoded word, so it has to be
// split and joined again without a gap.
INSTANTIATE_TEST_SUITE_P(
    Subjects, MimeSubjectTest,
    ::testing::Values(SubjectCase{"plain", QStringLiteral("Job 7 issued"), QStringLiteral("Job 7 issued")},
                      SubjectCase{"crlf_bcc", QStringLiteral("Hi\r\nBcc: evil@example.com"),
                                  QStringLiteral("Hi  Bcc: evil@example.com")},
                      SubjectCase{"bare_lf", QStringLiteral("Hi\nX-Injected: 1"), QStringLiteral("Hi X-Injected: 1")},
                      SubjectCase{"body_break", QStringLiteral("Hi\r\n\r\nbody"), QStringLiteral("Hi    body")},
                      SubjectCase{"non_ascii", QStringLiteral("Auftrag für Müller – 東京"),
                                  QStringLiteral("Auftrag für Müller – 東京")},
                      SubjectCase{"long_non_ascii", QString(60, QChar(0x00E9)), QString(60, QChar(0x00E9))}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(MimeMessageTest, AddressesAreQuotedOrEncodedAndBccStaysOutOfTheHeaders) {
  TMimeMessage m = Message();
  // The comma would split an unquoted name into two addresses, and the inner quotes need a
  // backslash each.
  m.to = {{QStringLiteral("Smith, Ann \"Boss\""), QStringLiteral("ann@example.com")},
          {QStringLiteral("Zoë"), QStringLiteral("zoe@example.com")}};
  m.cc = {{QString(), QStringLiteral("cc@example.com")}};
  m.bcc = {{QStringLiteral("Hidden"), QStringLiteral("hidden@example.com")}};
  const TReceivedMail mail = Parsed(m);
  EXPECT_EQ(mail.Header("To"), QStringLiteral("\"Smith, Ann \\\"Boss\\\"\" <ann@example.com>, Zoë <zoe@example.com>"));
  EXPECT_EQ(mail.Header("Cc"), QStringLiteral("cc@example.com"));
  EXPECT_EQ(mail.HeaderCount("Bcc"), 0);
  // The envelope lists To, Cc and Bcc in that order. It is the only place where the hidden address
  // appears.
  EXPECT_EQ(m.EnvelopeRecipients(),
            QList<QString>({QStringLiteral("ann@example.com"), QStringLiteral("zoe@example.com"),
                            QStringLiteral("cc@example.com"), QStringLiteral("hidden@example.com")}));
  EXPECT_TRUE(mail.Header("Message-ID").endsWith(QStringLiteral("@example.com>")));
  EXPECT_FALSE(mail.Header("Date").isEmpty());
}

TEST(MimeMessageTest, AnAddressWithALineBreakOrBracketsIsRefused) {
  for (const QString &bad : {QStringLiteral("ann@example.com\r\nBcc: x@example.com"), QStringLiteral("a b@example.com"),
                             QStringLiteral("<ann@example.com>"), QStringLiteral("ann"), QString()}) {
    TMimeMessage m = Message();
    m.to = {{QString(), bad}};
    EXPECT_THROW(m.Build(), Exception) << bad.toStdString();
    EXPECT_FALSE(TMimeMessage::IsPlainAddress(bad)) << bad.toStdString();
  }
}

TEST(MimeMessageTest, AttachmentsComeBackByteForByte) {
  TMimeMessage m = Message();
  QByteArray binary;
  // 5000 bytes run through all 256 values about nineteen times, so zero bytes, line breaks and
  // bytes above 127 are covered.
  for (int i = 0; i < 5000; ++i)
    binary.append(char(i % 256));
  m.attachments = {{QStringLiteral("Report.pdf"), {}, QByteArray("%PDF-1.4 small")},
                   {QStringLiteral("data \"q\".bin"), {}, binary},
                   {QStringLiteral("empty.txt"), {}, QByteArray()}};
  m.body = QStringLiteral("Line one\n.starts with a dot\nÜmlaut line");
  const TReceivedMail mail = Parsed(m);
  const auto files = mail.Attachments();
  // The entries are indexed below, so a wrong count has to end the test here. The empty file
  // counts too: it is kept, not dropped.
  ASSERT_EQ(files.size(), 3);
  EXPECT_EQ(files[0].first, QStringLiteral("Report.pdf"));
  EXPECT_EQ(files[0].second, QByteArray("%PDF-1.4 small"));
  EXPECT_EQ(files[1].second, binary);
  EXPECT_EQ(files[2].second, QByteArray());
  // The body was given with LF and comes back with CRLF, the line end of mail.
  EXPECT_EQ(mail.BodyText(), QStringLiteral("Line one\r\n.starts with a dot\r\nÜmlaut line"));
  EXPECT_TRUE(m.Build().contains("Content-Type: application/pdf"));
  // No encoded line is longer than the 78 characters mail allows.
  for (const QByteArray &line : m.Build().split('\n'))
    EXPECT_LE(line.size(), 78);
}

} // namespace

namespace {

struct RelativeDateCase {
  const char *label;
  int id;
  QDate expected; // on Wednesday 15 May 2024
};

class ScheduleDateTest : public ::testing::TestWithParam<RelativeDateCase> {};

TEST_P(ScheduleDateTest, ResolvesOnTheRunDate) {
  const QDate run(2024, 5, 15);
  EXPECT_EQ(ScheduleDate(GetParam().id, run), GetParam().expected);
  // The quoted comma in @Name must not be taken for the end of a parameter. The date gets a time
  // of 00:00.
  EXPECT_EQ(ResolveScheduleDates(QStringLiteral("@Since=\u00A7%1,@Name=\"A, B\"").arg(GetParam().id), run),
            QStringLiteral("@Since=%1 00:00,@Name=\"A, B\"").arg(GetParam().expected.toString(Qt::ISODate)));
}

// Weeks start on Monday: the run date is a Wednesday, so its week began on the 13th and the week
// before ended on Sunday the 12th. The month ends cover lengths of 31 and 30 days.
INSTANTIATE_TEST_SUITE_P(
    Dates, ScheduleDateTest,
    ::testing::Values(RelativeDateCase{"today", 1, QDate(2024, 5, 15)},
                      RelativeDateCase{"yesterday", 2, QDate(2024, 5, 14)},
                      RelativeDateCase{"week_start", 4, QDate(2024, 5, 13)},
                      RelativeDateCase{"last_week_end", 7, QDate(2024, 5, 12)},
                      RelativeDateCase{"month_end", 9, QDate(2024, 5, 31)},
                      RelativeDateCase{"last_month_start", 10, QDate(2024, 4, 1)},
                      RelativeDateCase{"next_month_end", 13, QDate(2024, 6, 30)},
                      RelativeDateCase{"last_year_end", 17, QDate(2023, 12, 31)}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(ScheduleDateTest, AnUnknownRelativeDateIsAClearError) {
  EXPECT_THROW(ResolveScheduleDates(QStringLiteral("@Since=\u00A799"), QDate(2024, 5, 15)), Exception);
}

TEST(TemplateFieldsTest, FillsKnownFieldsWithoutCaseAndNamesTheUnknown) {
  QStringList unknown;
  // Case and the spaces inside the brackets do not matter when a field is looked up. An unknown
  // field stays in the text as written and is listed once, though it occurs twice.
  EXPECT_EQ(FillTemplateFields(QStringLiteral("<<reportname>> for << FirstName >>: <<Nope>> <<Nope>>"),
                               {{QStringLiteral("ReportName"), QStringLiteral("Rows")},
                                {QStringLiteral("FirstName"), QStringLiteral("Ann")}},
                               &unknown),
            QStringLiteral("Rows for Ann: <<Nope>> <<Nope>>"));
  EXPECT_EQ(unknown, QStringList{QStringLiteral("<<Nope>>")});
}

} // namespace
