/*
 * Renders stored reports as PDF and queues them as mail for a schedule's recipients.
 * QueueReportSchedule reads the schedule and recipients on the caller's connection, then opens a
 * session for the owning user through OpenUserSession. There ResolveScheduleDates turns relative
 * dates into real ones and RenderStoredReport runs the report's procedures. The merge fields are
 * filled for each recipient, and the run and its mails are then stored in one transaction on the
 * caller's connection. Failures are thrown as exceptions, so a run is queued whole or not at all.
 */
#include "ScheduledReport.h"

#include "ADODataSet.h"
#include "Catalog.h"
#include "Connection.h"
#include "Exceptions.h"
#include "ReportLayout.h"
#include "ReportParameter.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <memory>
#include <vector>

namespace {

const QChar kScheduleDateMark(0x00A7);

// PostgreSQL's type OIDs for int8, int2 and int4; the line below has date, timestamp and
// timestamptz.
bool isIntegerType(Oid type) { return type == 20 || type == 21 || type == 23; }
bool isDateType(Oid type) { return type == 1082 || type == 1114 || type == 1184; }

QString text(const PgResult &r, int row, int col) {
  return r.IsNull(row, col) ? QString() : QString::fromUtf8(r.Value(row, col), r.Length(row, col));
}

QByteArray bytea(const PgResult &r, int row, int col) {
  if (r.IsNull(row, col))
    return {};
  size_t length = 0;
  unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(r.Value(row, col)), &length);
  // Copies the bytes, since libpq allocated the buffer and it is released by PQfreemem on the next
  // line.
  QByteArray data(reinterpret_cast<const char *>(bytes), qsizetype(length));
  PQfreemem(bytes);
  return data;
}

SqlParam intParam(qint64 v) { return SqlParam::Text(QByteArray::number(v)); }

} // namespace

QDate ScheduleDate(int id, const QDate &d) {
  // dayOfWeek counts Monday as 1 and Sunday as 7, so Wednesday the 15th goes back 1 - 3 = -2 days
  // to Monday the 13th, and a Sunday belongs to the week that began six days before.
  const QDate monday = d.addDays(1 - d.dayOfWeek());
  const QDate monthStart(d.year(), d.month(), 1);
  switch (id) {
  case 1: return d;
  case 2: return d.addDays(-1);
  case 3: return d.addDays(1);
  case 4: return monday;
  case 5: return monday.addDays(6);
  case 6: return monday.addDays(-7);
  case 7: return monday.addDays(-1);
  case 8: return monthStart;
  // Month ends are reached as the day before the first of the following month, which gives the
  // right length for each month, leap years included.
  case 9: return monthStart.addMonths(1).addDays(-1);
  case 10: return monthStart.addMonths(-1);
  case 11: return monthStart.addDays(-1);
  case 12: return monthStart.addMonths(1);
  case 13: return monthStart.addMonths(2).addDays(-1);
  case 14: return QDate(d.year(), 1, 1);
  case 15: return QDate(d.year(), 12, 31);
  case 16: return QDate(d.year() - 1, 1, 1);
  case 17: return QDate(d.year() - 1, 12, 31);
  // An unknown id gives an invalid date, which ResolveScheduleDates turns into an error.
  default: return {};
  }
}

QString ResolveScheduleDates(const QString &paramStr, const QDate &runDate) {
  const TReportParameter stored(paramStr);
  QStringList items;
  // The whole value has to be the mark and digits: "§4" is relative, "§4 days" is kept as ordinary
  // text.
  static const QRegularExpression relative(QStringLiteral("^\u00A7(\\d+)$"));
  for (const QString &line : stored.Lines()) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    const QString name = eq < 0 ? line : line.left(eq);
    // A value that is not a relative date is passed on exactly as it stood after the first "=";
    // GetString serves only for the test.
    QString value = eq < 0 ? QString() : line.mid(eq + 1);
    const QString bare = stored.GetString(name).trimmed();
    const QRegularExpressionMatch m = relative.match(bare);
    if (bare.startsWith(kScheduleDateMark) && m.hasMatch()) {
      // A number too large for an int converts to 0, which is no known id and is refused like any
      // other unknown one.
      const QDate date = ScheduleDate(m.captured(1).toInt(), runDate);
      if (!date.isValid())
        throw Exception(QStringLiteral("The parameter %1 names the relative date %2, which does not exist.")
                            .arg(name, m.captured(1)));
      value = TReportParameter::FormatDateTime(date.startOfDay());
    }
    items << name + QLatin1Char('=') + value;
  }
  return items.join(QLatin1Char(','));
}

