-- ---------------------------------------------------------------------------
-- The resource form: the resource, its setups, services, available times,
-- dependencies and approval groups, their lookups and the search
-- ---------------------------------------------------------------------------

SELECT "sa_Define_RowsByKey"('Resource_Details_ByResourceID', '"Resource"', 'ResourceID');
SELECT "sa_Define_RowsByKey"('Resource_SetupDetails_ByResourceID', '"ResourceSetup"', 'ResourceID',
  ARRAY['ResourceSetupID'], 'The setups of a resource.');
SELECT "sa_Define_RowsByKey"('Resource_ServiceDetails_ByResourceID', '"ResourceService"', 'ResourceID',
  ARRAY['ResourceServiceID'], 'The booking services a resource offers.');
SELECT "sa_Define_RowsByKey"('Resource_BookingTime_ByResourceID', '"ResourceBookingTime"', 'ResourceID',
  ARRAY['BookingDayID', 'StartTime', 'ResourceBookingTimeID'], 'A resource''s own available times by day.');
SELECT "sa_Define_RowsByKey"('Resource_DependDetails_ByResourceID', '"ResourceDepend"', 'ResourceID',
  ARRAY['DependID'], 'The resources a resource depends on.');
SELECT "sa_Define_RowsByKey"('Resource_ApprovalGroupDetails_ByResourceID', '"ResourceApprovalGroup"', 'ResourceID',
  ARRAY['ResourceApprovalGroupID'], 'The approval groups of a resource.');
SELECT "sa_Define_RowsByKey"('Resource_ApprovalDetails_ByApprovalGroupID', '"ResourceApproval"',
  'ResourceApprovalGroupID', ARRAY['ResourceApprovalID'], 'The approvers of a resource''s approval group.');

SELECT "sa_Define_Search"('Resource_Search', '"ResourceSearch"', 'Resource Details',
  ARRAY['ResourceName', 'ResourceID'],
  'The resource form''s search: resources matching up to three filters, by name.');

SELECT "sa_Define_List"('LU_ResourceType_All', '"LU_ResourceType"', ARRAY['ResourceTypeDesc', 'ResourceTypeID']);
SELECT "sa_Define_List"('LU_ResourceSetup_All', '"LU_ResourceSetup"', ARRAY['LUResourceSetupDesc', 'LUResourceSetupID']);
SELECT "sa_Define_List"('LU_BookingDay_All', '"LU_BookingDay"', ARRAY['OrderID', 'BookingDayID'],
  'The week days with their default booking times, in the order they are shown.');
SELECT "sa_Define_List"('LU_ApprovalGroup_All', '"LU_ApprovalGroup"', ARRAY['ApprovalGroupDesc', 'ApprovalGroupID']);
SELECT "sa_Define_List"('LU_BookingService_List_All', '"LU_BookingService"',
  ARRAY['BookingServiceDesc', 'LUBookingServiceID']);

