-- ---------------------------------------------------------------------------
-- The contract form: the contract with its rate periods, work types, rates
-- and markup tiers, the lists it picks from, the checks of its save and the
-- counts its tabs show. Everything the form edits runs as the caller, so the
-- tables' declared rights decide who may change a contract.
-- ---------------------------------------------------------------------------

SELECT "sa_Define_RowsByKey"('Contract_Detail_ByContractID', '"Contract"', 'ContractID');
SELECT "sa_Define_RowsByKey"('ContractDate_ByContractID', '"ContractDate"', 'ContractID',
                             ARRAY['StartDate', 'ContractDateID'], 'The rate periods of a contract by start.');
SELECT "sa_Define_RowsByKey"('ContractDateWorkType_Details_ByContractDateID', '"ContractDateWorkType"',
                             'ContractDateID', ARRAY['ContractWorkTypeID'], 'The work types of a rate period.');
SELECT "sa_Define_RowsByKey"('Contract_MarkupCostType_ByContractID', '"ContractMarkupCostType"', 'ContractID',
                             ARRAY['ContractMarkupCostTypeID'], 'The cost types a contract marks up.');
SELECT "sa_Define_RowsByKey"('Contract_MarkupCostTypeRate_ByContractMarkupCostTypeID',
                             '"ContractMarkupCostTypeRate"', 'ContractMarkupCostTypeID',
                             ARRAY['StartAmount', 'ContractMarkupCostTypeRateID'],
                             'The markup tiers of a contract''s cost type by starting amount.');

SELECT "sa_Define_Search"('Contract_Search', '"ContractSearch"', 'Contract Details', ARRAY['ContractID'],
  'The contract form''s search: contracts matching up to three filters, by key.');

SELECT "sa_Define_List"('LU_ContractType_All', '"LU_ContractType"', '{ContractTypeDesc}');
SELECT "sa_Define_List"('LU_ContractStatus_All', '"LU_ContractStatus"', '{ContractStatusDesc}');
SELECT "sa_Define_List"('LU_ContractCategory_All', '"LU_ContractCategory"', '{ContractCategoryDesc}');
SELECT "sa_Watch_List"('"LU_ReviewType"');

-- The rates of a work type; the parameter is named after the work type's
-- list, whose key the rates' "ContractWorkTypeID" holds.
CREATE OR REPLACE FUNCTION "ContractDateWorkTypeRate_Details_ByContractDateWorkTypeID"(
  "ContractDateWorkTypeID" bigint)
RETURNS SETOF "ContractWorkTypeRate"
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT r.* FROM public."ContractWorkTypeRate" r
  WHERE r."ContractWorkTypeID" = "ContractDateWorkTypeRate_Details_ByContractDateWorkTypeID"."ContractDateWorkTypeID"
  ORDER BY r."ContractWorkTypeRateID"
$$;

COMMENT ON FUNCTION "ContractDateWorkTypeRate_Details_ByContractDateWorkTypeID"(bigint) IS
  'The rates of a contract''s work type by rate type.';

-- ---------------------------------------------------------------------------
-- Lists the form picks from
-- ---------------------------------------------------------------------------

