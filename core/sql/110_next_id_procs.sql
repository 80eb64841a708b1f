-- ---------------------------------------------------------------------------
-- Key generation
-- ---------------------------------------------------------------------------

-- The next key for a name. The UPDATE takes the name's row lock, so callers
-- on any number of connections queue on it and each gets its own value. The
-- first call for a name creates its row and starts at 1, or above the keys
-- already there when the name is a table with a single integer key.
CREATE OR REPLACE FUNCTION "sa_GetNextID"(
  "IDName" varchar(128),
  "IDValue" INOUT integer DEFAULT NULL)
LANGUAGE plpgsql VOLATILE
AS $$
#variable_conflict use_column
DECLARE
  key_table regclass;
  key_column name;
  highest bigint;
BEGIN
  PERFORM "sa_RequireLogin"();
  IF coalesce("sa_GetNextID"."IDName", '') = '' THEN
    RAISE EXCEPTION 'sa_GetNextID needs the name of a key.' USING ERRCODE = '22023';
  END IF;

  UPDATE "sa_NextID" n SET "IDValue" = n."IDValue" + 1
  WHERE n."IDName" = "sa_GetNextID"."IDName"
  RETURNING n."IDValue" INTO "sa_GetNextID"."IDValue";
  IF FOUND THEN
    RETURN;
  END IF;

  -- The name is compared with the catalogue as data; only names found there
  -- are quoted into the statement below.
  SELECT c.oid::regclass, a.attname INTO key_table, key_column
  FROM pg_class c
  JOIN pg_index i ON i.indrelid = c.oid AND i.indisprimary AND i.indnatts = 1
  JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = i.indkey[0]
  WHERE c.relname = "sa_GetNextID"."IDName"
    AND c.relkind IN ('r', 'p')
    AND pg_table_is_visible(c.oid)
    AND a.atttypid IN ('smallint'::regtype, 'integer'::regtype, 'bigint'::regtype);
  IF key_table IS NOT NULL THEN
    EXECUTE format('SELECT max(%I) FROM %s', key_column, key_table) INTO highest;
  END IF;

  -- Another session may create the row first; then this one moves it on.
  INSERT INTO "sa_NextID" AS n ("IDName", "IDValue")
  VALUES ("sa_GetNextID"."IDName", greatest(highest, 0) + 1)
  ON CONFLICT ("IDName") DO UPDATE SET "IDValue" = n."IDValue" + 1
  RETURNING n."IDValue" INTO "sa_GetNextID"."IDValue";
END
$$;

COMMENT ON FUNCTION "sa_GetNextID"(varchar, integer) IS
  'The next key for a table or key name; never the same value twice for one name.';
