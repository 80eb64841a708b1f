/*
 * Runs reports end to end: a report is stored with its layout and procedures, ReportDM generates
 * it, and the resulting PDF, CSV, stored document, preview or mail attachment is read back.
 * Parameters go in as one string, and an echo procedure prints what it received, so binding is
 * checked through the text of the page. Expected message boxes are announced to messages before
 * the call that shows them. The tests at the end use no report of the database: they hand JSON
 * straight to the layout parser and check what it refuses.
 */
#include "ReportingFixture.h"

#include "DMReport.h"
#include "ReportLayout.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>

namespace {

// The full text of the box, the same for a report stored without a layout and for an id that no
// report has.
const QString kEmpty = QStringLiteral("Can not generate report. Report is empty.");

// The parameterised suites for binding and for bad input derive from this class, so they share its
// set-up and helpers with the plain tests.
class ReportEngineTest : public ReportingTest {
protected:
  // Stores a report that prints the field Echo of Test_ReportEcho and returns its id. The data
  // name in the layout must equal the second name of the procedure pair, because a band finds its
  // rows by that name.
  int EchoReport() {
    return AddReport(QStringLiteral("Echo"), DetailLayout(QStringLiteral("Echo"), {QStringLiteral("Echo")}),
                     {{QStringLiteral("Test_ReportEcho"), QStringLiteral("Echo")}});
  }
  // Returns the text of the generated PDF. The check is an EXPECT, since the fatal ASSERT macros
  // of GoogleTest can only be used in functions returning void; after a failure the caller goes on
  // with whatever text the bytes give.
  QString Generate(int reportId, const QString &params) {
    QByteArray pdf;
    EXPECT_TRUE(ReportDM->GenerateReport(reportId, params, pdf));
    return PdfText(pdf);
  }
};

TEST_F(ReportEngineTest, TwoProceduresGiveAnA4PdfHoldingTheirRows) {
  // Rows and Names are filled by different procedures, so one document has to hold the data of
  // both. The footer's {pages} can only be known once the whole report has been laid out.
  const QByteArray layout = R"({"title": "Two", "bands": [
    {"type": "detail", "data": "Rows", "height": 6, "elements": [
      {"type": "field", "field": "Label", "x": 0, "y": 0, "w": 90, "h": 6},
      {"type": "field", "field": "Amount", "format": "money", "x": 100, "y": 0, "w": 40, "h": 6}]},
    {"type": "summary", "data": "Rows", "height": 6, "elements": [
      {"type": "text", "text": "Total", "x": 0, "y": 0, "w": 40, "h": 6},
      {"type": "sum", "field": "Amount", "x": 100, "y": 0, "w": 40, "h": 6}]},
    {"type": "detail", "data": "Names", "height": 6, "elements": [
      {"type": "field", "field": "Name", "x": 0, "y": 0, "w": 90, "h": 6}]},
    {"type": "pageFooter", "height": 6, "elements": [
      {"type": "text", "text": "Page {page} of {pages}", "x": 0, "y": 0, "w": 90, "h": 6}]}]})";
  const int id = AddReport(QStringLiteral("Two"), layout,
                           {{QStringLiteral("Test_ReportRows"), QStringLiteral("Rows")},
                            {QStringLiteral("Test_ReportNames"), QStringLiteral("Names")}});
  QByteArray pdf;
  // Fatal on failure, because everything below reads the PDF.
  ASSERT_TRUE(ReportDM->GenerateReport(id, QStringLiteral("@Count=3"), pdf));
  int pages = 0;
  QSizeF size;
  const QString text = PdfText(pdf, &pages, &size);
  EXPECT_EQ(pages, 1);
  // A4 is 210 by 297 mm. At 72 points to the inch that gives 210 / 25.4 * 72 = 595.3 and 297 /
  // 25.4 * 72 = 841.9; the tolerance of one point allows for rounding to whole points.
  EXPECT_NEAR(size.width(), 595.3, 1.0);
  EXPECT_NEAR(size.height(), 841.9, 1.0);
  // The first and the last of the three rows asked for, both names of the second procedure, and
  // the footer. The quotes and the comma inside the values have to reach the page unchanged.
  for (const char *expected : {"Row \"1\", quoted", "Row \"3\", quoted", "Alpha", "Beta, Gamma", "Page 1 of 1"})
    EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << " in " << text.toStdString();
  // The expected number is formatted with the default locale, as the report does it: a fixed
  // "4.50" would fail wherever the decimal separator is a comma. The money format is what brings
  // the two decimals.
  EXPECT_TRUE(text.contains(QLocale().toString(4.5, 'f', 2))) << text.toStdString();
  EXPECT_TRUE(text.contains(QLocale().toString(9.0, 'f', 0))) << text.toStdString();
  // A report that succeeds shows no box at all.
  EXPECT_TRUE(messages.Shown().isEmpty());
}

