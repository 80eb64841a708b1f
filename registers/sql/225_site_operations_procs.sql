-- ---------------------------------------------------------------------------
-- The site form's authorisations, attendance, service dates and job
-- notifications; the lease controller that follows the property manager;
-- the spaces a record may link to
--
-- Attendance, job notifications and leases belong to later subsystems: the
-- functions reading them give nothing until their tables exist (PL/pgSQL
-- resolves those tables only when the statements run).
-- ---------------------------------------------------------------------------

SELECT "sa_Define_RowsByKey"('Site_Authorisation_BySiteID', '"SiteAuthorisation"', 'SiteID',
                            '{SiteAuthorisationID}');

-- ===========================================================================
-- Service dates
-- ===========================================================================

-- The site's service dates from StartDate to EndDate (both days included).
CREATE OR REPLACE FUNCTION "Site_ScheduleDate_BySiteID"(
  "SiteID" integer,
  "StartDate" date,
  "EndDate" date)
RETURNS SETOF "SiteScheduleDate"
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT d.*
  FROM "SiteScheduleDate" d
  WHERE d."SiteID" = "Site_ScheduleDate_BySiteID"."SiteID"
    AND d."ScheduleDate" BETWEEN "Site_ScheduleDate_BySiteID"."StartDate" AND "Site_ScheduleDate_BySiteID"."EndDate"
  ORDER BY d."ScheduleDate"
$$;

COMMENT ON FUNCTION "Site_ScheduleDate_BySiteID"(integer, date, date) IS
  'A site''s service dates within a range of days.';

-- Adds the days a recurrence falls on to the site's service dates; days the
-- site already has are kept once. A recurrence without an end date gives the
-- days of its first year (the site's list looks a year ahead). A recurrence
-- that cannot be expanded is refused with the expansion's reason and adds
-- nothing.
CREATE OR REPLACE FUNCTION "Site_PopulateScheduleDate_BySchedule"(
  "SiteID" integer,
  "Freq" integer,
  "Recur" integer,
  "RecurSub" integer,
  "RecurSubOption" boolean,
  "RecurSubFreq" integer,
  "StartDate" date,
  "EndDate" date)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  IF NOT "sa_SessionHasRight"('TSiteDetailsFrm', 'NewScheduleDateAction') THEN
    RAISE EXCEPTION 'You do not have the right to add service dates to sites.' USING ERRCODE = '42501';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM "Site" s WHERE s."SiteID" = "Site_PopulateScheduleDate_BySchedule"."SiteID") THEN
    RAISE EXCEPTION 'The site no longer exists.' USING ERRCODE = 'P0002';
  END IF;
  INSERT INTO "SiteScheduleDate" ("SiteScheduleDateID", "SiteID", "ScheduleDate")
  SELECT "sa_GetNextID"('SiteScheduleDate'), "Site_PopulateScheduleDate_BySchedule"."SiteID", e."ScheduleDate"
  FROM "TaskSchedule_ExpandDates"(
         "Site_PopulateScheduleDate_BySchedule"."Freq", "Site_PopulateScheduleDate_BySchedule"."Recur",
         "Site_PopulateScheduleDate_BySchedule"."RecurSub", "Site_PopulateScheduleDate_BySchedule"."RecurSubOption",
         "Site_PopulateScheduleDate_BySchedule"."RecurSubFreq", "Site_PopulateScheduleDate_BySchedule"."StartDate",
         "Site_PopulateScheduleDate_BySchedule"."EndDate", NULL,
         CASE WHEN "Site_PopulateScheduleDate_BySchedule"."EndDate" IS NULL
              THEN ("Site_PopulateScheduleDate_BySchedule"."StartDate" + interval '1 year' - interval '1 day')::date
         END) e
  WHERE NOT EXISTS (SELECT 1 FROM "SiteScheduleDate" d
                    WHERE d."SiteID" = "Site_PopulateScheduleDate_BySchedule"."SiteID"
                      AND d."ScheduleDate" = e."ScheduleDate")
  ORDER BY e."ScheduleDate"
  ON CONFLICT ON CONSTRAINT "SiteScheduleDate_Day" DO NOTHING;
END
$$;

COMMENT ON FUNCTION "Site_PopulateScheduleDate_BySchedule"(integer, integer, integer, integer, boolean, integer, date, date) IS
  'Adds the days of a recurrence to a site''s service dates.';

-- ===========================================================================
-- Attendance
-- ===========================================================================

-- Who signed in at the site's jobs on the days from StartDate to EndDate.
CREATE OR REPLACE FUNCTION "Site_AttendanceDetails_BySiteID"(
  "SiteID" integer,
  "StartDate" date,
  "EndDate" date)
