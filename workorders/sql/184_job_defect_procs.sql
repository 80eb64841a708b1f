-- ---------------------------------------------------------------------------
-- Defects of a job's assets and the jobs that repair them: the defect row
-- and its lists, the risk matrix, deleting a defect, adding it to a job
-- and taking it off again, and one repair job made from several defects.
--
-- Whatever changes a job other than the caller's edit takes that job's edit
-- lock for the transaction, so a job another user is editing is refused,
-- and asks for the named right of its command; the table rights decide the
-- rest. Each runs as one statement: it changes everything or nothing.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Lists
-- ===========================================================================

SELECT "sa_Define_List"('LU_DefectCategory_All', '"LU_DefectCategory"', '{DefectCategoryDesc,DefectCategoryID}');
SELECT "sa_Define_List"('LU_UnitOfMeasure_All', '"LU_UnitOfMeasure"', '{UnitOfMeasureDesc,UnitOfMeasureID}');
SELECT "sa_Define_List"('LU_MatrixType_All', '"LU_MatrixType"', '{MatrixTypeDesc,MatrixTypeID}');

-- The defect dialog's row, edited in place.
SELECT "sa_Define_RowsByKey"('JobAssetDefect_GetDetail_ByJobAssetDefectID', '"JobAssetDefect"', 'JobAssetDefectID',
                             NULL, 'One defect of a job asset, to edit.');

-- The defects that matter to a job asset: those it found, and those found
-- on its asset by other jobs that are not repaired yet or that this job
-- repairs.
CREATE OR REPLACE FUNCTION "JobAsset_GetDefect_ByJobAssetID"(
  "JobAssetID" bigint)
RETURNS TABLE ("JobAssetDefectID" integer, "JobAssetID" bigint, "JobID" bigint, "DefectDate" timestamp,
               "DefectDesc" text, "Location" varchar(200), "Comment" text, "EstimatedHours" numeric(18,2),
               "ChargeRequired" boolean, "CompletedDate" timestamp)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT d."JobAssetDefectID", d."JobAssetID", d."JobID", d."DefectDate", d."DefectDesc", d."Location", d."Comment",
         d."EstimatedHours", d."ChargeRequired", d."CompletedDate"
  FROM public."JobAsset" ja
  JOIN public."JobAssetDefect" d ON d."AssetID" = ja."AssetID"
  WHERE ja."JobAssetID" = "JobAsset_GetDefect_ByJobAssetID"."JobAssetID"
    AND (d."JobAssetID" = ja."JobAssetID" OR d."JobID" = ja."JobID" OR d."CompletedDate" IS NULL)
  ORDER BY d."DefectDate" DESC NULLS LAST, d."JobAssetDefectID" DESC
$$;

COMMENT ON FUNCTION "JobAsset_GetDefect_ByJobAssetID"(bigint) IS
  'The defects of a job asset''s asset that matter to it, newest first.';

-- The standard defects of an asset: the risk rows of its type.
CREATE OR REPLACE FUNCTION "JobAsset_ListDefect_ByAssetID"(
  "AssetID" bigint)
RETURNS TABLE ("AssetTypeJSAID" integer, "Name" varchar(50), "Condition" text)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT r."AssetTypeJSAID", r."Name", r."Condition"
  FROM public."Asset" a
  JOIN public."AssetTypeJSA" r ON r."AssetTypeID" = a."AssetTypeID"
  WHERE a."AssetID" = "JobAsset_ListDefect_ByAssetID"."AssetID"
  ORDER BY r."Name", r."AssetTypeJSAID"
$$;

COMMENT ON FUNCTION "JobAsset_ListDefect_ByAssetID"(bigint) IS 'The standard defects of an asset''s type.';

-- The defects of a job's assets that no job repairs yet, with their asset
-- and its place; "NewDefect" marks those this job found.
CREATE OR REPLACE FUNCTION "JobAsset_ListDefect_ByJobID"(
  "JobID" bigint)
