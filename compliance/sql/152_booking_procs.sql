-- ---------------------------------------------------------------------------
-- Bookings: the booking form's record and lists, the occurrences and week
-- days of recurring bookings, the resources a booking holds with their
-- approvals, and the web front end's availability search and additions.
-- ---------------------------------------------------------------------------

SELECT "sa_Define_RowsByKey"('Booking_Details_ByBookingID', '"Booking"', 'BookingID');
SELECT "sa_Define_RowsByKey"('Booking_Itinerary_ByBooking', '"BookingItinerary"', 'BookingID',
  ARRAY['DepartureTime', 'BookingItineraryID'], 'The legs of a booking''s journey in order.');
SELECT "sa_Define_RowsByKey"('Booking_ResourceDetails_ByBookingID', '"BookingResource"', 'BookingID',
  ARRAY['BookingResourceID'], 'The resources a booking holds.');
SELECT "sa_Define_RowsByKey"('Booking_ServiceDetails_ByBookingResourceID', '"BookingServiceItem"',
  'BookingResourceID', ARRAY['BookingServiceItemID'], 'The service items ordered with a booked resource.');
SELECT "sa_Define_RowsByKey"('Booking_ResourceApproval_BookingResourceID', '"BookingResourceApproval"',
  'BookingResourceID', ARRAY['BookingResourceApprovalID'], 'The approval rows of a booked resource.');

SELECT "sa_Define_Search"('Booking_Search', '"BookingSearch"', 'Booking Details',
  ARRAY['StartDate', 'BookingID'],
  'The booking form''s search: bookings matching up to three filters, by start.');

SELECT "sa_Define_List"('LU_BookingStatus_All', '"LU_BookingStatus"', ARRAY['BookingStatusID']);