TEST_F(ReportEngineTest, GroupsAndPagesFollowTheData) {
  // Both group bands name the same data and the same field as their group. A change of Kind from
  // one row to the next therefore closes a group with its footer and opens another with its
  // header, even if the same kind has occurred before.
  const QByteArray layout = R"({"bands": [
    {"type": "groupHeader", "data": "Rows", "group": "Kind", "height": 8, "elements": [
      {"type": "field", "field": "Kind", "x": 0, "y": 0, "w": 90, "h": 6}]},
    {"type": "detail", "data": "Rows", "height": 6, "elements": [
      {"type": "field", "field": "RowNo", "x": 0, "y": 0, "w": 90, "h": 6}]},
    {"type": "groupFooter", "data": "Rows", "group": "Kind", "height": 6, "elements": [
      {"type": "count", "x": 0, "y": 0, "w": 20, "h": 6}, {"type": "text", "text": "in group", "x": 20, "y": 0, "w": 30, "h": 6}]},
    {"type": "pageFooter", "height": 6, "elements": [
      {"type": "text", "text": "Page {page} of {pages}", "x": 0, "y": 0, "w": 90, "h": 6}]}]})";
  const int id = AddReport(QStringLiteral("Groups"), layout, {{QStringLiteral("Test_ReportRows"), QStringLiteral("Rows")}});
  QByteArray pdf;
  ASSERT_TRUE(ReportDM->GenerateReport(id, QStringLiteral("@Count=100"), pdf));
  int pages = 0;
  const QString text = PdfText(pdf, &pages);
  // 100 rows alternate between the two kinds: a group per row.
  EXPECT_EQ(text.count(QLatin1String("in group")), 100);
  // Each row brings a header, a detail and a footer, 8 + 6 + 6 = 20 in height, so the hundred rows
  // take 2000. Read as millimetres, that fills more than six A4 pages of 297. A lower bound is
  // enough, since margins and the page footer can only add pages.
  EXPECT_GE(pages, 6);
  // QString::arg replaces each %1 in the text, so for 8 pages this looks for "Page 8 of 8": the
  // footer of the last page must carry the same number that was counted in the PDF.
  EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %1").arg(pages)));
}

// One parameter string and the line the echo procedure prints for it. In that line P shows
// @PrimaryID, N @Name, S @Since, F @Flag, A @Amount and U @UserID.
struct BindCase {
  const char *label;
  QString params;
  // Compared as a whole, so a value that lands in the wrong parameter fails just like one that is
  // missing.
  QString echo;
};

// WithParamInterface adds only the access to the parameter. TestWithParam would bring in a second
// copy of the GoogleTest base class, which the fixture already has.
class ReportBindingTest : public ReportEngineTest, public ::testing::WithParamInterface<BindCase> {};

TEST_P(ReportBindingTest, ProcedureGetsTheParameterValues) {
  // The page text may carry blanks or line ends around the echoed line, hence the trimming.
  EXPECT_EQ(Generate(EchoReport(), GetParam().params).trimmed(), GetParam().echo);
}

