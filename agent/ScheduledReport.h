#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

class TADOConnection;

// Report parameters as a schedule stores them, made ready for one run: a
// date given relative to the run ("§" and the key of a relative date)
// becomes that date. Items that name no relative date stay as they are.
QString ResolveScheduleDates(const QString &paramStr, const QDate &runDate);

// The date a relative-date key stands for on a run date; invalid for an
// unknown key.
QDate ScheduleDate(int reportScheduleDateID, const QDate &runDate);

// Renders a stored report with the engine to a PDF in memory, on the given
// connection (the agent's): its layout, its data procedures bound from the
// parameter string (parameters the procedures no longer have are ignored,
// those missing are null). Throws Exception with a clear text.
QByteArray RenderStoredReport(TADOConnection &connection, int reportID, const QString &paramStr, qint64 userID);

// "<<Field>>" placeholders filled from fields (names without regard to case);
// an unknown name stays as written and is added to unknown.
QString FillTemplateFields(const QString &text, const QHash<QString, QString> &fields, QStringList *unknown);

// One run of a report schedule: renders its report and queues one mail with
// the PDF for each recipient, recording the run, all in one transaction.
// Returns what it did in a line for the job's result; throws Exception with
// a clear text when nothing could be queued.
struct TScheduleRun {
  qint64 runID = 0;
  int recipients = 0;
  QString reportName;
  qint64 pdfBytes = 0;
  QString note; // unknown merge fields and the like
};
TScheduleRun QueueReportSchedule(TADOConnection &connection, int reportScheduleID, qint64 maxAttachmentBytes);
