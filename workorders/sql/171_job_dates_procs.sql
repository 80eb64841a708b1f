-- ---------------------------------------------------------------------------
-- A job's due dates, its default site, the due date of its sale invoice and
-- the colours that mark its late dates
--
-- A priority allows a time for the response, the attendance and the work,
-- in a unit, counted in all time or in working time only. Working time is
-- a company's normal hours (the issued-to company's for a response, the
-- organisation's otherwise; 08:00 to 17:00 when none are kept) on Monday
-- to Friday, public holidays excepted.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Working time
-- ===========================================================================

-- A day on which people work: Monday to Friday and no public holiday.
CREATE OR REPLACE FUNCTION "Job_IsWorkingDay"(
  "Day" date)
RETURNS boolean
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN extract(isodow FROM "Job_IsWorkingDay"."Day") < 6
     AND NOT EXISTS (SELECT 1 FROM public."PublicHoliday" h
                     WHERE h."Month" = extract(month FROM "Job_IsWorkingDay"."Day")
                       AND h."Day" = extract(day FROM "Job_IsWorkingDay"."Day"));
END
$$;

COMMENT ON FUNCTION "Job_IsWorkingDay"(date) IS 'Whether a day is a working day: a weekday that is no public holiday.';

-- The working hours of a company: its normal hours, else the
-- organisation's (the program options' company), else 08:00 to 17:00. Hours
-- that end before they start are no hours and give the next in line.
CREATE OR REPLACE FUNCTION "Job_WorkingHours"(
  "CompanyID" integer,
  "DayStart" INOUT time DEFAULT NULL,
  "DayEnd" INOUT time DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  c record;
BEGIN
  PERFORM public."sa_RequireLogin"();
  FOR c IN
    SELECT x."NormalHourStartTime"::time AS s, x."NormalHourEndTime"::time AS e, 1 AS n
    FROM public."Company" x WHERE x."CompanyID" = "Job_WorkingHours"."CompanyID"
    UNION ALL
    SELECT x."NormalHourStartTime"::time, x."NormalHourEndTime"::time, 2
    FROM public."Plendrik" p JOIN public."Company" x ON x."CompanyID" = p."CompanyID"
    ORDER BY 3
  LOOP
    IF c.s IS NOT NULL AND c.e IS NOT NULL AND c.s < c.e THEN
      "Job_WorkingHours"."DayStart" := c.s;
      "Job_WorkingHours"."DayEnd" := c.e;
      RETURN;
    END IF;
  END LOOP;
  "Job_WorkingHours"."DayStart" := time '08:00';
  "Job_WorkingHours"."DayEnd" := time '17:00';
END
$$;

COMMENT ON FUNCTION "Job_WorkingHours"(integer, time, time) IS
  'The working hours of a company, the organisation''s, or 08:00 to 17:00.';

-- A moment a time after another: Offset units of TimeUnitID (null: of
-- DefaultUnitID) in all time, or, in working time, minutes and hours counted
-- within the working hours of working days, days and weeks counted as
-- working days (five to a week) at the same time of day, and months
-- counted on the calendar, moved on to the next working day. Null when
-- there is no start or no time (an offset of 0 or none): no due date.
CREATE OR REPLACE FUNCTION "Job_AddTime"(
  "StartDate" timestamp,
  "Offset" integer,
  "TimeUnitID" integer,
  "DefaultUnitID" integer,
  "WorkingTime" boolean,
  "CompanyID" integer)
RETURNS timestamp
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  unit_id integer := coalesce("Job_AddTime"."TimeUnitID", "Job_AddTime"."DefaultUnitID");
  unit_length interval;
  day_start time;
  day_end time;
  at timestamp := "Job_AddTime"."StartDate";
  remaining interval;
  available interval;
  days integer;
  guard integer := 0;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF at IS NULL OR coalesce("Job_AddTime"."Offset", 0) <= 0 THEN
    RETURN NULL;
  END IF;
  SELECT u."UnitLength" INTO unit_length FROM public."LU_TimeUnit" u WHERE u."TimeUnitID" = unit_id;
  IF unit_length IS NULL THEN
    RETURN NULL;
  END IF;
  IF NOT coalesce("Job_AddTime"."WorkingTime", false) THEN
    RETURN at + "Job_AddTime"."Offset" * unit_length;
  END IF;

  IF unit_length < interval '1 day' THEN
    SELECT h."DayStart", h."DayEnd" INTO day_start, day_end FROM public."Job_WorkingHours"("Job_AddTime"."CompanyID") h;
    remaining := "Job_AddTime"."Offset" * unit_length;
    -- A bound on the days walked, so bad data cannot loop for ever.
    WHILE guard < 20000 LOOP
      guard := guard + 1;
      IF public."Job_IsWorkingDay"(at::date) THEN
        at := greatest(at, at::date + day_start);
        IF at < at::date + day_end THEN
          available := (at::date + day_end) - at;
          IF remaining <= available THEN
            RETURN at + remaining;
          END IF;
          remaining := remaining - available;
        END IF;
      END IF;
      at := (at::date + 1) + day_start;
    END LOOP;
    RETURN NULL;
  ELSIF unit_length < interval '1 month' THEN
    days := "Job_AddTime"."Offset" * (extract(day FROM unit_length)::integer / 7 * 5
                                      + extract(day FROM unit_length)::integer % 7);
    WHILE days > 0 AND guard < 20000 LOOP
      guard := guard + 1;
      at := at + interval '1 day';
      IF public."Job_IsWorkingDay"(at::date) THEN
        days := days - 1;
      END IF;
    END LOOP;
    RETURN at;
  END IF;
  at := at + "Job_AddTime"."Offset" * unit_length;
  WHILE NOT public."Job_IsWorkingDay"(at::date) AND guard < 366 LOOP
    guard := guard + 1;
    at := at + interval '1 day';
  END LOOP;
  RETURN at;
END
$$;

COMMENT ON FUNCTION "Job_AddTime"(timestamp, integer, integer, integer, boolean, integer) IS
  'A moment a number of time units after another, in all time or in working time.';

-- ===========================================================================
-- Due dates by priority
-- ===========================================================================

-- The work is due the priority's time (days unless it names a unit) after
-- the job was received.
CREATE OR REPLACE FUNCTION "Job_CalculateRequiredDate"(
  "ReceivedDate" timestamp,
  "JobPriorityID" integer,
  "RequiredDate" INOUT timestamp DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT public."Job_AddTime"("Job_CalculateRequiredDate"."ReceivedDate", p."DaysOffset", p."RequiredUnitID", 3,
                              p."BusinessHours", NULL)
  INTO "Job_CalculateRequiredDate"."RequiredDate"
  FROM public."LU_JobPriority" p WHERE p."JobPriorityID" = "Job_CalculateRequiredDate"."JobPriorityID";
END
$$;

COMMENT ON FUNCTION "Job_CalculateRequiredDate"(timestamp, integer, timestamp) IS
  'When a job received then is due by its priority; null when the priority sets no time.';

-- The company the job is issued to must respond the priority's response
-- time (minutes unless it names a unit) from now, or from FromDate, in its
-- own working hours.
CREATE OR REPLACE FUNCTION "Job_CalculateResponseRequiredDate"(
  "CompanyID" integer,
  "JobPriorityID" integer,
  "RequiredDate" INOUT timestamp DEFAULT NULL,
  "RequiredDateString" INOUT varchar DEFAULT NULL,
  "FromDate" timestamp DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  "Job_CalculateResponseRequiredDate"."RequiredDate" := NULL;
  IF "Job_CalculateResponseRequiredDate"."CompanyID" IS NOT NULL THEN
    SELECT public."Job_AddTime"(coalesce("Job_CalculateResponseRequiredDate"."FromDate", localtimestamp(0)),
                                p."ResponseTimeMins", p."ResponseUnitID", 1, p."ResponseBusinessHours",
                                "Job_CalculateResponseRequiredDate"."CompanyID")
    INTO "Job_CalculateResponseRequiredDate"."RequiredDate"
    FROM public."LU_JobPriority" p WHERE p."JobPriorityID" = "Job_CalculateResponseRequiredDate"."JobPriorityID";
  END IF;
  "Job_CalculateResponseRequiredDate"."RequiredDateString" :=
    to_char("Job_CalculateResponseRequiredDate"."RequiredDate", 'YYYY-MM-DD HH24:MI');
END
$$;

COMMENT ON FUNCTION "Job_CalculateResponseRequiredDate"(integer, integer, timestamp, varchar, timestamp) IS
  'When the issued-to company must respond, by the priority; null without a company or a response time.';

-- Someone must attend the priority's attendance time (hours unless it names
-- a unit) from now, or from FromDate, in the organisation's working hours.
CREATE OR REPLACE FUNCTION "Job_CalculateAttendanceRequiredDate"(
  "JobPriorityID" integer,
  "RequiredDate" INOUT timestamp DEFAULT NULL,
  "RequiredDateString" INOUT varchar DEFAULT NULL,
  "FromDate" timestamp DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  "Job_CalculateAttendanceRequiredDate"."RequiredDate" := NULL;
  SELECT public."Job_AddTime"(coalesce("Job_CalculateAttendanceRequiredDate"."FromDate", localtimestamp(0)),
                              p."AttendanceOffset", p."AttendanceUnitID", 2, p."AttendanceBusinessHours", NULL)
  INTO "Job_CalculateAttendanceRequiredDate"."RequiredDate"
  FROM public."LU_JobPriority" p WHERE p."JobPriorityID" = "Job_CalculateAttendanceRequiredDate"."JobPriorityID";
  "Job_CalculateAttendanceRequiredDate"."RequiredDateString" :=
    to_char("Job_CalculateAttendanceRequiredDate"."RequiredDate", 'YYYY-MM-DD HH24:MI');
END
$$;

COMMENT ON FUNCTION "Job_CalculateAttendanceRequiredDate"(integer, timestamp, varchar, timestamp) IS
  'By when someone must attend a job of a priority; null when the priority sets no time.';

-- ===========================================================================
-- The default site of a client
-- ===========================================================================

-- The tenant's own site when it has an active one, else the client's one
-- active site when it has exactly one; the site's one active building when
-- it has exactly one. Null where there is no single candidate.
CREATE OR REPLACE FUNCTION "Job_CalculateDefaultSite"(
  "CompanyID" integer,
  "CompanyTenantID" integer,
  "SiteID" INOUT integer DEFAULT NULL,
  "SiteBuildingID" INOUT integer DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  candidates integer[];
BEGIN
  PERFORM public."sa_RequireLogin"();
  "Job_CalculateDefaultSite"."SiteID" := NULL;
  "Job_CalculateDefaultSite"."SiteBuildingID" := NULL;
  SELECT s."SiteID" INTO "Job_CalculateDefaultSite"."SiteID"
  FROM public."CompanyTenant" t JOIN public."Site" s ON s."SiteID" = t."SiteID" AND NOT s."InActive"
  WHERE t."CompanyTenantID" = "Job_CalculateDefaultSite"."CompanyTenantID";
  IF "Job_CalculateDefaultSite"."SiteID" IS NULL THEN
    SELECT array_agg(s."SiteID") INTO candidates
    FROM public."Site" s
    WHERE s."CompanyID" = "Job_CalculateDefaultSite"."CompanyID" AND NOT s."InActive";
    IF cardinality(candidates) = 1 THEN
      "Job_CalculateDefaultSite"."SiteID" := candidates[1];
    END IF;
  END IF;
  IF "Job_CalculateDefaultSite"."SiteID" IS NOT NULL THEN
    SELECT array_agg(b."SiteBuildingID") INTO candidates
    FROM public."SiteBuilding" b
    WHERE b."SiteID" = "Job_CalculateDefaultSite"."SiteID" AND NOT b."InActive";
    IF cardinality(candidates) = 1 THEN
      "Job_CalculateDefaultSite"."SiteBuildingID" := candidates[1];
    END IF;
  END IF;
END
$$;

COMMENT ON FUNCTION "Job_CalculateDefaultSite"(integer, integer, integer, integer) IS
  'The site (and building) a job of a client and tenant goes to when there is one candidate only.';

-- ===========================================================================
-- The sale invoice's due date
-- ===========================================================================

-- The day the job's sale invoice is due: the day it was invoiced plus the
-- days of the tenant's payment term, else the client's; on the day itself
-- when neither has one. Null before the job is invoiced.
CREATE OR REPLACE FUNCTION "Job_GetSalesInvoiceDueDate"(
  "JobID" bigint,
  "DueDate" INOUT timestamp DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT j."InvoiceDate"::date + coalesce(tt."Days", ct."Days", 0)
  INTO "Job_GetSalesInvoiceDueDate"."DueDate"
  FROM public."Job" j
  LEFT JOIN public."CompanyTenant" t ON t."CompanyTenantID" = j."CompanyTenantID"
  LEFT JOIN public."LU_PaymentTerm" tt ON tt."PaymentTermID" = t."PaymentTermID"
  LEFT JOIN public."Company" c ON c."CompanyID" = j."ClientCompanyID"
  LEFT JOIN public."LU_PaymentTerm" ct ON ct."PaymentTermID" = c."PaymentTermID"
  WHERE j."JobID" = "Job_GetSalesInvoiceDueDate"."JobID";
END
$$;

COMMENT ON FUNCTION "Job_GetSalesInvoiceDueDate"(bigint, timestamp) IS
  'The day a job''s sale invoice is due by the tenant''s or client''s payment term.';

-- ===========================================================================
-- Late dates
-- ===========================================================================

-- The colour of each done date of the dates page against its due date:
-- green (0x008000) when it was done in time, red (0x0000FF) when late, as
-- colour values with red in the lowest byte; null for the window's text
-- colour. An empty date counts as the earliest possible one. A response is
-- in time only strictly before its due moment, and has no colour without
-- one; a sale invoice is paid in time on any moment of its due day.
CREATE OR REPLACE FUNCTION "Job_LateDateColours"(
  "ResponseRequired" timestamp, "ResponseReceived" timestamp,
  "PlanAttendanceDate" timestamp, "AttendedDate" timestamp,
  "RequiredDate" timestamp, "CompletedDate" timestamp,
  "QuoteRequiredDate" timestamp, "QuoteReceivedDate" timestamp,
  "SupplierInvoicePaymentDue" timestamp, "SupplierInvoicePaidDate" timestamp,
  "SaleInvoiceDueDate" timestamp, "SaleInvoicePaidDate" timestamp)
RETURNS TABLE ("FieldName" varchar, "Colour" integer)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  green constant integer := 32768;
  red constant integer := 255;
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT v.field::varchar,
         CASE WHEN v.no_colour THEN NULL::integer WHEN v.in_time THEN green ELSE red END
  FROM (VALUES
    ('ResponseReceived', "Job_LateDateColours"."ResponseRequired" IS NULL,
     coalesce("Job_LateDateColours"."ResponseRequired", '-infinity')
       > coalesce("Job_LateDateColours"."ResponseReceived", '-infinity')),
    ('AttendedDate', false,
     coalesce("Job_LateDateColours"."PlanAttendanceDate", '-infinity')
       >= coalesce("Job_LateDateColours"."AttendedDate", '-infinity')),
    ('CompletedDate', false,
     coalesce("Job_LateDateColours"."RequiredDate", '-infinity')
       >= coalesce("Job_LateDateColours"."CompletedDate", '-infinity')),
    ('QuoteReceivedDate', false,
     coalesce("Job_LateDateColours"."QuoteRequiredDate", '-infinity')
       >= coalesce("Job_LateDateColours"."QuoteReceivedDate", '-infinity')),
    ('SupplierInvoicePaidDate', false,
     coalesce("Job_LateDateColours"."SupplierInvoicePaymentDue", '-infinity')
       >= coalesce("Job_LateDateColours"."SupplierInvoicePaidDate", '-infinity')),
    ('SaleInvoicePaidDate', false,
     coalesce("Job_LateDateColours"."SaleInvoicePaidDate"::date, '-infinity')
       <= coalesce("Job_LateDateColours"."SaleInvoiceDueDate"::date, '-infinity'))
  ) AS v(field, no_colour, in_time);
END
$$;

COMMENT ON FUNCTION "Job_LateDateColours"(timestamp, timestamp, timestamp, timestamp, timestamp, timestamp,
                                          timestamp, timestamp, timestamp, timestamp, timestamp, timestamp) IS
  'Green or red for each done date of a job against its due date (null: the plain text colour).';

-- ===========================================================================
-- Price up
-- ===========================================================================

-- Price Up asks it before it saves, on the job's connection: an error it
-- raises stops the price-up with the edit open. Which assets must have
-- been maintained is the job assets' business; their table comes with the
-- job's assets page, which completes this check. Until then it finds
-- nothing to refuse.
CREATE OR REPLACE FUNCTION "JobAsset_CheckMaintained_ByJobID"(
  "JobID" bigint)
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
END
$$;

COMMENT ON FUNCTION "JobAsset_CheckMaintained_ByJobID"(bigint) IS
  'Refuses to price up a job whose assets were not maintained (nothing to check before the job''s assets exist).';
