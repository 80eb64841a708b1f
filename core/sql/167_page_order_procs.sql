-- ---------------------------------------------------------------------------
-- Lists read in pages
--
-- A list too long to read before it shows (a customer's hundred thousand
-- receivables documents) is read a page at a time, in the order the user
-- chose by a column title. That order comes from the client: it is checked
-- against the list's columns and quoted here, once for every such list.
-- ---------------------------------------------------------------------------

-- The ORDER BY items over a subquery aliased r for an order as the client
-- names it ("DOCNUMBR DESC;DOCDATE"): each key a column of the row type
-- (matched without case, as the client's field lookup), ASC or DESC. Null
-- for an empty order; any other key is refused.
CREATE OR REPLACE FUNCTION "sa_PageOrderBy"(
  "RowType" regtype,
  "PageOrder" text)
RETURNS text
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  part text;
  wanted text;
  direction text;
  found_name name;
  items text[] := '{}';
BEGIN
  PERFORM "sa_RequireLogin"();
  IF "sa_PageOrderBy"."PageOrder" IS NULL OR btrim("sa_PageOrderBy"."PageOrder") = '' THEN
    RETURN NULL;
  END IF;
  IF length("sa_PageOrderBy"."PageOrder") > 500 THEN
    RAISE EXCEPTION 'The order of a list is too long.' USING ERRCODE = 'invalid_parameter_value';
  END IF;
  FOREACH part IN ARRAY string_to_array("sa_PageOrderBy"."PageOrder", ';') LOOP
    part := btrim(part);
    CONTINUE WHEN part = '';
    wanted := part;
    direction := 'ASC';
    IF upper(part) LIKE '% DESC' THEN
      wanted := rtrim(left(part, -5));
      direction := 'DESC';
    ELSIF upper(part) LIKE '% ASC' THEN
      wanted := rtrim(left(part, -4));
    END IF;
    SELECT a.attname INTO found_name
    FROM pg_catalog.pg_type t
    JOIN pg_catalog.pg_attribute a ON a.attrelid = t.typrelid AND a.attnum > 0 AND NOT a.attisdropped
    WHERE t.oid = "sa_PageOrderBy"."RowType" AND lower(a.attname) = lower(wanted)
    ORDER BY a.attnum
    LIMIT 1;
    IF NOT FOUND THEN
      RAISE EXCEPTION 'The list cannot be sorted by "%".', left(wanted, 100) USING ERRCODE = 'invalid_parameter_value';
    END IF;
    items := items || format('r.%I %s', found_name, direction);
  END LOOP;
  RETURN nullif(array_to_string(items, ', '), '');
END
$$;

COMMENT ON FUNCTION "sa_PageOrderBy"(regtype, text) IS
  'The ORDER BY items, checked and quoted, of a list read in pages for the order the client names.';
