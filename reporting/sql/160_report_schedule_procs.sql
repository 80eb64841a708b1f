-- ---------------------------------------------------------------------------
-- Report schedules: the schedules of a report, one schedule with its
-- recipients, the contacts who may receive reports, and the one writer
-- ---------------------------------------------------------------------------

SELECT "sa_Define_List"('LU_ReportScheduleDateList', '"LU_ReportScheduleDate"', ARRAY['OrderNo', 'ReportScheduleDateID'],
                        'The dates relative to a scheduled run that a schedule''s date parameters offer.');

-- The recurrence of a schedule in words; no row without a recurrence.
CREATE OR REPLACE FUNCTION "sa_Report_ScheduleDesc"(
  "TaskScheduleID" bigint)
RETURNS TABLE ("TaskDesc" text)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT d FROM "TaskSchedule_Description"("sa_Report_ScheduleDesc"."TaskScheduleID") d WHERE d IS NOT NULL
$$;

COMMENT ON FUNCTION "sa_Report_ScheduleDesc"(bigint) IS 'The recurrence of a report schedule in words.';

-- The schedules of a report, each described by its recurrence and its
-- recipients.
CREATE OR REPLACE FUNCTION "sa_Report_ScheduleDetails"(
  "ReportID" bigint)
RETURNS TABLE ("ReportScheduleID" bigint, "ScheduleDesc" text)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT s."ReportScheduleID",
         concat_ws(' to ', "TaskSchedule_Description"(s."TaskScheduleID"),
                   (SELECT string_agg(concat_ws(' ', c."FirstName", c."LastName"), ', ' ORDER BY r."SortOrder")
                    FROM "sa_ReportScheduleRecipient" r
                    JOIN "CompanyContact" c ON c."CompanyContactID" = r."CompanyContactID"
                    WHERE r."ReportScheduleID" = s."ReportScheduleID"))
  FROM "sa_ReportSchedule" s
  WHERE s."ReportID" = "sa_Report_ScheduleDetails"."ReportID"
  ORDER BY s."ReportScheduleID"
$$;

COMMENT ON FUNCTION "sa_Report_ScheduleDetails"(bigint) IS 'The schedules of a report, described.';

CREATE OR REPLACE FUNCTION "sa_Report_ScheduleDetails_ByReportScheduleID"(
  "ReportScheduleID" bigint)
