-- ---------------------------------------------------------------------------
-- The reports a job status may file with its jobs: those the job form
-- lists, for the session's user.
-- ---------------------------------------------------------------------------

-- The user key the caller passes is not trusted: the session's user counts.
CREATE OR REPLACE FUNCTION "sa_Report_ListJobReport"(
  "UserID" bigint DEFAULT NULL)
RETURNS TABLE ("ReportID" bigint, "ReportName" varchar)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT r."ReportID", r."ReportName"
  FROM public."sa_ReportForm" f
  JOIN public."sa_Report" r ON r."ReportID" = f."ReportID"
  WHERE f."FormName" = 'TJobDetailsFrm'
    AND NOT r."InActive"
    AND NOT EXISTS (SELECT 1 FROM public."sa_ReportHidden" h
                    WHERE h."ReportID" = r."ReportID" AND h."UserID" = public."sa_SessionUserID"())
  ORDER BY r."ReportName";
END
$$;

COMMENT ON FUNCTION "sa_Report_ListJobReport"(bigint) IS
  'The job reports a job status may file, for the logged-in user (the user argument is ignored).';
