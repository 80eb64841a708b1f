-- ---------------------------------------------------------------------------
-- A service provider's performance by month, for the company form's chart
-- ---------------------------------------------------------------------------

-- The share of the company's jobs of each month that were responded to and
-- completed late, in percent, months in ascending order (JobMonth: year *
-- 100 + month). Jobs do not record when they were due and responded to
-- yet: until the work orders keep those times the list has its columns and
-- no rows, and the work orders fill it in here.
CREATE OR REPLACE FUNCTION "Company_Performance_ByCompanyID"(
  "CompanyID" integer)
RETURNS TABLE ("JobMonth" integer, "MonthDesc" varchar(20), "PercentRespondedLate" double precision,
               "PercentCompletedLate" double precision)
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
END
$$;

COMMENT ON FUNCTION "Company_Performance_ByCompanyID"(integer) IS
  'Percent of a company''s jobs responded to and completed late, by month.';
