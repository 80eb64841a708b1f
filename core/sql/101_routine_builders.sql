-- ---------------------------------------------------------------------------
-- Builders of routine functions
--
-- Most registers need the same small functions: every row of a list table
-- for a lookup, the rows of a table for one key (a record's details, a
-- record's child rows). The schema files declare them in one line each and
-- these builders write them, so every one of them starts with the login gate,
-- refers to its parameter by name, keeps a fixed search path and follows its
-- table when columns are added. They run while a schema file is applied, as the schema's owner; the
-- database tool records the functions they make as that file's own.
-- ---------------------------------------------------------------------------

-- "t.col1, t.col2" for columns of a relation, refusing a name it lacks so a
-- typing error fails the schema file instead of every later call.
CREATE OR REPLACE FUNCTION "sa_ColumnList"(
  "Relation" regclass,
  "Columns" text[])
RETURNS text
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  listed text;
  known integer;
BEGIN
  PERFORM "sa_RequireLogin"();
  SELECT string_agg(format('t.%I', a.attname), ', ' ORDER BY c.n), count(a.attname) INTO listed, known
  FROM unnest("sa_ColumnList"."Columns") WITH ORDINALITY c(name, n)
  JOIN pg_attribute a ON a.attrelid = "sa_ColumnList"."Relation" AND a.attname = c.name
                     AND a.attnum > 0 AND NOT a.attisdropped;
  IF known = 0 OR known <> cardinality("sa_ColumnList"."Columns") THEN
    RAISE EXCEPTION '% has no columns %.', "sa_ColumnList"."Relation", "sa_ColumnList"."Columns"
      USING ERRCODE = '42703';
  END IF;
  RETURN listed;
END
$$;

COMMENT ON FUNCTION "sa_ColumnList"(regclass, text[]) IS
  'The named columns of a relation qualified by the alias t, for ORDER BY and select lists; refuses unknown ones.';

-- The type of a relation's column as a function's parameter or result
-- column takes it (without a length: a function keeps none); refuses a name
-- the relation lacks, so a typing error fails the schema file.
CREATE OR REPLACE FUNCTION "sa_ColumnType"(
  "Relation" regclass,
  "Column" text)
RETURNS text
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  column_type text;
BEGIN
  PERFORM "sa_RequireLogin"();
  SELECT format_type(a.atttypid, NULL) INTO column_type
  FROM pg_attribute a
  WHERE a.attrelid = "sa_ColumnType"."Relation" AND a.attname = "sa_ColumnType"."Column"
    AND a.attnum > 0 AND NOT a.attisdropped;
  IF column_type IS NULL THEN
    RAISE EXCEPTION '% has no column %.', "sa_ColumnType"."Relation", "sa_ColumnType"."Column"
      USING ERRCODE = '42703';
  END IF;
  RETURN column_type;
END
$$;

COMMENT ON FUNCTION "sa_ColumnType"(regclass, text) IS
  'The declared type of a relation''s column; refuses an unknown one.';

-- ===========================================================================
-- Lists that the program keeps for its whole session
--
-- A client reads each lookup list once and keeps it; a committed change to
-- a table that lists read tells every client, which forget the lists that
-- read it (the channel "tavimor_lists", the table's name as payload).
-- ===========================================================================

CREATE OR REPLACE FUNCTION "sa_ListTable_Changed"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = pg_catalog, public
AS $$
BEGIN
  PERFORM pg_catalog.pg_notify('tavimor_lists', TG_TABLE_NAME);
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "sa_ListTable_Changed"() IS
  'Tells the listening clients that a table their lookup lists read has changed.';

-- Puts the notifying triggers on a table that lookup lists read (again
-- after an upgrade dropped them with their function). A notification is a
-- cost every client and every commit shares: the server lets one notifying
-- transaction commit at a time, its disk flush included, and each client
-- reads its lists again. So an update notifies only when it changed a row
-- in a column the lists read ("Columns"; every column when none are named),
-- not for an update of a column no list shows, nor for one that changed no
-- row (a login's "reset the count where it is not 0" of the users, say).
DROP FUNCTION IF EXISTS "sa_Watch_List"(regclass);
CREATE OR REPLACE FUNCTION "sa_Watch_List"(
  "Relation" regclass,
  "Columns" text[] DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  unknown text;
  old_values text;
  new_values text;
BEGIN
  IF "sa_Watch_List"."Columns" IS NULL THEN
    old_values := 'OLD.*';
    new_values := 'NEW.*';
  ELSE
    SELECT string_agg(quote_literal(c), ', ') INTO unknown
    FROM unnest("sa_Watch_List"."Columns") c
    WHERE NOT EXISTS (SELECT 1 FROM pg_catalog.pg_attribute a
                      WHERE a.attrelid = "sa_Watch_List"."Relation" AND a.attname = c
                        AND a.attnum > 0 AND NOT a.attisdropped);
    IF unknown IS NOT NULL OR cardinality("sa_Watch_List"."Columns") = 0 THEN
      RAISE EXCEPTION '% has no column %.', "sa_Watch_List"."Relation", coalesce(unknown, 'named')
        USING ERRCODE = '42703';
    END IF;
    SELECT 'ROW(' || string_agg('OLD.' || quote_ident(c), ', ') || ')',
           'ROW(' || string_agg('NEW.' || quote_ident(c), ', ') || ')'
    INTO old_values, new_values
    FROM unnest("sa_Watch_List"."Columns") c;
  END IF;
  EXECUTE format('CREATE OR REPLACE TRIGGER "sa_ListTable_Changed" '
                 'AFTER INSERT OR DELETE OR TRUNCATE ON %s '
                 'FOR EACH STATEMENT EXECUTE FUNCTION "sa_ListTable_Changed"()', "sa_Watch_List"."Relation");
  EXECUTE format('CREATE OR REPLACE TRIGGER "sa_ListTable_RowChanged" '
                 'AFTER UPDATE ON %s FOR EACH ROW WHEN (%s IS DISTINCT FROM %s) '
                 'EXECUTE FUNCTION "sa_ListTable_Changed"()', "sa_Watch_List"."Relation", old_values, new_values);
END
$$;

COMMENT ON FUNCTION "sa_Watch_List"(regclass, text[]) IS
  'Makes a table notify the clients that keep lookup lists when it changes (updates: of the columns named).';

-- FunctionName() returning every row of Relation, inactive ones too (lookups
-- filter in the client), ordered by OrderBy.
CREATE OR REPLACE FUNCTION "sa_Define_List"(
  "FunctionName" text,
  "Relation" regclass,
  "OrderBy" text[],
  "Description" text DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  EXECUTE format(
    'CREATE OR REPLACE FUNCTION %I() RETURNS SETOF %s LANGUAGE sql STABLE '
    'SET search_path = public, pg_temp AS %L',
    "sa_Define_List"."FunctionName", "sa_Define_List"."Relation",
    format(E'\n  SELECT "sa_RequireLogin"();\n  SELECT t.* FROM %s t ORDER BY %s\n',
           "sa_Define_List"."Relation", "sa_ColumnList"("sa_Define_List"."Relation", "sa_Define_List"."OrderBy")));
  PERFORM "sa_Watch_List"("sa_Define_List"."Relation");
  EXECUTE format('COMMENT ON FUNCTION %I() IS %L', "sa_Define_List"."FunctionName",
                 coalesce("sa_Define_List"."Description",
                          format('Every row of %s, inactive ones too, by %s.', "sa_Define_List"."Relation",
                                 array_to_string("sa_Define_List"."OrderBy", ', '))));
END
$$;

COMMENT ON FUNCTION "sa_Define_List"(text, regclass, text[], text) IS
  'Writes a function listing every row of a table in a given order (lookups).';

-- FunctionName(KeyColumn) returning the rows of Relation whose KeyColumn
-- equals the argument, ordered by OrderBy (by the key column when none is
-- given): a record's details by its key, or a record's child rows by the
-- parent's key. The parameter has the column's name and type.
CREATE OR REPLACE FUNCTION "sa_Define_RowsByKey"(
  "FunctionName" text,
  "Relation" regclass,
  "KeyColumn" text,
  "OrderBy" text[] DEFAULT NULL,
  "Description" text DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  key_type constant text := "sa_ColumnType"("sa_Define_RowsByKey"."Relation", "sa_Define_RowsByKey"."KeyColumn");
BEGIN
  EXECUTE format(
    'CREATE OR REPLACE FUNCTION %I(%I %s) RETURNS SETOF %s LANGUAGE sql STABLE '
    'SET search_path = public, pg_temp AS %L',
    "sa_Define_RowsByKey"."FunctionName", "sa_Define_RowsByKey"."KeyColumn", key_type,
    "sa_Define_RowsByKey"."Relation",
    format(E'\n  SELECT "sa_RequireLogin"();\n  SELECT t.* FROM %s t WHERE t.%I = %I.%I ORDER BY %s\n',
           "sa_Define_RowsByKey"."Relation", "sa_Define_RowsByKey"."KeyColumn",
           "sa_Define_RowsByKey"."FunctionName", "sa_Define_RowsByKey"."KeyColumn",
           "sa_ColumnList"("sa_Define_RowsByKey"."Relation",
                           coalesce("sa_Define_RowsByKey"."OrderBy", ARRAY["sa_Define_RowsByKey"."KeyColumn"]))));
  EXECUTE format('COMMENT ON FUNCTION %I(%s) IS %L', "sa_Define_RowsByKey"."FunctionName", key_type,
                 coalesce("sa_Define_RowsByKey"."Description",
                          format('The rows of %s with the given %s.', "sa_Define_RowsByKey"."Relation",
                                 "sa_Define_RowsByKey"."KeyColumn")));
END
$$;

COMMENT ON FUNCTION "sa_Define_RowsByKey"(text, regclass, text, text[], text) IS
  'Writes a function returning the rows of a table with one key value (details by key, child rows by parent).';

-- ===========================================================================
-- Builders of the registers' repeated procedure shapes
--
-- A record handed to the accounting package, one value of a record by its
-- key, a task-pane tree's statuses with their counts and a page of a
-- status's records: each shape is written here once and declared in a line
-- or two where it is used. Names are identifiers whatever they hold; the
-- types follow the columns named.
-- ===========================================================================

-- FunctionName(KeyColumn, "Result", "Message") handing one record to the
-- accounting package: "WebService_QueueRequest" queues Operation for the
-- record of TableName whose KeyColumn is the argument. The table may belong
-- to a register still to come, so the key's type is given. With
-- StatusArgument the function also takes the "Status" (smallint) the
-- request carries. It runs as the owner (the requests table is closed to
-- clients); the helper checks the session user's right.
CREATE OR REPLACE FUNCTION "sa_Define_Transmission"(
  "FunctionName" text,
  "Operation" text,
  "TableName" text,
  "KeyColumn" text,
  "KeyType" regtype,
  "Description" text,
  "StatusArgument" boolean DEFAULT false)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  f constant text := "sa_Define_Transmission"."FunctionName";
  status_parameter constant text := CASE WHEN "sa_Define_Transmission"."StatusArgument"
                                         THEN ', "Status" smallint' ELSE '' END;
BEGIN
  EXECUTE format(
    'CREATE OR REPLACE FUNCTION %I(%I %s%s, "Result" INOUT integer DEFAULT NULL, '
    '"Message" INOUT varchar(4000) DEFAULT NULL) '
    'LANGUAGE sql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS %L',
    f, "sa_Define_Transmission"."KeyColumn", "sa_Define_Transmission"."KeyType", status_parameter,
    format(E'\n  SELECT "sa_RequireLogin"();\n  SELECT q."Result", q."Message"\n' ||
           E'  FROM "WebService_QueueRequest"(%L, %L, %L, %I.%I%s) q\n',
           "sa_Define_Transmission"."Operation", "sa_Define_Transmission"."TableName",
           "sa_Define_Transmission"."KeyColumn", f, "sa_Define_Transmission"."KeyColumn",
           CASE WHEN "sa_Define_Transmission"."StatusArgument" THEN format(', %I."Status"', f) ELSE '' END));
  EXECUTE format('COMMENT ON FUNCTION %I(%s%s, integer, varchar) IS %L', f, "sa_Define_Transmission"."KeyType",
                 CASE WHEN "sa_Define_Transmission"."StatusArgument" THEN ', smallint' ELSE '' END,
                 "sa_Define_Transmission"."Description");
END
$$;

COMMENT ON FUNCTION "sa_Define_Transmission"(text, text, text, text, regtype, text, boolean) IS
  'Writes a function handing one record to the accounting package.';

-- FunctionName(KeyColumn) returning ValueColumn of the row of Relation with
-- that key (null when there is none), and FunctionName(KeyColumn || 's')
-- over an array of keys returning each found key with its "Value", so that
-- a caller testing many rows reads them in one statement. The set form's
-- comment is ManyDescription followed by a pointer to the single form.
CREATE OR REPLACE FUNCTION "sa_Define_ValueByKey"(
  "FunctionName" text,
  "Relation" regclass,
  "KeyColumn" text,
  "ValueColumn" text,
  "Description" text,
  "ManyDescription" text)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  f constant text := "sa_Define_ValueByKey"."FunctionName";
  k constant text := "sa_Define_ValueByKey"."KeyColumn";
  v constant text := "sa_Define_ValueByKey"."ValueColumn";
  key_type constant text := "sa_ColumnType"("sa_Define_ValueByKey"."Relation", "sa_Define_ValueByKey"."KeyColumn");
  value_type constant text := "sa_ColumnType"("sa_Define_ValueByKey"."Relation",
                                              "sa_Define_ValueByKey"."ValueColumn");
  relation text;
BEGIN
  -- Named with its schema: the set form keeps no search path of its own.
  SELECT format('%I.%I', n.nspname, c.relname) INTO relation
  FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
  WHERE c.oid = "sa_Define_ValueByKey"."Relation";
  EXECUTE format(
    'CREATE OR REPLACE FUNCTION %I(%I %s) RETURNS %s LANGUAGE plpgsql STABLE '
    'SET search_path = public, pg_temp AS %L',
    f, k, key_type, value_type,
    format(E'\nBEGIN\n  PERFORM public."sa_RequireLogin"();\n' ||
           E'  RETURN (SELECT t.%I FROM %s t WHERE t.%I = %I.%I);\nEND\n', v, relation, k, f, k));
  EXECUTE format('COMMENT ON FUNCTION %I(%s) IS %L', f, key_type, "sa_Define_ValueByKey"."Description");
  EXECUTE format(
    'CREATE OR REPLACE FUNCTION %I(%I %s[]) RETURNS TABLE (%I %s, "Value" %s) LANGUAGE sql STABLE AS %L',
    f, k || 's', key_type, k, key_type, value_type,
    format(E'\n  SELECT public."sa_RequireLogin"();\n' ||
           E'  SELECT t.%I, t.%I FROM %s t JOIN unnest(%I.%I) AS x(id) ON t.%I = x.id;\n',
           k, v, relation, f, k || 's', k));
  EXECUTE format('COMMENT ON FUNCTION %I(%s[]) IS %L', f, key_type,
                 format('%s: see %s.', "sa_Define_ValueByKey"."ManyDescription",
                        format('%I(%s)', f, key_type)::regprocedure));
END
$$;

COMMENT ON FUNCTION "sa_Define_ValueByKey"(text, regclass, text, text, text, text) IS
  'Writes the functions returning one column of a table''s row by its key, and of many rows by theirs.';

-- FunctionName("UserID") listing the statuses of StatusRelation a task-pane
-- tree shows ("VisibleTree", not "InActive") in their order, each with its
-- key (StatusColumn), its text (TextColumn) and, as CountName, the number of
-- rows of Counted whose StatusColumn is that status. The user's key is what
-- the client sends; the lists are the same for every user.
CREATE OR REPLACE FUNCTION "sa_Define_StatusCounts"(
  "FunctionName" text,
  "StatusRelation" regclass,
  "StatusColumn" text,
  "TextColumn" text,
  "Counted" regclass,
  "CountName" text,
  "Description" text)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  status constant text := "sa_Define_StatusCounts"."StatusColumn";
  label constant text := "sa_Define_StatusCounts"."TextColumn";
BEGIN
  -- The counted rows name their status in a column of the same name.
  PERFORM "sa_ColumnType"("sa_Define_StatusCounts"."Counted", status);
  EXECUTE format(
    'CREATE OR REPLACE FUNCTION %I("UserID" bigint DEFAULT NULL) RETURNS TABLE (%I %s, %I %s, %I integer) '
    'LANGUAGE sql STABLE AS %L',
    "sa_Define_StatusCounts"."FunctionName",
    status, "sa_ColumnType"("sa_Define_StatusCounts"."StatusRelation", status),
    label, "sa_ColumnType"("sa_Define_StatusCounts"."StatusRelation", label),
    "sa_Define_StatusCounts"."CountName",
    format(E'\n  SELECT "sa_RequireLogin"();\n  SELECT s.%1$I, s.%2$I,\n' ||
           E'         (SELECT count(*) FROM %3$s i WHERE i.%1$I = s.%1$I)::integer\n' ||
           E'  FROM %4$s s\n  WHERE s."VisibleTree" AND NOT s."InActive"\n' ||
           E'  ORDER BY s."OrderNo" NULLS LAST, s.%2$I, s.%1$I\n',
           status, label, "sa_Define_StatusCounts"."Counted", "sa_Define_StatusCounts"."StatusRelation"));
  EXECUTE format('COMMENT ON FUNCTION %I(bigint) IS %L', "sa_Define_StatusCounts"."FunctionName",
                 "sa_Define_StatusCounts"."Description");
END
$$;

COMMENT ON FUNCTION "sa_Define_StatusCounts"(text, regclass, text, text, regclass, text, text) IS
  'Writes the function listing the statuses a task-pane tree shows with their record counts.';

-- FunctionName("UserID", "StatusID", "AfterID", "MaxRows") listing the rows
-- of Relation whose StatusColumn is "StatusID" by key, a page at a time:
-- those after "AfterID" (null: from the first), at most "MaxRows" (null:
-- all), each page one range of the index on status and key. A row gives
-- its key, NumberColumn, the NameColumn of the NameRelation row its
-- LinkColumn names (as NameLabel; null without one) and DateColumn.
CREATE OR REPLACE FUNCTION "sa_Define_StatusPage"(
  "FunctionName" text,
  "Relation" regclass,
  "KeyColumn" text,
  "StatusColumn" text,
  "NumberColumn" text,
  "DateColumn" text,
  "LinkColumn" text,
  "NameRelation" regclass,
  "NameKey" text,
  "NameColumn" text,
  "NameLabel" text,
  "Description" text)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  f constant text := "sa_Define_StatusPage"."FunctionName";
  r constant regclass := "sa_Define_StatusPage"."Relation";
  k constant text := "sa_Define_StatusPage"."KeyColumn";
BEGIN
  PERFORM "sa_ColumnType"(r, "sa_Define_StatusPage"."StatusColumn"),
          "sa_ColumnType"(r, "sa_Define_StatusPage"."LinkColumn"),
          "sa_ColumnType"("sa_Define_StatusPage"."NameRelation", "sa_Define_StatusPage"."NameKey");
  EXECUTE format(
    'CREATE OR REPLACE FUNCTION %I("UserID" bigint DEFAULT NULL, "StatusID" integer DEFAULT NULL, '
    '"AfterID" bigint DEFAULT NULL, "MaxRows" integer DEFAULT NULL) '
    'RETURNS TABLE (%I %s, %I %s, %I %s, %I %s) LANGUAGE sql STABLE AS %L',
    f, k, "sa_ColumnType"(r, k),
    "sa_Define_StatusPage"."NumberColumn", "sa_ColumnType"(r, "sa_Define_StatusPage"."NumberColumn"),
    "sa_Define_StatusPage"."NameLabel",
    "sa_ColumnType"("sa_Define_StatusPage"."NameRelation", "sa_Define_StatusPage"."NameColumn"),
    "sa_Define_StatusPage"."DateColumn", "sa_ColumnType"(r, "sa_Define_StatusPage"."DateColumn"),
    format(E'\n  SELECT "sa_RequireLogin"();\n  SELECT i.%2$I, i.%3$I, c.%4$I, i.%5$I\n  FROM %6$s i\n' ||
           E'  LEFT JOIN %7$s c ON c.%8$I = i.%9$I\n' ||
           E'  WHERE i.%10$I = %1$I."StatusID"\n    AND i.%2$I > coalesce(%1$I."AfterID", -2147483648)\n' ||
           E'  ORDER BY i.%2$I\n  LIMIT %1$I."MaxRows"\n',
           f, k, "sa_Define_StatusPage"."NumberColumn", "sa_Define_StatusPage"."NameColumn",
           "sa_Define_StatusPage"."DateColumn", r, "sa_Define_StatusPage"."NameRelation",
           "sa_Define_StatusPage"."NameKey", "sa_Define_StatusPage"."LinkColumn",
           "sa_Define_StatusPage"."StatusColumn"));
  EXECUTE format('COMMENT ON FUNCTION %I(bigint, integer, bigint, integer) IS %L', f,
                 "sa_Define_StatusPage"."Description");
END
$$;

COMMENT ON FUNCTION "sa_Define_StatusPage"(text, regclass, text, text, text, text, text, regclass, text, text,
                                           text, text) IS
  'Writes the function listing a page of the records of one status with their number, a linked name and a date.';

-- The tables of the core's own lookup lists (users, security levels); a
-- login's writes to its user's row change no list.
SELECT "sa_Watch_List"('"sa_User"', '{Disabled,SecurityLevel,UserID,UserName}');
SELECT "sa_Watch_List"('"sa_SecurityLevel"');

-- ===========================================================================
-- Pieces the guards and the document functions share
-- ===========================================================================

-- Refuses a declaration naming a column its table lacks, so a typing error
-- fails the schema file that makes it.
CREATE OR REPLACE FUNCTION "sa_RequireColumns"(
  "TableName" varchar(128),
  "ColumnNames" varchar(128)[])
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  missing text;
BEGIN
  SELECT string_agg(c.name, ', ') INTO missing
  FROM unnest("sa_RequireColumns"."ColumnNames") AS c(name)
  WHERE NOT EXISTS (SELECT 1 FROM pg_catalog.pg_attribute a
                    JOIN pg_catalog.pg_class t ON t.oid = a.attrelid
                    WHERE t.relnamespace = 'public'::regnamespace AND t.relkind IN ('r', 'p')
                      AND t.relname = "sa_RequireColumns"."TableName"
                      AND a.attname = c.name AND a.attnum > 0 AND NOT a.attisdropped);
  IF missing IS NOT NULL THEN
    RAISE EXCEPTION 'Table "%" has no column %.', "sa_RequireColumns"."TableName", missing;
  END IF;
END
$$;

COMMENT ON FUNCTION "sa_RequireColumns"(varchar, varchar[]) IS
  'Refuses a declaration that names a column its table lacks.';

-- Whether a trigger's change is the server's own: made as the table's owner
-- (the server's functions, the database tool) or by the server's writer in
-- one of the owner's own sessions. Runs as the trigger's caller, whose role
-- it asks about; the guards let such a change pass.
CREATE OR REPLACE FUNCTION "sa_ServerIsWriting"(
  "TableOid" oid)
RETURNS boolean
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT pg_catalog.pg_has_role(current_user, o.relowner, 'USAGE')
         OR (current_user = 'tavimor_writer' AND pg_catalog.pg_has_role(session_user, o.relowner, 'USAGE'))
  FROM pg_catalog.pg_class o WHERE o.oid = "sa_ServerIsWriting"."TableOid"
$$;

COMMENT ON FUNCTION "sa_ServerIsWriting"(oid) IS
  'Whether a change of the table is the server''s own (its owner, or the writer in an owner''s session).';

-- Refuses, with the refusal given, a session whose user lacks an action of
-- a form: the first lines of a function that acts for one form's users.
CREATE OR REPLACE FUNCTION "sa_RequireRight"(
  "FormName" varchar(200),
  "ActionName" varchar(50),
  "Refusal" text)
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_SessionHasRight"("sa_RequireRight"."FormName", "sa_RequireRight"."ActionName") THEN
    RAISE EXCEPTION '%', "sa_RequireRight"."Refusal" USING ERRCODE = 'insufficient_privilege';
  END IF;
END
$$;

COMMENT ON FUNCTION "sa_RequireRight"(varchar, varchar, text) IS
  'Refuses, with the refusal given, a user without an action of a form.';
