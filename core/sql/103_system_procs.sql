-- ---------------------------------------------------------------------------
-- System functions: database version, currency rounding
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
