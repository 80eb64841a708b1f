-- ---------------------------------------------------------------------------
-- Declaring and enforcing the columns only the server's functions write
--
-- Made again by the function files on every create and upgrade, so this
-- file, applied before them, starts from none and takes the guards away.
-- ---------------------------------------------------------------------------

DELETE FROM "sa_ServerOwnedColumn";

DO $$
DECLARE
  t regclass;
BEGIN
  FOR t IN SELECT g.tgrelid::regclass FROM pg_catalog.pg_trigger g
           JOIN pg_catalog.pg_class c ON c.oid = g.tgrelid
           WHERE g.tgname = '0_ServerOwnedColumns' AND c.relnamespace = 'public'::regnamespace LOOP
    EXECUTE format('DROP TRIGGER "0_ServerOwnedColumns" ON %s', t);
  END LOOP;
END
$$;

-- The company contact of the session's user; null for a user without one
-- and before login.
CREATE OR REPLACE FUNCTION "sa_SessionContactID"()
RETURNS integer
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN (SELECT u."CompanyContactID" FROM public."sa_User" u WHERE u."UserID" = public."sa_SessionUserID"());
END
$$;

COMMENT ON FUNCTION "sa_SessionContactID"() IS 'The company contact of the session''s user.';

-- The row trigger of a table with server-owned columns. Its arguments are
-- the declared columns in threes (column, what an insert may hold, the
-- value). It runs as the caller: the table's owner is the server's own
-- functions (and the database tool) and passes; anyone else may not change
-- such a column, nor insert it with a value of its own choosing.
CREATE OR REPLACE FUNCTION "sa_ServerOwned_Check"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
DECLARE
  new_row jsonb;
  old_row jsonb;
  fill jsonb := '{}';
  i integer := 0;
  col text;
  rule text;
  given jsonb;
  mine jsonb;
BEGIN
  IF public."sa_ServerIsWriting"(TG_RELID) THEN
    RETURN NEW;
  END IF;
  new_row := pg_catalog.to_jsonb(NEW);
  IF TG_OP = 'UPDATE' THEN
    old_row := pg_catalog.to_jsonb(OLD);
  END IF;
  WHILE i + 2 < TG_NARGS LOOP
    col := TG_ARGV[i];
    rule := TG_ARGV[i + 1];
    given := new_row -> col;
    IF TG_OP = 'UPDATE' THEN
      IF given IS DISTINCT FROM old_row -> col THEN
        RAISE EXCEPTION '"%" of "%" is changed only by the program''s own functions.', col, TG_TABLE_NAME
          USING ERRCODE = '42501';
      END IF;
    ELSIF rule = 'value' THEN
      IF given <> 'null'::jsonb AND given IS DISTINCT FROM TG_ARGV[i + 2]::jsonb THEN
        RAISE EXCEPTION '"%" of "%" is set only by the program''s own functions.', col, TG_TABLE_NAME
          USING ERRCODE = '42501';
      END IF;
    ELSIF rule IN ('session user', 'session contact') THEN
      mine := pg_catalog.to_jsonb(CASE rule WHEN 'session user' THEN public."sa_SessionUserID"()::bigint
                                            ELSE public."sa_SessionContactID"()::bigint END);
      IF given = 'null'::jsonb THEN
        fill := fill || pg_catalog.jsonb_build_object(col, mine);
      ELSIF given IS DISTINCT FROM mine THEN
        RAISE EXCEPTION '"%" of "%" can only name the user who makes it.', col, TG_TABLE_NAME
          USING ERRCODE = '42501';
      END IF;
    END IF;
    i := i + 3;
  END LOOP;
  IF fill <> '{}'::jsonb THEN
    NEW := pg_catalog.jsonb_populate_record(NEW, fill);
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "sa_ServerOwned_Check"() IS
  'Refuses a client''s insert or update of the columns only the server''s functions write.';

-- Declares columns of a table only the server's functions write, with what
-- a client's insert may hold in them ("OnInsert", "InsertValue": see the
-- table), and puts the table's trigger in place. Its name sorts before the
-- tables' own triggers, which may set such columns themselves as a
-- consequence of what the client changed.
CREATE OR REPLACE FUNCTION "sa_Declare_ServerOwnedColumns"(
  "TableName" varchar(128),
  "OnInsert" varchar(20),
  "InsertValue" jsonb,
  VARIADIC "ColumnNames" varchar(128)[])
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  args text;
BEGIN
  PERFORM public."sa_RequireColumns"("sa_Declare_ServerOwnedColumns"."TableName",
                                     "sa_Declare_ServerOwnedColumns"."ColumnNames");
  INSERT INTO public."sa_ServerOwnedColumn" AS s ("TableName", "ColumnName", "OnInsert", "InsertValue")
  SELECT "sa_Declare_ServerOwnedColumns"."TableName", c.name, "sa_Declare_ServerOwnedColumns"."OnInsert",
         "sa_Declare_ServerOwnedColumns"."InsertValue"
  FROM unnest("sa_Declare_ServerOwnedColumns"."ColumnNames") AS c(name)
  ON CONFLICT ON CONSTRAINT "sa_ServerOwnedColumn_pkey"
  DO UPDATE SET "OnInsert" = EXCLUDED."OnInsert", "InsertValue" = EXCLUDED."InsertValue";
  SELECT string_agg(format('%L, %L, %L', s."ColumnName", s."OnInsert", coalesce(s."InsertValue", 'null'::jsonb)::text),
                    ', ' ORDER BY s."ColumnName")
  INTO args
  FROM public."sa_ServerOwnedColumn" s WHERE s."TableName" = "sa_Declare_ServerOwnedColumns"."TableName";
  EXECUTE format('CREATE OR REPLACE TRIGGER "0_ServerOwnedColumns" BEFORE INSERT OR UPDATE ON public.%I '
                 'FOR EACH ROW EXECUTE FUNCTION public."sa_ServerOwned_Check"(%s)',
                 "sa_Declare_ServerOwnedColumns"."TableName", args);
END
$$;

COMMENT ON FUNCTION "sa_Declare_ServerOwnedColumns"(varchar, varchar, jsonb, varchar[]) IS
  'Declares columns only the server''s functions write, and what a client''s insert may hold in them.';
