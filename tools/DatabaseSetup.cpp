#include "DatabaseSetup.h"

#include "Connection.h"
#include "Console.h"
#include "Exceptions.h"
#include "SchemaFiles.h"
#include "SchemaReconcile.h"
#include "ScriptRunner.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QVersionNumber>
#include <algorithm>
#include <exception>
#include <pwd.h>
#include <unistd.h>

namespace {

const QString kVersion = QStringLiteral(TAVIMOR_VERSION);

QString text(const PgResult &result, int row, int column) {
  return QString::fromUtf8(result.Value(row, column));
}

SqlParam param(const QString &value) { return SqlParam::Text(value.toUtf8()); }

void open(TADOConnection &connection, const ConnectionString &target) {
  connection.SetConnectionString(target.ToString());
  try {
    connection.Open();
  } catch (const EDatabaseError &e) {
    throw Exception(QStringLiteral("cannot connect to the server: ") + e.Message().simplified());
  }
}

// Which file went in when, so an upgrade knows what is still to do.
void ensureVersionTable(TADOConnection &db) {
  db.Execute(QStringLiteral(
      "CREATE TABLE IF NOT EXISTS \"sa_SchemaFile\" (\n"
      "  \"FileName\" text PRIMARY KEY,\n"
      "  \"Checksum\" text NOT NULL,\n"
      "  \"AppliedOn\" timestamp NOT NULL DEFAULT localtimestamp\n"
      ")"));
  // The routines each function file made, which an upgrade drops before the
  // files make them again: so a routine can change its result, and one gone
  // from the source goes from the database too.
  db.Execute(QStringLiteral(
      "CREATE TABLE IF NOT EXISTS \"sa_SchemaFunction\" (\n"
      "  \"Function\" text PRIMARY KEY,\n"
      "  \"FileName\" text NOT NULL\n"
      ")"));
}

QHash<QString, QString> appliedFiles(TADOConnection &db) {
  QHash<QString, QString> applied;
  const PgResult r = db.Exec(QStringLiteral("SELECT \"FileName\", \"Checksum\" FROM \"sa_SchemaFile\""));
  for (int row = 0; row < r.Rows(); ++row)
    applied.insert(text(r, row, 0), text(r, row, 1));
  return applied;
}

// Whether a step failed only because the server chose it to end a deadlock,
// which the server's own autovacuum causes when it analyses a table the step
// has just changed: run again, the step goes through.
bool deadlocked(const std::exception_ptr &failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const EDatabaseError &e) {
    return e.SqlState() == QLatin1String("40P01");
  } catch (const ESchemaFileError &e) {
    return e.SqlState() == QLatin1String("40P01");
  } catch (...) {
    return false;
  }
}

// Runs body in a transaction of its own, rolled back on any failure; a step
// ended by a deadlock is tried again, up to three times in all.
template <typename Body>
void inTransaction(TADOConnection &db, Body body) {
  constexpr int kAttempts = 3;
  for (int attempt = 1;; ++attempt) {
    db.BeginTrans();
    try {
      body();
      db.CommitTrans();
      return;
    } catch (...) {
      const std::exception_ptr failure = std::current_exception();
      try {
        db.RollbackTrans();
      } catch (const EDatabaseError &) {
        // The first failure is the one worth reporting.
      }
      if (attempt == kAttempts || !deadlocked(failure))
        throw;
    }
  }
}

// The routines of the schema's own namespaces (not extensions') as
// "oid:xmin" pairs: a routine a statement creates or replaces gets a new pair.
const QString kRoutineVersions = QStringLiteral(
    "SELECT coalesce(array_agg(p.oid::text || ':' || p.xmin::text), '{}')::text "
    "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
    "WHERE n.nspname <> 'information_schema' AND n.nspname NOT LIKE 'pg\\_%' "
    "  AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_proc'::regclass "
    "                  AND d.objid = p.oid AND d.deptype = 'e')");

// Runs a file inside the caller's transaction and records it. A function
// file's routines are recorded as its own, for the next upgrade to drop.
// `routines` holds the routine versions as they stand when the last file
// applied was a function file (null otherwise); it saves reading them again
// before the next one, and is left as they stand after this file.
void apply(TADOConnection &db, const SchemaFile &file, QByteArray &routines) {
  if (!file.IsFunctionFile()) {
    routines = QByteArray();
    RunScript(db, file);
  } else {
    const QByteArray before = routines.isNull() ? QByteArray(db.Exec(kRoutineVersions).Value(0, 0)) : routines;
    routines = QByteArray();
    RunScript(db, file);
    routines = QByteArray(db.Exec(kRoutineVersions).Value(0, 0));
    db.Exec(QStringLiteral("INSERT INTO \"sa_SchemaFunction\" (\"Function\", \"FileName\") "
                           "SELECT split_part(v, ':', 1)::oid::regprocedure::text, $1 "
                           "FROM unnest($2::text[]) v WHERE v <> ALL ($3::text[]) "
                           "ON CONFLICT (\"Function\") DO NOTHING"),
            {param(file.name), SqlParam::Text(routines), SqlParam::Text(before)});
  }
  db.Exec(QStringLiteral(
              "INSERT INTO \"sa_SchemaFile\" (\"FileName\", \"Checksum\", \"AppliedOn\") "
              "VALUES ($1, $2, localtimestamp) "
              "ON CONFLICT (\"FileName\") DO UPDATE "
              "SET \"Checksum\" = excluded.\"Checksum\", \"AppliedOn\" = excluded.\"AppliedOn\""),
          {param(file.name), param(file.Checksum())});
  Say(QStringLiteral("  applied %1").arg(file.name));
}