-- The review types indexed by the consumer price index.
CREATE OR REPLACE FUNCTION "LU_CPIType"()
RETURNS TABLE ("ReviewTypeID" integer, "ReviewTypeDesc" varchar, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT t."ReviewTypeID", t."ReviewTypeDesc", t."InActive"
  FROM public."LU_ReviewType" t
  WHERE t."CPI"
  ORDER BY t."ReviewTypeDesc", t."ReviewTypeID"
$$;

COMMENT ON FUNCTION "LU_CPIType"() IS 'The CPI review types a contract''s figures may rise by, by name.';

-- Frequencies of a month or more: a contract's figures are monthly.
CREATE OR REPLACE FUNCTION "LU_Frequency_MonthlyOrLonger"()
RETURNS TABLE ("FrequencyID" integer, "FrequencyName" varchar, "FrequencyDays" integer, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT f."FrequencyID", f."FrequencyName", f."FrequencyDays", f."InActive"
  FROM public."LU_Frequency" f
  WHERE f."FrequencyDays" >= 28
  ORDER BY f."FrequencyDays", f."FrequencyName", f."FrequencyID"
$$;

COMMENT ON FUNCTION "LU_Frequency_MonthlyOrLonger"() IS 'The frequencies of a month or longer, shortest first.';

CREATE OR REPLACE FUNCTION "Contract_Address_ByCompanyID"(
  "CompanyID" integer)
RETURNS TABLE ("CompanyAddressID" integer, "AddressDesc" varchar, "Address" varchar, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT a."CompanyAddressID", coalesce(a."AddressDesc", a."Address")::varchar, a."Address", false
  FROM public."CompanyAddress" a
  WHERE a."CompanyID" = "Contract_Address_ByCompanyID"."CompanyID"
  ORDER BY a."MainAddress" DESC, a."AddressDesc", a."CompanyAddressID"
$$;

COMMENT ON FUNCTION "Contract_Address_ByCompanyID"(integer) IS
  'The addresses of a contract''s other party, its main address first.';

-- The documents attached to a contract, one of which is its agreement.
CREATE OR REPLACE FUNCTION "Contract_ListDocument_ByContractID"(
  "ContractID" integer)
RETURNS TABLE ("DocumentID" bigint, "DocumentName" varchar)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT d."DocumentID", d."DocumentName"
  FROM public."DocumentLink_ListDocument"(18, "Contract_ListDocument_ByContractID"."ContractID") d
$$;

COMMENT ON FUNCTION "Contract_ListDocument_ByContractID"(integer) IS
  'The documents attached to a contract, by name.';

-- The work types a contract's rates may name. Filtered (while the list is
-- dropped down), the active ones the company does when it lists any on a
-- purchase contract; unfiltered, every work type, so that any stored one
-- shows.
CREATE OR REPLACE FUNCTION "Contract_ListWorkType_ByCompanyID"(
  "CompanyID" integer,
  "SalesContract" boolean DEFAULT false,
  "Filter" boolean DEFAULT false)
RETURNS TABLE ("WorkTypeID" integer, "WorkTypeDescription" varchar, "InActive" boolean)
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT w."WorkTypeID", w."WorkTypeDesc", w."InActive"
  FROM public."LU_WorkType" w
  WHERE NOT coalesce("Contract_ListWorkType_ByCompanyID"."Filter", false)
     OR (NOT w."InActive"
    AND (coalesce("Contract_ListWorkType_ByCompanyID"."SalesContract", false)
         OR NOT EXISTS (SELECT 1 FROM public."CompanyWorkType" c
                        WHERE c."CompanyID" = "Contract_ListWorkType_ByCompanyID"."CompanyID")
         OR EXISTS (SELECT 1 FROM public."CompanyWorkType" c
                    WHERE c."CompanyID" = "Contract_ListWorkType_ByCompanyID"."CompanyID"
                      AND c."WorkTypeID" = w."WorkTypeID")))
  ORDER BY w."WorkTypeDesc", w."WorkTypeID"
$$;

COMMENT ON FUNCTION "Contract_ListWorkType_ByCompanyID"(integer, boolean, boolean) IS
  'The work types a contract with a company may rate (the supplier''s own on a purchase contract).';

-- ---------------------------------------------------------------------------
-- Checks of the save
-- ---------------------------------------------------------------------------

-- Whether a schedule is on the contract twice in one financial year.
CREATE OR REPLACE FUNCTION "Contract_CheckDuplicateSchedules_ByContractID"(
  "ContractID" integer,
  "HasDuplicates" INOUT boolean DEFAULT false)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  "Contract_CheckDuplicateSchedules_ByContractID"."HasDuplicates" := EXISTS (
    SELECT 1 FROM public."ContractSchedule" s
    WHERE s."ContractID" = "Contract_CheckDuplicateSchedules_ByContractID"."ContractID"
    GROUP BY s."FinancialYearID", s."ScheduleID"
    HAVING count(*) > 1);
END
$$;

COMMENT ON FUNCTION "Contract_CheckDuplicateSchedules_ByContractID"(integer, boolean) IS
  'Whether a contract holds a schedule twice in one financial year.';

-- Whether the contract has ended while schedules on it are still active.
CREATE OR REPLACE FUNCTION "Contract_CheckContractExpired_ByContractID"(
  "ContractID" integer,
  "Expired" INOUT boolean DEFAULT false)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  "Contract_CheckContractExpired_ByContractID"."Expired" := EXISTS (
    SELECT 1 FROM public."Contract" c
    WHERE c."ContractID" = "Contract_CheckContractExpired_ByContractID"."ContractID"
      AND c."FinishDate" < current_date
      AND EXISTS (SELECT 1 FROM public."ContractSchedule" s
                  WHERE s."ContractID" = c."ContractID" AND NOT s."InActive"));
END
$$;

COMMENT ON FUNCTION "Contract_CheckContractExpired_ByContractID"(integer, boolean) IS
  'Whether a contract has finished while schedules on it are still active.';

-- Makes every schedule of the contract inactive on it (as the caller: the
-- contract's rights decide).
CREATE OR REPLACE FUNCTION "Contract_SetSchedulesInActive_ByContractID"(
  "ContractID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  UPDATE public."ContractSchedule" s SET "InActive" = true
  WHERE s."ContractID" = "Contract_SetSchedulesInActive_ByContractID"."ContractID" AND NOT s."InActive";
END
$$;

COMMENT ON FUNCTION "Contract_SetSchedulesInActive_ByContractID"(integer) IS
  'Makes every schedule on a contract inactive on it.';

-- Whether a work type may be in the rate period: no other row of the
-- contract names it in a rate period whose dates meet this one's.
CREATE OR REPLACE FUNCTION "ContractDateWorkType_Check"(
  "ContractDateID" bigint,
  "ContractWorkTypeID" bigint,
  "WorkTypeID" integer,
  "Valid" INOUT boolean DEFAULT true)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  "ContractDateWorkType_Check"."Valid" := NOT EXISTS (
    SELECT 1
    FROM public."ContractDate" d
    JOIN public."ContractDate" o ON o."ContractID" = d."ContractID"
    JOIN public."ContractDateWorkType" w ON w."ContractDateID" = o."ContractDateID"
    WHERE d."ContractDateID" = "ContractDateWorkType_Check"."ContractDateID"
      AND w."WorkTypeID" = "ContractDateWorkType_Check"."WorkTypeID"
      AND w."ContractWorkTypeID" IS DISTINCT FROM "ContractDateWorkType_Check"."ContractWorkTypeID"
      AND daterange(o."StartDate", o."FinishDate", '[]') && daterange(d."StartDate", d."FinishDate", '[]'));
END
$$;

COMMENT ON FUNCTION "ContractDateWorkType_Check"(bigint, bigint, integer, boolean) IS
  'Whether a work type is not yet rated in a contract''s rate periods that meet the given one.';

-- ---------------------------------------------------------------------------
-- Counts the tabs show
-- ---------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION "Contract_JobHistoryCount_ByContractID"(
  "ContractID" integer,
  "Count" INOUT integer DEFAULT 0)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT count(*) INTO "Contract_JobHistoryCount_ByContractID"."Count"
  FROM public."Job" j
  WHERE j."ContractID" = "Contract_JobHistoryCount_ByContractID"."ContractID"
     OR j."PurchaseContractID" = "Contract_JobHistoryCount_ByContractID"."ContractID";
END
$$;

COMMENT ON FUNCTION "Contract_JobHistoryCount_ByContractID"(integer, integer) IS
  'How many jobs were raised under a contract.';

CREATE OR REPLACE FUNCTION "ContractDate_AssetCount_ByContractID"(
  "ContractID" integer,
  "Count" INOUT integer DEFAULT 0)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT count(DISTINCT (a."ScheduleID", a."AssetID")) INTO "ContractDate_AssetCount_ByContractID"."Count"
  FROM public."ScheduleAsset" a
  WHERE a."ScheduleID" IN (SELECT s."ScheduleID" FROM public."ContractSchedule" s
                           WHERE s."ContractID" = "ContractDate_AssetCount_ByContractID"."ContractID");
END
$$;

COMMENT ON FUNCTION "ContractDate_AssetCount_ByContractID"(integer, integer) IS
  'How many assets the schedules of a contract maintain.';
