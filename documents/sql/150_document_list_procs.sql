-- ---------------------------------------------------------------------------
-- The task pane's documents list.
-- ---------------------------------------------------------------------------

-- The documents marked for the task pane. The keyword is matched as plain
-- text anywhere in the name, any case; an empty or null keyword lists them
-- all.
CREATE OR REPLACE FUNCTION "StatusBar_Document_List"(
  "Keyword" varchar(200) DEFAULT NULL)
RETURNS TABLE ("DocumentID" bigint, "DocumentName" varchar(200))
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT d."DocumentID", d."DocumentName"
  FROM "Document" d
  WHERE coalesce(d."IncludeInTaskPane", false)
    AND (coalesce("StatusBar_Document_List"."Keyword", '') = ''
         OR strpos(lower(d."DocumentName"), lower("StatusBar_Document_List"."Keyword")) > 0)
  ORDER BY d."DocumentName", d."DocumentID"
$$;

COMMENT ON FUNCTION "StatusBar_Document_List"(varchar) IS
  'The task-pane documents whose name contains a keyword (all for none), by name.';