// Records a data step as done without running it: a database made by this
// schema already has the shape the step leads to.
void recordStep(TADOConnection &db, const SchemaFile &step) {
  db.Exec(QStringLiteral("INSERT INTO \"sa_SchemaFile\" (\"FileName\", \"Checksum\", \"AppliedOn\") "
                         "VALUES ($1, $2, localtimestamp) ON CONFLICT (\"FileName\") DO NOTHING"),
          {param(step.name), param(step.Checksum())});
}

// Applies the files one transaction each. A transaction tried again starts
// from the routines as the last committed file left them.
void applyEach(TADOConnection &db, const QList<SchemaFile> &files) {
  QByteArray committed;
  for (const SchemaFile &file : files) {
    QByteArray routines;
    inTransaction(db, [&] {
      routines = committed;
      apply(db, file, routines);
    });
    committed = routines;
  }
}

void recordIdentity(TADOConnection &db, const QString &adminName) {
  const QByteArray password = qgetenv("TAVIMOR_ADMIN_PASSWORD");
  inTransaction(db, [&] {
    db.Exec(QStringLiteral("INSERT INTO \"Tavimor\" (\"TavimorID\", \"DatabaseVersion\", \"CreatedOn\") "
                           "VALUES (1, $1, localtimestamp)"),
            {param(kVersion)});
    // Without a password the administrator gets in only by automatic login
    // as the operating-system user; a given one is kept as a bcrypt hash.
    db.Exec(QStringLiteral(
                "INSERT INTO \"sa_User\" (\"UserID\", \"UserName\", \"Password\", \"SecurityLevel\", "
                "  \"LockedOut\", \"Disabled\", \"AutoLogin\") "
                "VALUES (1, $1, CASE WHEN $2::text IS NULL THEN NULL ELSE \"sa_Password_Hash\"($2::text) END, "
                "  1, false, false, true)"),
            {param(adminName), password.isEmpty() ? SqlParam::Null() : SqlParam::Text(password)});
  });
  Say(QStringLiteral("  administrator \"%1\" (%2)")
          .arg(adminName, password.isEmpty() ? QStringLiteral("automatic login, no password")
                                             : QStringLiteral("password from TAVIMOR_ADMIN_PASSWORD")));
}

// The administrator acts as a person of the installing organisation, as
// every user does (comments are signed by a contact): the organisation and
// the administrator's contact are made once the demonstration data, with
// its own keys, is in.
void linkAdministratorContact(TADOConnection &db, const QString &adminName, const QString &organisation,
                              const QString &approvalLimit) {
  // A schema without the company register (a partial tree) has no contacts.
  if (QByteArray(db.Exec(QStringLiteral("SELECT to_regclass('\"CompanyContact\"') IS NOT NULL")).Value(0, 0)) != "t")
    return;
  inTransaction(db, [&] {
    db.Exec(QStringLiteral(
                "WITH admin AS (SELECT 1 FROM \"sa_User\" u WHERE u.\"UserID\" = 1 AND u.\"CompanyContactID\" IS NULL), "
                "company AS (INSERT INTO \"Company\" (\"CompanyID\", \"CompanyName\") "
                "  SELECT \"sa_GetNextID\"('Company'), $1 FROM admin RETURNING \"CompanyID\"), "
                "contact AS (INSERT INTO \"CompanyContact\" (\"CompanyContactID\", \"CompanyID\", \"FirstName\", "
                "  \"LastName\", \"ApprovalAmount\") SELECT \"sa_GetNextID\"('CompanyContact'), c.\"CompanyID\", $2, "
                "  'Administrator', $3::numeric(19,4) FROM company c RETURNING \"CompanyContactID\") "
                "UPDATE \"sa_User\" u SET \"CompanyContactID\" = c.\"CompanyContactID\" FROM contact c "
                "WHERE u.\"UserID\" = 1"),
            {param(organisation), param(adminName.left(50)), param(approvalLimit)});
  });
  Say(QStringLiteral("  administrator's contact at \"%1\", approving up to %2").arg(organisation, approvalLimit));
}

// The job-status update's interval when the database is made; the
// application settings change it.
constexpr int kJobStatusIntervalMinutes = 15;

// The periodic job-status update and the daily alert list, made as the
// application settings make them: without them a new database's statuses
// never move on by themselves.
void createServerJobs(TADOConnection &db) {
  // A schema without the administration's server jobs (a partial tree) has none to make.
  if (QByteArray(db.Exec(QStringLiteral("SELECT to_regproc('\"sa_UpdateJobStatus_CreateJob\"') IS NOT NULL "
                                        "AND to_regproc('\"sa_CreateAlert_CreateJob\"') IS NOT NULL"))
                     .Value(0, 0)) != "t")
    return;
  inTransaction(db, [&] {
    db.Exec(QStringLiteral("SELECT \"sa_UpdateJobStatus_CreateJob\"($1::integer)"),
            {SqlParam::Text(QByteArray::number(kJobStatusIntervalMinutes))});
    db.Exec(QStringLiteral("SELECT \"sa_CreateAlert_CreateJob\"()"));
  });
  Say(QStringLiteral("  server jobs: job statuses updated every %1 minutes, alerts listed daily")
          .arg(kJobStatusIntervalMinutes));
}

