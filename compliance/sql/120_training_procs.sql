-- ---------------------------------------------------------------------------
-- Training courses: the course and its prerequisites, the courses that may
-- become prerequisites, the trainers, and the search
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- The form's tables, commands and search
--
-- Kept here, where every create and upgrade runs them, each row once.
-- ===========================================================================

INSERT INTO "sa_DataTable" ("DataTableID", "TableName", "DisplayName")
SELECT coalesce((SELECT max(t."DataTableID") FROM "sa_DataTable" t), 0) + v.n, v.name, v.display
FROM (VALUES (1, 'Training', 'Training'), (2, 'TrainingPrereq', 'Training Prerequisite')) AS v(n, name, display)
ON CONFLICT ("TableName") DO NOTHING;

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + row_number() OVER (ORDER BY a.ord),
       'TTrainingDetailsFrm', a.name, a.description
FROM (VALUES
  (1, 'NewTrainingAction', 'New training course'),
  (2, 'EditTrainingAction', 'Edit training course'),
  (3, 'SaveTrainingAction', 'Save training course'),
  (4, 'CancelTrainingAction', 'Cancel training course'),
  (5, 'AddTrainingPrereqAction', 'Add prerequisites of training courses'),
  (6, 'RemoveTrainingPrereqAction', 'Remove prerequisites of training courses'),
  (7, 'AddCommentAction', 'Add comments on training courses'),
  (8, 'DeleteCommentAction', 'Delete own comments on training courses'),
  (9, 'OpenDocumentDetailAction', 'Open a document of a training course'),
  (10, 'OpenPrerequisiteAction', 'Open a prerequisite course')
) AS a (ord, name, description)
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);

INSERT INTO "sa_SearchForm" ("FormID", "FormCaption", "ProcName", "SearchOnOpen")
SELECT coalesce(max(f."FormID"), 0) + 1, 'Training Details', 'Training_Search', true
FROM "sa_SearchForm" f
ON CONFLICT ("FormCaption") DO NOTHING;

INSERT INTO "sa_SearchField" ("SearchID", "FormID", "DisplayName", "ProcName", "FieldType", "SortOrder")
SELECT coalesce((SELECT max(s."SearchID") FROM "sa_SearchField" s), 0) + v.n,
       (SELECT f."FormID" FROM "sa_SearchForm" f WHERE f."FormCaption" = 'Training Details'),
       v.display, v.proc, v.kind, v.n
FROM (VALUES (1, 'Description', 'TrainingDesc', 'string'),
             (2, 'Training ID', 'TrainingID', 'number')) AS v(n, display, proc, kind)
ON CONFLICT ("FormID", "ProcName") DO NOTHING;

SELECT "sa_Define_Search"('Training_Search', '"TrainingSearch"', 'Training Details', ARRAY['TrainingID'],
  'Training courses matching the training form''s search, by key.');

-- ===========================================================================
-- The course and its prerequisites
-- ===========================================================================

SELECT "sa_Define_List"('LU_Interval_List_All', '"LU_Interval"', ARRAY['IntervalID']);
SELECT "sa_Define_RowsByKey"('Training_Details_ByTrainingID', '"Training"', 'TrainingID');
SELECT "sa_Define_RowsByKey"('TrainingPrereq_Details_ByTrainingID', '"TrainingPrereq"', 'TrainingID',
                             ARRAY['TrainingPrereqID']);

-- Trainers by name, inactive ones too: the companies that provide services
-- or supply, as courses are bought in like any other service.
CREATE OR REPLACE FUNCTION "Company_List_Trainer"()
RETURNS TABLE ("CompanyID" integer, "CompanyName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT * FROM public."Company_List_OfTypes"(ARRAY[2, 3], true)
$$;

COMMENT ON FUNCTION "Company_List_Trainer"() IS 'Trainers by name, inactive ones too.';

-- The courses a course may require: every other course but those that
-- require it, however indirectly (which would close a loop).
CREATE OR REPLACE FUNCTION "Training_ListPrereq_ByTrainingID"(
  "TrainingID" bigint)
RETURNS TABLE ("TrainingID" bigint, "TrainingDesc" varchar(50), "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  WITH RECURSIVE requiring (id) AS (
    SELECT "Training_ListPrereq_ByTrainingID"."TrainingID"
    UNION
    SELECT p."TrainingID" FROM public."TrainingPrereq" p JOIN requiring ON p."PrereqTrainingID" = requiring.id)
  SELECT t."TrainingID", t."TrainingDesc", t."InActive"
  FROM public."Training" t
  WHERE t."TrainingID" NOT IN (SELECT requiring.id FROM requiring)
  ORDER BY t."TrainingDesc", t."TrainingID"
$$;

COMMENT ON FUNCTION "Training_ListPrereq_ByTrainingID"(bigint) IS
  'The courses a course may require: all but itself and those that require it.';

-- A prerequisite never closes a loop, whoever writes it.
CREATE OR REPLACE FUNCTION "TrainingPrereq_NoLoop"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  IF EXISTS (
      WITH RECURSIVE below (id) AS (
        SELECT NEW."PrereqTrainingID"
        UNION
        SELECT p."PrereqTrainingID" FROM public."TrainingPrereq" p JOIN below ON p."TrainingID" = below.id)
      SELECT 1 FROM below WHERE below.id = NEW."TrainingID") THEN
    RAISE EXCEPTION 'A course can not be a prerequisite of itself, nor of a course it requires.'
      USING ERRCODE = 'check_violation';
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "TrainingPrereq_NoLoop"() IS 'Refuses a prerequisite that would make courses require themselves.';

CREATE OR REPLACE TRIGGER "TrainingPrereq_NoLoop"
BEFORE INSERT OR UPDATE ON "TrainingPrereq"
FOR EACH ROW EXECUTE FUNCTION "TrainingPrereq_NoLoop"();