RETURNS TABLE ("JobAssetDefectID" integer, "AssetID" bigint, "DefectDate" timestamp, "DefectDesc" text,
               "Location" varchar(200), "DefectRiskDesc" varchar(50), "Comment" text, "CompletedDate" timestamp,
               "EstimatedHours" numeric(18,2), "ChargeRequired" boolean, "AssetName" varchar(200), "SiteID" integer,
               "SiteBuildingID" integer, "SiteBuildingLevelID" integer, "SiteBuildingLevelRoomID" integer,
               "NewDefect" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT d."JobAssetDefectID", d."AssetID", d."DefectDate", d."DefectDesc", d."Location", r."RiskDesc", d."Comment",
         d."CompletedDate", d."EstimatedHours", d."ChargeRequired", a."AssetName", a."SiteID", a."SiteBuildingID",
         a."SiteBuildingLevelID", a."SiteBuildingLevelRoomID", fa."JobID" = "JobAsset_ListDefect_ByJobID"."JobID"
  FROM public."JobAsset" ja
  JOIN public."JobAssetDefect" d ON d."AssetID" = ja."AssetID"
  JOIN public."JobAsset" fa ON fa."JobAssetID" = d."JobAssetID"
  JOIN public."Asset" a ON a."AssetID" = d."AssetID"
  LEFT JOIN public."LU_RiskRating" r ON r."ProbabilityID" = d."ProbabilityID" AND r."ConsequenceID" = d."ConsequenceID"
  WHERE ja."JobID" = "JobAsset_ListDefect_ByJobID"."JobID"
    AND d."JobID" IS NULL AND d."CompletedDate" IS NULL
  ORDER BY a."AssetName", d."DefectDate", d."JobAssetDefectID"
$$;

COMMENT ON FUNCTION "JobAsset_ListDefect_ByJobID"(bigint) IS
  'The defects of a job''s assets that wait for a repair job, with their asset''s place.';

-- The jobs of a site a defect may be added to: those not deleted and not
-- completed.
CREATE OR REPLACE FUNCTION "Job_DefectList_BySite"(
  "SiteID" integer)
RETURNS TABLE ("JobID" bigint, "JobDesc" text, "RequiredDate" timestamp, "SiteName" varchar(200),
               "Client" varchar(200), "JobTypeDesc" varchar(50), "JobStatusDescription" varchar(50))
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT j."JobID", j."JobDesc", j."RequiredDate", s."SiteName"::varchar(200), c."CompanyName"::varchar(200),
         t."JobTypeDesc"::varchar(50), st."JobStatusDescription"::varchar(50)
  FROM public."Job" j
  LEFT JOIN public."Site" s ON s."SiteID" = j."SiteID"
  LEFT JOIN public."Company" c ON c."CompanyID" = j."ClientCompanyID"
  LEFT JOIN public."LU_JobType" t ON t."JobTypeID" = j."JobTypeID"
  LEFT JOIN public."LU_JobStatus" st ON st."JobStatusID" = j."JobStatusID"
  WHERE j."SiteID" = "Job_DefectList_BySite"."SiteID" AND j."JobDeletedDate" IS NULL AND j."CompletedDate" IS NULL
  ORDER BY j."JobID" DESC
$$;

COMMENT ON FUNCTION "Job_DefectList_BySite"(integer) IS 'The open jobs of a site, newest first.';

-- ===========================================================================
-- The risk matrix
-- ===========================================================================

-- The job's own matrix type, else the default one, else the first active.
CREATE OR REPLACE FUNCTION "JobAssetDefect_GetMatrixType_ByJobAssetID"(
  "JobAssetID" bigint,
  "MatrixTypeID" INOUT integer DEFAULT NULL)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT coalesce(
    (SELECT j."MatrixTypeID" FROM public."JobAsset" ja JOIN public."Job" j ON j."JobID" = ja."JobID"
     WHERE ja."JobAssetID" = "JobAssetDefect_GetMatrixType_ByJobAssetID"."JobAssetID"),
    (SELECT m."MatrixTypeID" FROM public."LU_MatrixType" m WHERE NOT m."InActive"
     ORDER BY NOT m."Default", m."MatrixTypeID" LIMIT 1))
$$;

COMMENT ON FUNCTION "JobAssetDefect_GetMatrixType_ByJobAssetID"(bigint, integer) IS
  'The risk matrix type a job asset''s defects are rated with.';

-- A matrix type that offers no probabilities (or none is known) offers
-- them all.
CREATE OR REPLACE FUNCTION "LU_MatrixProbability_ByMatrixTypeID"(
  "MatrixTypeID" integer)
RETURNS TABLE ("MatrixProbabilityID" integer, "ProbabilityDesc" varchar(50), "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT p."ProbabilityID", p."ProbabilityDesc", p."InActive"
  FROM public."LU_Probability" p
  WHERE EXISTS (SELECT 1 FROM public."LU_MatrixProbability" m
                WHERE m."MatrixTypeID" = "LU_MatrixProbability_ByMatrixTypeID"."MatrixTypeID"
                  AND m."ProbabilityID" = p."ProbabilityID")
     OR NOT EXISTS (SELECT 1 FROM public."LU_MatrixProbability" m
                    WHERE m."MatrixTypeID" = "LU_MatrixProbability_ByMatrixTypeID"."MatrixTypeID")
  ORDER BY p."Rank", p."ProbabilityID"
$$;

COMMENT ON FUNCTION "LU_MatrixProbability_ByMatrixTypeID"(integer) IS 'The probabilities of a risk matrix type.';

CREATE OR REPLACE FUNCTION "LU_MatrixConsequence_ByMatrixTypeID"(
  "MatrixTypeID" integer)
RETURNS TABLE ("MatrixConsequenceID" integer, "ConsequenceDesc" varchar(50), "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT c."ConsequenceID", c."ConsequenceDesc", c."InActive"
  FROM public."LU_Consequence" c
  WHERE EXISTS (SELECT 1 FROM public."LU_MatrixConsequence" m
                WHERE m."MatrixTypeID" = "LU_MatrixConsequence_ByMatrixTypeID"."MatrixTypeID"
                  AND m."ConsequenceID" = c."ConsequenceID")
     OR NOT EXISTS (SELECT 1 FROM public."LU_MatrixConsequence" m
                    WHERE m."MatrixTypeID" = "LU_MatrixConsequence_ByMatrixTypeID"."MatrixTypeID")
  ORDER BY c."Rank", c."ConsequenceID"
$$;

COMMENT ON FUNCTION "LU_MatrixConsequence_ByMatrixTypeID"(integer) IS 'The consequences of a risk matrix type.';

-- The rating of a probability with a consequence and its colours; an
-- unrated pair (or an unset choice, 0) has no text and the window's
-- colours (white on black text).
CREATE OR REPLACE FUNCTION "Matrix_GetRiskDetail"(
  "ProbabilityID" integer,
  "ConsequenceID" integer,
  "RiskDesc" INOUT varchar(50) DEFAULT NULL,
  "BackColor" INOUT integer DEFAULT NULL,
  "FontColor" INOUT integer DEFAULT NULL)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT coalesce(r."RiskDesc", '')::varchar(50), coalesce(r."BackColor", 16777215), coalesce(r."FontColor", 0)
  FROM (SELECT 1) one
  LEFT JOIN public."LU_RiskRating" r
    ON r."ProbabilityID" = "Matrix_GetRiskDetail"."ProbabilityID"
   AND r."ConsequenceID" = "Matrix_GetRiskDetail"."ConsequenceID"
$$;

COMMENT ON FUNCTION "Matrix_GetRiskDetail"(integer, integer, varchar, integer, integer) IS
  'The risk rating of a probability and a consequence, with its back and font colours.';

-- ===========================================================================
-- Writing defects
-- ===========================================================================

-- A defect is of its job asset's asset, and one that a job repairs is not
-- deleted by hand (a job or job asset that goes takes its defects along).
CREATE OR REPLACE FUNCTION "JobAssetDefect_Check"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
  IF TG_OP = 'DELETE' THEN
    IF OLD."JobID" IS NOT NULL AND pg_trigger_depth() = 1 THEN
      RAISE EXCEPTION 'Delete failed. Can not delete defect attached to job.' USING ERRCODE = '23503';
    END IF;
    RETURN OLD;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM public."JobAsset" ja
                 WHERE ja."JobAssetID" = NEW."JobAssetID" AND ja."AssetID" = NEW."AssetID") THEN
    RAISE EXCEPTION 'A defect must be of its job asset''s asset.' USING ERRCODE = '23514';
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "JobAssetDefect_Check"() IS
  'Keeps a defect on its job asset''s asset and refuses to delete one a job repairs.';

CREATE OR REPLACE TRIGGER "JobAssetDefect_Check"
  BEFORE INSERT OR UPDATE OF "JobAssetID", "AssetID" OR DELETE ON "JobAssetDefect"
  FOR EACH ROW EXECUTE FUNCTION "JobAssetDefect_Check"();

-- Takes the edit lock of each job for the caller's transaction; a job
-- another user is editing is refused with that user's name.
CREATE OR REPLACE FUNCTION "JobAssetDefect_LockJobs"(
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
  FOR job IN SELECT DISTINCT j FROM unnest("JobAssetDefect_LockJobs"."JobIDs") j WHERE j IS NOT NULL ORDER BY j LOOP
    SELECT * INTO held FROM public."sa_RecordLock_Acquire"('Job', job);
    IF NOT held."Acquired" THEN
      RAISE EXCEPTION 'Job % is being edited by %.', job, coalesce(nullif(held."LockedBy", ''), 'another user')
        USING ERRCODE = '55P03';
    END IF;
  END LOOP;
END
$$;

COMMENT ON FUNCTION "JobAssetDefect_LockJobs"(bigint[]) IS
  'Takes the edit locks of jobs a defect command changes; refuses one another user edits.';

CREATE OR REPLACE FUNCTION "JobAssetDefect_Delete"(
  "JobAssetDefectID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  defect record;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT d."JobID", ja."JobID" AS "FoundBy" INTO defect
  FROM public."JobAssetDefect" d JOIN public."JobAsset" ja ON ja."JobAssetID" = d."JobAssetID"
  WHERE d."JobAssetDefectID" = "JobAssetDefect_Delete"."JobAssetDefectID"
  FOR UPDATE OF d;
  IF NOT FOUND THEN
    RETURN;
  END IF;
  IF defect."JobID" IS NOT NULL THEN
    RAISE EXCEPTION 'Delete failed. Can not delete defect attached to job.' USING ERRCODE = '23503';
  END IF;
  PERFORM public."JobAssetDefect_LockJobs"(ARRAY[defect."FoundBy"]);
  DELETE FROM public."JobAssetDefect" d WHERE d."JobAssetDefectID" = "JobAssetDefect_Delete"."JobAssetDefectID";
END
$$;

COMMENT ON FUNCTION "JobAssetDefect_Delete"(integer) IS
  'Deletes a defect no job repairs; refused while another user edits the job that found it.';

-- ===========================================================================
-- Repair jobs of defects
-- ===========================================================================

-- The status a repair job starts in: the program's default status where it
-- is set and active, else the default one, else the first.
CREATE OR REPLACE FUNCTION "Job_RepairStatusID"()
RETURNS integer
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  status_id integer;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT s."JobStatusID" INTO status_id
  FROM public."LU_JobStatus" s
  WHERE NOT s."InActive"
  ORDER BY s."JobStatusID" IS DISTINCT FROM (SELECT p."DefaultJobStatusID" FROM public."Plendrik" p), NOT s."Default",
           s."OrderNo" NULLS LAST, s."JobStatusID"
  LIMIT 1;
  IF status_id IS NULL THEN
    RAISE EXCEPTION 'No job status is set up, so no repair job can be created.' USING ERRCODE = 'P0002';
  END IF;
  RETURN status_id;
END
$$;

COMMENT ON FUNCTION "Job_RepairStatusID"() IS 'The status a new repair job starts in.';

CREATE OR REPLACE FUNCTION "JobAsset_AddDefect"(
  "JobID" bigint,
  "JobAssetDefectID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  defect record;
  job_site integer;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_SessionHasRight"('TJobDetailsFrm', 'AttachDefectAction') THEN
    RAISE EXCEPTION 'You do not have the right to add defects to jobs.' USING ERRCODE = '42501';
  END IF;
  SELECT d."JobID", ja."JobID" AS "FoundBy", a."SiteID" INTO defect
  FROM public."JobAssetDefect" d
  JOIN public."JobAsset" ja ON ja."JobAssetID" = d."JobAssetID"
  JOIN public."Asset" a ON a."AssetID" = d."AssetID"
  WHERE d."JobAssetDefectID" = "JobAsset_AddDefect"."JobAssetDefectID"
  FOR UPDATE OF d;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Defect % does not exist.', "JobAsset_AddDefect"."JobAssetDefectID" USING ERRCODE = 'P0002';
  END IF;
  IF defect."JobID" IS NOT NULL THEN
    RAISE EXCEPTION 'Defect already added to job.' USING ERRCODE = '23505';
  END IF;
  SELECT j."SiteID" INTO job_site FROM public."Job" j
  WHERE j."JobID" = "JobAsset_AddDefect"."JobID" AND j."JobDeletedDate" IS NULL;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Job % does not exist.', "JobAsset_AddDefect"."JobID" USING ERRCODE = 'P0002';
  END IF;
  IF job_site IS DISTINCT FROM defect."SiteID" THEN
    RAISE EXCEPTION 'The defect''s asset is not at the site of job %.', "JobAsset_AddDefect"."JobID"
      USING ERRCODE = '23514';
  END IF;
  PERFORM public."JobAssetDefect_LockJobs"(ARRAY["JobAsset_AddDefect"."JobID", defect."FoundBy"]);
  UPDATE public."JobAssetDefect" d SET "JobID" = "JobAsset_AddDefect"."JobID"
  WHERE d."JobAssetDefectID" = "JobAsset_AddDefect"."JobAssetDefectID";
END
$$;

COMMENT ON FUNCTION "JobAsset_AddDefect"(bigint, integer) IS
  'Makes a job of the defect''s site the one that repairs it, for a user holding Add To Job.';

CREATE OR REPLACE FUNCTION "JobAsset_RemoveFromDefectJob"(
  "JobAssetDefectID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  defect record;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_SessionHasRight"('TJobDetailsFrm', 'RemoveDefectFromJobAction') THEN
    RAISE EXCEPTION 'You do not have the right to remove defects from jobs.' USING ERRCODE = '42501';
  END IF;
  SELECT d."JobID", ja."JobID" AS "FoundBy" INTO defect
  FROM public."JobAssetDefect" d JOIN public."JobAsset" ja ON ja."JobAssetID" = d."JobAssetID"
  WHERE d."JobAssetDefectID" = "JobAsset_RemoveFromDefectJob"."JobAssetDefectID"
  FOR UPDATE OF d;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Defect % does not exist.', "JobAsset_RemoveFromDefectJob"."JobAssetDefectID"
      USING ERRCODE = 'P0002';
  END IF;
  IF defect."JobID" IS NULL THEN
    RAISE EXCEPTION 'Defect not added to job.' USING ERRCODE = 'P0002';
  END IF;
  PERFORM public."JobAssetDefect_LockJobs"(ARRAY[defect."JobID", defect."FoundBy"]);
  UPDATE public."JobAssetDefect" d SET "JobID" = NULL
  WHERE d."JobAssetDefectID" = "JobAsset_RemoveFromDefectJob"."JobAssetDefectID";
END
$$;

COMMENT ON FUNCTION "JobAsset_RemoveFromDefectJob"(integer) IS
  'Takes a defect off the job that repairs it, for a user holding Remove From Job.';

-- One repair job for defects of a job's assets, given in the order they are
-- listed: its text names each asset and defect on a line of its own; its
-- site, building, level and room are those all the defects' assets share,
-- none where they differ. The defects then name it as their repair. The
-- job, the defects' jobs and the user come from the server: the session's
-- user enters it and must hold Create Job; the job and the jobs that found
-- the defects are locked as an edit locks them.
CREATE OR REPLACE FUNCTION "JobAsset_CreateDefect"(
  "JobID" bigint,
  "JobAssetDefectIDs" integer[],
  "DefectID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  wanted integer := coalesce(cardinality("JobAsset_CreateDefect"."JobAssetDefectIDs"), 0);
  -- A job's text names every defect: a bound on what one call holds.
  most constant integer := 10000;
  source record;
  place record;
  status_id integer;
  job_type integer;
  job_priority integer;
  description text;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_SessionHasRight"('TJobDetailsFrm', 'CreateDefectJobAction') THEN
    RAISE EXCEPTION 'You do not have the right to create defect jobs.' USING ERRCODE = '42501';
  END IF;
  IF wanted = 0 OR array_position("JobAsset_CreateDefect"."JobAssetDefectIDs", NULL) IS NOT NULL THEN
    RAISE EXCEPTION 'Please select the defects to create the job for.' USING ERRCODE = '22023';
  END IF;
  IF wanted > most THEN
    RAISE EXCEPTION 'A defect job is made from at most % defects.', most USING ERRCODE = '54000';
  END IF;
  SELECT j."JobID", j."ClientCompanyID", j."SiteID" INTO source
  FROM public."Job" j WHERE j."JobID" = "JobAsset_CreateDefect"."JobID" AND j."JobDeletedDate" IS NULL;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Job % does not exist.', "JobAsset_CreateDefect"."JobID" USING ERRCODE = 'P0002';
  END IF;

  -- The defects, held until the end, each of an asset of the job.
  PERFORM 1 FROM public."JobAssetDefect" d
  WHERE d."JobAssetDefectID" = ANY ("JobAsset_CreateDefect"."JobAssetDefectIDs")
  ORDER BY d."JobAssetDefectID"
  FOR UPDATE;
  SELECT count(*) AS n, bool_or(d."JobID" IS NOT NULL) AS attached, array_agg(DISTINCT fa."JobID") AS found_by,
         CASE WHEN count(DISTINCT a."SiteID") = 1 AND count(a."SiteID") = count(*)
              THEN nullif(min(a."SiteID"), 0) END AS site,
         CASE WHEN count(DISTINCT a."SiteBuildingID") = 1 AND count(a."SiteBuildingID") = count(*)
              THEN nullif(min(a."SiteBuildingID"), 0) END AS building,
         CASE WHEN count(DISTINCT a."SiteBuildingLevelID") = 1 AND count(a."SiteBuildingLevelID") = count(*)
              THEN nullif(min(a."SiteBuildingLevelID"), 0) END AS level,
         CASE WHEN count(DISTINCT a."SiteBuildingLevelRoomID") = 1 AND count(a."SiteBuildingLevelRoomID") = count(*)
              THEN nullif(min(a."SiteBuildingLevelRoomID"), 0) END AS room,
         string_agg(concat(a."AssetName", ' - ', d."DefectDesc"), E'\r\n' ORDER BY k.ord) AS text
  INTO place
  FROM (SELECT DISTINCT ON (u.id) u.id, u.ord
        FROM unnest("JobAsset_CreateDefect"."JobAssetDefectIDs") WITH ORDINALITY u(id, ord)
        ORDER BY u.id, u.ord) k
  JOIN public."JobAssetDefect" d ON d."JobAssetDefectID" = k.id
  JOIN public."JobAsset" fa ON fa."JobAssetID" = d."JobAssetID"
  JOIN public."Asset" a ON a."AssetID" = d."AssetID"
  WHERE EXISTS (SELECT 1 FROM public."JobAsset" ja
                WHERE ja."JobID" = "JobAsset_CreateDefect"."JobID" AND ja."AssetID" = d."AssetID");
  IF place.n <> (SELECT count(DISTINCT u) FROM unnest("JobAsset_CreateDefect"."JobAssetDefectIDs") u) THEN
    RAISE EXCEPTION 'Only defects of the job''s assets make its defect job.' USING ERRCODE = '23514';
  END IF;
  IF place.attached THEN
    RAISE EXCEPTION 'Defect already added to job.' USING ERRCODE = '23505';
  END IF;
  PERFORM public."JobAssetDefect_LockJobs"(array_append(place.found_by, "JobAsset_CreateDefect"."JobID"));

  description := place.text || E'\r\n';

  SELECT p."RepairJobTypeID", p."RepairJobPriorityID" INTO job_type, job_priority FROM public."Plendrik" p;
  status_id := public."Job_RepairStatusID"();
  "JobAsset_CreateDefect"."DefectID" := (SELECT n."IDValue" FROM public."sa_GetNextID"('Job') n);
  INSERT INTO public."Job" ("JobID", "JobStatusID", "ClientCompanyID", "SiteID", "BuildingSiteID",
                            "SiteBuildingLevelID", "SiteBuildingLevelRoomID", "JobDesc", "ReceivedDate", "EnteredBy",
                            "CallerName", "JobTypeID", "JobPriorityID")
  VALUES ("JobAsset_CreateDefect"."DefectID", status_id,
          coalesce(source."ClientCompanyID", (SELECT s."CompanyID" FROM public."Site" s WHERE s."SiteID" = place.site)),
          place.site, place.building, place.level, place.room, description, localtimestamp,
          public."sa_SessionUserID"(), left(public."sa_SessionUserName"(), 50), job_type, job_priority);
  UPDATE public."JobAssetDefect" d SET "JobID" = "JobAsset_CreateDefect"."DefectID"
  WHERE d."JobAssetDefectID" = ANY ("JobAsset_CreateDefect"."JobAssetDefectIDs");
END
$$;

COMMENT ON FUNCTION "JobAsset_CreateDefect"(bigint, integer[], bigint) IS
  'Creates one repair job for defects of a job''s assets and makes it theirs, all or nothing.';

-- ===========================================================================
-- More work on a job's asset
-- ===========================================================================

-- The job asset with its asset's name and number.
CREATE OR REPLACE FUNCTION "JobAsset_Details_ByJobAssetID"(
  "JobAssetID" bigint)
RETURNS TABLE ("JobAssetID" bigint, "JobID" bigint, "AssetID" bigint, "AssetName" varchar(200), "AssetNo" varchar(50))
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT ja."JobAssetID", ja."JobID", ja."AssetID", a."AssetName", a."AssetNo"
  FROM public."JobAsset" ja JOIN public."Asset" a ON a."AssetID" = ja."AssetID"
  WHERE ja."JobAssetID" = "JobAsset_Details_ByJobAssetID"."JobAssetID"
$$;

COMMENT ON FUNCTION "JobAsset_Details_ByJobAssetID"(bigint) IS 'A job asset with its asset''s name and number.';

-- The more-work and safety jobs of a job asset: the jobs raised from its
-- job that work on its asset, their text on one line for the grid.
CREATE OR REPLACE FUNCTION "JobAsset_MoreWorkJobDetails_ByJobAssetID"(
  "JobAssetID" bigint)
RETURNS TABLE ("JobID" bigint, "JobDesc" text, "C_Description" text, "CallerLocation" varchar(200),
               "CompletedDate" timestamp, "JobStatusID" integer, "JobStatusDescription" varchar(50), "JobAssetID" bigint)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT j."JobID", j."JobDesc", replace(j."JobDesc", E'\r\n', ' '), j."CallerLocation", j."CompletedDate", j."JobStatusID",
         s."JobStatusDescription"::varchar(50), ja."JobAssetID"
  FROM public."JobAsset" ja
  JOIN public."Job" j ON j."ParentID" = ja."JobID" AND j."JobDeletedDate" IS NULL
  LEFT JOIN public."LU_JobStatus" s ON s."JobStatusID" = j."JobStatusID"
  WHERE ja."JobAssetID" = "JobAsset_MoreWorkJobDetails_ByJobAssetID"."JobAssetID"
    AND EXISTS (SELECT 1 FROM public."JobAsset" w WHERE w."JobID" = j."JobID" AND w."AssetID" = ja."AssetID")
  ORDER BY j."JobID"
$$;

COMMENT ON FUNCTION "JobAsset_MoreWorkJobDetails_ByJobAssetID"(bigint) IS
  'The more-work and safety jobs raised for a job asset.';

-- The standard defects of the job asset's asset are its safety checks.
CREATE OR REPLACE FUNCTION "JobAsset_ListCheck"(
  "JobAssetID" bigint)
RETURNS TABLE ("AssetTypeJSAID" integer, "Name" varchar(50), "Condition" text)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT c."AssetTypeJSAID", c."Name", c."Condition"
  FROM public."JobAsset" ja
  CROSS JOIN LATERAL public."JobAsset_ListDefect_ByAssetID"(ja."AssetID") c
  WHERE ja."JobAssetID" = "JobAsset_ListCheck"."JobAssetID"
$$;

COMMENT ON FUNCTION "JobAsset_ListCheck"(bigint) IS 'The safety checks of a job asset''s asset type.';

-- Whether the job asset's asset type has safety (JSA) checks.
CREATE OR REPLACE FUNCTION "JobAsset_Asset_JSACheck"(
  "JobAssetID" bigint,
  "IsJSACheck" INOUT boolean DEFAULT NULL)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT EXISTS (SELECT 1 FROM public."JobAsset_ListCheck"("JobAsset_Asset_JSACheck"."JobAssetID"))
$$;

COMMENT ON FUNCTION "JobAsset_Asset_JSACheck"(bigint, boolean) IS
  'Whether a job asset''s asset type has safety checks.';

-- A job for more work on a job asset's asset, raised from its job: at the
-- job's place, for its client, service type, account, controller and
-- contracts, in the repair job's status, type and priority, called in by
-- the job's issued-to contact (else the user), entered by the session's
-- user; it works on the asset. The session's user must hold More Work; the
-- job is locked as an edit locks it.
CREATE OR REPLACE FUNCTION "JobAsset_CreateMoreWorkJob"(
  "JobAssetID" bigint,
  "JobDesc" text DEFAULT NULL,
  "CallerLocation" varchar(200) DEFAULT NULL,
  "UseSameSupplier" boolean DEFAULT false,
  "JobID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  owner record;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_SessionHasRight"('TJobDetailsFrm', 'MoreWorkAction') THEN
    RAISE EXCEPTION 'You do not have the right to create more-work jobs.' USING ERRCODE = '42501';
  END IF;
  SELECT ja."AssetID", j.* INTO owner
  FROM public."JobAsset" ja JOIN public."Job" j ON j."JobID" = ja."JobID"
  WHERE ja."JobAssetID" = "JobAsset_CreateMoreWorkJob"."JobAssetID";
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Job asset % does not exist.', "JobAsset_CreateMoreWorkJob"."JobAssetID" USING ERRCODE = 'P0002';
  END IF;
  PERFORM public."JobAssetDefect_LockJobs"(ARRAY[owner."JobID"]);
  "JobAsset_CreateMoreWorkJob"."JobID" := (SELECT n."IDValue" FROM public."sa_GetNextID"('Job') n);
  INSERT INTO public."Job" ("JobID", "JobStatusID", "JobTypeID", "JobPriorityID", "EnteredBy", "ReceivedDate",
                            "SiteID", "BuildingSiteID", "SiteBuildingLevelID", "SiteBuildingLevelRoomID",
                            "ClientCompanyID", "ServiceTypeID", "AccountID", "ControlledBy", "ContractID",
                            "PurchaseContractID", "CallerName", "ParentID", "JobDesc", "CallerLocation",
                            "IssuedToCompanyID")
  SELECT "JobAsset_CreateMoreWorkJob"."JobID", public."Job_RepairStatusID"(), p."RepairJobTypeID",
         p."RepairJobPriorityID", public."sa_SessionUserID"(), localtimestamp, owner."SiteID", owner."BuildingSiteID",
         owner."SiteBuildingLevelID", owner."SiteBuildingLevelRoomID", owner."ClientCompanyID", owner."ServiceTypeID",
         owner."AccountID", owner."ControlledBy", owner."ContractID", owner."PurchaseContractID",
         coalesce((SELECT left(concat_ws(' ', c."FirstName", c."LastName"), 50) FROM public."CompanyContact" c
                   WHERE c."CompanyContactID" = owner."IssuedToContactID"),
                  left(public."sa_SessionUserName"(), 50)),
         owner."JobID", "JobAsset_CreateMoreWorkJob"."JobDesc", "JobAsset_CreateMoreWorkJob"."CallerLocation",
         CASE WHEN "JobAsset_CreateMoreWorkJob"."UseSameSupplier" THEN owner."IssuedToCompanyID" END
  FROM (SELECT 1) one LEFT JOIN public."Plendrik" p ON true
  LIMIT 1;
  INSERT INTO public."JobAsset" ("JobAssetID", "JobID", "AssetID")
  VALUES ((SELECT n."IDValue" FROM public."sa_GetNextID"('JobAsset') n), "JobAsset_CreateMoreWorkJob"."JobID",
          owner."AssetID");
END
$$;

COMMENT ON FUNCTION "JobAsset_CreateMoreWorkJob"(bigint, text, varchar, boolean, bigint) IS
  'Raises a job for more work on a job asset''s asset from its job, for a user holding More Work.';

-- A safety job of one of the asset type's checks: a more-work job named
-- after the check, at the location given, issued to the job's supplier
-- when asked.
CREATE OR REPLACE FUNCTION "JobAsset_CreateJSAJob"(
  "JobAssetID" bigint,
  "DefectID" integer,
  "Location" varchar(200) DEFAULT NULL,
  "UseSameSupplier" boolean DEFAULT false,
  "JobID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  check_text text;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT concat_ws(' - ', c."Name", c."Condition") INTO check_text
  FROM public."JobAsset_ListCheck"("JobAsset_CreateJSAJob"."JobAssetID") c
  WHERE c."AssetTypeJSAID" = "JobAsset_CreateJSAJob"."DefectID";
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Safety check % is not one of the asset''s.', "JobAsset_CreateJSAJob"."DefectID"
      USING ERRCODE = '23514';
  END IF;
  "JobAsset_CreateJSAJob"."JobID" :=
    public."JobAsset_CreateMoreWorkJob"("JobAsset_CreateJSAJob"."JobAssetID", check_text,
                                        "JobAsset_CreateJSAJob"."Location", "JobAsset_CreateJSAJob"."UseSameSupplier");
END
$$;

COMMENT ON FUNCTION "JobAsset_CreateJSAJob"(bigint, integer, varchar, boolean, bigint) IS
  'Raises a safety job for one of a job asset''s checks, for a user holding More Work.';
