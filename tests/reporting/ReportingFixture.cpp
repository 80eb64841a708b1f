/*
 * Prepares the database, the report data module and report rows for reporting tests, and reads
 * back the text of the PDFs that come out. The suite set-up installs the test procedures over a
 * connection of its own; each test's set-up then works as user 1, creates ReportDM and diverts two
 * outward effects, mail and opened addresses. AddReport inserts a report and returns the key
 * AddParam takes, and DetailLayout builds layout bytes that AddReport can store. Tear-down clears
 * the hooks and ReportDM before the base fixture takes its own parts down.
 */
#include "ReportingFixture.h"

#include "Connection.h"
#include "DMReport.h"
#include "Reporting.h"
#include "SubsystemHooks.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QUrl>

namespace {

// An SQL function returns the result of its last SELECT only, so the first one in each body runs
// just for the login check. In the echo each value is coalesced to 'null', because concat_ws skips
// null arguments and the part would vanish from the text. Row 1 of "Test_ReportRows" is 1, Row
// "1", quoted, odd, 1.5: the label holds both double quotes and a comma.
const char *const kTestProcs = R"SQL(
CREATE FUNCTION "Test_ReportEcho"("PrimaryID" bigint, "Name" varchar, "Since" timestamp, "Flag" boolean,
                                  "Amount" numeric, "UserID" bigint)
RETURNS TABLE ("Echo" text) LANGUAGE sql STABLE AS $$
  SELECT "sa_RequireLogin"();
  SELECT concat_ws('|', 'P=' || coalesce("Test_ReportEcho"."PrimaryID"::text, 'null'),
                   'N=' || coalesce("Test_ReportEcho"."Name", 'null'),
                   'S=' || coalesce(to_char("Test_ReportEcho"."Since", 'YYYY-MM-DD HH24:MI'), 'null'),
                   'F=' || coalesce("Test_ReportEcho"."Flag"::text, 'null'),
                   'A=' || coalesce("Test_ReportEcho"."Amount"::text, 'null'),
                   'U=' || coalesce("Test_ReportEcho"."UserID"::text, 'null'))
$$;
CREATE FUNCTION "Test_ReportRows"("Count" integer)
RETURNS TABLE ("RowNo" integer, "Label" text, "Kind" text, "Amount" numeric(19,4)) LANGUAGE sql STABLE AS $$
  SELECT "sa_RequireLogin"();
  SELECT g, 'Row "' || g || '", quoted', CASE WHEN g % 2 = 0 THEN 'even' ELSE 'odd' END, g * 1.5
  FROM generate_series(1, "Test_ReportRows"."Count") g
$$;
CREATE FUNCTION "Test_ReportNames"()
RETURNS TABLE ("Name" text) LANGUAGE sql STABLE AS $$
  SELECT "sa_RequireLogin"();
  SELECT unnest(ARRAY['Alpha', 'Beta, Gamma'])
$$;
)SQL";

} // namespace

void ReportingTest::SetUpTestSuite() {
  RecordFormTest::SetUpTestSuite();
  TADOConnection c;
  c.SetConnectionString(ConnStr());
  c.Open();
  // The script holds several statements and goes to the server in one call, without parameters.
  c.Execute(QString::fromUtf8(kTestProcs));
}

void ReportingTest::SetUp() {
  ASSERT_TRUE(scratch.isValid());
  RecordFormTest::SetUp();
  // User 1 is set twice, once in the data module and once in the database session, as neither call
  // here tells the other side.
  dm->SetUserID(1);
  dm->ADOConnection->Exec(QStringLiteral("SELECT \"sa_Session_Register\"(1)"));
  ReportDM = new TReportDM;
  // On Unix the command "true" ignores its arguments and exits with success, so no message leaves
  // the machine.
  ReportDM->MailProgram = QStringLiteral("true");
  RegisterReportingForms();
  // Returning true reports the address as opened. The lambda holds this fixture's pointer, so
  // TearDown has to clear it before the fixture goes.
  dm->OpenUrl = [this](const QUrl &url) {
    openedUrls << url.toString();
    return true;
  };
}

void ReportingTest::TearDown() {
  // The order matters: the hooks are cleared while ReportDM and dm still exist, and the base
  // tear-down comes last because dm is still used here.
  SubsystemHooks::SetReportRunner(nullptr);
  dm->OpenUrl = nullptr;
  delete ReportDM;
  ReportDM = nullptr;
  RecordFormTest::TearDown();
}

