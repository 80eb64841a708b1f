-- ---------------------------------------------------------------------------
-- The Documents tab of the record forms. Its lists, link rows and the
-- existence check are in 160_document_procs.sql; what is here undoes a
-- half-stored dropped file.
-- ---------------------------------------------------------------------------

-- A document stored for a dropped file whose link then failed: removed
-- again, but only while nothing links to it, so a register document that
-- is in use is never taken away.
CREATE OR REPLACE FUNCTION "Document_DeleteUnlinked"(
  "DocumentID" bigint)
RETURNS void
LANGUAGE sql VOLATILE
AS $$
  SELECT "sa_RequireLogin"();
  DELETE FROM "Document" d
  WHERE d."DocumentID" = "Document_DeleteUnlinked"."DocumentID"
    AND NOT EXISTS (SELECT 1 FROM "DocumentLink" l
      WHERE l."DocumentID" = "Document_DeleteUnlinked"."DocumentID")
$$;

COMMENT ON FUNCTION "Document_DeleteUnlinked"(bigint) IS
  'Deletes a document that no record links to (a dropped file whose link failed).';
