-- ---------------------------------------------------------------------------
-- Surveys on jobs: the job form's answers and their defects, the survey
-- defect dialog's record, lists and cost lines, and the repair job made for
-- ticked defects
-- ---------------------------------------------------------------------------

-- The answers given on a job, in the survey's order, with the number of
-- defects recorded against each.
CREATE OR REPLACE FUNCTION "Job_Survey_ByJobID"(
  "JobID" bigint)
RETURNS TABLE ("JobSurveyID" bigint, "JobID" bigint, "SurveyQuestionID" bigint, "ReferenceNo" varchar,
               "Question" varchar, "Answer" varchar, "EnteredDate" timestamp, "GPSLatitude" varchar,
               "GPSLongitude" varchar, "C_DefectCount" integer)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT s."JobSurveyID", s."JobID", s."SurveyQuestionID", q."ReferenceNo", q."Question", s."Answer", s."EnteredDate",
         s."GPSLatitude", s."GPSLongitude",
         (SELECT count(*) FROM public."JobSurveyDefect" d WHERE d."JobSurveyID" = s."JobSurveyID")::integer
  FROM public."JobSurvey" s
  JOIN public."Job" j ON j."JobID" = s."JobID"
  JOIN public."SurveyQuestion" q ON q."SurveyQuestionID" = s."SurveyQuestionID"
  WHERE s."JobID" = "Job_Survey_ByJobID"."JobID"
  ORDER BY s."EnteredDate" NULLS LAST, q."OrderIndex", s."JobSurveyID"
$$;

COMMENT ON FUNCTION "Job_Survey_ByJobID"(bigint) IS
  'The survey answers given on a job, with the number of defects recorded against each.';

SELECT "sa_Define_RowsByKey"('JobSurvey_GetDefect_ByJobSurveyID', '"JobSurveyDefect"', 'JobSurveyID',
  ARRAY['JobSurveyDefectID'], 'The defects recorded against a survey answer on a job.');
SELECT "sa_Define_RowsByKey"('JobSurveyDefect_GetDetail_ByJobSurveyDefectID', '"JobSurveyDefect"',
  'JobSurveyDefectID');
SELECT "sa_Define_RowsByKey"('JobSurveyDefect_CostDetail_ByJobSurveyDefectID', '"JobSurveyDefectCost"',
  'JobSurveyDefectID', ARRAY['JobSurveyDefectCostID'], 'The cost lines of a survey defect.');
SELECT "sa_Define_RowsByKey"('LU_SurveyDefectCategory_BySurveyID', '"SurveyDefectCategory"', 'SurveyID',
  ARRAY['SurveyDefectCategoryDesc', 'SurveyDefectCategoryID'], 'The defect categories of a survey.');
SELECT "sa_Define_List"('LU_SurveyDefectCostItem_All', '"SurveyDefectCostItem"',
  ARRAY['CostItemDesc', 'SurveyDefectCostItemID']);