int ReportingTest::AddReport(const QString &name, const QByteArray &layout,
                             const std::vector<std::pair<QString, QString>> &procs, const QStringList &forms,
                             bool exportOnly) {
  // A null layout is stored as SQL null, while an empty but non-null array is stored as a binary
  // value; pass a default QByteArray for a report without layout.
  const int id = Scalar(QStringLiteral("INSERT INTO \"sa_Report\" (\"ReportName\", \"Report\", \"Export\") "
                                       "VALUES ($1, $2, $3) RETURNING \"ReportID\""),
                        {Text(name), layout.isNull() ? SqlParam::Null() : SqlParam::Binary(layout, 17),
                         SqlParam::Text(exportOnly ? "true" : "false")})
                     .toInt();
  // Counted up before use, so two procedures get SortOrder 1 and 2, in the order of the list.
  int order = 0;
  for (const auto &[proc, data] : procs)
    Sql(QStringLiteral("INSERT INTO \"sa_ReportProc\" (\"ReportID\", \"ProcName\", \"RPDSName\", \"SortOrder\") "
                       "VALUES ($1, $2, $3, $4)"),
        {Int(id), Text(proc), Text(data), Int(++order)});
  for (const QString &form : forms)
    Sql(QStringLiteral("INSERT INTO \"sa_ReportForm\" (\"ReportID\", \"FormName\") VALUES ($1, $2)"),
        {Int(id), Text(form)});
  return id;
}

void ReportingTest::AddParam(int reportId, const QString &name, const QString &caption, const QString &type,
                             bool required, const QString &lookup, const QString &keyField,
                             const QString &shownField) {
  // Empty text becomes SQL null, so the three lookup arguments left at their defaults mean a
  // parameter without a lookup.
  const auto orNull = [](const QString &s) { return s.isEmpty() ? SqlParam::Null() : Text(s); };
  Sql(QStringLiteral("INSERT INTO \"sa_ReportParam\" (\"ReportID\", \"ParamName\", \"ParamCaption\", \"ParamType\", "
                     "\"Required\", \"LookupProcName\", \"LookupFieldName\", \"LookupSelected\") "
                     "VALUES ($1, $2, $3, $4, $5, $6, $7, $8)"),
      {Int(reportId), Text(name), Text(caption), Text(type), SqlParam::Text(required ? "true" : "false"),
       orNull(lookup), orNull(keyField), orNull(shownField)});
}

// A PDF that does not load has no pages: the text is then empty, pages becomes 0 and pageSize
// keeps the value the caller gave it.
QString ReportingTest::PdfText(const QByteArray &pdf, int *pages, QSizeF *pageSize) {
  QByteArray copy = pdf;
  // QBuffer needs a non-const array, hence the copy. The buffer is declared before the document
  // that reads from it, so it is destroyed after it.
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  QPdfDocument document;
  document.load(&buffer);
  if (pages)
    *pages = document.pageCount();
  // The size is in points, 72 to the inch, and is that of the first page only.
  if (pageSize && document.pageCount() > 0)
    *pageSize = document.pagePointSize(0);
  QStringList text;
  for (int p = 0; p < document.pageCount(); ++p)
    text << document.getAllText(p).text();
  return text.join(QLatin1Char('\n'));
}

QByteArray ReportingTest::DetailLayout(const QString &data, const QStringList &fields, const QString &title) {
  QJsonArray elements;
  // The fields share a width of 170 equally from left to right: two fields get 85 each, at x 0 and
  // 85. Without fields the loop does not run, so nothing is divided by zero.
  double x = 0;
  for (const QString &field : fields) {
    elements.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("field")},
                                {QStringLiteral("field"), field},
                                {QStringLiteral("x"), x},
                                {QStringLiteral("y"), 0},
                                {QStringLiteral("w"), 170.0 / double(fields.size())},
                                {QStringLiteral("h"), 6}});
    x += 170.0 / double(fields.size());
  }
  QJsonArray bands;
  // The title band is put in before the detail band, and left out when the title is empty.
  if (!title.isEmpty())
    bands.append(QJsonObject{
        {QStringLiteral("type"), QStringLiteral("title")},
        {QStringLiteral("height"), 10},
        {QStringLiteral("elements"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                            {QStringLiteral("text"), title},
                                                            {QStringLiteral("x"), 0},
                                                            {QStringLiteral("y"), 0},
                                                            {QStringLiteral("w"), 180},
                                                            {QStringLiteral("h"), 8}}}}});
  bands.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("detail")},
                           {QStringLiteral("data"), data},
                           {QStringLiteral("height"), 6},
                           {QStringLiteral("elements"), elements}});
  return QJsonDocument(QJsonObject{{QStringLiteral("bands"), bands}}).toJson();
}

void ReportingWindowTest::SetUp() {
  // The main window object already exists, made with the fixture; FormCreate waits until the base
  // set-up has the data modules in place.
  ReportingTest::SetUp();
  main->FormCreate();
  main->show();
}

void ReportingWindowTest::TearDown() {
  ReportingTest::TearDown();
  // Freed after the base tear-down, so the window is still there while the other parts go.
  main.reset();
}