RETURNS TABLE ("ReportScheduleID" bigint, "ReportID" bigint, "TaskScheduleID" bigint, "ParamStr" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT s."ReportScheduleID", s."ReportID", s."TaskScheduleID", s."ParamStr"
  FROM "sa_ReportSchedule" s
  WHERE s."ReportScheduleID" = "sa_Report_ScheduleDetails_ByReportScheduleID"."ReportScheduleID"
$$;

COMMENT ON FUNCTION "sa_Report_ScheduleDetails_ByReportScheduleID"(bigint) IS
  'One report schedule: its report, recurrence and parameter string.';

CREATE OR REPLACE FUNCTION "sa_Report_ScheduleDetails_Recipients_ByReportScheduleID"(
  "ReportScheduleID" bigint)
RETURNS TABLE ("CompanyContactID" integer, "ContactName" text)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT r."CompanyContactID", concat_ws(' ', c."FirstName", c."LastName")
  FROM "sa_ReportScheduleRecipient" r
  JOIN "CompanyContact" c ON c."CompanyContactID" = r."CompanyContactID"
  WHERE r."ReportScheduleID" = "sa_Report_ScheduleDetails_Recipients_ByReportScheduleID"."ReportScheduleID"
  ORDER BY r."SortOrder"
$$;

COMMENT ON FUNCTION "sa_Report_ScheduleDetails_Recipients_ByReportScheduleID"(bigint) IS
  'The recipients of a report schedule, in order.';

-- Who may receive scheduled reports: active contacts with an e-mail
-- address, described with their company.
CREATE OR REPLACE FUNCTION "sa_Report_LU_Recipients"()
RETURNS TABLE ("CompanyContactID" integer, "ContactName" text, "ContactDesc" text)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT c."CompanyContactID", concat_ws(' ', c."FirstName", c."LastName"),
         concat(concat_ws(' ', c."FirstName", c."LastName"), ' (', co."CompanyName", ') ', c."EmailAddress")
  FROM "CompanyContact" c
  JOIN "Company" co ON co."CompanyID" = c."CompanyID"
  WHERE NOT c."InActive" AND coalesce(trim(c."EmailAddress"), '') <> ''
  ORDER BY c."FirstName", c."LastName", c."CompanyContactID"
$$;

COMMENT ON FUNCTION "sa_Report_LU_Recipients"() IS 'The contacts scheduled reports can be sent to.';

-- Writes a schedule: a new one for ReportScheduleID 0 (its key comes back),
-- else the one given. ContactList is the recipients' keys joined by ",", in
-- order; a contact named twice is kept once, in its first place. The
-- creator is the session user's contact.
CREATE OR REPLACE FUNCTION "sa_Report_ScheduleInsert"(
  "ReportScheduleID" INOUT bigint,
  "ReportID" bigint,
  "TaskScheduleID" bigint,
  "ParamStr" varchar,
  "ContactList" varchar)
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  contacts integer[];
BEGIN
  PERFORM "sa_RequireLogin"();
  IF NOT EXISTS (SELECT 1 FROM "sa_Report" r WHERE r."ReportID" = "sa_Report_ScheduleInsert"."ReportID") THEN
    RAISE EXCEPTION 'The report % does not exist.', "sa_Report_ScheduleInsert"."ReportID" USING ERRCODE = '22023';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM "TaskSchedule" t
                 WHERE t."TaskScheduleID" = "sa_Report_ScheduleInsert"."TaskScheduleID") THEN
    RAISE EXCEPTION 'Please define a schedule for this report' USING ERRCODE = '22023';
  END IF;
  IF coalesce("sa_Report_ScheduleInsert"."ContactList", '') !~ '^\s*\d+\s*(,\s*\d+\s*)*$' THEN
    RAISE EXCEPTION 'Please enter at least one recipient' USING ERRCODE = '22023';
  END IF;
  SELECT array_agg(k.id ORDER BY k.n) INTO contacts
  FROM (SELECT trim(p.piece)::integer AS id, min(p.n) AS n
        FROM unnest(string_to_array("sa_Report_ScheduleInsert"."ContactList", ',')) WITH ORDINALITY p(piece, n)
        GROUP BY trim(p.piece)::integer) k;

  IF coalesce("sa_Report_ScheduleInsert"."ReportScheduleID", 0) <= 0 THEN
    INSERT INTO "sa_ReportSchedule" ("ReportID", "TaskScheduleID", "ParamStr", "CreatedBy")
    SELECT "sa_Report_ScheduleInsert"."ReportID", "sa_Report_ScheduleInsert"."TaskScheduleID",
           "sa_Report_ScheduleInsert"."ParamStr", u."CompanyContactID"
    FROM (SELECT 1) one
    LEFT JOIN "sa_User" u ON u."UserID" = "sa_SessionUserID"()
    RETURNING "sa_ReportSchedule"."ReportScheduleID" INTO "sa_Report_ScheduleInsert"."ReportScheduleID";
  ELSE
    UPDATE "sa_ReportSchedule" s
    SET "ReportID" = "sa_Report_ScheduleInsert"."ReportID",
        "TaskScheduleID" = "sa_Report_ScheduleInsert"."TaskScheduleID",
        "ParamStr" = "sa_Report_ScheduleInsert"."ParamStr"
    WHERE s."ReportScheduleID" = "sa_Report_ScheduleInsert"."ReportScheduleID";
    IF NOT FOUND THEN
      RAISE EXCEPTION 'The report schedule % does not exist.', "sa_Report_ScheduleInsert"."ReportScheduleID"
        USING ERRCODE = '22023';
    END IF;
    DELETE FROM "sa_ReportScheduleRecipient" r
    WHERE r."ReportScheduleID" = "sa_Report_ScheduleInsert"."ReportScheduleID";
  END IF;

  INSERT INTO "sa_ReportScheduleRecipient" ("ReportScheduleID", "CompanyContactID", "SortOrder")
  SELECT "sa_Report_ScheduleInsert"."ReportScheduleID", c.id, c.n
  FROM unnest(contacts) WITH ORDINALITY c(id, n);
END
$$;

COMMENT ON FUNCTION "sa_Report_ScheduleInsert"(bigint, bigint, bigint, varchar, varchar) IS
  'Writes a report schedule with its recipients; the creator is the session user''s contact.';
