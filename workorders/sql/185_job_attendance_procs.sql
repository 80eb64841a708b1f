-- ---------------------------------------------------------------------------
-- A job's attendance: the visits with their durations, one visit for its
-- dialog, deleting one, and the rule that a visit ends after it starts
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Durations
-- ===========================================================================

-- The whole hours and remaining minutes between sign-in and sign-out, and
-- the two as hours to two decimals, half away from zero; seconds are
-- dropped. Full date-times: a night visit from 22:00 to 06:00 is 8 hours.
-- Without both times, nothing.
CREATE OR REPLACE FUNCTION "JobAttendance_Duration"(
  "SignInDate" timestamp,
  "SignOutDate" timestamp,
  "C_Hour" OUT integer,
  "C_Minute" OUT integer,
  "C_HourMinute" OUT numeric(18,2))
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  seconds bigint := 0;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF "JobAttendance_Duration"."SignInDate" IS NOT NULL AND "JobAttendance_Duration"."SignOutDate" IS NOT NULL THEN
    seconds := floor(abs(extract(epoch FROM "JobAttendance_Duration"."SignOutDate"
                                            - "JobAttendance_Duration"."SignInDate")));
  END IF;
  "C_Hour" := seconds / 3600;
  "C_Minute" := seconds % 3600 / 60;
  -- numeric rounds half away from zero.
  "C_HourMinute" := round("C_Hour" + "C_Minute" / 60.0, 2);
END
$$;

COMMENT ON FUNCTION "JobAttendance_Duration"(timestamp, timestamp) IS
  'Hours, minutes and decimal hours of a visit from its full sign-in and sign-out date-times.';


-- ===========================================================================
-- The rule of a visit
-- ===========================================================================

-- A visit ends after it starts, and a technician is at a job once at a
-- time: a visit overlapping another of the same technician on the job (or
-- the same visit twice) would count its hours twice.
CREATE OR REPLACE FUNCTION "JobAttendance_CheckTimes"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
DECLARE
  other record;
BEGIN
  IF NEW."SignOutDate" < NEW."SignInDate" THEN
    RAISE EXCEPTION 'Sign Out must be later than the Sign In.' USING ERRCODE = '23514';
  END IF;
  IF NEW."SignInDate" IS NOT NULL AND NEW."CompanyContactID" IS NOT NULL AND NEW."JobID" IS NOT NULL THEN
    SELECT a."SignInDate", a."SignOutDate" INTO other
    FROM public."JobAttendance" a
    WHERE a."JobID" = NEW."JobID" AND a."CompanyContactID" = NEW."CompanyContactID"
      AND a."JobAttendanceID" IS DISTINCT FROM NEW."JobAttendanceID" AND a."SignInDate" IS NOT NULL
      -- A visit takes from sign-in up to sign-out, or the moment of
      -- sign-in while it has none.
      AND CASE WHEN a."SignOutDate" IS NULL OR a."SignOutDate" <= a."SignInDate"
               THEN tsrange(a."SignInDate", a."SignInDate", '[]')
               ELSE tsrange(a."SignInDate", a."SignOutDate", '[)') END
          && CASE WHEN NEW."SignOutDate" IS NULL OR NEW."SignOutDate" <= NEW."SignInDate"
                  THEN tsrange(NEW."SignInDate", NEW."SignInDate", '[]')
                  ELSE tsrange(NEW."SignInDate", NEW."SignOutDate", '[)') END
    ORDER BY a."SignInDate"
    LIMIT 1;
    IF FOUND THEN
      RAISE EXCEPTION 'The technician has another visit of this job from % to %.',
        to_char(other."SignInDate", 'DD/MM/YYYY HH24:MI'),
        coalesce(to_char(other."SignOutDate", 'DD/MM/YYYY HH24:MI'), 'no sign out')
        USING ERRCODE = '23P01';
    END IF;
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "JobAttendance_CheckTimes"() IS
  'Refuses a visit that ends before it starts, or that overlaps another of its technician on the job.';

CREATE OR REPLACE TRIGGER "JobAttendance_CheckTimes"
BEFORE INSERT OR UPDATE OF "SignInDate", "SignOutDate", "CompanyContactID", "JobID" ON "JobAttendance"
FOR EACH ROW EXECUTE FUNCTION "JobAttendance_CheckTimes"();

-- ===========================================================================
-- The list and the dialog's row
-- ===========================================================================

