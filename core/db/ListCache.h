#pragma once

#include "PgResult.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

class QSocketNotifier;
class TADOConnection;

// The lookup lists of one program session: the rows of a list procedure
// (for one set of argument values) are read once on the session's main
// connection and shared by every form and dialog that shows them. A list
// is read again when someone asks for that (a drop-down that refreshes, the
// Refresh of a form) or when any session commits a change to a table the
// list reads: the lookup tables' triggers notify the channel below with the
// table's name, and the cache listens on its connection.
class TListCache : public QObject {
  Q_OBJECT
public:
  static constexpr const char *Channel = "tavimor_lists";

  // The cache of a connection, made (and listening) on first use; it lives
  // as long as the connection and starts empty on a new server session.
  static TListCache &Of(TADOConnection &connection);

  // The rows of the list under key: read through read() when not held yet,
  // when reread, or when one of its tables changed since.
  std::shared_ptr<const PgResult> Rows(const QString &key, const QString &procedure,
                                       const std::function<PgResult()> &read, bool reread = false);
  void Forget(const QString &key);
  void ForgetAll();
  bool Holds(const QString &key) const { return m_rows.contains(key); }

  // Takes what the server has sent: each changed table's lists are
  // forgotten. Runs by itself when the socket has data, and before every
  // use of the cache.
  void TakeNotifications();

  // Lists read from the server so far.
  int Reads() const { return m_reads; }

Q_SIGNALS:
  // A table that lists read was changed by a committed transaction.
  void tableChanged(const QString &table);

private:
  explicit TListCache(TADOConnection &connection);
  // Listens on the connection's current server session; a new session
  // (reconnect) starts with nothing held.
  void follow();
  void forgetTable(const QString &table);
  // The tables the procedures read, through the functions they call.
  void learnTables();

  struct Entry {
    std::shared_ptr<const PgResult> rows;
    QString procedure;
  };
  TADOConnection &m_connection;
  const void *m_session = nullptr;
  int m_backend = 0;
  QSocketNotifier *m_notifier = nullptr;
  QHash<QString, Entry> m_rows;
  // Procedure -> tables it reads; learnt when the first change arrives.
  QHash<QString, QSet<QString>> m_tables;
  int m_reads = 0;
};