// A parameter the string does not name arrives as null, but an empty value depends on the type:
// "@PrimaryID=" gives 0, while "@Since=" gives null. The key 2147483648 is one more than the
// largest signed 32-bit integer, so it only survives if it is bound as a wider type. The user is
// taken from the session and not from the string, which is why "@UserID=3" still echoes U=1.
INSTANTIATE_TEST_SUITE_P(
    Items, ReportBindingTest,
    ::testing::Values(
        BindCase{"PrimaryIdWithoutAt", QStringLiteral("PrimaryID=7"), QStringLiteral("P=7|N=null|S=null|F=null|A=null|U=1")},
        BindCase{"PrimaryIdWithAt", QStringLiteral("@PrimaryID=7"), QStringLiteral("P=7|N=null|S=null|F=null|A=null|U=1")},
        BindCase{"QuotedCommaText", QStringLiteral("@Name=\"a,b\""), QStringLiteral("P=null|N=a,b|S=null|F=null|A=null|U=1")},
        // A record's key, as the report procedures of jobs take it.
        BindCase{"KeyPastTheIntegerRange", QStringLiteral("@PrimaryID=2147483648"),
                 QStringLiteral("P=2147483648|N=null|S=null|F=null|A=null|U=1")},
        BindCase{"EmptyIntegerIsZero", QStringLiteral("@PrimaryID="), QStringLiteral("P=0|N=null|S=null|F=null|A=null|U=1")},
        BindCase{"EmptyDateIsNull", QStringLiteral("@Since=,@Flag=1"), QStringLiteral("P=null|N=null|S=null|F=true|A=null|U=1")},
        BindCase{"DateAndDecimals", QStringLiteral("@Since=2024-03-05 14:30,@Amount=1234.56"),
                 QStringLiteral("P=null|N=null|S=2024-03-05 14:30|F=null|A=1234.56|U=1")},
        BindCase{"ClientUserIdIgnored", QStringLiteral("@UserID=3,@PrimaryID=1"),
                 QStringLiteral("P=1|N=null|S=null|F=null|A=null|U=1")}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(ReportEngineTest, AnOrdinaryUserRunsAsThemselvesWhateverTheStringSays) {
  // Stored before the login, while the fixture's first user is still the one in session.
  const int id = EchoReport();
  const int me = LogIn(QStringLiteral("clerk"));
  // The string claims user 1, yet the echo has to show the id that LogIn returned.
  EXPECT_EQ(Generate(id, QStringLiteral("@UserID=1")).trimmed(),
            QStringLiteral("P=null|N=null|S=null|F=null|A=null|U=%1").arg(me));
}

TEST_F(ReportEngineTest, AnEmptyReportRunsNoProcedure) {
  // The procedure does not exist: running it would give another message.
  const int id = AddReport(QStringLiteral("Empty"), QByteArray(), {{QStringLiteral("Test_NoSuchProc"), QStringLiteral("X")}});
  // The box has to be announced before the call that shows it.
  messages.Expect(TMsgDlgType::mtError, kEmpty);
  QByteArray pdf;
  EXPECT_FALSE(ReportDM->GenerateReport(id, QString(), pdf));
  EXPECT_TRUE(pdf.isEmpty());
  // The whole list is compared, so a second box, for instance about the procedure, would fail
  // here.
  EXPECT_EQ(messages.Texts(), QStringList{kEmpty});
  // Announced once more for the second call. An id that no report has must be answered like a
  // report without a layout.
  messages.Expect(TMsgDlgType::mtError, kEmpty);
  EXPECT_FALSE(ReportDM->GenerateReport(999999, QString(), pdf));
}

// A report that has to fail: its layout, the one procedure it runs, and a part of the message
// expected.
struct BadCase {
  const char *label;
  QByteArray layout;
  QString proc;
  QString message;
  // Used by the cases that leave it out, which the default initialiser allows. The cases that set
  // "@Count=0" show that a wrong field name is refused even when there is no row to draw it from.
  QString params = QStringLiteral("@Count=2");
};

class ReportBadInputTest : public ReportEngineTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(ReportBadInputTest, FailsWithAClearErrorAndWritesNoFile) {
  const BadCase &c = GetParam();
  // The procedure is bound to the connection Rows in each case. UnknownDataConnection depends on
  // this: its layout asks for Other, which then has no procedure behind it.
  const int id = AddReport(QStringLiteral("Bad"), c.layout, {{c.proc, QStringLiteral("Rows")}});
  const QString file = scratch.filePath(QStringLiteral("bad.pdf"));
  messages.Expect(TMsgDlgType::mtError);
  EXPECT_FALSE(ReportDM->SaveReportToFile(id, c.params, file));
  // Exactly one box is allowed for one failure. The check is fatal because Last() below needs a
  // box to read.
  ASSERT_EQ(messages.Shown().size(), 1);
  EXPECT_TRUE(messages.Last().contains(c.message)) << messages.Last().toStdString();
  // Neither a complete nor a half-written file may be left behind by a report that failed.
  EXPECT_FALSE(QFile::exists(file));
}

// Positions in the messages count from one: in NegativeBandHeight the title is band 1 and the
// detail with height -4 is band 2. The procedure name in ProcedureNameIsNotSql contains a double
// quote, which would end a quoted identifier early if it were pasted into a statement; it has to
// be looked up as one whole name, and the answer is that no such procedure exists.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportBadInputTest,
    ::testing::Values(
        BadCase{"MissingProcedure", ReportingTest::DetailLayout(QStringLiteral("Rows"), {QStringLiteral("Label")}),
                QStringLiteral("Test_Missing"), QStringLiteral("The report procedure \"Test_Missing\" does not exist.")},
        BadCase{"ProcedureNameIsNotSql", ReportingTest::DetailLayout(QStringLiteral("Rows"), {QStringLiteral("Label")}),
                QStringLiteral("Test_ReportRows\"(1); DROP TABLE \"Job"), QStringLiteral("does not exist")},
        BadCase{"LayoutNotJson", QByteArray("{\"bands\": [ oops"), QStringLiteral("Test_ReportRows"),
                QStringLiteral("The report layout is not valid JSON")},
        BadCase{"UnknownField", ReportingTest::DetailLayout(QStringLiteral("Rows"), {QStringLiteral("Nope")}),
                QStringLiteral("Test_ReportRows"), QStringLiteral("has no field \"Nope\"")},
        BadCase{"UnknownFieldNamesTheBandsData",
                ReportingTest::DetailLayout(QStringLiteral("Rows"), {QStringLiteral("Label"), QStringLiteral("Nope")}),
                QStringLiteral("Test_ReportRows"), QStringLiteral("The report's data \"Rows\" has no field \"Nope\" "
                                                                  "(element 2 of band ")},
        BadCase{"UnknownFieldOfDataWithoutRows",
                ReportingTest::DetailLayout(QStringLiteral("Rows"), {QStringLiteral("Nope")}),
                QStringLiteral("Test_ReportRows"), QStringLiteral("The report's data \"Rows\" has no field \"Nope\""),
                QStringLiteral("@Count=0")},
        BadCase{"UnknownSumFieldWithoutRows",
                QByteArray(R"({"bands": [{"type": "summary", "data": "Rows", "height": 6, "elements": [
                  {"type": "sum", "field": "Nope", "x": 0, "y": 0, "w": 20, "h": 6}]}]})"),
                QStringLiteral("Test_ReportRows"),
                QStringLiteral("The report's data \"Rows\" has no field \"Nope\" (element 1 of band 1 (summary))"),
                QStringLiteral("@Count=0")},
        BadCase{"NegativeBandHeight",
                QByteArray(R"({"bands": [{"type": "title", "height": 10, "elements": []},
                  {"type": "detail", "data": "Rows", "height": -4, "elements": []}]})"),
                QStringLiteral("Test_ReportRows"), QStringLiteral("band 2 (detail) has a negative height")},
        BadCase{"NegativeElementSize",
                QByteArray(R"({"bands": [{"type": "title", "height": 10, "elements": [
                  {"type": "box", "x": 0, "y": 0, "w": -20, "h": 6}]}]})"),
                QStringLiteral("Test_ReportRows"), QStringLiteral("element 1 of band 1 (title) has a negative size")},
        BadCase{"PictureThatIsNoPicture",
                QByteArray(R"({"bands": [{"type": "title", "height": 10, "elements": [
                  {"type": "text", "text": "Logo", "x": 0, "y": 0, "w": 20, "h": 6},
                  {"type": "picture", "image": "bm90IGEgcGljdHVyZQ==", "x": 30, "y": 0, "w": 20, "h": 6}]}]})"),
                QStringLiteral("Test_ReportRows"),
                QStringLiteral("The picture of the report layout's element 2 of band 1 (title) cannot be read.")},
        BadCase{"UnknownDataConnection", ReportingTest::DetailLayout(QStringLiteral("Other"), {QStringLiteral("Label")}),
                QStringLiteral("Test_ReportRows"), QStringLiteral("data connection \"Other\" has no data procedure")}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(ReportEngineTest, CsvWritesOneFilePerProcedureWithQuotesDoubled) {
  // The layout uses Rows only, yet all three procedures are to be exported: the CSV follows the
  // list of procedures, not the bands.
  const int id = AddReport(QStringLiteral("Csv"), DetailLayout(QStringLiteral("Rows"), {QStringLiteral("Label")}),
                           {{QStringLiteral("Test_ReportRows"), QStringLiteral("Rows")},
                            {QStringLiteral("Test_ReportNames"), QStringLiteral("Names")},
                            {QStringLiteral("Test_ReportEcho"), QStringLiteral("Echo")}});
  messages.Expect(TMsgDlgType::mtInformation, QStringLiteral("out_Test_ReportRows.csv"));
  ASSERT_TRUE(ReportDM->ExportReportCsvTo(id, QStringLiteral("@Count=2,@Name=\"x\""), scratch.filePath(QStringLiteral("out.csv"))));
  // Sorted by name, because the order in which a folder lists its files is otherwise not fixed.
  QStringList files = QDir(scratch.path()).entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
  // With several procedures the chosen name becomes a stem: out.csv turns into out_ followed by
  // the procedure's name, one file for each.
  EXPECT_EQ(files, (QStringList{QStringLiteral("out_Test_ReportEcho.csv"), QStringLiteral("out_Test_ReportNames.csv"),
                                QStringLiteral("out_Test_ReportRows.csv")}));
  QFile rows(scratch.filePath(QStringLiteral("out_Test_ReportRows.csv")));
  ASSERT_TRUE(rows.open(QIODevice::ReadOnly));
  // Without the C++ escapes the file has to contain "Row ""1"", quoted". The value holds a comma
  // and quotes, so it is enclosed in quotes and each quote inside it is doubled.
  EXPECT_TRUE(rows.readAll().contains("\"Row \"\"1\"\", quoted\""));
}