QString FillTemplateFields(const QString &source, const QHash<QString, QString> &fields, QStringList *unknown) {
  QHash<QString, QString> byName;
  // Field names are compared in lower case, so <<firstname>> and <<FirstName>> find the same
  // value.
  for (auto it = fields.begin(); it != fields.end(); ++it)
    byName.insert(it.key().toLower(), it.value());
  static const QRegularExpression placeholder(QStringLiteral("<<\\s*([A-Za-z0-9_ ]+?)\\s*>>"));
  QString out;
  qsizetype last = 0;
  // One pass over the source: inserted values go straight to the output and are not searched
  // again, so a recipient's name containing "<<ReportName>>" stays as it is.
  for (auto it = placeholder.globalMatch(source); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += source.mid(last, m.capturedStart() - last);
    const auto found = byName.constFind(m.captured(1).toLower());
    if (found != byName.constEnd()) {
      out += found.value();
    } else {
      out += m.captured(0);
      // Each unknown spelling is listed once, even over several calls with the same list.
      if (unknown && !unknown->contains(m.captured(0)))
        unknown->append(m.captured(0));
    }
    last = m.capturedEnd();
  }
  return out + source.mid(last);
}

// Loads the layout, runs each of the report's procedures with the matching parameters and hands
// the open datasets to RenderReportPdf under their RPDSName. With registeredSourcesOnly, a
// procedure runs only if its name resolves to the routine registered as a report source. A missing
// report, an empty layout or a refused procedure throws before anything is rendered.
QByteArray RenderStoredReport(TADOConnection &connection, int reportID, const QString &paramStr, qint64 userID,
                              bool registeredSourcesOnly) {
  const PgResult detail = connection.Exec(
      QStringLiteral("SELECT d.\"Report\", d.\"ReportName\" FROM \"sa_Report_GetDetail_ByReportID\"($1) d"),
      {intParam(reportID)}, true);
  if (detail.Rows() == 0)
    throw Exception(QStringLiteral("The report %1 no longer exists.").arg(reportID));
  if (detail.IsNull(0, 0))
    throw Exception(QStringLiteral("Can not generate report. Report is empty."));
  const TReportLayout layout = TReportLayout::Parse(bytea(detail, 0, 0));

  TReportParameter params(paramStr);
  // A user id in the stored parameters is dropped before the caller's is added, so the text cannot
  // choose another user. With no userID, a procedure that takes @UserID gets null.
  params.Remove(QStringLiteral("@UserID"));
  if (userID > 0)
    params.Add(QStringLiteral("@UserID"), QString::number(userID));

  const PgResult procs = connection.Exec(
      QStringLiteral("SELECT p.\"ProcName\", p.\"RPDSName\" FROM \"sa_Report_GetReportProc_ByReportID\"($1) p"),
      {intParam(reportID)}, true);
  // Owns the datasets. TReportData gets only raw pointers, so these must live until
  // RenderReportPdf returns.
  std::vector<std::unique_ptr<TADOStoredProc>> opened;
  TReportData data;
  for (int row = 0; row < procs.Rows(); ++row) {
    // Anything from a semicolon on is cut off: "Sales;1" calls "Sales".
    const QString procName = text(procs, row, 0).section(QLatin1Char(';'), 0, 0).trimmed();
    // A registered source is called as the search path finds its name, the
    // system catalogue first: the name must lead to the registered function.
    Oid registered = 0;
    if (registeredSourcesOnly) {
      const PgResult source = connection.Exec(
          QStringLiteral("SELECT \"sa_ReportSource_Routine\"($1), "
                         "EXISTS (SELECT 1 FROM pg_catalog.pg_proc p WHERE p.proname = $1)"),
          {SqlParam::Text(procName.toUtf8())}, true);
      registered = source.IsNull(0, 0) ? 0 : Oid(QByteArray(source.Value(0, 0)).toUInt());
      // Refused here only if a function of that name exists; otherwise the lookup below fails and
      // reports a procedure that does not exist.
      if (!registered && source.Value(0, 1)[0] == 't')
        throw Exception(QStringLiteral("The report procedure \"%1\" is not a registered report source.").arg(procName));
    }
    const ProcInfo *info = nullptr;
    try {
      info = &connection.Cat().Proc(procName);
    } catch (const EDatabaseError &) {
      throw Exception(QStringLiteral("The report procedure \"%1\" does not exist.").arg(procName));
    }
    // Compares what the name resolves to with the registered routine, so another function of the
    // same name is not run in its place. An unregistered name left 0 here and fails as well.
    if (registeredSourcesOnly && info->oid != registered)
      throw Exception(QStringLiteral("The report procedure \"%1\" is not a registered report source.").arg(procName));
    auto proc = std::make_unique<TADOStoredProc>();
    proc->SetConnection(&connection);
    proc->SetProcedureName(procName);
    TParameters &target = proc->Parameters();
    target.Clear();
    for (const ProcArg &arg : info->args) {
      if (!arg.IsInput())
        continue;
      TParameter &p = target.ParamByName(arg.name);
      const QString name = QLatin1Char('@') + arg.name;
      // Parameters are matched by name with "@" in front: the argument "FromDate" takes
      // "@FromDate". One that is not supplied is sent as null.
      if (!params.Exists(name))
        p.SetValue(QVariant());
      else if (isIntegerType(arg.type))
        p.SetValue(params.GetInteger(name));
      else if (isDateType(arg.type))
        p.SetValue(params.IsEmpty(name) ? QVariant() : QVariant(params.GetDateTime(name)));
      else if (arg.type == 16)
        p.SetValue(params.GetBoolean(name));
      else
        p.SetValue(params.GetString(name));
    }
    proc->Open();
    data.insert(text(procs, row, 1), proc.get());
    opened.push_back(std::move(proc));
  }
  return RenderReportPdf(layout, data);
}

