// A function may read a table made after it, by a later subsystem: PL/pgSQL
// resolves the table when the function runs. Such a function guards the read
// the one way there is, "sa_HasTables" naming every such table, so that it
// does without them in a schema built without that subsystem. The functions
// and tables are read from the catalogue (a copy of a database as the tool
// creates it, so the order of their oids is the order they were made in):
// a function written later is checked the day it is written.

#include "Connection.h"
#include "LoginFixture.h"

#include <gtest/gtest.h>

namespace {

// "function: table" for every function of the schema that reads a table made
// after it without naming the table in its guard; null when there is none.
const QString kUnguardedReads = QStringLiteral(R"SQL(
WITH functions AS (
  SELECT p.oid, p.proname, p.prosrc FROM pg_proc p
  WHERE p.pronamespace = 'public'::regnamespace
    AND NOT EXISTS (SELECT 1 FROM pg_depend d WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid
                    AND d.deptype = 'e')),
-- Each quoted name a body writes, once: few of them are tables.
named AS (
  SELECT DISTINCT f.oid, m[1] AS name FROM functions f, regexp_matches(f.prosrc, '"(\w+)"', 'g') m)
SELECT string_agg(f.proname || ': ' || c.relname, ', ' ORDER BY f.proname, c.relname)
FROM functions f
JOIN named n ON n.oid = f.oid
JOIN pg_class c ON c.relname = n.name AND c.relnamespace = 'public'::regnamespace
  AND c.relkind IN ('r', 'p', 'v', 'm') AND c.oid > f.oid
WHERE f.prosrc ~* ('(from|join|into|update|table)\s+(public\.)?"' || c.relname || '"')
  AND f.prosrc !~ ('"sa_HasTables"\([^)]*''' || c.relname || '''')
)SQL");

class LaterTableGuard : public LoginFixture {};

TEST_F(LaterTableGuard, EveryFunctionThatReadsATableMadeAfterItNamesTheTableInItsGuard) {
  EXPECT_EQ(Scalar(kUnguardedReads), QStringLiteral("<null>"));
}

// The check finds such a read, whichever way the function reaches the table,
// and is satisfied by the guard alone; the guard says whether the tables are
// there. Nothing of it outlives the test's transaction.
TEST_F(LaterTableGuard, AReadOfALaterTableIsFoundUntilTheFunctionGuardsIt) {
  const auto db = Connect();
  db->BeginTrans();
  const auto scalar = [&](const QString &sql) {
    const PgResult r = db->Exec(sql);
    return r.IsNull(0, 0) ? QStringLiteral("<null>") : QString::fromUtf8(r.Value(0, 0));
  };
  db->Execute(QStringLiteral(
      "CREATE FUNCTION public.\"GuardProbe_Count\"() RETURNS bigint LANGUAGE plpgsql AS $$ "
      "BEGIN RETURN (SELECT count(*) FROM public.\"GuardProbeLater\"); END $$;"
      "CREATE FUNCTION public.\"GuardProbe_Add\"() RETURNS void LANGUAGE plpgsql AS $$ "
      "BEGIN EXECUTE 'INSERT INTO \"GuardProbeLater\" VALUES (1)'; END $$;"
      "CREATE TABLE public.\"GuardProbeLater\" (\"ID\" integer)"));
  EXPECT_EQ(scalar(kUnguardedReads), QStringLiteral("GuardProbe_Add: GuardProbeLater, GuardProbe_Count: GuardProbeLater"));

  db->Execute(QStringLiteral(
      "CREATE OR REPLACE FUNCTION public.\"GuardProbe_Count\"() RETURNS bigint LANGUAGE plpgsql AS $$ "
      "BEGIN IF NOT public.\"sa_HasTables\"('GuardProbeLater') THEN RETURN 0; END IF; "
      "RETURN (SELECT count(*) FROM public.\"GuardProbeLater\"); END $$;"));
  EXPECT_EQ(scalar(kUnguardedReads), QStringLiteral("GuardProbe_Add: GuardProbeLater"));

  EXPECT_EQ(scalar(QStringLiteral("SELECT public.\"sa_HasTables\"('GuardProbeLater', 'sa_User')::text")),
            QStringLiteral("true"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT public.\"sa_HasTables\"('GuardProbeLater', 'GuardProbeNever')::text")),
            QStringLiteral("false"));
  db->RollbackTrans();
}

} // namespace
