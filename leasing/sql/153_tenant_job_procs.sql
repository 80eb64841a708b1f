-- ---------------------------------------------------------------------------
-- The jobs raised for a tenant or a dwelling of assisted living, and the
-- notifications sent about a tenant's jobs. A tenant's are personal: only
-- the users who may see tenants' personal details read them. The rows are
-- read as the user, so costs show as far as the user may read them.
-- ---------------------------------------------------------------------------

-- Refuses a user who may not see tenants' personal details.
CREATE OR REPLACE FUNCTION "ALTenant_RequirePersonal"()
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."ALTenant_MaySeePersonal"() THEN
    RAISE EXCEPTION 'You do not have the right to see this tenant''s jobs and notifications.'
      USING ERRCODE = '42501';
  END IF;
END
$$;

COMMENT ON FUNCTION "ALTenant_RequirePersonal"() IS
  'Refuses a session whose user may not see tenants'' personal details.';

-- The jobs raised for a tenant or a dwelling (the key given), newest
-- first, in their status's colours, with what they cost and charge (tax
-- excluded). A tenant's only for the users who may see tenants' personal
-- details.
CREATE OR REPLACE FUNCTION "ALJob_History"(
  "TenantID" bigint,
  "SitePropertyID" bigint)
RETURNS TABLE ("JobID" bigint, "JobDesc" text, "CallerName" varchar, "ReceivedDate" timestamp,
               "CompletedDate" timestamp, "JobTypeDesc" varchar, "JobStatusDescription" varchar,
               "BackgroundColor" integer, "FontColor" integer, "Cost" numeric(19,4), "Charge" numeric(19,4))
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF "ALJob_History"."TenantID" IS NOT NULL THEN
    PERFORM public."ALTenant_RequirePersonal"();
  END IF;
  RETURN QUERY
  SELECT h.* FROM public."Job_ListWithFigures"(ARRAY(
    SELECT j."JobID" FROM public."Job" j
    WHERE j."TenantID" = "ALJob_History"."TenantID" OR j."SitePropertyID" = "ALJob_History"."SitePropertyID")) h
  ORDER BY h."ReceivedDate" DESC NULLS LAST, h."JobID" DESC;
END
$$;

COMMENT ON FUNCTION "ALJob_History"(bigint, bigint) IS
  'The jobs raised for an assisted-living tenant or dwelling, newest first, coloured by status, with costs and charges.';

-- A tenant's jobs, with what they cost.
CREATE OR REPLACE FUNCTION "ALTenant_JobHistory_ByTenantID"(
  "TenantID" bigint)
RETURNS TABLE ("JobID" bigint, "JobDesc" text, "CallerName" varchar, "ReceivedDate" timestamp,
               "CompletedDate" timestamp, "JobTypeDesc" varchar, "JobStatusDescription" varchar,
               "BackgroundColor" integer, "FontColor" integer, "Cost" numeric(19,4))
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  RETURN QUERY
  SELECT h."JobID", h."JobDesc", h."CallerName", h."ReceivedDate", h."CompletedDate", h."JobTypeDesc",
         h."JobStatusDescription", h."BackgroundColor", h."FontColor", h."Cost"
  FROM public."ALJob_History"("ALTenant_JobHistory_ByTenantID"."TenantID", NULL) h;
END
$$;

COMMENT ON FUNCTION "ALTenant_JobHistory_ByTenantID"(bigint) IS
  'The jobs raised for a tenant, newest first, coloured by their status, with their costs.';

CREATE OR REPLACE FUNCTION "ALTenant_JobHistoryCount_ByTenantID"(
  "TenantID" bigint,
  "Count" INOUT integer DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."ALTenant_RequirePersonal"();
  SELECT count(*)::integer INTO "ALTenant_JobHistoryCount_ByTenantID"."Count"
  FROM public."Job" j WHERE j."TenantID" = "ALTenant_JobHistoryCount_ByTenantID"."TenantID";
END
$$;

COMMENT ON FUNCTION "ALTenant_JobHistoryCount_ByTenantID"(bigint, integer) IS
  'How many jobs were raised for a tenant.';

-- A dwelling's jobs, with what they cost and charge.
CREATE OR REPLACE FUNCTION "ALProperty_JobHistory_BySitePropertyID"(
  "SitePropertyID" bigint)
RETURNS TABLE ("JobID" bigint, "JobDesc" text, "CallerName" varchar, "ReceivedDate" timestamp,
               "CompletedDate" timestamp, "JobTypeDesc" varchar, "JobStatusDescription" varchar,
               "BackgroundColor" integer, "FontColor" integer, "Cost" numeric(19,4), "Charge" numeric(19,4))
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT * FROM public."ALJob_History"(NULL, "ALProperty_JobHistory_BySitePropertyID"."SitePropertyID")
$$;

COMMENT ON FUNCTION "ALProperty_JobHistory_BySitePropertyID"(bigint) IS
  'The jobs raised for an assisted-living dwelling, newest first, coloured by their status, with costs and charges.';

CREATE OR REPLACE FUNCTION "ALProperty_JobHistoryCount_BySitePropertyID"(
  "SitePropertyID" bigint,
  "Count" INOUT integer DEFAULT NULL)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT count(*)::integer FROM public."Job" j
  WHERE j."SitePropertyID" = "ALProperty_JobHistoryCount_BySitePropertyID"."SitePropertyID"
$$;

COMMENT ON FUNCTION "ALProperty_JobHistoryCount_BySitePropertyID"(bigint, integer) IS
  'How many jobs were raised for an assisted-living dwelling.';

-- The notifications sent about a tenant's jobs, newest first, those
-- waiting to be sent at the top.
CREATE OR REPLACE FUNCTION "JobNotification_List_ByTenantID"(
  "TenantID" bigint)
RETURNS TABLE ("JobNotificationID" bigint, "JobID" bigint, "DateSent" timestamp, "NotificationSubject" text,
               "NotificationMessage" text, "NoOfRecipients" integer, "NoOfAttachments" integer, "Error" text)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."ALTenant_RequirePersonal"();
  RETURN QUERY
  SELECT n."JobNotificationID", n."JobID", n."DateSent", n."NotificationSubject"::text, n."NotificationMessage",
         (SELECT count(*)::integer FROM public."JobNotificationRecipient" r WHERE r."JobNotificationID" = n."JobNotificationID"),
         (SELECT count(*)::integer FROM public."JobNotificationAttachment" a WHERE a."JobNotificationID" = n."JobNotificationID"),
         n."Error"
  FROM public."JobNotification" n
  JOIN public."Job" j ON j."JobID" = n."JobID"
  WHERE j."TenantID" = "JobNotification_List_ByTenantID"."TenantID"
  ORDER BY n."DateSent" DESC NULLS FIRST, n."JobNotificationID" DESC;
END
$$;

COMMENT ON FUNCTION "JobNotification_List_ByTenantID"(bigint) IS
  'The notifications sent about a tenant''s jobs, newest first.';

CREATE OR REPLACE FUNCTION "JobNotification_Count_ByTenantID"(
  "TenantID" bigint,
  "Count" INOUT integer DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."ALTenant_RequirePersonal"();
  SELECT count(*)::integer INTO "JobNotification_Count_ByTenantID"."Count"
  FROM public."JobNotification" n
  JOIN public."Job" j ON j."JobID" = n."JobID"
  WHERE j."TenantID" = "JobNotification_Count_ByTenantID"."TenantID";
END
$$;

COMMENT ON FUNCTION "JobNotification_Count_ByTenantID"(bigint, integer) IS
  'How many notifications were sent about a tenant''s jobs.';
