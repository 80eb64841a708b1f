-- ---------------------------------------------------------------------------
-- Training courses: the course and its prerequisites, the courses that may
-- become prerequisites, the trainers, and the search
-- ---------------------------------------------------------------------------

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
