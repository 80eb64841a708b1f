-- ---------------------------------------------------------------------------
-- Job description templates: splitting a template into its fields
--
-- A field is written "<<" [order " "] caption ":" type ["1"] [" (" params ")"]
-- ">>": the type one letter of s n d c r l t (any case; none when no type
-- was chosen), "1" for mandatory, the params of a range two whole numbers
-- and of a lookup its quoted items. The fill dialog splits templates by the
-- same grammar (JobTemplate.cpp); both are tested against one table of
-- cases and refuse with the same texts.
-- ---------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION "JobTemplate_Fields"(
  "Template" text)
RETURNS TABLE ("FieldID" integer, "FieldType" varchar, "Caption" varchar, "FieldName" varchar,
               "FieldParam" varchar, "Mandatory" boolean, "OrderIndex" integer)
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  t text := coalesce("JobTemplate_Fields"."Template", '');
  pos integer := 1;
  open_at integer;
  close_at integer;
  inner_text text;
  body text;
  order_index integer;
  colon integer;
  next_colon integer;
  tail text[];
  n integer := 0;
  fields jsonb := '[]';
BEGIN
  PERFORM public."sa_RequireLogin"();
  LOOP
    open_at := strpos(substr(t, pos), '<<');
    EXIT WHEN open_at = 0;
    open_at := pos + open_at - 1;
    close_at := strpos(substr(t, open_at + 2), '>>');
    inner_text := CASE WHEN close_at > 0 THEN substr(t, open_at + 2, close_at - 1) END;
    IF close_at = 0 OR strpos(inner_text, '<<') > 0 THEN
      inner_text := substr(t, open_at + 2);
      IF strpos(inner_text, '<<') > 0 THEN
        inner_text := left(inner_text, strpos(inner_text, '<<') - 1);
      END IF;
      RAISE EXCEPTION 'The template field "<<%" is not closed with ">>".', left(inner_text, 30)
        USING ERRCODE = '22023';
    END IF;

    body := inner_text;
    order_index := 0;
    IF body ~ '^[0-9]+ ' THEN
      order_index := substring(body FROM '^([0-9]+) ')::integer;
      body := substr(body, strpos(body, ' ') + 1);
    END IF;
    -- The caption ends at the first colon after which a type, flag and
    -- parameter list follow; a caption may hold colons itself.
    tail := NULL;
    colon := 0;
    LOOP
      next_colon := strpos(substr(body, colon + 1), ':');
      EXIT WHEN next_colon = 0;
      colon := colon + next_colon;
      tail := regexp_match(substr(body, colon + 1), '^([A-Za-z]?)(1?)( \((.*)\))?$');
      EXIT WHEN tail IS NOT NULL;
    END LOOP;
    IF tail IS NULL THEN
      RAISE EXCEPTION '"<<%>>" is not a template field: it needs a caption, ":" and a type.', inner_text
        USING ERRCODE = '22023';
    END IF;
    IF tail[1] <> '' AND lower(tail[1]) <> ALL (ARRAY['s', 'n', 'd', 'c', 'r', 'l', 't']) THEN
      RAISE EXCEPTION 'The template field "<<%>>" has an unknown type "%".', inner_text, tail[1]
        USING ERRCODE = '22023';
    END IF;
    IF lower(tail[1]) = 'r' AND coalesce(tail[4], '') !~ '^\s*-?[0-9]+\s*,\s*-?[0-9]+\s*$' THEN
      RAISE EXCEPTION 'The range of "%" must be two whole numbers, as in (1, 10).', left(body, colon - 1)
        USING ERRCODE = '22023';
    END IF;

    n := n + 1;
    fields := fields || jsonb_build_object('id', n, 'type', tail[1], 'caption', left(body, colon - 1),
                                           'name', inner_text, 'param', coalesce(tail[4], ''),
                                           'mandatory', tail[2] = '1', 'order', order_index);
    pos := open_at + 2 + close_at + 1;
  END LOOP;

  -- Fields with an order index come first, by it; the others follow in
  -- the order they are written.
  RETURN QUERY
  SELECT (f->>'id')::integer, (f->>'type')::varchar, (f->>'caption')::varchar, (f->>'name')::varchar,
         (f->>'param')::varchar, (f->>'mandatory')::boolean, (f->>'order')::integer
  FROM jsonb_array_elements(fields) f
  ORDER BY (f->>'order')::integer = 0, (f->>'order')::integer, (f->>'id')::integer;
END
$$;

COMMENT ON FUNCTION "JobTemplate_Fields"(text) IS
  'The fields of a job description template in the order the fill dialog lays them out; refuses a malformed one.';

CREATE OR REPLACE FUNCTION "JobType_GetTemplateField_ByJobTypeID"(
  "JobTypeID" integer)
RETURNS TABLE ("FieldID" integer, "FieldType" varchar, "Caption" varchar, "FieldName" varchar,
               "FieldParam" varchar, "Mandatory" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT f."FieldID", f."FieldType", f."Caption", f."FieldName", f."FieldParam", f."Mandatory"
  FROM public."LU_JobType" t
  CROSS JOIN LATERAL public."JobTemplate_Fields"(t."Template") f
  WHERE t."JobTypeID" = "JobType_GetTemplateField_ByJobTypeID"."JobTypeID";
END
$$;

COMMENT ON FUNCTION "JobType_GetTemplateField_ByJobTypeID"(integer) IS
  'The fields of a job type''s description template, one per placeholder, in layout order.';

-- A template is checked when stored, so a malformed one never reaches the
-- fill dialog.
CREATE OR REPLACE FUNCTION "LU_JobType_CheckTemplate"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM count(*) FROM public."JobTemplate_Fields"(NEW."Template");
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "LU_JobType_CheckTemplate"() IS 'Refuses a job type whose description template is malformed.';

CREATE OR REPLACE TRIGGER "LU_JobType_Template"
BEFORE INSERT OR UPDATE OF "Template" ON "LU_JobType"
FOR EACH ROW EXECUTE FUNCTION "LU_JobType_CheckTemplate"();
