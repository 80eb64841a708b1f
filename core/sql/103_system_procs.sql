-- ---------------------------------------------------------------------------
-- System functions: database version, currency rounding, tables read later
--
-- How every function body refers to its parameters: qualified by the
-- function's name ("sa_User_Search"."Field1"), in SQL and PL/pgSQL bodies
-- alike, so that a parameter never collides with a column of the same name
-- and a reader never has to guess which one is meant. Columns are qualified
-- by their table's alias (u."UserID"). Lists for lookups and rows by one key
-- are not written by hand: "sa_Define_List" and "sa_Define_RowsByKey"
-- (101_routine_builders.sql) write them from a one-line declaration.
-- ---------------------------------------------------------------------------

-- The schema version the database tool recorded.
CREATE OR REPLACE FUNCTION "sa_DatabaseVersionStr"(
  "DatabaseVersion" INOUT varchar(10) DEFAULT NULL)
LANGUAGE sql STABLE
AS $$
  SELECT t."DatabaseVersion" FROM "Tavimor" t WHERE t."TavimorID" = 1
$$;

COMMENT ON FUNCTION "sa_DatabaseVersionStr"(varchar) IS
  'The version of the schema, as recorded by the database tool.';

-- Rounds an amount to whole cents. RoundingType '1' first takes any fraction
-- of a cent up, '2' down, anything else neither; the final rounding takes
-- halves away from zero, as round(numeric) does.
CREATE OR REPLACE FUNCTION "sa_RoundCurrency"(
  "Amount" numeric,
  "RoundingType" text DEFAULT NULL)
RETURNS numeric(19,4)
LANGUAGE sql IMMUTABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT round(
           CASE "sa_RoundCurrency"."RoundingType"
             WHEN '1' THEN ceiling("sa_RoundCurrency"."Amount" * 100) / 100
             WHEN '2' THEN floor("sa_RoundCurrency"."Amount" * 100) / 100
             ELSE "sa_RoundCurrency"."Amount"
           END, 2)::numeric(19,4)
$$;

COMMENT ON FUNCTION "sa_RoundCurrency"(numeric, text) IS
  'An amount rounded to cents: type 1 up, type 2 down, otherwise to the nearest (halves away from zero).';

-- Whether every named table exists. A function may read tables made after
-- it (a later subsystem's, which PL/pgSQL resolves when the function runs);
-- it asks this first, naming each of them, and does without them when they
-- are missing (a schema built without that subsystem). The one way such a
-- read is guarded: a catalogue test finds a function that reads a table
-- made after it without naming the table here.
CREATE OR REPLACE FUNCTION "sa_HasTables"(
  VARIADIC "TableNames" varchar(128)[])
RETURNS boolean
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT coalesce(bool_and(pg_catalog.to_regclass('public.' || pg_catalog.quote_ident(t.name)) IS NOT NULL), false)
  FROM unnest("sa_HasTables"."TableNames") AS t(name)
$$;

COMMENT ON FUNCTION "sa_HasTables"(varchar[]) IS
  'Whether every named table exists: the guard of a function that reads tables made after it.';