// The group role of working clients is the server's, shared by its Tavimor
// databases; made once, by whichever tool run finds it missing first.
void ensureClientRole(TADOConnection &db) {
  if (db.Exec(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = 'tavimor_client'")).Rows() > 0)
    return;
  try {
    // Another tool run may make it at the same moment.
    db.Execute(QStringLiteral("DO $$ BEGIN CREATE ROLE tavimor_client NOLOGIN; "
                              "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$"));
  } catch (const EDatabaseError &e) {
    throw Exception(QStringLiteral("cannot create the client role tavimor_client (the tool's login needs "
                                   "CREATEROLE, or a superuser makes it with CREATE ROLE tavimor_client "
                                   "NOLOGIN): ") + e.Message().simplified());
  }
  Say(QStringLiteral("  created the client role tavimor_client"));
}

// The group role of the server agent's logins, the server's like the client
// role: its own functions are granted to it, and it is a client too, so the
// sessions it opens as a user meet that user's rights like the program's.
void ensureAgentRole(TADOConnection &db) {
  if (db.Exec(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = 'tavimor_agent'")).Rows() > 0)
    return;
  try {
    db.Execute(QStringLiteral("DO $$ BEGIN CREATE ROLE tavimor_agent NOLOGIN; "
                              "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$; "
                              "DO $$ BEGIN GRANT tavimor_client TO tavimor_agent; "
                              "EXCEPTION WHEN unique_violation THEN NULL; END $$"));
  } catch (const EDatabaseError &e) {
    throw Exception(QStringLiteral("cannot create the agent role tavimor_agent (the tool's login needs "
                                   "CREATEROLE, or a superuser makes it with CREATE ROLE tavimor_agent NOLOGIN "
                                   "IN ROLE tavimor_client): ") + e.Message().simplified());
  }
  Say(QStringLiteral("  created the agent role tavimor_agent"));
}

// The group role of the logins of an outside system that sends verified
// test records: it may call the import's entry function and nothing else.
void ensureImportRole(TADOConnection &db) {
  if (db.Exec(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = 'tavimor_verified_import'")).Rows() > 0)
    return;
  try {
    db.Execute(QStringLiteral("DO $$ BEGIN CREATE ROLE tavimor_verified_import NOLOGIN; "
                              "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$"));
  } catch (const EDatabaseError &e) {
    throw Exception(QStringLiteral("cannot create the import role tavimor_verified_import (the tool's login needs "
                                   "CREATEROLE, or a superuser makes it with CREATE ROLE tavimor_verified_import "
                                   "NOLOGIN): ") + e.Message().simplified());
  }
  Say(QStringLiteral("  created the import role tavimor_verified_import"));
}

// The role through which clients change rows: it holds UPDATE and DELETE,
// which the client role does not, and owns the functions that write (see
// "sa_ClientAccess_Apply"). The server's like the client role; the owner
// becomes a member, which PostgreSQL asks of whoever hands it functions.
void ensureWriterRole(TADOConnection &db) {
  if (db.Exec(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = 'tavimor_writer'")).Rows() == 0) {
    try {
      db.Execute(QStringLiteral("DO $$ BEGIN CREATE ROLE tavimor_writer NOLOGIN IN ROLE tavimor_client; "
                                "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$"));
    } catch (const EDatabaseError &e) {
      throw Exception(QStringLiteral("cannot create the writer role tavimor_writer (the tool's login needs "
                                     "CREATEROLE, or a superuser makes it with CREATE ROLE tavimor_writer "
                                     "NOLOGIN IN ROLE tavimor_client): ") + e.Message().simplified());
    }
    Say(QStringLiteral("  created the writer role tavimor_writer"));
  }
  if (text(db.Exec(QStringLiteral("SELECT rolsuper OR pg_has_role(current_user, 'tavimor_writer', 'MEMBER') "
                                  "FROM pg_roles WHERE rolname = current_user")),
           0, 0) == QLatin1String("t"))
    return;
  try {
    db.Execute(QStringLiteral("GRANT tavimor_writer TO CURRENT_USER"));
  } catch (const EDatabaseError &e) {
    throw Exception(QStringLiteral("the owner cannot hand functions to the writer role (a superuser runs GRANT "
                                   "tavimor_writer TO the owner): ") + e.Message().simplified());
  }
}

// The login functions run as the owner and tell a session from an earlier
// one with the same process id by its start time, which the server shows a
// role only for its own sessions unless it may read every session's
// statistics.
void ensureOwnerSeesSessions(TADOConnection &db) {
  const PgResult sees = db.Exec(QStringLiteral(
      "SELECT rolsuper OR pg_has_role(current_user, 'pg_read_all_stats', 'USAGE') FROM pg_roles "
      "WHERE rolname = current_user"));
  if (text(sees, 0, 0) == QLatin1String("t"))
    return;
  try {
    db.Execute(QStringLiteral("GRANT pg_read_all_stats TO CURRENT_USER"));
  } catch (const EDatabaseError &e) {
    throw Exception(QStringLiteral("the owner cannot see when the program's sessions started (a superuser "
                                   "runs GRANT pg_read_all_stats TO the owner): ") + e.Message().simplified());
  }
  Say(QStringLiteral("  let the owner read the server's session statistics (pg_read_all_stats)"));
}

// The agent's lock watch runs as the owner and ends a client session that
// holds up the others, which the server allows a superuser or a member of
// pg_signal_backend. Without it the watch only logs such sessions.
void ensureOwnerEndsSessions(TADOConnection &db) {
  const PgResult may = db.Exec(QStringLiteral(
      "SELECT rolsuper OR pg_has_role(current_user, 'pg_signal_backend', 'USAGE') FROM pg_roles "
      "WHERE rolname = current_user"));
  if (text(may, 0, 0) == QLatin1String("t"))
    return;
  try {
    db.Execute(QStringLiteral("GRANT pg_signal_backend TO CURRENT_USER"));
  } catch (const EDatabaseError &e) {
    Warn(QStringLiteral("the server agent cannot end a session that holds up the others, only log it (a "
                        "superuser runs GRANT pg_signal_backend TO the owner): ") + e.Message().simplified());
    return;
  }
  Say(QStringLiteral("  let the owner end a session that holds up the others (pg_signal_backend)"));
}

// What the client role may use, renewed after every change of the schema so
// that new tables and functions are covered.
void applyClientAccess(TADOConnection &db) {
  inTransaction(db, [&] { db.Exec(QStringLiteral("SELECT \"sa_ClientAccess_Apply\"()")); });
  Say(QStringLiteral("  granted the client role tavimor_client its access"));
}

const QString kAdvisoryAdvice = QStringLiteral(
    "clients can still call the server's advisory-lock functions, which only a superuser can take from "
    "them; ask the server's administrator to run the statements in the README (\"Advisory locks\") on "
    "this database");

// Takes temporary objects from clients, fixes the search path of every
// owner's routine and trigger and guards identity keys before login; then
// says whether the advisory locks are still open to clients.
void applyServerGuards(TADOConnection &db) {
  db.Exec(QStringLiteral("SELECT \"sa_ServerGuards_Apply\"()"));
  if (text(db.Exec(QStringLiteral("SELECT \"sa_AdvisoryLocksOpen\"()")), 0, 0) == QLatin1String("t"))
    Warn(kAdvisoryAdvice);
}

// Every number column refuses NaN and infinities, every text without a
// length of its own is limited in size; columns added since are covered.
void applyValueChecks(TADOConnection &db) {
  db.Exec(QStringLiteral("SELECT \"sa_ValueChecks_Apply\"()"));
}

// A Tavimor database's name, or an exception naming what the connection
// reached instead.
QString requireTavimorDatabase(TADOConnection &db) {
  const PgResult identity = db.Exec(
      QStringLiteral("SELECT current_database(), to_regclass(quote_ident($1)) IS NOT NULL"),
      {param(QStringLiteral("Tavimor"))});
  const QString name = text(identity, 0, 0);
  if (text(identity, 0, 1) != QLatin1String("t"))
    throw Exception(QStringLiteral("\"%1\" is not a Tavimor database (it has no \"Tavimor\" table)").arg(name));
  return name;
}

// A trigger or row policy that goes when its function is dropped.
struct Dependant {
  QString kind; // "trigger" or "policy"
  QString name;
  QString table;
};

// Drops the routines the function files made. Triggers and row policies
// go with them; the function files make them again, and the list returned
// is checked for that at the end. Anything else that uses them (a column
// default, a view, a check constraint) would be lost for good, so then
// nothing is dropped and the upgrade stops.
QList<Dependant> dropRecordedRoutines(TADOConnection &db) {
  const QString owned = QStringLiteral(
      "SELECT r.oid FROM \"sa_SchemaFunction\" f, to_regprocedure(f.\"Function\") r(oid) "
      "WHERE r.oid IS NOT NULL");
  const PgResult blocking = db.Exec(QStringLiteral(
      "SELECT DISTINCT pg_describe_object(d.classid, d.objid, d.objsubid), d.refobjid::regprocedure::text "
      "FROM pg_depend d "
      "WHERE d.refclassid = 'pg_proc'::regclass AND d.deptype IN ('n', 'a') "
      "  AND d.refobjid IN (%1) "
      "  AND d.classid NOT IN ('pg_trigger'::regclass, 'pg_policy'::regclass) "
      "  AND NOT (d.classid = 'pg_proc'::regclass AND d.objid IN (%1)) "
      "ORDER BY 1, 2").arg(owned));
  if (blocking.Rows() > 0) {
    QStringList found;
    for (int row = 0; row < blocking.Rows(); ++row)
      found << QStringLiteral("%1 depends on function %2").arg(text(blocking, row, 0), text(blocking, row, 1));
    throw Exception(QStringLiteral("cannot renew the functions: %1; change that in a schema file so that it "
                                   "no longer uses the function, then upgrade again")
                        .arg(found.join(QStringLiteral("; "))));
  }
  const PgResult dependants = db.Exec(QStringLiteral(
      "SELECT 'trigger', t.tgname, t.tgrelid::regclass::text FROM pg_trigger t "
      "WHERE t.tgfoid IN (%1) "
      "UNION SELECT 'policy', p.polname, p.polrelid::regclass::text FROM pg_depend d "
      "JOIN pg_policy p ON d.classid = 'pg_policy'::regclass AND p.oid = d.objid "
      "WHERE d.refclassid = 'pg_proc'::regclass AND d.refobjid IN (%1)").arg(owned));
  QList<Dependant> toComeBack;
  for (int row = 0; row < dependants.Rows(); ++row)
    toComeBack.append({text(dependants, row, 0), text(dependants, row, 1), text(dependants, row, 2)});
  const PgResult routines = db.Exec(QStringLiteral(
      "SELECT string_agg(oid::regprocedure::text, ', ') FROM (%1) o").arg(owned));
  if (!routines.IsNull(0, 0))
    db.Execute(QStringLiteral("DROP ROUTINE %1 CASCADE").arg(text(routines, 0, 0)));
  db.Execute(QStringLiteral("DELETE FROM \"sa_SchemaFunction\""));
  return toComeBack;
}

// The forms, commands, validated tables and edited lists that the table
// files declare in the program's shared tables reach a database made before
// them: rows are matched by what names them (a form's caption, a command's
// form and name, a table's name) and numbered after the database's own. A
// form's search fields and a table's mandatory fields come with a form or
// table that arrives, never on their own, so one an administrator removed
// stays removed.
QStringList bringDeclarations(TADOConnection &db, TADOConnection &declared) {
  const auto rowsOf = [&declared](const char *sql) {
    return SqlParam::Text(QByteArray(declared.Exec(QString::fromLatin1(sql)).Value(0, 0)));
  };
  QStringList done;
  const auto say = [&done](const PgResult &r, const char *what) {
    const int added = QByteArray(r.Value(0, 0)).toInt();
    if (added > 0)
      done << QStringLiteral("added %1 %2").arg(added).arg(QString::fromLatin1(what));
  };
  say(db.Exec(QStringLiteral(R"(
WITH given AS (
  SELECT r.* FROM json_populate_recordset(NULL::"sa_SearchForm", $1::json) r
  WHERE NOT EXISTS (SELECT 1 FROM "sa_SearchForm" f WHERE f."FormCaption" = r."FormCaption")),
added AS (
  INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen", "SelectedString", "SelectedDate")
  SELECT (SELECT coalesce(max(f."FormID"), 0) FROM "sa_SearchForm" f) + row_number() OVER (ORDER BY g."FormID"),
         g."FormCaption", g."ProcName", g."SearchOnOpen", g."SelectedString", g."SelectedDate"
  FROM given g
  RETURNING "FormID", "FormCaption"),
fields AS (
  INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "LookupProcName",
                                "LookupField", "LookupSelected", "SortOrder", "GroupField", "InActive")
  SELECT (SELECT coalesce(max(s."SearchID"), 0) FROM "sa_SearchField" s)
           + row_number() OVER (ORDER BY a."FormID", s."SortOrder", s."SearchID"),
         a."FormID", s."DisplayName", s."ProcName", s."FieldType", s."LookupProcName", s."LookupField",
         s."LookupSelected", s."SortOrder", s."GroupField", s."InActive"
  FROM json_populate_recordset(NULL::"sa_SearchField", $2::json) s
  JOIN json_to_recordset($2::json) c("SearchID" bigint, "Caption" text) ON c."SearchID" = s."SearchID"
  JOIN added a ON a."FormCaption" = c."Caption"
  RETURNING 1)
SELECT count(*) FROM added)"),
                      {rowsOf(R"(SELECT coalesce(json_agg(f), '[]') FROM "sa_SearchForm" f)"),
                       rowsOf(R"(SELECT coalesce(json_agg(to_jsonb(s) || jsonb_build_object('Caption', f."FormCaption")), '[]')
                                 FROM "sa_SearchField" s JOIN "sa_SearchForm" f ON f."FormID" = s."FormID")")}),
      "search forms");
  say(db.Exec(QStringLiteral(R"(
WITH added AS (
  INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
  SELECT (SELECT coalesce(max(a."ActionID"), 0) FROM "sa_SecurityAction" a)
           + row_number() OVER (ORDER BY r."ActionID"), r."FormName", r."ActionName", r."ActionDescription"
  FROM json_populate_recordset(NULL::"sa_SecurityAction", $1::json) r
  WHERE NOT EXISTS (SELECT 1 FROM "sa_SecurityAction" a
                    WHERE a."FormName" = r."FormName" AND a."ActionName" = r."ActionName")
  RETURNING 1)
SELECT count(*) FROM added)"),
                      {rowsOf(R"(SELECT coalesce(json_agg(a), '[]') FROM "sa_SecurityAction" a)")}),
      "commands");
  db.Exec(QStringLiteral(
      "UPDATE \"sa_NextID\" n SET \"IDValue\" = (SELECT max(a.\"ActionID\") FROM \"sa_SecurityAction\" a) "
      "WHERE n.\"IDName\" = 'sa_SecurityAction' AND n.\"IDValue\" < (SELECT max(a.\"ActionID\") FROM \"sa_SecurityAction\" a)"));
  say(db.Exec(QStringLiteral(R"(
WITH given AS (
  SELECT r.*, c."Caption" FROM json_populate_recordset(NULL::"sa_DataTable", $1::json) r
  JOIN json_to_recordset($1::json) c("DataTableID" integer, "Caption" text) ON c."DataTableID" = r."DataTableID"
  WHERE NOT EXISTS (SELECT 1 FROM "sa_DataTable" t WHERE t."TableName" = r."TableName")),
added AS (
  INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName", "RecordValidated", "FormID", "IsMissing")
  SELECT (SELECT coalesce(max(t."DataTableID"), 0) FROM "sa_DataTable" t) + row_number() OVER (ORDER BY g."DataTableID"),
         g."TableName", g."DisplayName", g."RecordValidated",
         (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = g."Caption"), g."IsMissing"
  FROM given g
  RETURNING "DataTableID", "TableName"),
fields AS (
  INSERT INTO "sa_DataTable_MandatoryField" ("FieldID", "DataTableID", "FieldName", "DisplayName", "RequiredToSave",
                                             "RequiredToValidate", "RecordValidated", "IsMissing")
  SELECT (SELECT coalesce(max(m."FieldID"), 0) FROM "sa_DataTable_MandatoryField" m)
           + row_number() OVER (ORDER BY a."DataTableID", m."FieldID"),
         a."DataTableID", m."FieldName", m."DisplayName", m."RequiredToSave", m."RequiredToValidate",
         m."RecordValidated", m."IsMissing"
  FROM json_populate_recordset(NULL::"sa_DataTable_MandatoryField", $2::json) m
  JOIN json_to_recordset($2::json) c("FieldID" integer, "TableName" text) ON c."FieldID" = m."FieldID"
  JOIN added a ON a."TableName" = c."TableName"
  RETURNING 1)
SELECT count(*) FROM added)"),
                      {rowsOf(R"(SELECT coalesce(json_agg(to_jsonb(t) || jsonb_build_object('Caption', f."FormCaption")), '[]')
                                 FROM "sa_DataTable" t LEFT JOIN "sa_SearchForm" f ON f."FormID" = t."FormID")"),
                       rowsOf(R"(SELECT coalesce(json_agg(to_jsonb(m) || jsonb_build_object('TableName', t."TableName")), '[]')
                                 FROM "sa_DataTable_MandatoryField" m
                                 JOIN "sa_DataTable" t ON t."DataTableID" = m."DataTableID")")}),
      "validated tables");
  say(db.Exec(QStringLiteral(R"(
WITH added AS (
  INSERT INTO "sa_DataSetBaseTable" ("ProcedureName", "BaseTable")
  SELECT r."ProcedureName", r."BaseTable" FROM json_populate_recordset(NULL::"sa_DataSetBaseTable", $1::json) r
  ON CONFLICT ("ProcedureName") DO NOTHING
  RETURNING 1)
SELECT count(*) FROM added)"),
                      {rowsOf(R"(SELECT coalesce(json_agg(b), '[]') FROM "sa_DataSetBaseTable" b)")}),
      "edited lists");
  return done;
}

// Fails unless every trigger and policy dropped with the routines exists
// again, or the files no longer make it (the declared database lacks it too:
// retired on purpose).
void checkRecreated(TADOConnection &db, TADOConnection &declared, const QList<Dependant> &dependants) {
  for (const Dependant &d : dependants) {
    const QString exists =
        d.kind == QLatin1String("trigger")
            ? QStringLiteral("SELECT 1 FROM pg_trigger WHERE tgrelid = to_regclass($1) AND tgname = $2")
            : QStringLiteral("SELECT 1 FROM pg_policy WHERE polrelid = to_regclass($1) AND polname = $2");
    if (db.Exec(exists, {param(d.table), param(d.name)}).Rows() == 0 &&
        declared.Exec(exists, {param(d.table), param(d.name)}).Rows() > 0)
      throw Exception(QStringLiteral("%1 \"%2\" on %3 was dropped with its function and no function file "
                                     "made it again; create it in the function file, re-runnably")
                          .arg(d.kind, d.name, d.table));
  }
}

bool databaseExists(TADOConnection &server, const QString &name) {
  return server.Exec(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = $1"), {param(name)})
             .Rows() > 0;
}

// The schema as the files declare it, built afresh in a database of its
// own beside the one to upgrade, for the upgrade to compare with; dropped
// again when done with.
class DeclaredDatabase {
public:
  DeclaredDatabase(const ConnectionString &target, const QList<SchemaFile> &schema) {
    m_name = QStringLiteral("tavimor_declared_%1_%2")
                 .arg(::getpid())
                 .arg(QRandomGenerator::system()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
    ConnectionString maintenance = target;
    maintenance.Set(QStringLiteral("dbname"), QStringLiteral("postgres"));
    open(m_server, maintenance);
    try {
      m_server.Execute(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8'").arg(QString::fromUtf8(QuoteIdent(m_name))));
    } catch (const EDatabaseError &e) {
      throw Exception(QStringLiteral("cannot make a scratch database to build the declared schema in (the tool's "
                                     "login needs CREATEDB): ") + e.Message().simplified());
    }
    try {
      // Only the tool works in it.
      m_server.Execute(QStringLiteral("REVOKE ALL ON DATABASE %1 FROM PUBLIC").arg(QString::fromUtf8(QuoteIdent(m_name))));
      ConnectionString scratch = target;
      scratch.Set(QStringLiteral("dbname"), m_name);
      open(m_db, scratch);
      ensureVersionTable(m_db);
      inTransaction(m_db, [&] {
        for (const SchemaFile &file : schema)
          RunScript(m_db, file);
        applyValueChecks(m_db);
        m_db.Exec(QStringLiteral("SELECT \"sa_ClientAccess_Apply\"()"));
        m_db.Exec(QStringLiteral("SELECT \"sa_ServerGuards_Apply\"()"));
      });
    } catch (...) {
      drop();
      throw;
    }
  }
  ~DeclaredDatabase() { drop(); }
  DeclaredDatabase(const DeclaredDatabase &) = delete;
  DeclaredDatabase &operator=(const DeclaredDatabase &) = delete;
  TADOConnection &Connection() { return m_db; }

private:
  void drop() {
    m_db.Close();
    try {
      m_server.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QString::fromUtf8(QuoteIdent(m_name))));
    } catch (const EDatabaseError &e) {
      Warn(QStringLiteral("could not drop the scratch database \"%1\": %2").arg(m_name, e.Message()));
    }
  }

  QString m_name;
  TADOConnection m_server;
  TADOConnection m_db;
};

} // namespace

QString LoginName() {
  if (const passwd *user = ::getpwuid(::geteuid()))
    return QString::fromLocal8Bit(user->pw_name);
  return qEnvironmentVariable("USER");
}

void CreateDatabase(const CreateOptions &options) {
  const ConnectionString target = ConnectionString::Parse(options.connectionString);
  const QString name = target.Value(u"dbname");
  if (name.isEmpty())
    throw Exception(QStringLiteral("the connection string names no database: add dbname=NAME"));
  const QString adminName = options.admin.isEmpty() ? LoginName() : options.admin;
  // Read before anything is made, so an unreadable tree changes nothing.
  const QList<SchemaFile> schema = LoadSchemaFiles(options.sourceDir, SchemaPart::Schema);
  const QList<SchemaFile> demo =
      options.demo ? LoadSchemaFiles(options.sourceDir, SchemaPart::Demo) : QList<SchemaFile>();
  const QList<SchemaFile> steps = LoadSchemaFiles(options.sourceDir, SchemaPart::Steps);

  ConnectionString maintenance = target;
  maintenance.Set(QStringLiteral("dbname"), QStringLiteral("postgres"));
  TADOConnection server;
  open(server, maintenance);
  if (databaseExists(server, name))
    throw Exception(QStringLiteral("database \"%1\" already exists; use tavimor-db upgrade to bring it "
                                   "up to date").arg(name));
  server.Execute(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8'").arg(QString::fromUtf8(QuoteIdent(name))));
  Say(QStringLiteral("Created database \"%1\".").arg(name));

  try {
    TADOConnection db;
    open(db, target);
    ensureClientRole(db);
    ensureAgentRole(db);
    ensureImportRole(db);
    ensureWriterRole(db);
    ensureOwnerSeesSessions(db);
    ensureOwnerEndsSessions(db);
    ensureVersionTable(db);
    applyEach(db, schema);
    inTransaction(db, [&] {
      for (const SchemaFile &step : steps)
        recordStep(db, step);
      applyValueChecks(db);
    });
    Say(QStringLiteral("  checked numbers and texts on every column"));
    recordIdentity(db, adminName);
    applyEach(db, demo);
    if (options.linkOrganisation)
      linkAdministratorContact(db, adminName,
                               options.organisation.isEmpty() ? QStringLiteral("Our Organisation")
                                                              : options.organisation,
                               options.approvalLimit);
    if (options.serverJobs)
      createServerJobs(db);
    applyClientAccess(db);
    inTransaction(db, [&] { applyServerGuards(db); });
    Say(QStringLiteral("  guarded the owner's routines and took temporary objects from clients"));
  } catch (...) {
    // Nothing half-built stays behind.
    try {
      server.Execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                         .arg(QString::fromUtf8(QuoteIdent(name))));
    } catch (const EDatabaseError &e) {
      Warn(QStringLiteral("could not drop the unfinished database \"%1\": %2").arg(name, e.Message()));
    }
    throw;
  }
  Say(QStringLiteral("Database \"%1\" is ready at version %2.").arg(name, kVersion));
}

void UpgradeDatabase(const QString &connectionString, const QString &sourceDir) {
  const ConnectionString target = ConnectionString::Parse(connectionString);
  const QList<SchemaFile> schema = LoadSchemaFiles(sourceDir, SchemaPart::Schema);
  const QList<SchemaFile> steps = LoadSchemaFiles(sourceDir, SchemaPart::Steps);
  TADOConnection db;
  open(db, target);

  const QString name = requireTavimorDatabase(db);
  const PgResult stored = db.Exec(QStringLiteral("SELECT \"DatabaseVersion\" FROM \"Tavimor\""));
  const QString storedVersion = stored.Rows() ? text(stored, 0, 0) : QString();
  if (QVersionNumber::fromString(storedVersion) > QVersionNumber::fromString(kVersion))
    throw Exception(QStringLiteral("\"%1\" is at version %2, newer than this tool's %3; use a newer tavimor-db")
                        .arg(name, storedVersion, kVersion));

  ensureClientRole(db);
  ensureAgentRole(db);
  ensureImportRole(db);
  ensureWriterRole(db);
  ensureOwnerSeesSessions(db);
  ensureOwnerEndsSessions(db);
  Say(QStringLiteral("Upgrading database \"%1\" from version %2 to %3.").arg(name, storedVersion, kVersion));
  // The tables are brought to the shape the files declare by comparing the
  // catalogue with a database the files build afresh; table files are never
  // run again on a database that has data.
  DeclaredDatabase declared(target, schema);
  QStringList done;
  // All or nothing: a failure leaves the database as it was.
  inTransaction(db, [&] {
    done.clear();
    ensureVersionTable(db);
    const QHash<QString, QString> applied = appliedFiles(db);
    const auto dependants = dropRecordedRoutines(db);
    SchemaReconciler reconciler(db, declared.Connection());
    reconciler.AddAndWiden();
    // A data step moves values the new shape needs moved (a column split or
    // renamed, a key widened), once, between the tables' growing and their
    // narrowing.
    QStringList ran;
    for (const SchemaFile &step : steps) {
      if (applied.contains(step.name))
        continue;
      try {
        RunScript(db, step);
      } catch (const ESchemaFileError &e) {
        throw Exception(e.Message() + QStringLiteral("; the upgrade stopped there and nothing was changed"));
      }
      recordStep(db, step);
      ran << QStringLiteral("ran the data step %1").arg(step.name);
    }
    reconciler.Restrict();
    ran << bringDeclarations(db, declared.Connection());
    QByteArray routines;
    for (const SchemaFile &file : schema)
      if (file.IsFunctionFile())
        apply(db, file, routines);
    applyValueChecks(db);
    // The client's grants and row policies went with the dropped functions.
    db.Exec(QStringLiteral("SELECT \"sa_ClientAccess_Apply\"()"));
    applyServerGuards(db);
    reconciler.Finish();
    checkRecreated(db, declared.Connection(), dependants);
    const QStringList differences = reconciler.Differences();
    if (!differences.isEmpty()) {
      constexpr int kNamed = 10;
      QString list = differences.mid(0, kNamed).join(QStringLiteral("; "));
      if (differences.size() > kNamed)
        list += QStringLiteral("; and %1 more").arg(differences.size() - kNamed);
      throw Exception(QStringLiteral("\"%1\" cannot be brought to the declared schema, so nothing was changed: %2")
                          .arg(name, list));
    }
    // Every table file's shape is in the database now.
    for (const SchemaFile &file : schema)
      if (!file.IsFunctionFile())
        db.Exec(QStringLiteral("INSERT INTO \"sa_SchemaFile\" (\"FileName\", \"Checksum\", \"AppliedOn\") "
                               "VALUES ($1, $2, localtimestamp) ON CONFLICT (\"FileName\") DO UPDATE "
                               "SET \"Checksum\" = excluded.\"Checksum\", \"AppliedOn\" = excluded.\"AppliedOn\" "
                               "WHERE \"sa_SchemaFile\".\"Checksum\" IS DISTINCT FROM excluded.\"Checksum\""),
                {param(file.name), param(file.Checksum())});
    db.Exec(QStringLiteral("UPDATE \"Tavimor\" SET \"DatabaseVersion\" = $1"), {param(kVersion)});
    done = reconciler.Done() + ran;
  });
  if (done.isEmpty())
    Say(QStringLiteral("  the tables had the declared shape already; the functions were made again"));
  for (const QString &line : done)
    Say(QStringLiteral("  ") + line);
  Say(QStringLiteral("Database \"%1\" is at version %2.").arg(name, kVersion));
}

void GrantClientRole(const QString &connectionString, const QString &login) {
  TADOConnection db;
  open(db, ConnectionString::Parse(connectionString));
  const QString name = requireTavimorDatabase(db);
  const PgResult role = db.Exec(QStringLiteral("SELECT rolcanlogin, rolsuper FROM pg_roles WHERE rolname = $1"),
                                {param(login)});
  if (role.Rows() == 0)
    throw Exception(QStringLiteral("there is no server login \"%1\"; a database administrator makes it first "
                                   "(CREATE ROLE ... LOGIN)").arg(login));
  if (text(role, 0, 1) == QLatin1String("t"))
    throw Exception(QStringLiteral("\"%1\" is a superuser; the program's users log in with ordinary logins")
                        .arg(login));
  ensureClientRole(db);
  db.Execute(QStringLiteral("GRANT tavimor_client TO %1").arg(QString::fromUtf8(QuoteIdent(login))));
  if (text(role, 0, 0) != QLatin1String("t"))
    Warn(QStringLiteral("\"%1\" cannot log in to the server yet (ALTER ROLE ... LOGIN)").arg(login));
  Say(QStringLiteral("\"%1\" may now use the program on \"%2\" and the server's other Tavimor databases; "
                     "the program asks for the user's own name and password at login.")
          .arg(login, name));
}

void GrantAgentRole(const QString &connectionString, const QString &login) {
  TADOConnection db;
  open(db, ConnectionString::Parse(connectionString));
  const QString name = requireTavimorDatabase(db);
  const PgResult role = db.Exec(
      QStringLiteral("SELECT r.rolcanlogin, r.rolsuper OR r.rolbypassrls, "
                     "pg_has_role(r.oid, (SELECT c.relowner FROM pg_class c WHERE c.oid = 'public.\"sa_Session\"'::regclass), "
                     "'USAGE') FROM pg_roles r WHERE r.rolname = $1"),
      {param(login)});
  if (role.Rows() == 0) {
    // Made here when the tool's login may make roles (a private server).
    try {
      db.Execute(QStringLiteral("CREATE ROLE %1 LOGIN").arg(QString::fromUtf8(QuoteIdent(login))));
    } catch (const EDatabaseError &) {
      throw Exception(QStringLiteral("there is no server login \"%1\"; a database administrator makes it first "
                                     "(CREATE ROLE ... LOGIN)").arg(login));
    }
    Say(QStringLiteral("  created the server login \"%1\"").arg(login));
    GrantAgentRole(connectionString, login);
    return;
  }
  // Such a login would pass by the rights of the users the agent acts as.
  if (text(role, 0, 1) == QLatin1String("t") || text(role, 0, 2) == QLatin1String("t"))
    throw Exception(QStringLiteral("\"%1\" is a superuser or the database's owner; the agent needs a login of its "
                                   "own with no other rights").arg(login));
  ensureClientRole(db);
  ensureAgentRole(db);
  db.Execute(QStringLiteral("GRANT tavimor_agent TO %1").arg(QString::fromUtf8(QuoteIdent(login))));
  if (text(role, 0, 0) != QLatin1String("t"))
    Warn(QStringLiteral("\"%1\" cannot log in to the server yet (ALTER ROLE ... LOGIN)").arg(login));
  Say(QStringLiteral("\"%1\" may now run the server agent of \"%2\" and the server's other Tavimor databases.")
          .arg(login, name));
}
