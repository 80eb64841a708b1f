-- ---------------------------------------------------------------------------
-- Safety checklists and their runs on jobs: the checklist form's record,
-- questions and search, the lookups, and the job form's read-only lists
-- ---------------------------------------------------------------------------

SELECT "sa_Define_RowsByKey"('SafetyCheck_Detail_SafetyCheckID', '"SafetyCheck"', 'SafetyCheckID');

-- In checklist order; a question of one order as another comes after it by key.
SELECT "sa_Define_RowsByKey"('SafetyCheck_QuestionDetail_SafetyCheckID', '"SafetyCheckQuestion"', 'SafetyCheckID',
  ARRAY['OrderIndex', 'SafetyCheckQuestionID'], 'The questions of a safety checklist in checklist order.');

SELECT "sa_Define_Search"('SafetyCheck_Search', '"SafetyCheckSearch"', 'Safety Check',
  ARRAY['SafetyCheckName', 'SafetyCheckID'],
  'The safety check form''s search: checklists matching up to three filters, by name.');

SELECT "sa_Define_List"('LU_SafetyCheck_All', '"SafetyCheck"', ARRAY['SafetyCheckName', 'SafetyCheckID']);
SELECT "sa_Define_List"('LU_SafetyCheckStatus_All', '"LU_SafetyCheckStatus"',
  ARRAY['SafetyCheckStatusDesc', 'SafetyCheckStatusID']);

-- A job's runs of safety checklists, newest first, with the checklist's,
-- the technician's and the status's names.
CREATE OR REPLACE FUNCTION "Job_GetSafetyCheck_ByJobID"(
  "JobID" bigint)
RETURNS TABLE ("JobSafetyCheckID" bigint, "JobID" bigint, "SafetyCheckID" bigint, "StartedDate" timestamp,
               "CompletedDate" timestamp, "TechnicianID" integer, "StatusID" integer, "Signature" bytea,
               "SafetyCheckName" varchar, "Technician" varchar, "SafetyCheckStatusDesc" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  SELECT j."JobSafetyCheckID", j."JobID", j."SafetyCheckID", j."StartedDate", j."CompletedDate", j."TechnicianID",
         j."StatusID", j."Signature", c."SafetyCheckName", t."C_ContactName"::varchar, s."SafetyCheckStatusDesc"
  FROM "JobSafetyCheck" j
  JOIN "Job" job ON job."JobID" = j."JobID"
  JOIN "SafetyCheck" c ON c."SafetyCheckID" = j."SafetyCheckID"
  LEFT JOIN "CompanyContact" t ON t."CompanyContactID" = j."TechnicianID"
  LEFT JOIN "LU_SafetyCheckStatus" s ON s."SafetyCheckStatusID" = j."StatusID"
  WHERE j."JobID" = "Job_GetSafetyCheck_ByJobID"."JobID"
  ORDER BY j."StartedDate" DESC NULLS LAST, j."JobSafetyCheckID" DESC
$$;

COMMENT ON FUNCTION "Job_GetSafetyCheck_ByJobID"(bigint) IS
  'A job''s runs of safety checklists with their checklist, technician and status.';

-- The answers of one run in the order they were given.
CREATE OR REPLACE FUNCTION "Job_GetSafetyCheckAnswer_ByJobSafetyCheckID"(
  "JobSafetyCheckID" bigint)
RETURNS TABLE ("JobSafetyCheckAnswerID" integer, "Question" varchar, "Answer" varchar, "Comment" varchar,
               "EnteredDate" timestamp, "GPSLatitude" varchar, "GPSLongitude" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  SELECT a."JobSafetyCheckAnswerID", q."Question", a."Answer", a."Comment", a."EnteredDate", a."GPSLatitude",
         a."GPSLongitude"
  FROM "JobSafetyCheckAnswer" a
  JOIN "JobSafetyCheck" j ON j."JobSafetyCheckID" = a."JobSafetyCheckID"
  JOIN "Job" job ON job."JobID" = j."JobID"
  JOIN "SafetyCheckQuestion" q ON q."SafetyCheckQuestionID" = a."SafetyCheckQuestionID"
  WHERE a."JobSafetyCheckID" = "Job_GetSafetyCheckAnswer_ByJobSafetyCheckID"."JobSafetyCheckID"
  ORDER BY a."EnteredDate" NULLS LAST, q."OrderIndex", a."JobSafetyCheckAnswerID"
$$;

COMMENT ON FUNCTION "Job_GetSafetyCheckAnswer_ByJobSafetyCheckID"(bigint) IS
  'The answers given in one run of a safety checklist, in the order given.';