-- The visits of a job in the order they began, with their company,
-- technician, sign-off and durations. The signatures stay in the table:
-- the dialog reads them for one visit.
CREATE OR REPLACE FUNCTION "Job_Attendance_ByJobID"(
  "JobID" bigint)
RETURNS SETOF "JobAttendanceListRow"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT a."JobAttendanceID", a."JobID", a."SupplierCompanyID", a."CompanyContactID", a."SignInDate",
         a."SignOutDate", left(co."CompanyName", 100)::varchar(100),
         concat_ws(' ', t."FirstName", t."LastName")::varchar(101), a."SignInGPSLatitude", a."SignInGPSLongitude",
         a."SignOutGPSLatitude", a."SignOutGPSLongitude", pg_catalog.trim_scale(a."SignInGPSLatitude")::varchar(50),
         pg_catalog.trim_scale(a."SignInGPSLongitude")::varchar(50),
         pg_catalog.trim_scale(a."SignOutGPSLatitude")::varchar(50),
         pg_catalog.trim_scale(a."SignOutGPSLongitude")::varchar(50),
         nullif(concat_ws(' ', s."FirstName", s."LastName"), '')::varchar(101), a."StaffSignoffDate",
         a."ManualEntry", d."C_Hour", d."C_Minute", d."C_HourMinute"::numeric(18,2)
  FROM public."JobAttendance" a
  LEFT JOIN public."Company" co ON co."CompanyID" = a."SupplierCompanyID"
  LEFT JOIN public."CompanyContact" t ON t."CompanyContactID" = a."CompanyContactID"
  LEFT JOIN public."CompanyContact" s ON s."CompanyContactID" = a."StaffSignoffID"
  CROSS JOIN LATERAL public."JobAttendance_Duration"(a."SignInDate", a."SignOutDate") d
  WHERE a."JobID" = "Job_Attendance_ByJobID"."JobID"
  ORDER BY a."SignInDate" NULLS LAST, a."JobAttendanceID";
END
$$;

COMMENT ON FUNCTION "Job_Attendance_ByJobID"(bigint) IS
  'The visits of a job with their company, technician, sign-off and durations.';

-- One visit with its signatures and positions, for the attendance dialog.
CREATE OR REPLACE FUNCTION "JobAttendance_GetDetails_ByJobAttendanceID"(
  "JobAttendanceID" bigint)
RETURNS SETOF "JobAttendanceDetailRow"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT a."JobAttendanceID", a."JobID", a."SupplierCompanyID", a."CompanyContactID", a."SignInDate",
         a."SignOutDate", a."SignInGPSLatitude", a."SignInGPSLongitude", a."SignOutGPSLatitude",
         a."SignOutGPSLongitude", pg_catalog.trim_scale(a."SignInGPSLatitude")::varchar(50),
         pg_catalog.trim_scale(a."SignInGPSLongitude")::varchar(50),
         pg_catalog.trim_scale(a."SignOutGPSLatitude")::varchar(50),
         pg_catalog.trim_scale(a."SignOutGPSLongitude")::varchar(50), a."TechnicianSignature", a."StaffSignoffID",
         a."StaffSignoffDate", a."StaffSignoffSignature", a."StaffSignoffGPSLatitude", a."StaffSignoffGPSLongitude",
         pg_catalog.trim_scale(a."StaffSignoffGPSLatitude")::varchar(50),
         pg_catalog.trim_scale(a."StaffSignoffGPSLongitude")::varchar(50), a."ManualEntry"
  FROM public."JobAttendance" a
  WHERE a."JobAttendanceID" = "JobAttendance_GetDetails_ByJobAttendanceID"."JobAttendanceID";
END
$$;

COMMENT ON FUNCTION "JobAttendance_GetDetails_ByJobAttendanceID"(bigint) IS
  'One visit of a job with its signatures, for its dialog.';

-- Deletes a visit, for users holding Delete Attendance.
CREATE OR REPLACE FUNCTION "JobAttendance_Delete"(
  "JobAttendanceID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_SessionHasRight"('TJobDetailsFrm', 'DeleteAttendanceAction') THEN
    RAISE EXCEPTION 'You do not have the right to delete attendances.' USING ERRCODE = '42501';
  END IF;
  DELETE FROM public."JobAttendance" a WHERE a."JobAttendanceID" = "JobAttendance_Delete"."JobAttendanceID";
END
$$;

COMMENT ON FUNCTION "JobAttendance_Delete"(bigint) IS 'Deletes a visit of a job.';
