-- ---------------------------------------------------------------------------
-- Record-form search: definitions, result layouts and the filter builder
--
-- Search procedures receive the panel's filter rows as parameters. They
-- never splice a value into SQL: "sa_Search_Filter" checks each chosen
-- field against the form's definition and the searched relation, quotes
-- it, and hands back a condition whose values are parameters $1 to $6.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Definitions
-- ===========================================================================

CREATE OR REPLACE FUNCTION "sa_SearchForm_Detail_ByFormCaption"(
  "FormCaption" varchar(255))
RETURNS TABLE ("FormID" integer, "ProcName" varchar, "SearchOnOpen" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT f."FormID", f."ProcName", f."SearchOnOpen"
  FROM "sa_SearchForm" f
  WHERE f."FormCaption" = "sa_SearchForm_Detail_ByFormCaption"."FormCaption"
$$;

COMMENT ON FUNCTION "sa_SearchForm_Detail_ByFormCaption"(varchar) IS
  'The search procedure of a form and whether it searches on open.';

CREATE OR REPLACE FUNCTION "sa_Search_GetSearchFields_ByFormCaption"(
  "FormCaption" varchar(255))
RETURNS TABLE ("SearchID" bigint, "FormID" integer, "DisplayName" varchar, "ProcName" varchar,
               "FieldType" varchar, "LookupProcName" varchar, "LookupField" varchar,
               "LookupSelected" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT s."SearchID", s."FormID", s."DisplayName", s."ProcName", s."FieldType",
         s."LookupProcName", s."LookupField", s."LookupSelected"
  FROM "sa_SearchField" s
  JOIN "sa_SearchForm" f ON f."FormID" = s."FormID"
  WHERE f."FormCaption" = "sa_Search_GetSearchFields_ByFormCaption"."FormCaption"
    AND NOT s."InActive"
  ORDER BY s."SortOrder", s."SearchID"
$$;

COMMENT ON FUNCTION "sa_Search_GetSearchFields_ByFormCaption"(varchar) IS
  'The search fields of a form in panel order.';

-- ===========================================================================
-- Result layouts
-- ===========================================================================

-- A layout belongs to the session's user: "UserID" may only name that user
-- (callers pass it), and nobody stores or reads another user's layouts.
CREATE OR REPLACE FUNCTION "sa_Search_UpdateSelectedString_ForUserID"(
  "UserID" bigint,
  "FormID" integer,
  "SelectedString" varchar(6000))
RETURNS void
LANGUAGE sql VOLATILE
AS $$
  SELECT "sa_RequireLogin"();
  INSERT INTO "sa_SearchSelectedString" AS s ("UserID", "FormID", "SelectedString")
  VALUES ("sa_Session_RequireOwnUser"("sa_Search_UpdateSelectedString_ForUserID"."UserID"),
          "sa_Search_UpdateSelectedString_ForUserID"."FormID",
          "sa_Search_UpdateSelectedString_ForUserID"."SelectedString")
  ON CONFLICT ("UserID", "FormID") DO UPDATE SET "SelectedString" = excluded."SelectedString"
$$;

COMMENT ON FUNCTION "sa_Search_UpdateSelectedString_ForUserID"(bigint, integer, varchar) IS
  'Stores a user''s result-grid layout of a search form.';

CREATE OR REPLACE FUNCTION "sa_Search_SelectedString_ForUserID"(
  "FormID" integer,
  "UserID" bigint)
RETURNS TABLE ("SelectedString" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT s."SelectedString" FROM "sa_SearchSelectedString" s
  WHERE s."FormID" = "sa_Search_SelectedString_ForUserID"."FormID"
    AND s."UserID" = "sa_Session_RequireOwnUser"("sa_Search_SelectedString_ForUserID"."UserID")
$$;

COMMENT ON FUNCTION "sa_Search_SelectedString_ForUserID"(integer, bigint) IS
  'A user''s result-grid layout of a search form; no row when none is stored.';

-- The result columns of a form for a user without a layout of their own,
-- widths in characters; no row when the form has none.
CREATE OR REPLACE FUNCTION "sa_Search_DefaultSelectedString_ByFormID"(
  "FormID" integer)
RETURNS TABLE ("SelectedString" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT f."SelectedString" FROM "sa_SearchForm" f
  WHERE f."FormID" = "sa_Search_DefaultSelectedString_ByFormID"."FormID"
    AND coalesce(f."SelectedString", '') <> ''
$$;

COMMENT ON FUNCTION "sa_Search_DefaultSelectedString_ByFormID"(integer) IS
  'A form''s default result columns, for users who have no layout of their own.';

-- A client sees and writes only its own user's layouts, whatever statement
-- it sends; the functions above say so in words. A row without a user is
-- left to the key, which refuses it in its own words.
DROP POLICY IF EXISTS "sa_SearchSelectedString_Own" ON "sa_SearchSelectedString";
CREATE POLICY "sa_SearchSelectedString_Own" ON "sa_SearchSelectedString" AS RESTRICTIVE TO tavimor_client
USING ("UserID" = "sa_SessionUserID"())
WITH CHECK ("UserID" IS NULL OR "UserID" = "sa_SessionUserID"());

-- Another user's layouts are deleted only by one who may maintain users.
CREATE OR REPLACE FUNCTION "sa_User_DeleteUserSearchSelectedString_ForUserID"(
  "UserID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  PERFORM "sa_Session_RequireUserAccess"("sa_User_DeleteUserSearchSelectedString_ForUserID"."UserID");
  DELETE FROM "sa_SearchSelectedString" s
  WHERE s."UserID" = "sa_User_DeleteUserSearchSelectedString_ForUserID"."UserID";
END
$$;

COMMENT ON FUNCTION "sa_User_DeleteUserSearchSelectedString_ForUserID"(bigint) IS
  'Deletes every result-grid layout of a user.';

-- ===========================================================================
-- Helpers of the search procedures
-- ===========================================================================

-- A text as a LIKE pattern that matches exactly that text.
CREATE OR REPLACE FUNCTION "sa_Search_LikeEscape"(
  "Value" text)
RETURNS text
LANGUAGE sql IMMUTABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT replace(replace(replace("sa_Search_LikeEscape"."Value", '\', '\\'), '%', '\%'), '_', '\_')
$$;

COMMENT ON FUNCTION "sa_Search_LikeEscape"(text) IS
  'Escapes the LIKE wildcards and the escape character of a searched text.';

-- How many rows a search returns: the option MaxSearchResults; null (all)
-- when it is not a positive number.
CREATE OR REPLACE FUNCTION "sa_Search_MaxResults"()
RETURNS integer
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT nullif(greatest(p."MaxSearchResults", 0), 0) FROM "Plendrik" p WHERE p."PlendrikID" = 1
$$;

COMMENT ON FUNCTION "sa_Search_MaxResults"() IS
  'The row limit of searches (option MaxSearchResults); null for no limit.';

-- Whether a text has the shape given and is a real date (and time).
CREATE OR REPLACE FUNCTION "sa_Search_IsTimestamp"(
  "Value" text,
  "Shape" text)
RETURNS boolean
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  IF "sa_Search_IsTimestamp"."Value" !~ "sa_Search_IsTimestamp"."Shape" THEN
    RETURN false;
  END IF;
  PERFORM "sa_Search_IsTimestamp"."Value"::timestamp;
  RETURN true;
EXCEPTION WHEN data_exception THEN
  RETURN false;
END
$$;

COMMENT ON FUNCTION "sa_Search_IsTimestamp"(text, text) IS
  'True when a text matches the pattern and reads as a date or date and time.';

-- The condition of up to three filter rows over a relation searched as "t".
-- Field n's values travel as parameters $(2n-1) and $(2n) of the returned
-- "Args"; callers run their query with
--   EXECUTE ... USING a[1], a[2], a[3], a[4], a[5], a[6].
-- Texts compare without regard to case, all as lower(column::text):
-- starts-with and equality on an index of it with text_pattern_ops,
-- ends-with and contains on a trigram index of it. Numbers and dates
-- compare the column itself with values of its type (a date as the range
-- of its day), so that its key or index serves them. Without "InActive" rows whose InActive is set are left out; a
-- boolean flag is tested as itself, which the planner estimates from its
-- statistics (a text cast of it hides them). "IndexOrder" is the ORDER BY
-- item that the first starts-with row's prefix index delivers in order, so
-- that a search stops at its limit however many rows match; null without one.
-- "IndexText" is that field's compared expression. A text taken from a
-- joined row (a job's client's name) names in "IndexGroup" the column of the
-- joined row's key (the field's "GroupField"), by which "sa_Search_Query"
-- lists the rows of one joined row together; null for any other.
CREATE OR REPLACE FUNCTION "sa_Search_Filter"(
  "FormCaption" varchar,
  "Source" regclass,
  "Field1" varchar, "Field1Condition" varchar, "Field1Value1" varchar, "Field1Value2" varchar,
  "Field2" varchar, "Field2Condition" varchar, "Field2Value1" varchar, "Field2Value2" varchar,
  "Field3" varchar, "Field3Condition" varchar, "Field3Value1" varchar, "Field3Value2" varchar,
  "InActive" boolean,
  "WhereClause" INOUT text DEFAULT NULL,
  "Args" INOUT text[] DEFAULT NULL,
  "IndexOrder" INOUT text DEFAULT NULL,
  "IndexText" INOUT text DEFAULT NULL,
  "IndexGroup" INOUT text DEFAULT NULL)
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  fields varchar[] := ARRAY["sa_Search_Filter"."Field1", "sa_Search_Filter"."Field2", "sa_Search_Filter"."Field3"];
  conds varchar[] := ARRAY["sa_Search_Filter"."Field1Condition", "sa_Search_Filter"."Field2Condition",
                           "sa_Search_Filter"."Field3Condition"];
  firsts varchar[] := ARRAY["sa_Search_Filter"."Field1Value1", "sa_Search_Filter"."Field2Value1",
                            "sa_Search_Filter"."Field3Value1"];
  seconds varchar[] := ARRAY["sa_Search_Filter"."Field1Value2", "sa_Search_Filter"."Field2Value2",
                             "sa_Search_Filter"."Field3Value2"];
  parts text[] := '{}';
  args text[] := ARRAY[NULL, NULL, NULL, NULL, NULL, NULL]::text[];
  field_type text;
  group_field text;
  col text;
  cond integer;
  p1 integer;
  p2 integer;
  v1 text;
  v2 text;
  op text;
  inactive_type regtype;
  col_type regtype;
  whole boolean;
  typed boolean;
  lhs text;
  lo text;
  hi text;
BEGIN
  PERFORM "sa_RequireLogin"();
  "sa_Search_Filter"."IndexOrder" := NULL;
  "sa_Search_Filter"."IndexText" := NULL;
  "sa_Search_Filter"."IndexGroup" := NULL;
  FOR i IN 1..3 LOOP
    CONTINUE WHEN coalesce(fields[i], '') = '';
    SELECT lower(s."FieldType"), s."GroupField" INTO field_type, group_field
    FROM "sa_SearchField" s JOIN "sa_SearchForm" f ON f."FormID" = s."FormID"
    WHERE f."FormCaption" = "sa_Search_Filter"."FormCaption" AND s."ProcName" = fields[i];
    IF NOT FOUND THEN
      RAISE EXCEPTION 'The search field "%" is not defined for the form "%".',
        fields[i], "sa_Search_Filter"."FormCaption" USING ERRCODE = '42703';
    END IF;
    SELECT a.atttypid::regtype INTO col_type FROM pg_attribute a
    WHERE a.attrelid = "sa_Search_Filter"."Source" AND a.attname = fields[i]
      AND a.attnum > 0 AND NOT a.attisdropped;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'The search field "%" is not a column of %.',
        fields[i], "sa_Search_Filter"."Source" USING ERRCODE = '42703';
    END IF;
    -- A password hash is never searched: the rows found would tell it a
    -- character at a time.
    IF fields[i] = 'Password' THEN
      RAISE EXCEPTION 'The search field "%" cannot be searched.', fields[i] USING ERRCODE = '42501';
    END IF;

    col := format('t.%I', fields[i]);
    cond := CASE WHEN conds[i] ~ '^\s*[0-9]\s*$' THEN conds[i]::integer ELSE 0 END;
    p1 := 2 * i - 1;
    p2 := 2 * i;
    v1 := firsts[i];
    v2 := seconds[i];

    IF field_type = 'string' THEN
      CONTINUE WHEN v1 IS NULL;
      CASE cond
        WHEN 0 THEN
          parts := parts || format('lower(%s::text) LIKE $%s', col, p1);
          args[p1] := "sa_Search_LikeEscape"(lower(v1)) || '%';
          -- text_pattern_ops orders by ~<~, not by the collation's <.
          IF "sa_Search_Filter"."IndexOrder" IS NULL THEN
            "sa_Search_Filter"."IndexText" := format('lower(%s::text)', col);
            "sa_Search_Filter"."IndexOrder" := "sa_Search_Filter"."IndexText" || ' USING ~<~';
            IF group_field IS NOT NULL THEN
              "sa_Search_Filter"."IndexGroup" := "sa_ColumnList"("sa_Search_Filter"."Source", ARRAY[group_field]);
            END IF;
          END IF;
        -- Ends-with and contains compare the expression the starts-with
        -- and equality conditions compare, which a trigram index holds.
        WHEN 1 THEN
          parts := parts || format('lower(%s::text) LIKE $%s', col, p1);
          args[p1] := '%' || "sa_Search_LikeEscape"(lower(v1));
        WHEN 2 THEN
          parts := parts || format('lower(%s::text) LIKE $%s', col, p1);
          args[p1] := '%' || "sa_Search_LikeEscape"(lower(v1)) || '%';
        ELSE
          parts := parts || format('lower(%s::text) = $%s', col, p1);
          args[p1] := lower(v1);
      END CASE;

    ELSIF field_type IN ('number', 'date', 'datetime') THEN
      CONTINUE WHEN v1 IS NULL AND v2 IS NULL;
      FOREACH op IN ARRAY ARRAY[v1, v2] LOOP
        CONTINUE WHEN op IS NULL;
        IF field_type = 'number' AND op !~ '^\s*[-+]?([0-9]+(\.[0-9]*)?|\.[0-9]+)\s*$' THEN
          RAISE EXCEPTION '''%'' is not a valid number.', op USING ERRCODE = '22P02';
        ELSIF field_type = 'date' AND NOT "sa_Search_IsTimestamp"(op, '^[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}$') THEN
          RAISE EXCEPTION '''%'' is not a valid date.', op USING ERRCODE = '22007';
        ELSIF field_type = 'datetime'
              AND NOT "sa_Search_IsTimestamp"(op, '^[0-9]{4}-[0-9]{1,2}-[0-9]{1,2} [0-9]{1,2}:[0-9]{1,2}$') THEN
          RAISE EXCEPTION '''%'' is not a valid date and time.', op USING ERRCODE = '22007';
        END IF;
      END LOOP;
      args[p1] := v1;
      args[p2] := v2;
      -- The column itself is compared, with values of its own type, so that
      -- its index (a key's, a date's) serves the condition: a cast of the
      -- column would hide it. A date is the range of its day.
      IF field_type = 'number' AND col_type IN ('smallint'::regtype, 'integer'::regtype, 'bigint'::regtype) THEN
        -- Whole numbers: a bound with a fraction moves to the whole number
        -- inside it; an equality with a fraction finds nothing.
        whole := true;
        FOREACH op IN ARRAY ARRAY[v1, v2] LOOP
          CONTINUE WHEN op IS NULL;
          whole := whole AND abs(op::numeric) < 1e18;
        END LOOP;
        IF whole THEN
          IF cond = 3 THEN
            IF v1 IS NOT NULL THEN
              parts := parts || format('%s >= $%s::bigint', col, p1);
              args[p1] := ceil(v1::numeric)::bigint::text;
            END IF;
            IF v2 IS NOT NULL THEN
              parts := parts || format('%s <= $%s::bigint', col, p2);
              args[p2] := floor(v2::numeric)::bigint::text;
            END IF;
          ELSIF v1 IS NOT NULL THEN
            CASE cond
              WHEN 1 THEN
                parts := parts || format('%s > $%s::bigint', col, p1);
                args[p1] := floor(v1::numeric)::bigint::text;
              WHEN 2 THEN
                parts := parts || format('%s < $%s::bigint', col, p1);
                args[p1] := ceil(v1::numeric)::bigint::text;
              ELSE
                IF v1::numeric = trunc(v1::numeric) THEN
                  parts := parts || format('%s = $%s::bigint', col, p1);
                  args[p1] := v1::numeric::bigint::text;
                ELSE
                  parts := parts || 'false'::text;
                END IF;
            END CASE;
          END IF;
          CONTINUE;
        END IF;
      END IF;
      typed := CASE field_type
                 WHEN 'number' THEN col_type IN ('numeric'::regtype, 'real'::regtype, 'double precision'::regtype)
                 WHEN 'date' THEN col_type IN ('date'::regtype, 'timestamp without time zone'::regtype,
                                               'timestamp with time zone'::regtype)
                 ELSE col_type IN ('timestamp without time zone'::regtype, 'timestamp with time zone'::regtype) END;
      IF typed THEN
        lhs := col;
        IF field_type = 'number' THEN
          lo := format('$%%s::%s', col_type);
          hi := lo;
        ELSIF field_type = 'date' THEN
          lo := format('($%%s::date)::%s', col_type);
          hi := format('($%%s::date + 1)::%s', col_type);
        ELSE
          lo := format('(to_timestamp($%%s, ''YYYY-MM-DD HH24:MI'')::timestamp)::%s', col_type);
          hi := lo;
        END IF;
      ELSE
        -- A column of another type is read as the search type.
        lhs := CASE field_type WHEN 'number' THEN col || '::numeric'
                               WHEN 'date' THEN col || '::date'
                               ELSE col || '::timestamp' END;
        lo := CASE field_type WHEN 'number' THEN '$%s::numeric'
                              WHEN 'date' THEN '$%s::date'
                              ELSE 'to_timestamp($%s, ''YYYY-MM-DD HH24:MI'')::timestamp' END;
        hi := CASE field_type WHEN 'date' THEN '($%s::date + 1)' ELSE lo END;
      END IF;
      IF field_type = 'date' THEN
        -- On a day: from its start up to the next day's.
        IF cond = 3 THEN
          IF v1 IS NOT NULL THEN parts := parts || format('%s >= %s', lhs, format(lo, p1)); END IF;
          IF v2 IS NOT NULL THEN parts := parts || format('%s < %s', lhs, format(hi, p2)); END IF;
        ELSIF v1 IS NOT NULL THEN
          CASE cond
            WHEN 1 THEN parts := parts || format('%s >= %s', lhs, format(hi, p1));
            WHEN 2 THEN parts := parts || format('%s < %s', lhs, format(lo, p1));
            ELSE parts := parts || format('%s >= %s', lhs, format(lo, p1))
                                || format('%s < %s', lhs, format(hi, p1));
          END CASE;
        END IF;
      ELSIF cond = 3 THEN
        IF v1 IS NOT NULL THEN parts := parts || format('%s >= %s', lhs, format(lo, p1)); END IF;
        IF v2 IS NOT NULL THEN parts := parts || format('%s <= %s', lhs, format(lo, p2)); END IF;
      ELSIF v1 IS NOT NULL THEN
        parts := parts || format('%s %s %s', lhs, CASE cond WHEN 1 THEN '>' WHEN 2 THEN '<' ELSE '=' END,
                                 format(lo, p1));
      END IF;

    ELSIF field_type = 'bit' THEN
      CONTINUE WHEN v1 IS NULL;
      parts := parts || format('%s::boolean = ($%s = ''1'')', col, p1);
      args[p1] := v1;

    ELSIF field_type = 'lookup' THEN
      CONTINUE WHEN v1 IS NULL;
      args[p1] := v1;
      IF cond = 1 THEN
        parts := parts || format('%s::text IS DISTINCT FROM $%s', col, p1);
      ELSIF col_type IN ('smallint'::regtype, 'integer'::regtype, 'bigint'::regtype)
            AND v1 ~ '^[-+]?[0-9]{1,18}$' THEN
        -- The key of the list's row, compared as the column's own type.
        parts := parts || format('%s = $%s::bigint', col, p1);
      ELSIF col_type IN ('text'::regtype, 'character varying'::regtype) THEN
        parts := parts || format('%s = $%s', col, p1);
      ELSE
        parts := parts || format('%s::text = $%s', col, p1);
      END IF;

    ELSE
      RAISE EXCEPTION 'Unknown Field Type: %', field_type USING ERRCODE = '22023';
    END IF;
  END LOOP;

  SELECT a.atttypid::regtype INTO inactive_type FROM pg_attribute a
  WHERE a.attrelid = "sa_Search_Filter"."Source" AND a.attname = 'InActive'
    AND a.attnum > 0 AND NOT a.attisdropped;
  IF NOT coalesce("sa_Search_Filter"."InActive", false) AND inactive_type IS NOT NULL THEN
    parts := parts || CASE WHEN inactive_type = 'boolean'::regtype
                           THEN 't."InActive" IS NOT TRUE'
                           ELSE 'coalesce(t."InActive"::text, ''false'') IN (''false'', ''0'')' END;
  END IF;

  "sa_Search_Filter"."WhereClause" :=
    CASE WHEN cardinality(parts) = 0 THEN 'true' ELSE array_to_string(parts, ' AND ') END;
  "sa_Search_Filter"."Args" := args;
END
$$;

COMMENT ON FUNCTION "sa_Search_Filter"(varchar, regclass, varchar, varchar, varchar, varchar, varchar, varchar,
                                       varchar, varchar, varchar, varchar, varchar, varchar, boolean, text, text[],
                                       text, text, text) IS
  'The checked, quoted condition of a search panel''s filter rows over a relation aliased t, with its parameter values.';

-- The select list of a search over "Source": every column in its order,
-- those "Columns" does not name (when given) as typed nulls.
CREATE OR REPLACE FUNCTION "sa_Search_Listed"(
  "Source" regclass,
  "Columns" text[])
RETURNS text
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT string_agg(CASE WHEN "sa_Search_Listed"."Columns" IS NULL OR a.attname = ANY ("sa_Search_Listed"."Columns")
                         THEN format('t.%I', a.attname)
                         ELSE format('NULL::%s AS %I', format_type(a.atttypid, a.atttypmod), a.attname) END,
                    ', ' ORDER BY a.attnum)
  FROM pg_attribute a
  WHERE a.attrelid = "sa_Search_Listed"."Source" AND a.attnum > 0 AND NOT a.attisdropped
$$;

COMMENT ON FUNCTION "sa_Search_Listed"(regclass, text[]) IS
  'The select list of a search over a relation aliased t: its columns, those not named as nulls.';

-- The statement of a search over the table or view "Source" and the values
-- of its parameters $1 to $6: the rows that pass up to three filter rows
-- (built by "sa_Search_Filter", the form's definition naming the fields)
-- and, unless "InActive", are active; ordered by the columns "OrderBy"
-- names (after the starts-with field, when there is one, whose index then
-- serves filter and order) and at most "sa_Search_MaxResults" of them.
-- The statement yields every column of the source in its order, but reads
-- only those "Columns" names (all when null) and gives null for the rest:
-- a search that lists a few columns can then be answered from an index
-- that holds them, without visiting the table's rows. "IndexOrdered" tells
-- whether the starts-with field's index delivers the order.
-- A starts-with field whose text comes from a joined row ("IndexGroup" of
-- "sa_Search_Filter") lists by the text, then by the joined row's key, then
-- by "OrderBy": the rows of two joined rows of the same text (two clients of
-- one name) come one joined row's after the other's. Sorting the rows by
-- text and "OrderBy" would read all rows of the first text found before the
-- first came out (every job of a client). Instead the joined rows found are
-- walked in order, each found from the last by the text's index, and each
-- one's rows read in order from an index of the key and "OrderBy", up to the
-- limit: a nested loop over the joined rows, which come in order, keeps
-- their order. "Grouped" tells that the statement has this shape: it is run
-- without sequential scans (see "sa_Search_RunGrouped").
CREATE OR REPLACE FUNCTION "sa_Search_Query"(
  "Source" regclass,
  "FormCaption" varchar,
  "OrderBy" text[],
  "Field1" varchar, "Field1Value1" varchar, "Field1Value2" varchar, "Field1Condition" varchar,
  "Field2" varchar, "Field2Value1" varchar, "Field2Value2" varchar, "Field2Condition" varchar,
  "Field3" varchar, "Field3Value1" varchar, "Field3Value2" varchar, "Field3Condition" varchar,
  "InActive" boolean,
  "Columns" text[] DEFAULT NULL,
  "Statement" INOUT text DEFAULT NULL,
  "Args" INOUT text[] DEFAULT NULL,
  "IndexOrdered" INOUT boolean DEFAULT NULL,
  "Grouped" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  ordering text;
  listed text;
  max_rows text;
  f record;
BEGIN
  PERFORM "sa_RequireLogin"();
  max_rows := coalesce("sa_Search_MaxResults"()::text, 'ALL');
  ordering := "sa_ColumnList"("sa_Search_Query"."Source", "sa_Search_Query"."OrderBy");
  IF "sa_Search_Query"."Columns" IS NOT NULL THEN
    -- Refuses names the source does not have.
    PERFORM "sa_ColumnList"("sa_Search_Query"."Source", "sa_Search_Query"."Columns");
  END IF;
  listed := "sa_Search_Listed"("sa_Search_Query"."Source", "sa_Search_Query"."Columns");
  SELECT * INTO f FROM "sa_Search_Filter"("sa_Search_Query"."FormCaption", "sa_Search_Query"."Source",
    "sa_Search_Query"."Field1", "sa_Search_Query"."Field1Condition",
    "sa_Search_Query"."Field1Value1", "sa_Search_Query"."Field1Value2",
    "sa_Search_Query"."Field2", "sa_Search_Query"."Field2Condition",
    "sa_Search_Query"."Field2Value1", "sa_Search_Query"."Field2Value2",
    "sa_Search_Query"."Field3", "sa_Search_Query"."Field3Condition",
    "sa_Search_Query"."Field3Value1", "sa_Search_Query"."Field3Value2",
    "sa_Search_Query"."InActive");
  IF f."IndexGroup" IS NULL THEN
    "sa_Search_Query"."Statement" := format('SELECT %s FROM %s t WHERE %s ORDER BY %s LIMIT %s',
      listed, "sa_Search_Query"."Source", f."WhereClause", concat_ws(', ', f."IndexOrder", ordering), max_rows);
  ELSE
    -- g: the joined rows (text n, key k) in order, each the first row after
    -- the last of either the same text and a greater key or a greater text;
    -- the two are looked for apart, so that each reads an index by itself.
    "sa_Search_Query"."Statement" := format(
      'WITH RECURSIVE g (n, k) AS ('
      '(SELECT %4$s, %5$s FROM %2$s t WHERE %3$s AND %5$s IS NOT NULL ORDER BY %4$s USING ~<~, %5$s LIMIT 1) '
      'UNION ALL '
      'SELECT x.n, x.k FROM g, LATERAL ('
      '(SELECT %4$s AS n, %5$s AS k FROM %2$s t WHERE %3$s AND %4$s = g.n AND %5$s > g.k ORDER BY %5$s LIMIT 1) '
      'UNION ALL '
      '(SELECT %4$s, %5$s FROM %2$s t WHERE %3$s AND %4$s ~>~ g.n AND %5$s IS NOT NULL '
      'ORDER BY %4$s USING ~<~, %5$s LIMIT 1) '
      'ORDER BY 1 USING ~<~, 2 LIMIT 1) x) '
      'SELECT r.* FROM g, LATERAL (SELECT %1$s FROM %2$s t WHERE %3$s AND %5$s = g.k ORDER BY %6$s LIMIT %7$s) r '
      'LIMIT %7$s',
      listed, "sa_Search_Query"."Source", f."WhereClause", f."IndexText", f."IndexGroup", ordering, max_rows);
  END IF;
  "sa_Search_Query"."Args" := f."Args";
  "sa_Search_Query"."IndexOrdered" := f."IndexOrder" IS NOT NULL;
  "sa_Search_Query"."Grouped" := f."IndexGroup" IS NOT NULL;
END
$$;

COMMENT ON FUNCTION "sa_Search_Query"(regclass, varchar, text[], varchar, varchar, varchar, varchar, varchar,
                                      varchar, varchar, varchar, varchar, varchar, varchar, varchar, boolean,
                                      text[], text, text[], boolean, boolean) IS
  'The checked statement of a search over a table or view, with its parameter values.';

-- Sequential scans off for the rest of the transaction when "Grouped", and
-- what the setting was, to be set back after the statement. A grouped
-- search finds the first row of each joined row with a LIMIT 1, which the
-- planner prices as a sliver of any scan: it would rather read the searched
-- table whole, kept in memory, than the key's index once per joined row,
-- and a joined row without rows (a client without jobs) then reads all of it.
CREATE OR REPLACE FUNCTION "sa_Search_RunGrouped"(
  "Grouped" boolean)
RETURNS text
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  was text;
BEGIN
  PERFORM "sa_RequireLogin"();
  IF NOT coalesce("sa_Search_RunGrouped"."Grouped", false) THEN
    RETURN NULL;
  END IF;
  was := current_setting('enable_seqscan');
  PERFORM set_config('enable_seqscan', 'off', true);
  RETURN was;
END
$$;

COMMENT ON FUNCTION "sa_Search_RunGrouped"(boolean) IS
  'Switches sequential scans off for a grouped search statement; returns the setting to restore, null when none changed.';

-- Whether the owner may find the rows of a search over "Source" for a
-- logged-in client (see "sa_Search_OwnerRows"): the client group reads the
-- relation, every table it reads is guarded for the client group by no row
-- policy but the logged-in one and, on a table read by rights, the rights
-- this session's user holds (so the client sees all its rows), and neither
-- the relation nor "Columns" reads a private column. Runs as the owner to
-- read the declarations of private columns.
CREATE OR REPLACE FUNCTION "sa_Search_OwnerMayFind"(
  "Source" regclass,
  "Columns" text[])
RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
SET plan_cache_mode = force_generic_plan
AS $$
BEGIN
  -- In PL/pgSQL with one plan for every source, so that a session plans
  -- the catalogue's query once (planning it costs ten times running it).
  PERFORM public."sa_RequireLogin"();
  RETURN (WITH RECURSIVE reads (rel, col) AS (
    SELECT "sa_Search_OwnerMayFind"."Source"::oid, NULL::smallint
    UNION
    SELECT d.refobjid, d.refobjsubid::smallint
    FROM reads r
    JOIN pg_catalog.pg_rewrite w ON w.ev_class = r.rel
    JOIN pg_catalog.pg_depend d ON d.classid = 'pg_catalog.pg_rewrite'::regclass AND d.objid = w.oid
                               AND d.refclassid = 'pg_catalog.pg_class'::regclass AND d.refobjid <> r.rel
  )
  SELECT pg_catalog.has_table_privilege('tavimor_client', "sa_Search_OwnerMayFind"."Source", 'SELECT')
     AND NOT EXISTS (
       SELECT 1 FROM reads r JOIN pg_catalog.pg_class c ON c.oid = r.rel
       WHERE c.relkind NOT IN ('r', 'p', 'v')
          OR (c.relkind = 'v' AND NOT pg_catalog.has_table_privilege('tavimor_client', c.oid, 'SELECT'))
          -- A table the client group reads whole once logged in.
          OR (c.relkind IN ('r', 'p')
              AND (NOT c.relrowsecurity
                   OR NOT pg_catalog.has_any_column_privilege('tavimor_client', c.oid, 'SELECT')
                   OR NOT EXISTS (SELECT 1 FROM pg_catalog.pg_policy p
                                  WHERE p.polrelid = c.oid AND p.polcmd IN ('r', '*')
                                    AND p.polname IN ('sa_ClientLoggedIn', 'sa_ClientBeforeLogin'))
                   OR EXISTS (SELECT 1 FROM pg_catalog.pg_policy p
                              WHERE p.polrelid = c.oid
                                AND p.polname NOT IN ('sa_ClientLoggedIn', 'sa_ClientBeforeLogin')
                                -- A policy of another role (the writer's, for the
                                -- owner's own sessions) does not bind a client.
                                AND EXISTS (SELECT 1 FROM unnest(p.polroles) g
                                            WHERE g = 0 OR pg_catalog.pg_has_role('tavimor_client', g, 'MEMBER'))
                                -- A table read by rights shows every row to a
                                -- user who holds one of them.
                                AND NOT (p.polname = 'sa_ReadByRights' AND p.polcmd = 'r'
                                         AND public."sa_TableRights_MayRead"(c.relname::varchar)))))
          -- No private column read.
          OR EXISTS (SELECT 1 FROM public."sa_PrivateColumn" pc
                     LEFT JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attname = pc."ColumnName"
                     WHERE pc."TableName" = c.relname
                       AND (r.col = 0 OR a.attnum = r.col
                            OR (r.rel = "sa_Search_OwnerMayFind"."Source"::oid
                                AND pc."ColumnName" = ANY ("sa_Search_OwnerMayFind"."Columns")))))
     -- Nor a function of the schema's, which would run as the owner too.
     AND NOT EXISTS (
       SELECT 1 FROM reads r
       JOIN pg_catalog.pg_rewrite w ON w.ev_class = r.rel
       JOIN pg_catalog.pg_depend d ON d.classid = 'pg_catalog.pg_rewrite'::regclass AND d.objid = w.oid
                                  AND d.refclassid = 'pg_catalog.pg_proc'::regclass
       JOIN pg_catalog.pg_proc f ON f.oid = d.refobjid
       WHERE f.pronamespace <> 'pg_catalog'::regnamespace));
END
$$;

COMMENT ON FUNCTION "sa_Search_OwnerMayFind"(regclass, text[]) IS
  'Whether every row of a relation is visible to this logged-in client and no private column is read to search it.';

-- Contains searches once found their keys as the owner and read the rows
-- again as the client; the owner now reads the rows ("sa_Search_OwnerRows").
DROP FUNCTION IF EXISTS "sa_Search_Keys"(regclass, varchar, text[], text, varchar, varchar, varchar, varchar,
                                         varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar,
                                         boolean);

-- The rows of a contains or ends-with search over a relation whose rows
-- every logged-in client sees, found and read as the owner. Such a
-- condition is not leakproof, so under row security the planner may not
-- read the column's statistics for a client and guesses how many rows
-- match: a guess that is far out scans a whole index in order or sorts most
-- of a table. The owner's plan knows; and the client would read the very
-- same rows and columns, so they are not read again under its policies.
-- Refused for any other relation ("sa_Search_OwnerMayFind", asked of every
-- column the rows show).
CREATE OR REPLACE FUNCTION "sa_Search_OwnerRows"(
  "RowsOf" anyelement,
  "FormCaption" varchar,
  "OrderBy" text[],
  "Field1" varchar, "Field1Value1" varchar, "Field1Value2" varchar, "Field1Condition" varchar,
  "Field2" varchar, "Field2Value1" varchar, "Field2Value2" varchar, "Field2Condition" varchar,
  "Field3" varchar, "Field3Value1" varchar, "Field3Value2" varchar, "Field3Condition" varchar,
  "InActive" boolean,
  "Columns" text[] DEFAULT NULL)
RETURNS SETOF anyelement
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  source regclass;
  shown text[];
  q record;
  seqscan text;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT t.typrelid::regclass INTO source
  FROM pg_catalog.pg_type t WHERE t.oid = pg_catalog.pg_typeof("sa_Search_OwnerRows"."RowsOf") AND t.typrelid <> 0;
  SELECT array_agg(a.attname::text) INTO shown FROM pg_catalog.pg_attribute a
  WHERE a.attrelid = source AND a.attnum > 0 AND NOT a.attisdropped
    AND ("sa_Search_OwnerRows"."Columns" IS NULL OR a.attname = ANY ("sa_Search_OwnerRows"."Columns"));
  IF source IS NULL
     OR NOT public."sa_Search_OwnerMayFind"(source,
              ARRAY["sa_Search_OwnerRows"."Field1", "sa_Search_OwnerRows"."Field2",
                    "sa_Search_OwnerRows"."Field3"]::text[] || "sa_Search_OwnerRows"."OrderBy" || shown) THEN
    RAISE EXCEPTION 'permission denied for the rows of %', coalesce(source::text, 'this search')
      USING ERRCODE = '42501';
  END IF;
  SELECT * INTO q FROM public."sa_Search_Query"(source, "sa_Search_OwnerRows"."FormCaption",
    "sa_Search_OwnerRows"."OrderBy",
    "sa_Search_OwnerRows"."Field1", "sa_Search_OwnerRows"."Field1Value1", "sa_Search_OwnerRows"."Field1Value2",
    "sa_Search_OwnerRows"."Field1Condition",
    "sa_Search_OwnerRows"."Field2", "sa_Search_OwnerRows"."Field2Value1", "sa_Search_OwnerRows"."Field2Value2",
    "sa_Search_OwnerRows"."Field2Condition",
    "sa_Search_OwnerRows"."Field3", "sa_Search_OwnerRows"."Field3Value1", "sa_Search_OwnerRows"."Field3Value2",
    "sa_Search_OwnerRows"."Field3Condition",
    "sa_Search_OwnerRows"."InActive", "sa_Search_OwnerRows"."Columns");
  seqscan := public."sa_Search_RunGrouped"(q."Grouped");
  BEGIN
    RETURN QUERY EXECUTE q."Statement"
      USING q."Args"[1], q."Args"[2], q."Args"[3], q."Args"[4], q."Args"[5], q."Args"[6];
  EXCEPTION WHEN data_exception THEN
    RAISE EXCEPTION 'A search field of "%" holds values that cannot be compared as its search type.',
      "sa_Search_OwnerRows"."FormCaption" USING ERRCODE = SQLSTATE, HINT = 'Check the form''s search definitions.';
  END;
  IF seqscan IS NOT NULL THEN
    PERFORM set_config('enable_seqscan', seqscan, true);
  END IF;
END
$$;

COMMENT ON FUNCTION "sa_Search_OwnerRows"(anyelement, varchar, text[], varchar, varchar, varchar, varchar, varchar,
                                          varchar, varchar, varchar, varchar, varchar, varchar, varchar, boolean,
                                          text[]) IS
  'The rows of a contains search over rows every logged-in client sees, found with the owner''s statistics.';

-- The rows a search procedure lists (see "sa_Search_Query"), as rows of
-- the table or view whose row type "RowsOf" is (pass NULL::"ThatRelation").
-- The filter parameters come in the order search procedures take them, so
-- that those hand theirs on unchanged; they return the columns they list
-- from these rows, joined to others where they need to, in the order of
-- WITH ORDINALITY, and name those columns in "Columns" (the others come
-- back null).
CREATE OR REPLACE FUNCTION "sa_Search_Rows"(
  "RowsOf" anyelement,
  "FormCaption" varchar,
  "OrderBy" text[],
  "Field1" varchar, "Field1Value1" varchar, "Field1Value2" varchar, "Field1Condition" varchar,
  "Field2" varchar, "Field2Value1" varchar, "Field2Value2" varchar, "Field2Condition" varchar,
  "Field3" varchar, "Field3Value1" varchar, "Field3Value2" varchar, "Field3Condition" varchar,
  "InActive" boolean,
  "Columns" text[] DEFAULT NULL)
RETURNS SETOF anyelement
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  source regclass;
  q record;
  workers text;
  seqscan text;
BEGIN
  PERFORM "sa_RequireLogin"();
  SELECT t.typrelid::regclass INTO source
  FROM pg_type t WHERE t.oid = pg_typeof("sa_Search_Rows"."RowsOf") AND t.typrelid <> 0;
  IF source IS NULL THEN
    RAISE EXCEPTION 'A search lists the rows of a table or view, not of type %.',
      pg_typeof("sa_Search_Rows"."RowsOf") USING ERRCODE = '42809';
  END IF;
  -- A contains or ends-with search over rows every logged-in client sees
  -- is found and read as the owner (see "sa_Search_OwnerRows").
  IF EXISTS (SELECT 1
             FROM unnest(ARRAY["sa_Search_Rows"."Field1", "sa_Search_Rows"."Field2", "sa_Search_Rows"."Field3"],
                         ARRAY["sa_Search_Rows"."Field1Condition", "sa_Search_Rows"."Field2Condition",
                               "sa_Search_Rows"."Field3Condition"],
                         ARRAY["sa_Search_Rows"."Field1Value1", "sa_Search_Rows"."Field2Value1",
                               "sa_Search_Rows"."Field3Value1"]) AS u(field, cond, value)
             JOIN "sa_SearchField" s ON s."ProcName" = u.field
             JOIN "sa_SearchForm" f ON f."FormID" = s."FormID" AND f."FormCaption" = "sa_Search_Rows"."FormCaption"
             WHERE lower(s."FieldType") = 'string' AND u.value IS NOT NULL AND u.cond ~ '^\s*[12]\s*$')
     AND NOT pg_has_role(current_user, (SELECT c.relowner FROM pg_class c WHERE c.oid = source), 'USAGE') THEN
    IF "sa_Search_OwnerMayFind"(source,
         ARRAY["sa_Search_Rows"."Field1", "sa_Search_Rows"."Field2", "sa_Search_Rows"."Field3"]::text[]
         || "sa_Search_Rows"."OrderBy"
         || coalesce("sa_Search_Rows"."Columns",
                     ARRAY(SELECT a.attname::text FROM pg_attribute a
                           WHERE a.attrelid = source AND a.attnum > 0 AND NOT a.attisdropped))) THEN
      RETURN QUERY SELECT * FROM "sa_Search_OwnerRows"("sa_Search_Rows"."RowsOf", "sa_Search_Rows"."FormCaption",
                      "sa_Search_Rows"."OrderBy",
                      "sa_Search_Rows"."Field1", "sa_Search_Rows"."Field1Value1",
                      "sa_Search_Rows"."Field1Value2", "sa_Search_Rows"."Field1Condition",
                      "sa_Search_Rows"."Field2", "sa_Search_Rows"."Field2Value1",
                      "sa_Search_Rows"."Field2Value2", "sa_Search_Rows"."Field2Condition",
                      "sa_Search_Rows"."Field3", "sa_Search_Rows"."Field3Value1",
                      "sa_Search_Rows"."Field3Value2", "sa_Search_Rows"."Field3Condition",
                      "sa_Search_Rows"."InActive", "sa_Search_Rows"."Columns");
      RETURN;
    END IF;
  END IF;
  SELECT * INTO q FROM "sa_Search_Query"(source, "sa_Search_Rows"."FormCaption", "sa_Search_Rows"."OrderBy",
    "sa_Search_Rows"."Field1", "sa_Search_Rows"."Field1Value1",
    "sa_Search_Rows"."Field1Value2", "sa_Search_Rows"."Field1Condition",
    "sa_Search_Rows"."Field2", "sa_Search_Rows"."Field2Value1",
    "sa_Search_Rows"."Field2Value2", "sa_Search_Rows"."Field2Condition",
    "sa_Search_Rows"."Field3", "sa_Search_Rows"."Field3Value1",
    "sa_Search_Rows"."Field3Value2", "sa_Search_Rows"."Field3Condition",
    "sa_Search_Rows"."InActive", "sa_Search_Rows"."Columns");
  -- A value that does not read as its field's search type fails with a
  -- message quoting the value, which may be one the searcher may not see:
  -- that message is replaced by one that names only the form.
  -- A starts-with search reads its index in order and stops at the limit
  -- after a few thousand rows; parallel workers (each a new server process
  -- with cold caches, started for every search) cost it ten times what
  -- they share, so the planner, which prices them at a fraction of that,
  -- is not offered them. Other searches may scan a table and keep them.
  IF q."IndexOrdered" THEN
    workers := current_setting('max_parallel_workers_per_gather');
    PERFORM set_config('max_parallel_workers_per_gather', '0', true);
  END IF;
  seqscan := "sa_Search_RunGrouped"(q."Grouped");
  BEGIN
    RETURN QUERY EXECUTE q."Statement"
      USING q."Args"[1], q."Args"[2], q."Args"[3], q."Args"[4], q."Args"[5], q."Args"[6];
  EXCEPTION WHEN data_exception THEN
    RAISE EXCEPTION 'A search field of "%" holds values that cannot be compared as its search type.',
      "sa_Search_Rows"."FormCaption" USING ERRCODE = SQLSTATE, HINT = 'Check the form''s search definitions.';
  END;
  IF workers IS NOT NULL THEN
    PERFORM set_config('max_parallel_workers_per_gather', workers, true);
  END IF;
  IF seqscan IS NOT NULL THEN
    PERFORM set_config('enable_seqscan', seqscan, true);
  END IF;
END
$$;

COMMENT ON FUNCTION "sa_Search_Rows"(anyelement, varchar, text[], varchar, varchar, varchar, varchar, varchar,
                                     varchar, varchar, varchar, varchar, varchar, varchar, varchar, boolean,
                                     text[]) IS
  'The filtered, ordered, limited rows of a search over a table or view, as that relation''s row type.';

-- Writes a form's search procedure: FunctionName taking the parameters every
-- search procedure takes and returning the rows of Relation that
-- "sa_Search_Rows" finds, ordered by OrderBy; FormCaption names the form
-- whose search definitions it follows. For searches that list their
-- relation's rows as they stand, so that they need not each be written out.
CREATE OR REPLACE FUNCTION "sa_Define_Search"(
  "FunctionName" text, "Relation" regclass, "FormCaption" text, "OrderBy" text[], "Description" text)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  arg_types constant text := 'integer, integer, integer, integer, bigint, boolean, varchar, varchar, varchar, '
                             'varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar, varchar';
BEGIN
  PERFORM "sa_ColumnList"("sa_Define_Search"."Relation", "sa_Define_Search"."OrderBy");
  EXECUTE format($def$CREATE OR REPLACE FUNCTION %1$I(
  "Page" integer, "PageCount" integer, "RecordCount" integer, "MaxRecords" integer,
  "UserID" bigint, "InActive" boolean,
  "Field1" varchar, "Field1Value1" varchar, "Field1Value2" varchar, "Field1Condition" varchar,
  "Field2" varchar, "Field2Value1" varchar, "Field2Value2" varchar, "Field2Condition" varchar,
  "Field3" varchar, "Field3Value1" varchar, "Field3Value2" varchar, "Field3Condition" varchar)
RETURNS SETOF %2$s LANGUAGE plpgsql STABLE SET search_path = public, pg_temp AS %3$L$def$,
    "sa_Define_Search"."FunctionName", "sa_Define_Search"."Relation",
    format($body$
BEGIN
  PERFORM "sa_RequireLogin"();
  RETURN QUERY
  SELECT * FROM "sa_Search_Rows"(NULL::%2$s, %3$L, %4$L::text[],
    %1$I."Field1", %1$I."Field1Value1", %1$I."Field1Value2", %1$I."Field1Condition",
    %1$I."Field2", %1$I."Field2Value1", %1$I."Field2Value2", %1$I."Field2Condition",
    %1$I."Field3", %1$I."Field3Value1", %1$I."Field3Value2", %1$I."Field3Condition",
    %1$I."InActive");
END
$body$,
      "sa_Define_Search"."FunctionName", "sa_Define_Search"."Relation", "sa_Define_Search"."FormCaption",
      "sa_Define_Search"."OrderBy"));
  EXECUTE format('COMMENT ON FUNCTION %I(%s) IS %L', "sa_Define_Search"."FunctionName", arg_types,
                 "sa_Define_Search"."Description");
END
$$;

COMMENT ON FUNCTION "sa_Define_Search"(text, regclass, text, text[], text) IS
  'Writes a form''s search procedure listing the rows of a table or view that match up to three filters.';

-- The relation a form's search lists (the table or view its search
-- procedure returns rows of) and its key column, both quoted, so that the
-- form reads a saved record's result row as the search shows it. Both null
-- when the search returns rows of no relation or the relation has no such
-- column.
CREATE OR REPLACE FUNCTION "sa_Search_ResultRelation"(
  "FormCaption" varchar,
  "KeyField" varchar,
  "Relation" INOUT text DEFAULT NULL,
  "KeyColumn" INOUT text DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  relation oid;
BEGIN
  PERFORM public."sa_RequireLogin"();
  "sa_Search_ResultRelation"."Relation" := NULL;
  "sa_Search_ResultRelation"."KeyColumn" := NULL;
  SELECT t.typrelid INTO relation
  FROM public."sa_SearchForm" f
  JOIN pg_proc p ON p.proname = f."ProcName" AND p.pronamespace = 'public'::regnamespace AND p.proretset
  JOIN pg_type t ON t.oid = p.prorettype AND t.typrelid <> 0
  JOIN pg_class c ON c.oid = t.typrelid AND c.relkind IN ('r', 'v', 'm', 'p', 'f')
  WHERE f."FormCaption" = "sa_Search_ResultRelation"."FormCaption"
  LIMIT 1;
  IF relation IS NULL THEN
    RETURN;
  END IF;
  SELECT format('%I.%I', n.nspname, c.relname), quote_ident(a.attname)
  INTO "sa_Search_ResultRelation"."Relation", "sa_Search_ResultRelation"."KeyColumn"
  FROM pg_class c
  JOIN pg_namespace n ON n.oid = c.relnamespace
  JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
  WHERE c.oid = relation AND a.attname = "sa_Search_ResultRelation"."KeyField";
END
$$;

COMMENT ON FUNCTION "sa_Search_ResultRelation"(varchar, varchar, text, text) IS
  'The quoted relation a form''s search lists and its quoted key column; null when there is none.';
