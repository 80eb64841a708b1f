-- ---------------------------------------------------------------------------
-- A job's estimated price is never below nothing
-- ---------------------------------------------------------------------------

-- Refuses a negative estimated price as it is written. A job saved before
-- with one keeps it until the price itself is changed, so that the job can
-- still be opened for edit and corrected.
CREATE OR REPLACE FUNCTION "Job_CheckEstimatedPrice"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
  IF TG_OP = 'UPDATE' AND NEW."EstimatedPrice" IS NOT DISTINCT FROM OLD."EstimatedPrice" THEN
    RETURN NEW;
  END IF;
  IF NEW."EstimatedPrice" < 0 THEN
    RAISE EXCEPTION 'The estimated price can not be negative.' USING ERRCODE = 'check_violation';
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "Job_CheckEstimatedPrice"() IS 'Refuses a job''s negative estimated price as it is written.';

CREATE OR REPLACE TRIGGER "Job_EstimatedPrice"
BEFORE INSERT OR UPDATE OF "EstimatedPrice" ON "Job"
FOR EACH ROW EXECUTE FUNCTION "Job_CheckEstimatedPrice"();