TEST_F(ReportEngineTest, CsvOfOneProcedureIsWrittenToTheChosenFile) {
  const int id = AddReport(QStringLiteral("Csv"), DetailLayout(QStringLiteral("Rows"), {QStringLiteral("Label")}),
                           {{QStringLiteral("Test_ReportRows"), QStringLiteral("Rows")}});
  ASSERT_TRUE(ReportDM->ExportReportCsvTo(id, QStringLiteral("@Count=2"), scratch.filePath(QStringLiteral("mine.csv"))));
  // With a single procedure there is nothing to tell apart, so the chosen name stays as it is.
  // Comparing the whole list also rules out a second file with the procedure's name in it.
  EXPECT_EQ(QDir(scratch.path()).entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name),
            QStringList{QStringLiteral("mine.csv")});
}

TEST_F(ReportEngineTest, ACsvFailureIsShown) {
  const int id = AddReport(QStringLiteral("Csv"), QByteArray("{}"), {{QStringLiteral("Test_ReportNames"), QStringLiteral("Names")}});
  messages.Expect(TMsgDlgType::mtError);
  // The folders named here do not exist in the scratch folder, so the file cannot be opened for
  // writing. The failure has to come back both as false and as one box.
  EXPECT_FALSE(ReportDM->ExportReportCsvTo(id, QString(), scratch.filePath(QStringLiteral("missing/folder/out.csv"))));
  EXPECT_EQ(messages.Shown().size(), 1);
}

