#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <memory>

class TADOConnection;

// Report parameters as a schedule stores them, made ready for one run: a
// date given relative to the run ("§" and the key of a relative date)
// becomes that date. Items that name no relative date stay as they are.
QString ResolveScheduleDates(const QString &paramStr, const QDate &runDate);

// The date a relative-date key stands for on a run date; invalid for an
// unknown key.
QDate ScheduleDate(int reportScheduleDateID, const QDate &runDate);

// Renders a stored report with the engine to a PDF in memory, on the given
// connection: its layout, its data procedures bound from the parameter
// string (parameters the procedures no longer have are ignored, those
// missing are null). With registeredSourcesOnly, a data procedure must be a
// registered report source of the application's schema (never a function
// of the system catalogue or an extension's). Throws Exception with a clear
// text.
QByteArray RenderStoredReport(TADOConnection &connection, int reportID, const QString &paramStr, qint64 userID,
                              bool registeredSourcesOnly = false);

// A session of the server as the given user, opened with the agent's
// connection string (the agent's own login): logged in as that user, with
// the user's rights and row policies, as the program's session of the user
// is. Throws when the server refuses (an owner's login, a disabled user).
std::unique_ptr<TADOConnection> OpenUserSession(const QString &connectionString, qint64 userID);

// "<<Field>>" placeholders filled from fields (names without regard to case);
// an unknown name stays as written and is added to unknown.
QString FillTemplateFields(const QString &text, const QHash<QString, QString> &fields, QStringList *unknown);

// One run of a report schedule: renders its report in a session of the
// schedule's owner (see OpenUserSession) and queues one mail with the PDF
// for each recipient, recording the run, in one transaction of the agent's
// own connection. Throws Exception with a clear text when nothing could be
// queued.
struct TScheduleRun {
  qint64 runID = 0;
  int recipients = 0;
  QString reportName;
  qint64 pdfBytes = 0;
  QString note; // unknown merge fields and the like
};
TScheduleRun QueueReportSchedule(TADOConnection &connection, const QString &sessionConnectionString,
                                 int reportScheduleID, qint64 maxAttachmentBytes);
