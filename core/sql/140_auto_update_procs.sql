-- ---------------------------------------------------------------------------
-- Self-update: the program files of the version this database expects
-- ---------------------------------------------------------------------------

-- Only the release matching the database's version is returned: a client
-- that updates must arrive at exactly that version, or it would be asked to
-- update again at its next start. Files come in byte order of their names,
-- whatever the database's locale. It runs as its owner: clients have no
-- rights on the table, which only the database tool writes.
CREATE OR REPLACE FUNCTION "sa_AutoUpdate_GetFile"()
RETURNS TABLE (
  "Filename" varchar(100),
  "FileContent" bytea,
  "Version" varchar(10),
  "Signature" bytea)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT f."Filename", f."FileContent", f."Version", f."Signature"
  FROM "sa_AutoUpdateFile" f
  JOIN "Tavimor" t ON t."TavimorID" = 1 AND t."DatabaseVersion" = f."Version"
  ORDER BY f."Filename" COLLATE "C"
$$;

COMMENT ON FUNCTION "sa_AutoUpdate_GetFile"() IS
  'The signed program files of the release whose version the database expects, by file name.';