// Also when the keys have outgrown an integer: the record's, the
// category's and the new document's.
TEST_F(ReportEngineTest, AttachStoresOneDocumentOfTheRecordKindKeyAndCategory) {
  const int id = AddReport(QStringLiteral("Card"), DetailLayout(QStringLiteral("Names"), {QStringLiteral("Name")}),
                           {{QStringLiteral("Test_ReportNames"), QStringLiteral("Names")}});
  // The second case works above 2^33 = 8589934592. Cut down to 32 bits, the record key 8589934593
  // would become 1, so a narrow variable anywhere on the way would show up as a wrong key.
  const struct {
    const char *label;
    qint64 keysAfter; // of documents and categories; 0: as they come
    qint64 record;
  } cases[] = {{"small keys", 0, 42}, {"keys past the integer range", Q_INT64_C(8589934592), Q_INT64_C(8589934593)}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    // Moves the counters from which new documents and categories get their keys. The upsert is
    // needed because a counter may or may not have a row already.
    if (c.keysAfter > 0)
      Sql(QStringLiteral("INSERT INTO \"sa_NextID\" (\"IDName\", \"IDValue\") "
                         "VALUES ('Document', $1), ('LU_DocumentCategory', $1) "
                         "ON CONFLICT (\"IDName\") DO UPDATE SET \"IDValue\" = excluded.\"IDValue\""),
          {Int(c.keysAfter)});
    // Created after the counters were moved, so that the category's own key is a large one in the
    // second case.
    const qint64 category =
        Scalar(QStringLiteral("SELECT \"DocumentCategoryID\" FROM \"LU_DocumentCategory_Insert\"(-1, 'Reports')"))
            .toLongLong();
    ASSERT_TRUE(ReportDM->AttachReportDocument(id, 7, category, QString(), c.record));
    // Puts all that matters about the stored document into one text. For record 42 it has to be
    // "7/42/t/Card.pdf/1/t/t": document type 7, the record, the category just made, the report
    // name with .pdf added, entered by user 1, content that starts like a PDF, and a key above
    // keysAfter. A second document for the record would be appended after a semicolon, so equality
    // also proves that only one was stored.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(concat_ws('/', l.\"DocumentTypeID\", l.\"PrimaryID\", "
                                    "d.\"DocumentCategoryID\" = $1, d.\"DocumentName\", d.\"EnteredBy\", "
                                    "substr(d.\"Document\", 1, 5) = '%PDF-'::bytea, "
                                    "d.\"DocumentID\" > $3), ';') "
                                    "FROM \"Document\" d JOIN \"DocumentLink\" l USING (\"DocumentID\") "
                                    "WHERE l.\"PrimaryID\" = $2"),
                     {Int(category), Int(c.record), Int(c.keysAfter)}),
              QStringLiteral("7/%1/t/Card.pdf/1/t/t").arg(c.record));
  }
}