-- The survey a job carries out (its schedule location's, else the one its
-- answers belong to), the risk matrix its defects are rated on (the job's,
-- the survey's, else the default one) and the survey's cost schedule.
CREATE OR REPLACE FUNCTION "JobSurveyDefect_GetSurveyDetail_ByJobID"(
  "JobID" bigint,
  "SurveyID" INOUT integer DEFAULT NULL,
  "MatrixTypeID" INOUT integer DEFAULT NULL,
  "SurveyDefectCostID" INOUT integer DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  job_matrix integer;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT coalesce(l."SurveyID",
                  (SELECT q."SurveyID" FROM public."JobSurvey" s
                   JOIN public."SurveyQuestion" q ON q."SurveyQuestionID" = s."SurveyQuestionID"
                   WHERE s."JobID" = j."JobID" ORDER BY s."JobSurveyID" LIMIT 1)),
         j."MatrixTypeID"
  INTO "SurveyID", job_matrix
  FROM public."Job" j
  LEFT JOIN public."SurveyScheduleLocation" l ON l."SurveyScheduleLocationID" = j."SurveyScheduleLocationID"
  WHERE j."JobID" = "JobSurveyDefect_GetSurveyDetail_ByJobID"."JobID";
  SELECT coalesce(job_matrix, v."MatrixTypeID"), v."SurveyDefectCostID" INTO "MatrixTypeID", "SurveyDefectCostID"
  FROM public."Survey" v WHERE v."SurveyID" = "JobSurveyDefect_GetSurveyDetail_ByJobID"."SurveyID";
  "MatrixTypeID" := coalesce("MatrixTypeID", job_matrix,
                             (SELECT m."MatrixTypeID" FROM public."LU_MatrixType" m
                              ORDER BY m."Default" DESC, m."MatrixTypeID" LIMIT 1));
END
$$;

COMMENT ON FUNCTION "JobSurveyDefect_GetSurveyDetail_ByJobID"(bigint, integer, integer, integer) IS
  'The survey a job carries out, the risk matrix its defects are rated on and the survey''s cost schedule.';

-- The building a job survey answer was given in: its job's schedule
-- location's, else the job's own.
CREATE OR REPLACE FUNCTION "JobSurveyDefect_GetBuildingID"(
  "JobSurveyID" bigint,
  "BuildingID" INOUT integer DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT coalesce(l."SiteBuildingID", j."BuildingSiteID") INTO "BuildingID"
  FROM public."JobSurvey" s
  JOIN public."Job" j ON j."JobID" = s."JobID"
  LEFT JOIN public."SurveyScheduleLocation" l ON l."SurveyScheduleLocationID" = j."SurveyScheduleLocationID"
  WHERE s."JobSurveyID" = "JobSurveyDefect_GetBuildingID"."JobSurveyID";
END
$$;

COMMENT ON FUNCTION "JobSurveyDefect_GetBuildingID"(bigint, integer) IS
  'The building a survey answer on a job was given in.';

-- The assets of a building, narrowed to a level and a room when given.
CREATE OR REPLACE FUNCTION "Asset_List_ByLevelRoom"(
  "SiteBuildingID" integer,
  "SiteBuildingLevelID" integer DEFAULT NULL,
  "SiteBuildingLevelRoomID" integer DEFAULT NULL)
RETURNS TABLE ("AssetID" bigint, "AssetName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT a."AssetID", a."AssetName", a."InActive"
  FROM public."Asset" a
  WHERE a."SiteBuildingID" = "Asset_List_ByLevelRoom"."SiteBuildingID"
    AND ("Asset_List_ByLevelRoom"."SiteBuildingLevelID" IS NULL
         OR a."SiteBuildingLevelID" = "Asset_List_ByLevelRoom"."SiteBuildingLevelID")
    AND ("Asset_List_ByLevelRoom"."SiteBuildingLevelRoomID" IS NULL
         OR a."SiteBuildingLevelRoomID" = "Asset_List_ByLevelRoom"."SiteBuildingLevelRoomID")
  ORDER BY a."AssetName", a."AssetID"
$$;

COMMENT ON FUNCTION "Asset_List_ByLevelRoom"(integer, integer, integer) IS
  'The assets of a building, of one level and room when given.';

-- The items of a defect cost schedule with their category and price.
CREATE OR REPLACE FUNCTION "JobSurveyDefect_ListCostItem_BySurveyDefectCostID"(
  "SurveyDefectCostID" integer)
RETURNS TABLE ("SurveyDefectCostItemID" integer, "SurveyDefectCostCategoryDesc" varchar, "RefCode" varchar,
               "CostItemDesc" varchar, "Cost" numeric)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT i."SurveyDefectCostItemID", c."SurveyDefectCostCategoryDesc", i."RefCode", i."CostItemDesc", i."Cost"
  FROM public."SurveyDefectCostItem" i
  LEFT JOIN public."SurveyDefectCostCategory" c ON c."SurveyDefectCostCategoryID" = i."SurveyDefectCostCategoryID"
  WHERE i."SurveyDefectCostID" = "JobSurveyDefect_ListCostItem_BySurveyDefectCostID"."SurveyDefectCostID"
    AND NOT i."InActive"
  ORDER BY c."SurveyDefectCostCategoryDesc", i."RefCode", i."SurveyDefectCostItemID"
$$;

COMMENT ON FUNCTION "JobSurveyDefect_ListCostItem_BySurveyDefectCostID"(integer) IS
  'The active items of a defect cost schedule with their category and unit price.';

-- A job's survey defects with where they are and the question they answer;
-- "NewDefect": not yet on a repair job.
CREATE OR REPLACE FUNCTION "JobSurveyDefect_List_ByJobID"(
  "JobID" bigint)
RETURNS TABLE ("JobSurveyDefectID" bigint, "SurveyQuestionID" bigint, "DefectDate" timestamp, "DefectDesc" varchar,
               "Location" varchar, "DefectRiskDesc" varchar, "Comment" varchar, "CompletedDate" timestamp,
               "EstimatedHours" numeric, "ChargeRequired" boolean, "ReferenceNo" varchar, "Question" varchar,
               "LevelDescription" varchar, "RoomDescription" varchar, "AssetName" varchar, "NewDefect" boolean,
               "JobID" bigint)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT d."JobSurveyDefectID", s."SurveyQuestionID", d."DefectDate", d."DefectDesc", d."Location", r."RiskDesc",
         d."Comment", d."CompletedDate", d."EstimatedHours", d."ChargeRequired", q."ReferenceNo", q."Question",
         concat_ws(' - ', nullif(l."LevelNo", ''), nullif(l."LevelDesc", ''))::varchar,
         concat_ws(' - ', nullif(m."RoomNo", ''), nullif(m."RoomDesc", ''))::varchar, a."AssetName",
         d."JobID" IS NULL, d."JobID"
  FROM public."JobSurvey" s
  JOIN public."Job" j ON j."JobID" = s."JobID"
  JOIN public."JobSurveyDefect" d ON d."JobSurveyID" = s."JobSurveyID"
  JOIN public."SurveyQuestion" q ON q."SurveyQuestionID" = s."SurveyQuestionID"
  LEFT JOIN public."LU_Risk" r ON r."RiskID" = d."DefectRiskID"
  LEFT JOIN public."SiteBuildingLevel" l ON l."SiteBuildingLevelID" = d."LevelID"
  LEFT JOIN public."SiteBuildingLevelRoom" m ON m."SiteBuildingLevelRoomID" = d."RoomID"
  LEFT JOIN public."Asset" a ON a."AssetID" = d."AssetID"
  WHERE s."JobID" = "JobSurveyDefect_List_ByJobID"."JobID"
  ORDER BY q."OrderIndex", s."JobSurveyID", d."JobSurveyDefectID"
$$;

COMMENT ON FUNCTION "JobSurveyDefect_List_ByJobID"(bigint) IS
  'The survey defects of a job with their place and question; new ones are on no repair job yet.';

-- Puts one survey defect of the job surveyed on a repair job. A defect on
-- another repair job already stays there.
CREATE OR REPLACE FUNCTION "JobSurvey_AddDefect"(
  "JobID" bigint,
  "JobSurveyDefectID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  current_job bigint;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_SessionHasRight"('TJobDetailsFrm', 'CreateSurveyDefectJobAction') THEN
    RAISE EXCEPTION 'You do not have the right to create defect jobs.' USING ERRCODE = '42501';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM public."Job" j WHERE j."JobID" = "JobSurvey_AddDefect"."JobID") THEN
    RAISE EXCEPTION 'Job % does not exist.', "JobSurvey_AddDefect"."JobID" USING ERRCODE = 'P0002';
  END IF;
  SELECT d."JobID" INTO current_job FROM public."JobSurveyDefect" d
  WHERE d."JobSurveyDefectID" = "JobSurvey_AddDefect"."JobSurveyDefectID"
  FOR UPDATE;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'There is no such survey defect.' USING ERRCODE = 'P0002';
  END IF;
  IF current_job IS NOT NULL AND current_job <> "JobSurvey_AddDefect"."JobID" THEN
    RAISE EXCEPTION 'Defect already added to job.' USING ERRCODE = '23505';
  END IF;
  UPDATE public."JobSurveyDefect" d SET "JobID" = "JobSurvey_AddDefect"."JobID"
  WHERE d."JobSurveyDefectID" = "JobSurvey_AddDefect"."JobSurveyDefectID";
END
$$;

COMMENT ON FUNCTION "JobSurvey_AddDefect"(bigint, bigint) IS 'Puts a survey defect on the job that repairs it.';

-- Creates the repair job for survey defects of a job and puts them on it,
-- all or nothing: the defects are held until the end, and one already on a
-- repair job (another user's, made meanwhile) refuses the whole. The job
-- takes the surveyed job's client and place and the description given.
CREATE OR REPLACE FUNCTION "JobSurvey_CreateDefect"(
  "JobID" bigint,
  "JobDesc" text,
  "JobSurveyDefectIDs" bigint[],
  "DefectID" INOUT bigint DEFAULT NULL)
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  wanted integer := coalesce(cardinality("JobSurvey_CreateDefect"."JobSurveyDefectIDs"), 0);
  most constant integer := 10000;
  source record;
  found_count integer;
  attached boolean;
  job_type integer;
  job_priority integer;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_SessionHasRight"('TJobDetailsFrm', 'CreateSurveyDefectJobAction') THEN
    RAISE EXCEPTION 'You do not have the right to create defect jobs.' USING ERRCODE = '42501';
  END IF;
  IF wanted = 0 OR array_position("JobSurvey_CreateDefect"."JobSurveyDefectIDs", NULL) IS NOT NULL
     OR coalesce("JobSurvey_CreateDefect"."JobDesc", '') = '' THEN
    RAISE EXCEPTION 'Please select the defects to create the job for.' USING ERRCODE = '22023';
  END IF;
  IF wanted > most OR length("JobSurvey_CreateDefect"."JobDesc") > 1000000 THEN
    RAISE EXCEPTION 'A defect job is made from at most % defects.', most USING ERRCODE = '54000';
  END IF;
  SELECT j."JobID", j."ClientCompanyID", j."SiteID", j."BuildingSiteID", j."SiteBuildingLevelID",
         j."SiteBuildingLevelRoomID"
  INTO source
  FROM public."Job" j WHERE j."JobID" = "JobSurvey_CreateDefect"."JobID" AND j."JobDeletedDate" IS NULL;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Job % does not exist.', "JobSurvey_CreateDefect"."JobID" USING ERRCODE = 'P0002';
  END IF;
  PERFORM 1 FROM public."JobSurveyDefect" d
  WHERE d."JobSurveyDefectID" = ANY ("JobSurvey_CreateDefect"."JobSurveyDefectIDs")
  ORDER BY d."JobSurveyDefectID"
  FOR UPDATE;
  SELECT count(*), coalesce(bool_or(d."JobID" IS NOT NULL), false) INTO found_count, attached
  FROM public."JobSurveyDefect" d
  JOIN public."JobSurvey" s ON s."JobSurveyID" = d."JobSurveyID"
  WHERE d."JobSurveyDefectID" = ANY ("JobSurvey_CreateDefect"."JobSurveyDefectIDs")
    AND s."JobID" = "JobSurvey_CreateDefect"."JobID";
  IF found_count <> (SELECT count(DISTINCT u) FROM unnest("JobSurvey_CreateDefect"."JobSurveyDefectIDs") u) THEN
    RAISE EXCEPTION 'Only survey defects of the job make its defect job.' USING ERRCODE = '23514';
  END IF;
  IF attached THEN
    RAISE EXCEPTION 'Defect already added to job.' USING ERRCODE = '23505';
  END IF;
  SELECT p."RepairJobTypeID", p."RepairJobPriorityID" INTO job_type, job_priority FROM public."Plendrik" p;
  "JobSurvey_CreateDefect"."DefectID" := (SELECT n."IDValue" FROM public."sa_GetNextID"('Job') n);
  INSERT INTO public."Job" ("JobID", "JobStatusID", "ClientCompanyID", "SiteID", "BuildingSiteID",
                            "SiteBuildingLevelID", "SiteBuildingLevelRoomID", "JobDesc", "ReceivedDate", "EnteredBy",
                            "CallerName", "JobTypeID", "JobPriorityID")
  VALUES ("JobSurvey_CreateDefect"."DefectID", public."Job_RepairStatusID"(), source."ClientCompanyID", source."SiteID",
          source."BuildingSiteID", source."SiteBuildingLevelID", source."SiteBuildingLevelRoomID",
          "JobSurvey_CreateDefect"."JobDesc", localtimestamp, public."sa_SessionUserID"(),
          left(public."sa_SessionUserName"(), 50), job_type, job_priority);
  UPDATE public."JobSurveyDefect" d SET "JobID" = "JobSurvey_CreateDefect"."DefectID"
  WHERE d."JobSurveyDefectID" = ANY ("JobSurvey_CreateDefect"."JobSurveyDefectIDs");
END
$$;

COMMENT ON FUNCTION "JobSurvey_CreateDefect"(bigint, text, bigint[], bigint) IS
  'Creates one repair job for survey defects of a job and puts them on it, all or nothing.';

