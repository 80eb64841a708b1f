-- ---------------------------------------------------------------------------
-- The job form's smaller tabs: comments signed by their authors.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Comments
-- ===========================================================================

CREATE OR REPLACE FUNCTION "Job_GetComment_ByJobID"(
  "JobID" bigint)
RETURNS TABLE ("JobCommentID" bigint, "JobID" bigint, "CommentDate" timestamp, "CompanyContactID" integer,
               "Comment" varchar, "xCompanyContact" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  SELECT m."JobCommentID", m."JobID", m."CommentDate", m."CompanyContactID", m."Comment", a."C_ContactName"
  FROM "JobComment" m
  LEFT JOIN "CompanyContact" a ON a."CompanyContactID" = m."CompanyContactID"
  WHERE m."JobID" = "Job_GetComment_ByJobID"."JobID"
  ORDER BY m."CommentDate" DESC, m."JobCommentID" DESC
$$;

COMMENT ON FUNCTION "Job_GetComment_ByJobID"(bigint) IS 'A job''s comments, newest first, with their author''s name.';

-- A comment is its author's: a user signs new comments with the contact of
-- their login, and changes or deletes only comments signed so. The form
-- offers no more, and this holds for any client. Rows removed with their
-- job (a cascade, a trigger's work) and the owner's own sessions (the
-- database tool, demonstration data) are not a user's edit.
CREATE OR REPLACE FUNCTION "JobComment_CheckAuthor"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
  own integer;
BEGIN
  IF pg_trigger_depth() > 1
     OR pg_has_role(session_user,
          (SELECT s.relowner FROM pg_class s WHERE s.oid = 'public."sa_Session"'::regclass), 'USAGE') THEN
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
  END IF;
  SELECT u."CompanyContactID" INTO own FROM public."sa_User" u WHERE u."UserID" = public."sa_SessionUserID"();
  IF TG_OP IN ('UPDATE', 'DELETE') AND (own IS NULL OR OLD."CompanyContactID" IS DISTINCT FROM own) THEN
    RAISE EXCEPTION 'Only the author of a comment may change or delete it.' USING ERRCODE = '42501';
  END IF;
  IF TG_OP = 'DELETE' THEN
    RETURN OLD;
  END IF;
  IF own IS NULL OR NEW."CompanyContactID" IS DISTINCT FROM own THEN
    RAISE EXCEPTION 'A comment is signed with the contact of the login that writes it.' USING ERRCODE = '42501';
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "JobComment_CheckAuthor"() IS
  'Refuses a job comment signed for, changed or deleted by anyone but its author.';

DROP TRIGGER IF EXISTS "JobComment_CheckAuthor" ON "JobComment";
CREATE TRIGGER "JobComment_CheckAuthor" BEFORE INSERT OR UPDATE OR DELETE ON "JobComment"
  FOR EACH ROW EXECUTE FUNCTION "JobComment_CheckAuthor"();