TEST_F(ReportEngineTest, PreviewShowsThePagesFromATemporaryFileOfItsOwn) {
  const int id = EchoReport();
  ASSERT_TRUE(ReportDM->PreviewReport(id, QString()));
  // Kept as a copy, since the next preview replaces LastOutputFile.
  const QString first = ReportDM->LastOutputFile;
  ASSERT_TRUE(ReportDM->PreviewReport(id, QString()));
  EXPECT_NE(ReportDM->LastOutputFile, first);
  // The first preview is still open at this point, so the second one must not have removed its
  // file.
  EXPECT_TRUE(QFile::exists(first));
  int previews = 0;
  // The previews are found among the application's top-level windows by their object name, and
  // closed so that they do not stay open during later tests.
  for (QWidget *w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("ReportPreviewFrm")) {
      ++previews;
      w->close();
    }
  EXPECT_EQ(previews, 2);
}

TEST_F(ReportEngineTest, EmailStartsTheMailClientWithTheFile) {
  const int id = EchoReport();
  // Points the attachments into the scratch folder, which keeps the test's files out of the user's
  // real folder.
  ReportDM->MailAttachmentFolder = scratch.filePath(QStringLiteral("mail"));
  EXPECT_TRUE(ReportDM->EmailReport(id, QString()));
  // The attachment is named after the report, and uniqueness has to come from the folder above it:
  // the second e-mail gets another path, not another file name.
  EXPECT_TRUE(ReportDM->LastOutputFile.endsWith(QLatin1String("/Echo.pdf"))) << ReportDM->LastOutputFile.toStdString();
  // The mail program may read the attachment long after: a second e-mail of
  // the same report leaves the first one's file alone, and neither lives in
  // the session's temporary folder, which goes with the program.
  const QString first = ReportDM->LastOutputFile;
  EXPECT_TRUE(ReportDM->EmailReport(id, QString()));
  EXPECT_NE(ReportDM->LastOutputFile, first);
  EXPECT_TRUE(QFile::exists(first));
  EXPECT_TRUE(first.startsWith(scratch.filePath(QStringLiteral("mail")) + QLatin1Char('/')));
  EXPECT_FALSE(first.startsWith(MainDM->GetTempFolder()));
  // A program that does not exist cannot be started. That has to be shown to the user and returned
  // as false.
  ReportDM->MailProgram = scratch.filePath(QStringLiteral("no-such-mailer"));
  messages.Expect(TMsgDlgType::mtError);
  EXPECT_FALSE(ReportDM->EmailReport(id, QString()));
}