RETURNS TABLE ("ContactName" varchar, "ContactPhone" varchar, "SignInDate" timestamp, "SignOutDate" timestamp)
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  IF NOT public."sa_HasTables"('JobAttendance', 'Job') THEN
    RETURN;
  END IF;
  RETURN QUERY EXECUTE
    'SELECT concat_ws('' '', c."FirstName", c."LastName")::varchar, c."PhoneNo"::varchar,
            a."SignInDate"::timestamp, a."SignOutDate"::timestamp
     FROM public."JobAttendance" a
     JOIN public."Job" j ON j."JobID" = a."JobID"
     LEFT JOIN public."CompanyContact" c ON c."CompanyContactID" = a."CompanyContactID"
     WHERE j."SiteID" = $1 AND a."SignInDate"::date BETWEEN $2 AND $3
     ORDER BY a."SignInDate"'
    USING "Site_AttendanceDetails_BySiteID"."SiteID", "Site_AttendanceDetails_BySiteID"."StartDate",
          "Site_AttendanceDetails_BySiteID"."EndDate";
END
$$;

COMMENT ON FUNCTION "Site_AttendanceDetails_BySiteID"(integer, date, date) IS
  'Sign-ins at a site''s jobs within a range of days.';

-- ===========================================================================
-- Job notifications
-- ===========================================================================

CREATE OR REPLACE FUNCTION "JobNotification_List_BySiteID"(
  "SiteID" integer)
RETURNS TABLE ("JobNotificationID" bigint, "DateSent" timestamp, "NotificationSubject" text,
               "NotificationMessage" text, "NoOfRecipients" integer, "NoOfAttachments" integer, "Error" text)
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  -- Notifications reach a site through its jobs, whose table comes later.
  IF NOT public."sa_HasTables"('Job') THEN
    RETURN;
  END IF;
  RETURN QUERY EXECUTE
    'SELECT n."JobNotificationID", n."DateSent"::timestamp, n."NotificationSubject"::text,
            n."NotificationMessage"::text, (SELECT count(*)::integer FROM public."JobNotificationRecipient" r WHERE r."JobNotificationID" = n."JobNotificationID"),
            (SELECT count(*)::integer FROM public."JobNotificationAttachment" a WHERE a."JobNotificationID" = n."JobNotificationID"), n."Error"::text
     FROM public."JobNotification" n
     JOIN public."Job" j ON j."JobID" = n."JobID"
     WHERE j."SiteID" = $1
     ORDER BY n."DateSent" DESC NULLS FIRST, n."JobNotificationID" DESC'
    USING "JobNotification_List_BySiteID"."SiteID";
END
$$;

COMMENT ON FUNCTION "JobNotification_List_BySiteID"(integer) IS 'E-mails and faxes sent about a site''s jobs.';

CREATE OR REPLACE FUNCTION "JobNotification_Count_BySiteID"(
  "SiteID" integer,
  "Count" INOUT integer DEFAULT NULL)
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  "JobNotification_Count_BySiteID"."Count" := 0;
  -- Notifications reach a site through its jobs, whose table comes later.
  IF NOT public."sa_HasTables"('Job') THEN
    RETURN;
  END IF;
  EXECUTE 'SELECT count(*) FROM public."JobNotification" n JOIN public."Job" j ON j."JobID" = n."JobID" WHERE j."SiteID" = $1'
    INTO "JobNotification_Count_BySiteID"."Count" USING "JobNotification_Count_BySiteID"."SiteID";
END
$$;

COMMENT ON FUNCTION "JobNotification_Count_BySiteID"(integer, integer) IS
  'How many notifications were sent about a site''s jobs.';

-- A notification's recipients and attachments are listed by the company
-- register's functions of the same names.

-- ===========================================================================
-- Lease controller and spaces
-- ===========================================================================

-- The site's leases are controlled by its property manager's contact: a new
-- contact takes them over. Runs in the site's edit.
CREATE OR REPLACE FUNCTION "Site_UpdateLeaseController_BySiteIDPMID"(
  "PMID" integer,
  "SiteID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  IF NOT public."sa_HasTables"('Lease') THEN
    RETURN;
  END IF;
  EXECUTE 'UPDATE public."Lease" SET "ControlledBy" = $1 WHERE "SiteID" = $2'
    USING "Site_UpdateLeaseController_BySiteIDPMID"."PMID", "Site_UpdateLeaseController_BySiteIDPMID"."SiteID";
END
$$;

COMMENT ON FUNCTION "Site_UpdateLeaseController_BySiteIDPMID"(integer, integer) IS
  'Makes the property manager''s contact the controller of a site''s leases.';

SELECT "sa_Define_List"('VQN_Space_ListAll', '"VQN_Space"', '{SpaceName,SpaceID}',
                        'The spaces of the space management product, by name.');