std::unique_ptr<TADOConnection> OpenUserSession(const QString &connectionString, qint64 userID) {
  auto session = std::make_unique<TADOConnection>();
  session->SetConnectionString(connectionString);
  session->Open();
  // Done before the session is returned, so the caller's first statement already runs after the
  // switch of user. If it throws, the unique_ptr closes the new connection.
  session->Exec(QStringLiteral("SELECT \"sa_Session_ActAs\"($1)"), {intParam(userID)});
  return session;
}

TScheduleRun QueueReportSchedule(TADOConnection &connection, const QString &sessionConnectionString,
                                 int reportScheduleID, qint64 maxAttachmentBytes) {
  TScheduleRun run;
  const PgResult schedule = connection.Exec(
      QStringLiteral("SELECT s.\"ReportID\", s.\"ParamStr\", s.\"ReportName\", s.\"OwnerUserID\", s.\"Subject\", "
                     "s.\"Message\", s.\"HasTemplate\" FROM \"ServerJob_ReportSchedule\"($1) s"),
      {intParam(reportScheduleID)}, true);
  if (schedule.Rows() == 0)
    throw Exception(QStringLiteral("The report schedule %1 no longer exists.").arg(reportScheduleID));
  const int reportID = text(schedule, 0, 0).toInt();
  run.reportName = text(schedule, 0, 2);
  const qint64 userID = text(schedule, 0, 3).toLongLong();
  const bool hasTemplate = text(schedule, 0, 6) == QLatin1String("t");
  // Without a template the report's name is the subject and a short standard text the message;
  // both go through the same merge as a template's.
  const QString subjectTemplate = hasTemplate ? text(schedule, 0, 4) : QStringLiteral("<<ReportName>>");
  const QString messageTemplate =
      hasTemplate ? text(schedule, 0, 5)
                  : QStringLiteral("Hello <<FirstName>>,\n\nPlease find attached the report \"<<ReportName>>\" "
                                   "of <<RunDate>>.\n");

  const PgResult recipients = connection.Exec(
      QStringLiteral("SELECT r.\"FirstName\", r.\"LastName\", r.\"EmailAddress\" FROM \"ServerJob_ReportRecipients\"($1) r"),
      {intParam(reportScheduleID)}, true);
  // Tested before rendering, so no report is made for a schedule that has nobody to send it to.
  if (recipients.Rows() == 0)
    throw Exception(QStringLiteral("The schedule of \"%1\" has no recipient with an e-mail address: nothing was "
                                   "sent.").arg(run.reportName));

  // Taken once, so that the report's relative dates and the RunDate in the mails agree even if the
  // run passes midnight.
  const QDate today = QDate::currentDate();
  QByteArray pdf;
  try {
    // The report's data is the schedule owner's to see: it is made in a
    // session of that user, never in the agent's own.
    if (userID <= 0)
      throw Exception(QStringLiteral("its schedule was made by no user of the program, and a report runs only "
                                     "as the user who scheduled it."));
    const std::unique_ptr<TADOConnection> session = OpenUserSession(sessionConnectionString, userID);
    pdf = RenderStoredReport(*session, reportID, ResolveScheduleDates(text(schedule, 0, 1), today), userID, true);
  } catch (const EDatabaseError &e) {
    // A lost connection is passed on unchanged, so the caller can still tell it from a report that
    // fails; other errors are reworded with the report's name.
    if (e.IsConnectionFailure())
      throw;
    throw Exception(QStringLiteral("The report \"%1\" could not be made: %2").arg(run.reportName, e.Message()));
  } catch (const Exception &e) {
    throw Exception(QStringLiteral("The report \"%1\" could not be made: %2").arg(run.reportName, e.Message()));
  }
  run.pdfBytes = pdf.size();
  // Checked before anything is written, so an oversized report leaves no run and no mail behind.
  // The message divides by 1048576: 12582912 bytes read as 12.0 MB.
  if (pdf.size() > maxAttachmentBytes)
    throw Exception(QStringLiteral("The report \"%1\" is %2 MB, more than the %3 MB a mail may carry: nothing was "
                                   "sent.")
                        .arg(run.reportName, QLocale::c().toString(pdf.size() / 1048576.0, 'f', 1))
                        .arg(maxAttachmentBytes / 1048576));

  QString fileName = run.reportName;
  // Characters other than ASCII letters, digits, underscore, space, dot, brackets and hyphen
  // become underscores: "Sales: Q1/Q2" gives "Sales_ Q1_Q2.pdf". A name that is blank after that
  // becomes "Report.pdf".
  fileName.replace(QRegularExpression(QStringLiteral("[^\\w .()-]")), QStringLiteral("_"));
  fileName = fileName.trimmed().isEmpty() ? QStringLiteral("Report.pdf") : fileName.trimmed() + QStringLiteral(".pdf");

  struct Mail {
    QString address, name, subject, message;
  };
  QList<Mail> mails;
  QStringList unknown;
  for (int row = 0; row < recipients.Rows(); ++row) {
    const QString first = text(recipients, row, 0), last = text(recipients, row, 1);
    // The trim removes the joining space when either name is missing.
    const QString name = QStringList({first, last}).join(QLatin1Char(' ')).trimmed();
    const QHash<QString, QString> fields{
        {QStringLiteral("ReportName"), run.reportName},
        {QStringLiteral("RunDate"), QLocale::c().toString(today, QStringLiteral("dd/MM/yyyy"))},
        {QStringLiteral("ContactName"), name},
        {QStringLiteral("FirstName"), first},
        {QStringLiteral("LastName"), last},
        {QStringLiteral("EmailAddress"), text(recipients, row, 2)}};
    mails.append({text(recipients, row, 2), name, FillTemplateFields(subjectTemplate, fields, &unknown),
                  FillTemplateFields(messageTemplate, fields, &unknown)});
  }
  if (!unknown.isEmpty())
    run.note = QStringLiteral("Unknown merge fields left as written: %1.").arg(unknown.join(QStringLiteral(", ")));

  // Rendering and merging are finished by now, so the transaction spans only the inserts and is
  // not held open while a report runs.
  connection.BeginTrans();
  try {
    const PgResult inserted = connection.Exec(QStringLiteral("SELECT \"ServerJob_ReportRun_Add\"($1, $2, $3)"),
                                              {intParam(reportScheduleID), intParam(recipients.Rows()),
                                               run.note.isEmpty() ? SqlParam::Null() : SqlParam::Text(run.note.toUtf8())});
    // Null means no run was added, the schedule having gone since it was read; the throw leads to
    // the rollback below.
    if (inserted.IsNull(0, 0))
      throw Exception(QStringLiteral("The report schedule %1 no longer exists.").arg(reportScheduleID));
    run.runID = QByteArray(inserted.Value(0, 0)).toLongLong();
    // Each recipient gets a separate mail with the PDF attached, all tied to the new run's id.
    for (const Mail &mail : std::as_const(mails))
      connection.Exec(QStringLiteral("SELECT \"ServerMail_Queue\"($1, $2, $3, $4, $5, $6, $7)"),
                      {intParam(run.runID), SqlParam::Text(mail.address.toUtf8()), SqlParam::Text(mail.name.toUtf8()),
                       SqlParam::Text(mail.subject.toUtf8()), SqlParam::Text(mail.message.toUtf8()),
                       SqlParam::Text(fileName.toUtf8()), SqlParam::Binary(pdf, 17)});
    connection.CommitTrans();
  } catch (...) {
    // The rollback runs only if the transaction is still open, and its own failure is swallowed so
    // that the caller sees the error that caused it.
    if (connection.InTransaction())
      try {
        connection.RollbackTrans();
      } catch (...) {
      }
    throw;
  }
  run.recipients = recipients.Rows();
  return run;
}