-- Every resource by name, for the names of dependencies and booked resources.
CREATE OR REPLACE FUNCTION "LU_Resource_All"()
RETURNS TABLE ("ResourceID" bigint, "ResourceName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT r."ResourceID", r."ResourceName", r."InActive" FROM public."Resource" r
  ORDER BY r."ResourceName", r."ResourceID"
$$;
COMMENT ON FUNCTION "LU_Resource_All"() IS 'Every resource by name, inactive ones too.';

-- Every asset by name, for the asset a resource is.
CREATE OR REPLACE FUNCTION "Asset_List_All"()
RETURNS TABLE ("AssetID" bigint, "AssetName" varchar, "AssetNo" varchar, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT a."AssetID", a."AssetName", a."AssetNo", a."InActive" FROM public."Asset" a
  ORDER BY a."AssetName", a."AssetID"
$$;
COMMENT ON FUNCTION "Asset_List_All"() IS 'Every asset by name, inactive ones too.';

-- The people who may be named approvers: every company contact.
CREATE OR REPLACE FUNCTION "Resource_ApproverList_All"()
RETURNS TABLE ("CompanyContactID" integer, "FullName" varchar, "CompanyName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT l."CompanyContactID", l."ContactName", l."CompanyName", l."InActive" FROM public."CompanyContact_List"() l
$$;
COMMENT ON FUNCTION "Resource_ApproverList_All"() IS 'The company contacts who may approve bookings, by name.';

-- A resource's own available times: a copy of the default times of each
-- open day, which the user then changes. A resource that has times keeps
-- them.
CREATE OR REPLACE FUNCTION "Resource_PopulateBookingTime_ByResourceID"(
  "ResourceID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF EXISTS (SELECT 1 FROM public."ResourceBookingTime" t
             WHERE t."ResourceID" = "Resource_PopulateBookingTime_ByResourceID"."ResourceID") THEN
    RETURN;
  END IF;
  INSERT INTO public."ResourceBookingTime" ("ResourceBookingTimeID", "ResourceID", "BookingDayID", "StartTime",
                                           "EndTime")
  SELECT public."sa_GetNextID"('ResourceBookingTime'), "Resource_PopulateBookingTime_ByResourceID"."ResourceID",
         d."BookingDayID", timestamp '1899-12-30' + d."StartTime", timestamp '1899-12-30' + d."EndTime"
  FROM (SELECT * FROM public."LU_BookingDay" d
        WHERE NOT d."InActive" AND d."StartTime" IS NOT NULL AND d."EndTime" IS NOT NULL
        ORDER BY d."OrderID", d."BookingDayID") d;
END
$$;
COMMENT ON FUNCTION "Resource_PopulateBookingTime_ByResourceID"(bigint) IS
  'Gives a resource its own available times (the default times of the open days) unless it has some.';

CREATE OR REPLACE FUNCTION "Resource_ClearBookingTime_ByResourceID"(
  "ResourceID" bigint)
RETURNS void
LANGUAGE sql VOLATILE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  DELETE FROM public."ResourceBookingTime" t WHERE t."ResourceID" = "Resource_ClearBookingTime_ByResourceID"."ResourceID";
$$;
COMMENT ON FUNCTION "Resource_ClearBookingTime_ByResourceID"(bigint) IS
  'Removes a resource''s own available times: it goes back to the default times.';

-- Whether Candidate depends on Resource, directly or through others: then
-- Resource may not depend on it (a cycle).
CREATE OR REPLACE FUNCTION "Resource_DependsOn"(
  "Candidate" bigint,
  "ResourceID" bigint)
RETURNS boolean
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  WITH RECURSIVE reach (id) AS (
    SELECT d."DependID" FROM public."ResourceDepend" d WHERE d."ResourceID" = "Resource_DependsOn"."Candidate"
    UNION
    SELECT d."DependID" FROM public."ResourceDepend" d JOIN reach r ON d."ResourceID" = r.id
  )
  SELECT "Resource_DependsOn"."Candidate" = "Resource_DependsOn"."ResourceID"
      OR EXISTS (SELECT 1 FROM reach WHERE reach.id = "Resource_DependsOn"."ResourceID")
$$;
COMMENT ON FUNCTION "Resource_DependsOn"(bigint, bigint) IS
  'Whether a resource is, or depends (through any others) on, another.';

-- The resources this one may come to depend on: not itself, not one it
-- depends on already, not one that depends on it.
CREATE OR REPLACE FUNCTION "Resource_Depend_ListResource"(
  "ResourceID" bigint)
RETURNS TABLE ("ResourceID" bigint, "ResourceName" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT r."ResourceID", r."ResourceName" FROM public."Resource" r
  WHERE NOT r."InActive"
    AND NOT EXISTS (SELECT 1 FROM public."ResourceDepend" d
                    WHERE d."ResourceID" = "Resource_Depend_ListResource"."ResourceID" AND d."DependID" = r."ResourceID")
    AND NOT public."Resource_DependsOn"(r."ResourceID", "Resource_Depend_ListResource"."ResourceID")
  ORDER BY r."ResourceName", r."ResourceID"
$$;
COMMENT ON FUNCTION "Resource_Depend_ListResource"(bigint) IS
  'The resources a resource may be made to depend on: none that would make a cycle.';

CREATE OR REPLACE FUNCTION "Resource_AddDependency"(
  "ResourceID" bigint,
  "DependID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  -- One addition at a time per resource, so that two edits cannot each add
  -- half of a cycle.
  PERFORM pg_advisory_xact_lock('public."ResourceDepend"'::regclass::oid::integer, 0);
  IF public."Resource_DependsOn"("Resource_AddDependency"."DependID", "Resource_AddDependency"."ResourceID") THEN
    RAISE EXCEPTION 'A resource can not depend on itself, nor on a resource that depends on it.'
      USING ERRCODE = '23514';
  END IF;
  INSERT INTO public."ResourceDepend" ("ResourceID", "DependID")
  VALUES ("Resource_AddDependency"."ResourceID", "Resource_AddDependency"."DependID")
  ON CONFLICT DO NOTHING;
END
$$;
COMMENT ON FUNCTION "Resource_AddDependency"(bigint, bigint) IS
  'Makes a resource depend on another; refuses itself and cycles, and adds one once.';

CREATE OR REPLACE FUNCTION "Resource_RemoveDependency"(
  "ResourceID" bigint,
  "DependID" bigint)
RETURNS void
LANGUAGE sql VOLATILE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  DELETE FROM public."ResourceDepend" d
  WHERE d."ResourceID" = "Resource_RemoveDependency"."ResourceID" AND d."DependID" = "Resource_RemoveDependency"."DependID";
$$;
COMMENT ON FUNCTION "Resource_RemoveDependency"(bigint, bigint) IS 'Removes a dependency of a resource.';