CREATE OR REPLACE FUNCTION "Booking_ResourceList_All"()
RETURNS TABLE ("ResourceID" bigint, "ResourceName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT r."ResourceID", r."ResourceName", r."InActive" FROM public."Resource" r
  ORDER BY r."ResourceName", r."ResourceID"
$$;
COMMENT ON FUNCTION "Booking_ResourceList_All"() IS 'Every resource by name, for the names of booked resources.';

-- The week days packed in a weekly booking's RecurringDay: Monday 1,
-- Tuesday 2, Wednesday 4 ... Sunday 64.
CREATE OR REPLACE FUNCTION "Booking_GetRecurringDayField"(
  "RecurringDay" smallint,
  "Monday" INOUT boolean DEFAULT NULL,
  "Tuesday" INOUT boolean DEFAULT NULL,
  "Wednesday" INOUT boolean DEFAULT NULL,
  "Thursday" INOUT boolean DEFAULT NULL,
  "Friday" INOUT boolean DEFAULT NULL,
  "Saturday" INOUT boolean DEFAULT NULL,
  "Sunday" INOUT boolean DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  days constant integer := coalesce("Booking_GetRecurringDayField"."RecurringDay", 0);
BEGIN
  PERFORM public."sa_RequireLogin"();
  "Monday" := days & 1 <> 0;
  "Tuesday" := days & 2 <> 0;
  "Wednesday" := days & 4 <> 0;
  "Thursday" := days & 8 <> 0;
  "Friday" := days & 16 <> 0;
  "Saturday" := days & 32 <> 0;
  "Sunday" := days & 64 <> 0;
END
$$;
COMMENT ON FUNCTION "Booking_GetRecurringDayField"(smallint, boolean, boolean, boolean, boolean, boolean, boolean,
                                                   boolean) IS
  'The seven week-day flags packed in a weekly booking''s RecurringDay.';

-- The occurrences of a recurring booking: the first and those made from
-- it, in time order; for an occurrence, those of its first.
CREATE OR REPLACE FUNCTION "Booking_GetOccurrence_ByBookingID"(
  "BookingID" bigint)
RETURNS TABLE ("BookingID" bigint, "StartDate" timestamp, "EndDate" timestamp, "Approved" boolean,
               "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  WITH head AS (
    SELECT coalesce(b."BookingParentID", b."BookingID") AS id FROM public."Booking" b
    WHERE b."BookingID" = "Booking_GetOccurrence_ByBookingID"."BookingID")
  SELECT b."BookingID", b."StartDate", b."EndDate", b."Approved", b."InActive"
  FROM public."Booking" b, head
  WHERE (b."BookingID" = head.id OR b."BookingParentID" = head.id)
    AND EXISTS (SELECT 1 FROM public."Booking" r WHERE r."BookingParentID" = head.id)
  ORDER BY b."StartDate", b."BookingID"
$$;
COMMENT ON FUNCTION "Booking_GetOccurrence_ByBookingID"(bigint) IS
  'The occurrences of the recurring booking a booking belongs to, by start; none for a single booking.';

CREATE OR REPLACE FUNCTION "Booking_JobList_ByBookingID"(
  "BookingID" bigint)
RETURNS TABLE ("JobID" bigint, "JobDesc" text, "CallerName" varchar, "ReceivedDate" timestamp,
               "CompletedDate" timestamp, "JobTypeDesc" varchar, "JobStatusDescription" varchar,
               "BackgroundColor" integer, "FontColor" integer, "Cost" numeric(19,4), "Charge" numeric(19,4))
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT h.* FROM public."Job_ListWithFigures"(ARRAY(
    SELECT j."JobID" FROM public."Job" j WHERE j."BookingID" = "Booking_JobList_ByBookingID"."BookingID")) h
  ORDER BY h."JobID"
$$;
COMMENT ON FUNCTION "Booking_JobList_ByBookingID"(bigint) IS 'The jobs of a booking with status colours, cost and charge.';

CREATE OR REPLACE FUNCTION "JobNotification_Count_ByBookingID"(
  "BookingID" bigint,
  "Count" INOUT integer DEFAULT NULL)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT count(*)::integer FROM public."JobNotification" n
  JOIN public."Job" j ON j."JobID" = n."JobID"
  WHERE j."BookingID" = "JobNotification_Count_ByBookingID"."BookingID"
$$;
COMMENT ON FUNCTION "JobNotification_Count_ByBookingID"(bigint, integer) IS
  'How many notifications were sent about a booking''s jobs.';

CREATE OR REPLACE FUNCTION "JobNotification_List_ByBookingID"(
  "BookingID" bigint)
RETURNS TABLE ("JobNotificationID" bigint, "DateSent" timestamp, "NotificationSubject" text,
               "NotificationMessage" text, "NoOfRecipients" integer, "NoOfAttachments" integer, "Error" text)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT n."JobNotificationID", n."DateSent", n."NotificationSubject"::text, n."NotificationMessage",
         (SELECT count(*)::integer FROM public."JobNotificationRecipient" r WHERE r."JobNotificationID" = n."JobNotificationID"),
         (SELECT count(*)::integer FROM public."JobNotificationAttachment" a WHERE a."JobNotificationID" = n."JobNotificationID"),
         n."Error"
  FROM public."JobNotification" n
  JOIN public."Job" j ON j."JobID" = n."JobID"
  WHERE j."BookingID" = "JobNotification_List_ByBookingID"."BookingID"
  ORDER BY n."DateSent" DESC NULLS FIRST, n."JobNotificationID" DESC
$$;
COMMENT ON FUNCTION "JobNotification_List_ByBookingID"(bigint) IS 'E-mails and faxes sent about a booking''s jobs.';

CREATE OR REPLACE FUNCTION "Booking_SetupDetails_ByBookingID"(
  "ResourceSetupID" bigint)
RETURNS TABLE ("LUResourceSetupDesc" varchar, "Cost" numeric(19,4), "Description" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT k."LUResourceSetupDesc", s."Cost", s."Description"
  FROM public."ResourceSetup" s
  LEFT JOIN public."LU_ResourceSetup" k ON k."LUResourceSetupID" = s."LUResourceSetupID"
  WHERE s."ResourceSetupID" = "Booking_SetupDetails_ByBookingID"."ResourceSetupID"
$$;
COMMENT ON FUNCTION "Booking_SetupDetails_ByBookingID"(bigint) IS 'The setup chosen for a booked resource.';

-- A booked resource is approved once every approval row it has is of an
-- approving status.
CREATE OR REPLACE FUNCTION "BookingResource_IsApproved_ByBookingResourceID"(
  "BookingResourceID" bigint,
  "Approved" INOUT boolean DEFAULT false)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT EXISTS (SELECT 1 FROM public."BookingResourceApproval" a
                 WHERE a."BookingResourceID" = "BookingResource_IsApproved_ByBookingResourceID"."BookingResourceID")
     AND NOT EXISTS (SELECT 1 FROM public."BookingResourceApproval" a
                     LEFT JOIN public."LU_BookingStatus" s ON s."BookingStatusID" = a."StatusID"
                     WHERE a."BookingResourceID" = "BookingResource_IsApproved_ByBookingResourceID"."BookingResourceID"
                       AND NOT coalesce(s."IsApproved", false))
$$;
COMMENT ON FUNCTION "BookingResource_IsApproved_ByBookingResourceID"(bigint, boolean) IS
  'Whether every approval group of a booked resource has approved it.';

CREATE OR REPLACE FUNCTION "BookingResource_Delete_ByBookingResourceID"(
  "BookingResourceID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF public."BookingResource_IsApproved_ByBookingResourceID"(
       "BookingResource_Delete_ByBookingResourceID"."BookingResourceID") THEN
    RAISE EXCEPTION 'This Resource has already been Approved' USING ERRCODE = '23514';
  END IF;
  DELETE FROM public."BookingResource" r
  WHERE r."BookingResourceID" = "BookingResource_Delete_ByBookingResourceID"."BookingResourceID";
END
$$;
COMMENT ON FUNCTION "BookingResource_Delete_ByBookingResourceID"(bigint) IS
  'Takes a resource off its booking, unless it is approved.';

-- The resources offered for a period and number of people: none while
-- the period touches a closed time; otherwise those active, taking the
-- period by their own available times (within one day) or, without any, by
-- the default times of its week day (a period of several days is not held
-- to the hours of a day), holding the people in one of their
-- setups (a resource of no setup holds any number), free of other
-- bookings, and with every resource they depend on (through any others)
-- active and free too. The company is taken for the front end's sake; no
-- resource is kept to a company. One statement over the resources: each
-- resource's bookings in the period are looked up by the held-period
-- index, never the period's bookings all gathered first.
CREATE OR REPLACE FUNCTION "Web_Booking_GetAvailableResource"(
  "StartTime" timestamp,
  "EndTime" timestamp,
  "NoOfUser" integer,
  "CompanyID" integer)
RETURNS TABLE ("ResourceID" bigint, "ResourceName" varchar)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  period constant tsrange := tsrange("Web_Booking_GetAvailableResource"."StartTime",
                                     "Web_Booking_GetAvailableResource"."EndTime");
  first_day constant date := "Web_Booking_GetAvailableResource"."StartTime"::date;
  one_day constant boolean := "Web_Booking_GetAvailableResource"."StartTime"::date
                              = ("Web_Booking_GetAvailableResource"."EndTime" - interval '1 microsecond')::date;
  people constant integer := coalesce("Web_Booking_GetAvailableResource"."NoOfUser", 0);
  -- The period as times of its first day; a period ending at midnight ends
  -- at 24:00, after every closing time but midnight's.
  opens constant interval := "Web_Booking_GetAvailableResource"."StartTime" - first_day::timestamp;
  closes constant interval := "Web_Booking_GetAvailableResource"."EndTime" - first_day::timestamp;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF "Web_Booking_GetAvailableResource"."StartTime" IS NULL OR "Web_Booking_GetAvailableResource"."EndTime" IS NULL
     OR "Web_Booking_GetAvailableResource"."EndTime" <= "Web_Booking_GetAvailableResource"."StartTime" THEN
    RAISE EXCEPTION 'A booking''s finish must come after its start.' USING ERRCODE = '22023';
  END IF;
  IF EXISTS (SELECT 1 FROM public."BookingClosedTime" c
             WHERE c."CloseDate" BETWEEN first_day AND ("Web_Booking_GetAvailableResource"."EndTime"
                                                        - interval '1 microsecond')::date
               AND (c."AllDay" OR tsrange(c."CloseDate" + c."StartTime", c."CloseDate" + c."EndTime") && period)) THEN
    RETURN;
  END IF;
  RETURN QUERY
  WITH RECURSIVE reach (id, depend) AS (
    SELECT d."ResourceID", d."DependID" FROM public."ResourceDepend" d
    UNION
    SELECT reach.id, d."DependID" FROM reach JOIN public."ResourceDepend" d ON d."ResourceID" = reach.depend
  ),
  blocked AS MATERIALIZED (
    SELECT r."ResourceID" AS id FROM public."Resource" r
    WHERE r."InActive"
       OR EXISTS (SELECT 1 FROM public."BookingResource" h
                  WHERE h."ResourceID" = r."ResourceID" AND h."HeldFrom" IS NOT NULL
                    AND tsrange(h."HeldFrom", h."HeldUntil") && period)
  )
  SELECT r."ResourceID", r."ResourceName"
  FROM public."Resource" r
  WHERE NOT EXISTS (SELECT 1 FROM blocked b WHERE b.id = r."ResourceID")
    AND NOT EXISTS (SELECT 1 FROM reach n JOIN blocked b ON b.id = n.depend WHERE n.id = r."ResourceID")
    AND CASE WHEN EXISTS (SELECT 1 FROM public."ResourceBookingTime" t WHERE t."ResourceID" = r."ResourceID")
        THEN one_day AND EXISTS (SELECT 1 FROM public."ResourceBookingTime" t
                     WHERE t."ResourceID" = r."ResourceID"
                       AND t."BookingDayID" = extract(isodow FROM first_day)
                       AND t."StartTime"::time - time '00:00' <= opens
                       AND (CASE WHEN t."EndTime"::time = time '00:00' THEN interval '24 hours'
                                 ELSE t."EndTime"::time - time '00:00' END) >= closes)
        ELSE NOT one_day OR EXISTS (SELECT 1 FROM public."LU_BookingDay" d
                                    WHERE d."BookingDayID" = extract(isodow FROM first_day) AND NOT d."InActive"
                                      AND d."StartTime" - time '00:00' <= opens
                                      AND d."EndTime" - time '00:00' >= closes)
        END
    AND (people = 0
         OR NOT EXISTS (SELECT 1 FROM public."ResourceSetup" s
                        WHERE s."ResourceID" = r."ResourceID" AND NOT s."InActive" AND s."NumberOfUser" IS NOT NULL)
         OR EXISTS (SELECT 1 FROM public."ResourceSetup" s
                    WHERE s."ResourceID" = r."ResourceID" AND NOT s."InActive" AND s."NumberOfUser" >= people))
  ORDER BY r."ResourceName", r."ResourceID";
END
$$;
COMMENT ON FUNCTION "Web_Booking_GetAvailableResource"(timestamp, timestamp, integer, integer) IS
  'The resources free, open and large enough for a period and number of people, with what they depend on.';

-- Adds a resource to a booking with its default setup that holds the
-- people, its fee, and an approval row (pending) for each of its approval
-- groups. The user is the session's; the UserID argument is the front
-- end's and is not trusted. A resource that is not offered for the
-- booking's period and people is refused.
CREATE OR REPLACE FUNCTION "Web_Booking_AddResouceToBooking"(
  "BookingID" bigint,
  "ResourceID" bigint,
  "Comment" text DEFAULT NULL,
  "UserID" bigint DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  booking public."Booking"%ROWTYPE;
  resource public."Resource"%ROWTYPE;
  setup bigint;
  added bigint;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT * INTO booking FROM public."Booking" b WHERE b."BookingID" = "Web_Booking_AddResouceToBooking"."BookingID";
  IF NOT FOUND THEN
    RAISE EXCEPTION 'There is no booking %.', "Web_Booking_AddResouceToBooking"."BookingID" USING ERRCODE = '23503';
  END IF;
  SELECT * INTO resource FROM public."Resource" r WHERE r."ResourceID" = "Web_Booking_AddResouceToBooking"."ResourceID";
  IF NOT FOUND THEN
    RAISE EXCEPTION 'There is no resource %.', "Web_Booking_AddResouceToBooking"."ResourceID" USING ERRCODE = '23503';
  END IF;
  IF EXISTS (SELECT 1 FROM public."BookingResource" r
             WHERE r."BookingID" = booking."BookingID" AND r."ResourceID" = resource."ResourceID") THEN
    RAISE EXCEPTION 'The booking holds "%" already.', resource."ResourceName" USING ERRCODE = '23505';
  END IF;
  -- One addition of a resource at a time, so that two bookings cannot both
  -- find it free.
  PERFORM pg_advisory_xact_lock('public."BookingResource"'::regclass::oid::integer, hashint8(resource."ResourceID"));
  IF NOT EXISTS (SELECT 1 FROM public."Web_Booking_GetAvailableResource"(booking."StartDate", booking."EndDate",
                                                                         booking."NumberOfUser", booking."CompanyID") a
                 WHERE a."ResourceID" = resource."ResourceID") THEN
    RAISE EXCEPTION '"%" is not available for this booking: booked at that time, closed, too small or inactive.',
      resource."ResourceName" USING ERRCODE = '23P01';
  END IF;
  SELECT s."ResourceSetupID" INTO setup FROM public."ResourceSetup" s
  WHERE s."ResourceID" = resource."ResourceID" AND NOT s."InActive"
    AND (s."NumberOfUser" IS NULL OR s."NumberOfUser" >= coalesce(booking."NumberOfUser", 0))
  ORDER BY s."Default" DESC, s."ResourceSetupID" LIMIT 1;
  added := public."sa_GetNextID"('BookingResource');
  INSERT INTO public."BookingResource" ("BookingResourceID", "BookingID", "ResourceID", "ResourceSetupID", "BookingFee",
                                        "SetupTime", "TakeDownTime", "Comment")
  SELECT added, booking."BookingID", resource."ResourceID", setup, resource."BookingFee", s."SetupTime",
         s."TakeDownTime", left("Web_Booking_AddResouceToBooking"."Comment", 2000)
  FROM (SELECT 1) one LEFT JOIN public."ResourceSetup" s ON s."ResourceSetupID" = setup;
  INSERT INTO public."BookingResourceApproval" ("BookingResourceApprovalID", "BookingResourceID", "ApprovalGroupID",
                                                "StatusID")
  SELECT public."sa_GetNextID"('BookingResourceApproval'), added, g."ApprovalGroupID", 1
  FROM public."ResourceApprovalGroup" g
  WHERE g."ResourceID" = resource."ResourceID" AND g."ApprovalGroupID" IS NOT NULL
  ORDER BY g."ResourceApprovalGroupID";
END
$$;
COMMENT ON FUNCTION "Web_Booking_AddResouceToBooking"(bigint, bigint, text, bigint) IS
  'Adds an available resource to a booking with its setup and pending approvals.';

-- A resource is never held by two active bookings at once, however the
-- times or resources change: checked when the statement that changed them
-- ends, after an advisory lock per resource.
CREATE OR REPLACE FUNCTION "BookingResource_NoClash"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
DECLARE
  clash record;
BEGIN
  FOR clash IN
    SELECT r."ResourceID", res."ResourceName"
    FROM public."BookingResource" r
    JOIN public."Booking" b ON b."BookingID" = r."BookingID"
    JOIN public."Resource" res ON res."ResourceID" = r."ResourceID"
    WHERE r."BookingID" = NEW."BookingID"
      AND (TG_TABLE_NAME = 'Booking' OR r."ResourceID" = (to_jsonb(NEW) ->> 'ResourceID')::bigint)
      AND NOT b."InActive" AND b."CancelledDate" IS NULL
      AND EXISTS (SELECT 1 FROM public."BookingResource" o
                  JOIN public."Booking" ob ON ob."BookingID" = o."BookingID"
                  WHERE o."ResourceID" = r."ResourceID" AND o."BookingID" <> r."BookingID"
                    AND NOT ob."InActive" AND ob."CancelledDate" IS NULL
                    AND tsrange(ob."StartDate", ob."EndDate") && tsrange(b."StartDate", b."EndDate"))
  LOOP
    RAISE EXCEPTION '"%" is booked by another booking at that time.', clash."ResourceName" USING ERRCODE = '23P01';
  END LOOP;
  RETURN NULL;
END
$$;
COMMENT ON FUNCTION "BookingResource_NoClash"() IS 'Refuses a resource held by two active bookings at once.';

-- The period a booking holds its resources, as the availability search
-- reads it: set on every insert or update of a booked resource from its
-- booking, whatever the row brought.
CREATE OR REPLACE FUNCTION "BookingResource_HeldPeriod"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
  SELECT CASE WHEN b."InActive" OR b."CancelledDate" IS NOT NULL THEN NULL ELSE b."StartDate" END,
         CASE WHEN b."InActive" OR b."CancelledDate" IS NOT NULL THEN NULL ELSE b."EndDate" END
  INTO NEW."HeldFrom", NEW."HeldUntil"
  FROM public."Booking" b WHERE b."BookingID" = NEW."BookingID";
  IF NOT FOUND THEN
    NEW."HeldFrom" := NULL;
    NEW."HeldUntil" := NULL;
  END IF;
  RETURN NEW;
END
$$;
COMMENT ON FUNCTION "BookingResource_HeldPeriod"() IS 'Copies a booking''s period onto a resource it holds.';

CREATE OR REPLACE TRIGGER "BookingResource_HeldPeriod" BEFORE INSERT OR UPDATE ON "BookingResource"
  FOR EACH ROW EXECUTE FUNCTION "BookingResource_HeldPeriod"();

-- A booking whose period or state changes moves its resources' held period
-- with it (as the server: the update touches nothing a client chose).
CREATE OR REPLACE FUNCTION "Booking_HeldPeriod"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  -- The rows' own trigger reads the period afresh from the booking.
  UPDATE public."BookingResource" r SET "HeldFrom" = NULL
  WHERE r."BookingID" = NEW."BookingID";
  RETURN NULL;
END
$$;
COMMENT ON FUNCTION "Booking_HeldPeriod"() IS 'Moves the held period of a booking''s resources with the booking.';

CREATE OR REPLACE TRIGGER "Booking_HeldPeriod" AFTER UPDATE OF "StartDate", "EndDate", "InActive", "CancelledDate"
  ON "Booking" FOR EACH ROW
  WHEN (OLD."StartDate" IS DISTINCT FROM NEW."StartDate" OR OLD."EndDate" IS DISTINCT FROM NEW."EndDate"
        OR OLD."InActive" IS DISTINCT FROM NEW."InActive" OR OLD."CancelledDate" IS DISTINCT FROM NEW."CancelledDate")
  EXECUTE FUNCTION "Booking_HeldPeriod"();

CREATE OR REPLACE TRIGGER "BookingResource_NoClash" AFTER INSERT OR UPDATE OF "ResourceID", "BookingID"
  ON "BookingResource" FOR EACH ROW EXECUTE FUNCTION "BookingResource_NoClash"();
CREATE OR REPLACE TRIGGER "Booking_NoClash" AFTER UPDATE OF "StartDate", "EndDate", "InActive", "CancelledDate"
  ON "Booking" FOR EACH ROW EXECUTE FUNCTION "BookingResource_NoClash"();

-- Only an approver of the row's group for the booked resource sets its
-- status; the server writes who and when, and whether the booking is now
-- approved as a whole.
CREATE OR REPLACE FUNCTION "BookingResourceApproval_Approve"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
DECLARE
  contact integer;
BEGIN
  -- Work of the database tool and maintenance, which log in as no user,
  -- passes; every logged-in user's change is checked, whatever the role.
  IF public."sa_SessionUserID"() IS NULL THEN
    RETURN NEW;
  END IF;
  IF NEW."StatusID" IS DISTINCT FROM OLD."StatusID" THEN
    contact := public."sa_SessionContactID"();
    IF contact IS NULL OR NOT EXISTS (
         SELECT 1 FROM public."BookingResource" r
         JOIN public."ResourceApprovalGroup" g ON g."ResourceID" = r."ResourceID" AND g."ApprovalGroupID" = NEW."ApprovalGroupID"
         JOIN public."ResourceApproval" a ON a."ResourceApprovalGroupID" = g."ResourceApprovalGroupID"
         WHERE r."BookingResourceID" = NEW."BookingResourceID" AND a."ApproverID" = contact) THEN
      RAISE EXCEPTION 'Only an approver of this resource''s approval group may change its approval.'
        USING ERRCODE = '42501';
    END IF;
    NEW."ApprovedBy" := contact;
    NEW."ChangeDate" := localtimestamp;
  END IF;
  RETURN NEW;
END
$$;
COMMENT ON FUNCTION "BookingResourceApproval_Approve"() IS
  'Lets only the group''s approvers change an approval, and records who and when.';

CREATE OR REPLACE TRIGGER "BookingResourceApproval_Approve" BEFORE UPDATE ON "BookingResourceApproval"
  FOR EACH ROW EXECUTE FUNCTION "BookingResourceApproval_Approve"();

CREATE OR REPLACE FUNCTION "Booking_ApprovedFlag"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  booking bigint;
BEGIN
  SELECT r."BookingID" INTO booking FROM public."BookingResource" r
  WHERE r."BookingResourceID" = coalesce(NEW."BookingResourceID", OLD."BookingResourceID");
  IF booking IS NOT NULL THEN
    UPDATE public."Booking" b
    SET "Approved" = NOT EXISTS (SELECT 1 FROM public."BookingResource" r
                                 WHERE r."BookingID" = booking
                                   AND NOT public."BookingResource_IsApproved_ByBookingResourceID"(r."BookingResourceID"))
    WHERE b."BookingID" = booking;
  END IF;
  RETURN NULL;
END
$$;
COMMENT ON FUNCTION "Booking_ApprovedFlag"() IS 'Marks a booking approved once each of its resources is.';

CREATE OR REPLACE TRIGGER "Booking_ApprovedFlag" AFTER INSERT OR UPDATE OF "StatusID" OR DELETE
  ON "BookingResourceApproval" FOR EACH ROW EXECUTE FUNCTION "Booking_ApprovedFlag"();
