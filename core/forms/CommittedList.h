#pragma once

// A list of a record read as committed, on the main connection and outside
// the record's edit (what was sent, what happened to it), with its rows
// counted on the server for the caption of the page that shows it:
//
//   auto *sent = Session->DeclareCommittedList({.Name = "JobNotificationSP",
//       .Procedure = "JobNotification_List_ByJobID",
//       .CountProcedure = "JobNotification_Count_ByJobID",
//       .KeyParam = "JobID", .Caption = "Notifications"});
//   sent->SetKey(jobId, pageInFront);   // counts; lists only when in front
//
// Counting costs one small call per record loaded; the rows are read only
// when someone looks at them.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class TADOConnection;
class TADOStoredProc;

struct TCommittedListDecl {
  // The list's objectName.
  QString Name{};
  // The rows, and their count (answering in "Count"); both take KeyParam.
  // Without a count procedure the caption stays as given.
  QString Procedure{};
  QString CountProcedure{};
  QString KeyParam{};
  // The caption before the count: "Notifications" reads
  // "Notifications (3)".
  QString Caption{};
  // Where the list is read; null: the main connection.
  TADOConnection *Connection = nullptr;
};

class TCommittedList : public QObject {
  Q_OBJECT
public:
  // The list is made as a child of parent, beside this object.
  explicit TCommittedList(TCommittedListDecl decl, QObject *parent = nullptr);

  TADOStoredProc *List() const { return m_list; }
  const TCommittedListDecl &Decl() const { return m_decl; }
  // A record was loaded: the list closes, its rows are counted, and they
  // are read at once when listNow.
  void SetKey(const QVariant &key, bool listNow = false);
  const QVariant &Key() const { return m_key; }
  // Reads the rows for the key.
  void Refresh();
  int Count() const { return m_count; }
  // "<Caption> (<count>)", or the caption alone without a count.
  QString CaptionText() const;

Q_SIGNALS:
  void CaptionChanged(const QString &caption);

private:
  TADOConnection *connection() const;

  TCommittedListDecl m_decl;
  TADOStoredProc *m_list = nullptr;
  QVariant m_key;
  int m_count = 0;
};