TEST_F(ReportEngineTest, TheListAndHidingFollowTheSessionUserNotTheClaimedOne) {
  AddReport(QStringLiteral("Listed"), QByteArray("{}"), {}, {QStringLiteral("TReportFrm")});
  const int id = Scalar(QStringLiteral("SELECT \"ReportID\" FROM \"sa_Report\" WHERE \"ReportName\" = 'Listed'")).toInt();
  const int me = LogIn(QStringLiteral("clerk"));
  // Asks for the report list while claiming to be the given user. The coalesce turns an empty list
  // into an empty text, where string_agg alone would give null.
  const auto list = [&](int claimedUser) {
    const PgResult r = dm->ADOConnection->Exec(
        QStringLiteral("SELECT coalesce(string_agg(\"ReportName\", ','), '') "
                       "FROM \"sa_Report_ReportList_ByUserIDFormName\"('TReportFrm', $1)"),
        {Int(claimedUser)});
    return QString::fromUtf8(r.Value(0, 0));
  };
  EXPECT_EQ(list(me), QStringLiteral("Listed"));
  dm->ADOConnection->Exec(QStringLiteral("SELECT \"sa_Report_Hide\"($1)"), {Int(id)});
  // The clerk has hidden the report, and asking as user 1 must still give the clerk's list, which
  // is now empty. If the claimed number counted, the report would appear again, as user 1 never
  // hid it.
  EXPECT_EQ(list(1), QString());
  // One row, and it belongs to the clerk.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT string_agg(\"UserID\"::text, ',') FROM \"sa_ReportHidden\"")),
            QString::number(me));
}

TEST(ReportLayoutParse, RefusesLayoutsItCannotDraw) {
  // From the outside in: no content, an array instead of an object, no bands, an unknown band
  // type, a detail band without data, and a field element that names no field.
  for (const char *bad : {"", "[]", "{\"bands\": []}", "{\"bands\": [{\"type\": \"middle\"}]}",
                          "{\"bands\": [{\"type\": \"detail\"}]}",
                          "{\"bands\": [{\"type\": \"title\", \"elements\": [{\"type\": \"field\"}]}]}"})
    EXPECT_THROW(TReportLayout::Parse(QByteArray(bad)), Exception) << bad;
}

// A number of a layout out of all reason is refused when the layout is read,
// naming what is wrong, before anything is drawn with it.
struct LayoutNumberCase {
  const char *label;
  const char *element; // the properties of a text element of the title band
  const char *named;   // in the refusal; empty: the layout is read
};

class LayoutNumberTest : public ::testing::TestWithParam<LayoutNumberCase> {};

TEST_P(LayoutNumberTest, IsCheckedForRange) {
  const LayoutNumberCase &c = GetParam();
  // The case's properties are placed after the comma that follows the type, so they must be
  // written without a comma at either end. NegativeDecimals, for example, becomes {"type": "text",
  // "decimals": -5}.
  const QByteArray json = QByteArray(R"({"bands": [{"type": "title", "height": 20, "elements": [{"type": "text", )") +
                          c.element + "}]}]}";
  if (QByteArray(c.named).isEmpty()) {
    EXPECT_NO_THROW(TReportLayout::Parse(json)) << json.constData();
    return;
  }
  try {
    TReportLayout::Parse(json);
    // Reached only if the layout was accepted. ADD_FAILURE records this and carries on, so the
    // handler below sees nothing but what Parse throws.
    ADD_FAILURE() << "read: " << json.constData();
  } catch (const Exception &e) {
    EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.named))) << e.Message().toStdString();
  }
}

// The property is looked for together with its quotes, so that "w" cannot match a letter in some
// other word of the message. WidthAsText shows that a value of the wrong type is refused by name
// as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutNumberTest,
    ::testing::Values(LayoutNumberCase{"SensibleNumbers", R"("x": 10, "w": 40, "decimals": 2, "font": {"size": 12})", ""},
                      LayoutNumberCase{"BillionDecimals", R"("decimals": 1e9)", "\"decimals\""},
                      LayoutNumberCase{"NegativeDecimals", R"("decimals": -5)", "\"decimals\""},
                      LayoutNumberCase{"HugeWidth", R"("w": 1e12)", "\"w\""},
                      LayoutNumberCase{"HugeFont", R"("font": {"size": 1e6})", "\"size\""},
                      LayoutNumberCase{"WidthAsText", R"("w": "wide")", "\"w\""},
                      LayoutNumberCase{"HugePen", R"("penWidth": 1e7)", "\"penWidth\""}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(ReportLayoutParse, RefusesABandOrMarginOutOfRange) {
  // Both 1e15 and, below, 1e300 are valid JSON and fit a double, so it takes a check of the range
  // to refuse them.
  EXPECT_THROW(TReportLayout::Parse(R"({"bands": [{"type": "title", "height": 1e15}]})"), Exception);
  EXPECT_THROW(TReportLayout::Parse(R"({"margins": [10, 10, 1e300, 10], "bands": [{"type": "title"}]})"), Exception);
}

} // namespace
