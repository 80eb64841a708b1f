-- ---------------------------------------------------------------------------
-- The job form's smaller tabs: comments signed by their authors, the
-- training and certificates a job requires, the sub jobs and their unlink,
-- and the check of the values of the job type's attributes.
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

-- The contact the session's user signs with; null without one.
CREATE OR REPLACE FUNCTION "JobComment_SessionContactID"()
RETURNS integer
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  SELECT u."CompanyContactID" FROM "sa_User" u WHERE u."UserID" = "sa_SessionUserID"()
$$;

COMMENT ON FUNCTION "JobComment_SessionContactID"() IS 'The contact the session''s user signs comments with.';

-- A comment is its author's (a job's, a sub-lease's): a user signs new
-- comments with the contact of their login, and changes or deletes only
-- comments signed so. The forms offer no more, and this holds for any
-- client. It runs as the caller: the server's own functions (a merge of
-- two contacts moving their comments, rows removed with their job) and the
-- owner's sessions (the database tool, demonstration data) run as the
-- owner and are no user's edit.
CREATE OR REPLACE FUNCTION "JobComment_CheckAuthor"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
  own integer;
BEGIN
  IF pg_trigger_depth() > 1
     OR pg_has_role(current_user,
          (SELECT s.relowner FROM pg_class s WHERE s.oid = 'public."sa_Session"'::regclass), 'USAGE') THEN
    RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
  END IF;
  own := public."JobComment_SessionContactID"();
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
  'Refuses a job or sub-lease comment signed for, changed or deleted by any user but its author.';

DROP TRIGGER IF EXISTS "JobComment_CheckAuthor" ON "JobComment";
CREATE TRIGGER "JobComment_CheckAuthor" BEFORE INSERT OR UPDATE OR DELETE ON "JobComment"
  FOR EACH ROW EXECUTE FUNCTION "JobComment_CheckAuthor"();

-- ===========================================================================
-- Training and certificates the job requires
-- ===========================================================================

SELECT "sa_Define_RowsByKey"('Job_Training_ByJobID', '"JobTraining"', 'JobID', '{JobTrainingID}',
                             'The training courses a job requires.');
SELECT "sa_Define_RowsByKey"('Job_Certificate_ByJobID', '"JobCertificate"', 'JobID', '{JobCertificateID}',
                             'The certificates a job requires.');

-- ===========================================================================
-- Sub jobs
-- ===========================================================================

CREATE OR REPLACE FUNCTION "Job_ListSubJob_ByJobID"(
  "JobID" bigint)
RETURNS TABLE ("JobID" bigint, "JobDesc" text, "CallerName" varchar, "ReceivedDate" timestamp,
               "CompletedDate" timestamp, "JobTypeDesc" varchar, "JobStatusDescription" varchar,
               "BackgroundColor" integer, "FontColor" integer)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  SELECT s."JobID", s."JobDesc", s."CallerName", s."ReceivedDate", s."CompletedDate", t."JobTypeDesc",
         st."JobStatusDescription", st."BackgroundColor", st."FontColor"
  FROM "Job" s
  LEFT JOIN "LU_JobType" t ON t."JobTypeID" = s."JobTypeID"
  LEFT JOIN "LU_JobStatus" st ON st."JobStatusID" = s."JobStatusID"
  WHERE s."ParentID" = "Job_ListSubJob_ByJobID"."JobID"
  ORDER BY s."JobID"
$$;

COMMENT ON FUNCTION "Job_ListSubJob_ByJobID"(bigint) IS
  'The jobs whose parent is a job, with their type and status in its colours.';

-- Takes the edit lock of each job for the calling transaction, the way an
-- edit takes it, so that a write touching jobs other than the one being
-- edited is refused while another user edits any of them (a lock this
-- session holds already is taken again). A lock asks the right to change
-- jobs.
CREATE OR REPLACE FUNCTION "Job_RequireEditLocks"(
  "JobIDs" bigint[])
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  job bigint;
  held record;
BEGIN
  PERFORM public."sa_RequireLogin"();
  FOREACH job IN ARRAY "Job_RequireEditLocks"."JobIDs" LOOP
    SELECT * INTO held FROM public."sa_RecordLock_Acquire"('Job', job);
    IF NOT held."Acquired" THEN
      RAISE EXCEPTION 'Job % is being edited by %.', job, coalesce(nullif(held."LockedBy", ''), 'another user')
        USING ERRCODE = '55P03';
    END IF;
  END LOOP;
END
$$;

COMMENT ON FUNCTION "Job_RequireEditLocks"(bigint[]) IS
  'Locks jobs as an edit does for the transaction, refused while another user edits one of them.';

-- Makes a sub job a job of its own. It changes the sub job and what its
-- parent lists, so both are locked the way an edit locks them: a job that
-- another user edits is refused (the caller's own edit of the parent holds
-- its lock already). Needs its own right and the right to change jobs.
CREATE OR REPLACE FUNCTION "Job_UnlinkSubJob"(
  "JobID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  parent bigint;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_SessionHasRight"('TJobDetailsFrm', 'UnlinkSubJobAction') THEN
    RAISE EXCEPTION 'You do not have the right to unlink sub jobs.' USING ERRCODE = '42501';
  END IF;
  PERFORM public."sa_TableRights_Require"('Job');
  SELECT j."ParentID" INTO parent FROM public."Job" j WHERE j."JobID" = "Job_UnlinkSubJob"."JobID";
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Job % does not exist.', "Job_UnlinkSubJob"."JobID" USING ERRCODE = 'P0002';
  END IF;
  IF parent IS NULL THEN
    RETURN;
  END IF;
  PERFORM public."Job_RequireEditLocks"(ARRAY[parent, "Job_UnlinkSubJob"."JobID"]);
  UPDATE public."Job" j SET "ParentID" = NULL WHERE j."JobID" = "Job_UnlinkSubJob"."JobID";
END
$$;

COMMENT ON FUNCTION "Job_UnlinkSubJob"(bigint) IS
  'Unlinks a sub job from its parent, refused while either job is edited by another user.';

-- ===========================================================================
-- The job type's attributes
-- ===========================================================================

-- A value of the wrong type is refused by the server, whoever writes it;
-- an empty value fits every attribute.
DROP TRIGGER IF EXISTS "JobField_CheckValue" ON "JobField";
CREATE TRIGGER "JobField_CheckValue" BEFORE INSERT OR UPDATE OF "Value", "JobTypeFieldID" ON "JobField"
  FOR EACH ROW WHEN (coalesce(NEW."Value", '') <> '')
  EXECUTE FUNCTION "sa_Attribute_CheckValue"('LU_JobTypeField', 'JobTypeFieldID', 'LU_JobTypeFieldValue');
