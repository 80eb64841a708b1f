-- ---------------------------------------------------------------------------
-- A contract's schedules and their monthly figures: the rows of a financial
-- year, the schedules that can be added, spreading the schedules' budgets
-- over the months, copying figures to the next year, and the financial
-- matrix of budgets against actuals. Reading takes the main window's right
-- to open contracts; writing takes the contract form's right of the command
-- and the contract's edit, which is the caller's.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Who may read and write
-- ===========================================================================

CREATE OR REPLACE FUNCTION "Contract_RequireReader"()
RETURNS void
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF public."sa_SessionUserID"() IS NULL THEN
    RAISE EXCEPTION 'Only a logged-in user may read contracts.' USING ERRCODE = '42501';
  END IF;
  IF NOT public."sa_SessionHasMainFrmRight"('OpenContractDetailAction') THEN
    RAISE EXCEPTION 'You do not have the right to open contracts.' USING ERRCODE = '42501';
  END IF;
END
$$;

COMMENT ON FUNCTION "Contract_RequireReader"() IS
  'Raises unless the session''s user may open contracts.';

-- The command's right of the contract form (none: no command's), the right
-- to make or edit contracts, and the contract's edit: a contract this user
-- is editing (or has just made) whose edit lock no other session holds.
CREATE OR REPLACE FUNCTION "Contract_RequireEditor"(
  "ContractID" integer,
  "ActionName" varchar(50))
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  locked_by varchar;
  held record;
BEGIN
  PERFORM public."Contract_RequireReader"();
  IF NOT coalesce(public."sa_SessionHasRight"('TContractDetailFrm', "Contract_RequireEditor"."ActionName"), true)
     OR NOT (public."sa_SessionHasRight"('TContractDetailFrm', 'EditContractAction')
             OR public."sa_SessionHasRight"('TContractDetailFrm', 'NewContractAction')) THEN
    RAISE EXCEPTION 'You do not have the right to change this contract.' USING ERRCODE = '42501';
  END IF;
  SELECT c."RecordLockedBy" INTO locked_by FROM public."Contract" c
  WHERE c."ContractID" = "Contract_RequireEditor"."ContractID";
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Contract % does not exist.', "Contract_RequireEditor"."ContractID" USING ERRCODE = 'P0002';
  END IF;
  IF locked_by IS DISTINCT FROM public."sa_SessionUserName"() THEN
    RAISE EXCEPTION 'Contract % is not being edited by you.', "Contract_RequireEditor"."ContractID"
      USING ERRCODE = '55000';
  END IF;
  SELECT * INTO held FROM public."sa_RecordLock_Acquire"('Contract', "Contract_RequireEditor"."ContractID");
  IF NOT held."Acquired" THEN
    RAISE EXCEPTION 'Contract % is being edited by %.', "Contract_RequireEditor"."ContractID",
      coalesce(nullif(held."LockedBy", ''), 'another user') USING ERRCODE = '55P03';
  END IF;
END
$$;

COMMENT ON FUNCTION "Contract_RequireEditor"(integer, varchar) IS
  'Raises unless the session''s user may run the contract form''s command on a contract they are editing.';

-- ===========================================================================
-- The months of a financial year
-- ===========================================================================

-- The status of a year for the colours of the contract's grids: -1 a year
-- gone by (or inactive), 0 the current year, 1 a year to come.
CREATE OR REPLACE FUNCTION "FinancialYear_CalculateStatus"(
  "FinancialYearID" bigint,
  "Status" INOUT integer DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."Contract_RequireReader"();
  SELECT CASE WHEN y."InActive" OR y."EndDate" < current_date THEN -1
              WHEN y."StartDate" <= current_date THEN 0
              ELSE 1 END
  INTO "FinancialYear_CalculateStatus"."Status"
  FROM public."LU_FinancialYear" y
  WHERE y."FinancialYearID" = "FinancialYear_CalculateStatus"."FinancialYearID";
END
$$;

COMMENT ON FUNCTION "FinancialYear_CalculateStatus"(bigint, integer) IS
  'A financial year''s status: -1 gone by or inactive, 0 current, 1 to come; null for no year.';

-- ===========================================================================
-- The schedule rows of a year
-- ===========================================================================

-- The schedules of every contract with what the contract's grid shows of
-- them; "ContractID" limits it to one contract's.
CREATE OR REPLACE FUNCTION "Contract_List_Schedule"(
  "ContractID" integer DEFAULT NULL)
RETURNS TABLE ("ScheduleID" bigint, "ScheduleDesc" varchar(50), "SiteName" varchar, "ServiceTypeDesc" varchar,
               "AccountDescription" varchar, "AssetSystemDesc" varchar)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."Contract_RequireReader"();
  RETURN QUERY
  SELECT s."ScheduleID", s."ScheduleDesc", si."SiteName"::varchar, st."ServiceTypeDesc"::varchar,
         a."AccountDescription"::varchar, sy."AssetSystemDesc"::varchar
  FROM public."Schedule" s
  LEFT JOIN public."Site" si ON si."SiteID" = s."SiteID"
  LEFT JOIN public."LU_ServiceType" st ON st."ServiceTypeID" = s."ServiceTypeID"
  LEFT JOIN public."Account" a ON a."AccountID" = s."AccountID"
  LEFT JOIN public."LU_AssetSystem" sy ON sy."AssetSystemID" = s."AssetSystemID"
  WHERE "Contract_List_Schedule"."ContractID" IS NULL
     OR EXISTS (SELECT 1 FROM public."ContractSchedule" cs
                WHERE cs."ContractID" = "Contract_List_Schedule"."ContractID" AND cs."ScheduleID" = s."ScheduleID")
  ORDER BY s."ScheduleDesc", s."ScheduleID";
END
$$;

COMMENT ON FUNCTION "Contract_List_Schedule"(integer) IS
  'Schedules with their site, service type, account and asset system; those of one contract when named.';

-- A contract's schedule rows of a financial year, edited in place, with the
-- contract's kind, the schedule's descriptions and the year's total.
CREATE OR REPLACE FUNCTION "ContractDateItem_Details_ByContractDateID"(
  "ContractID" integer,
  "FinancialYearID" bigint)
RETURNS SETOF "ContractScheduleDetail"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."Contract_RequireReader"();
  RETURN QUERY
  SELECT cs."ContractScheduleID", cs."ContractID", cs."ScheduleID", cs."FinancialYearID",
         cs."M1", cs."M2", cs."M3", cs."M4", cs."M5", cs."M6", cs."M7", cs."M8", cs."M9", cs."M10", cs."M11", cs."M12",
         cs."InActive", (CASE WHEN c."SalesContract" THEN 'Sales' ELSE 'Purchase' END)::varchar(50),
         s."ScheduleDesc"::varchar, si."SiteName"::varchar, st."ServiceTypeDesc"::varchar,
         a."AccountDescription"::varchar, sy."AssetSystemDesc"::varchar,
         (cs."M1" + cs."M2" + cs."M3" + cs."M4" + cs."M5" + cs."M6" + cs."M7" + cs."M8" + cs."M9" + cs."M10"
          + cs."M11" + cs."M12")::numeric(19,4)
  FROM public."ContractSchedule" cs
  JOIN public."Contract" c ON c."ContractID" = cs."ContractID"
  JOIN public."Schedule" s ON s."ScheduleID" = cs."ScheduleID"
  LEFT JOIN public."Site" si ON si."SiteID" = s."SiteID"
  LEFT JOIN public."LU_ServiceType" st ON st."ServiceTypeID" = s."ServiceTypeID"
  LEFT JOIN public."Account" a ON a."AccountID" = s."AccountID"
  LEFT JOIN public."LU_AssetSystem" sy ON sy."AssetSystemID" = s."AssetSystemID"
  WHERE cs."ContractID" = "ContractDateItem_Details_ByContractDateID"."ContractID"
    AND cs."FinancialYearID" = "ContractDateItem_Details_ByContractDateID"."FinancialYearID"
  ORDER BY s."ScheduleDesc", cs."ScheduleID", cs."ContractScheduleID";
END
$$;

COMMENT ON FUNCTION "ContractDateItem_Details_ByContractDateID"(integer, bigint) IS
  'A contract''s schedule rows of a financial year with their twelve monthly amounts.';

-- The active schedules not on the contract yet.
CREATE OR REPLACE FUNCTION "Contract_Schedule"(
  "ContractID" integer)
RETURNS TABLE ("ScheduleID" bigint, "ScheduleDesc" varchar(50))
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."Contract_RequireReader"();
  RETURN QUERY
  SELECT s."ScheduleID", s."ScheduleDesc"
  FROM public."Schedule" s
  WHERE NOT s."InActive"
    AND NOT EXISTS (SELECT 1 FROM public."ContractSchedule" cs
                    WHERE cs."ContractID" = "Contract_Schedule"."ContractID" AND cs."ScheduleID" = s."ScheduleID")
  ORDER BY s."ScheduleDesc", s."ScheduleID";
END
$$;

COMMENT ON FUNCTION "Contract_Schedule"(integer) IS 'The active schedules that can be added to a contract.';

-- ===========================================================================
-- Spreading the budgets
-- ===========================================================================

-- The figures of a contract's schedules (all, or one) in every month of
-- every financial year its dates cross, with whether the month is already
-- invoiced.
--
-- A schedule's budget in a month is the BudgetCostPerItem of each of its
-- checks times the assets that check falls due on in that month (the plan
-- of "Schedule_PlannedChecks_ForSchedules"); months outside the contract's
-- dates have none. Without a contract frequency each month keeps its own
-- budget. With one of n months (its days over an average month), the
-- year's budget is paid in the months n, 2n, ... months after the month the
-- contract starts in, in equal cents with the remainder in the last (all in
-- the first month of the contract in the year should none fall in it).
-- Each year after the one the contract starts in rises by the contract's
-- CPI type (the index at the year's start over the index at the start of
-- the contract's first year; 1 when either is missing), or without one by
-- IncAmount per cent a year compounded. Amounts are rounded to cents once,
-- after the rise: without a frequency a month gets what rounding the year's
-- budget so far adds, so that the months add up to the year's budget
-- rounded once, as the paid months of a frequency do.
CREATE OR REPLACE FUNCTION "Contract_Schedule_Figures"(
  "ContractID" integer,
  "ScheduleID" bigint)
RETURNS TABLE ("ForScheduleID" bigint, "ForFinancialYearID" bigint, "Month" integer, "Amount" numeric(19,4),
               "Invoiced" boolean, "Inside" boolean)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  c public."Contract";
  last_invoice date;
  every integer;
  first_year date;
BEGIN
  PERFORM public."Contract_RequireReader"();
  SELECT * INTO c FROM public."Contract" x WHERE x."ContractID" = "Contract_Schedule_Figures"."ContractID";
  IF c."StartDate" IS NULL OR c."FinishDate" IS NULL THEN
    RETURN;
  END IF;
  SELECT l."InvoiceDate" INTO last_invoice
  FROM public."Contract_GetLastInvoiceDate_ByContractID"("Contract_Schedule_Figures"."ContractID") l;
  SELECT greatest(1, round(q."FrequencyDays" / 30.4375)::integer) INTO every
  FROM public."LU_Frequency" q WHERE q."FrequencyID" = c."FrequencyID" AND q."FrequencyDays" > 0;
  SELECT y."StartDate" INTO first_year FROM public."LU_FinancialYear" y
  WHERE c."StartDate" BETWEEN y."StartDate" AND y."EndDate";
  RETURN QUERY
  WITH schedules AS MATERIALIZED (
    SELECT DISTINCT cs."ScheduleID" AS id FROM public."ContractSchedule" cs
    WHERE cs."ContractID" = c."ContractID"
      AND (cs."ScheduleID" = "Contract_Schedule_Figures"."ScheduleID" OR "Contract_Schedule_Figures"."ScheduleID" IS NULL)
  ), years AS MATERIALIZED (
    -- Rises: the years begun since the contract's first year.
    SELECT y."FinancialYearID" AS id, y."StartDate" AS starts,
           (SELECT count(*) FROM public."LU_FinancialYear" z
            WHERE z."StartDate" > coalesce(first_year, c."StartDate") AND z."StartDate" <= y."StartDate")::integer AS rises
    FROM public."LU_FinancialYear" y
    WHERE y."EndDate" >= c."StartDate" AND y."StartDate" <= c."FinishDate"
  ), factors AS (
    SELECT yr.id, yr.starts,
           CASE WHEN c."CPISettingID" IS NOT NULL THEN
                  coalesce((SELECT i."CPIIndex" FROM public."sa_CPISettingIndex" i
                            JOIN public."sa_CPISetting" s ON s."CPISettingID" = i."CPISettingID"
                            WHERE i."ReviewTypeID" = c."CPISettingID" AND s."ChangeDate" <= yr.starts
                            ORDER BY s."ChangeDate" DESC LIMIT 1)
                           / nullif((SELECT i."CPIIndex" FROM public."sa_CPISettingIndex" i
                                     JOIN public."sa_CPISetting" s ON s."CPISettingID" = i."CPISettingID"
                                     WHERE i."ReviewTypeID" = c."CPISettingID"
                                       AND s."ChangeDate" <= coalesce(first_year, c."StartDate")
                                     ORDER BY s."ChangeDate" DESC LIMIT 1), 0), 1)
                ELSE power(1 + coalesce(c."IncAmount", 0) / 100, greatest(yr.rises, 0)) END AS factor
    FROM years yr
  ), months AS MATERIALIZED (
    -- Month k starts k - 1 months after the year; a day the month lacks is
    -- its last (31 January plus a month is the end of February), as the
    -- form captions its columns.
    SELECT f.id AS year_id, f.factor, k,
           (f.starts + make_interval(months => k - 1))::date AS starts,
           (f.starts + make_interval(months => k))::date - 1 AS ends
    FROM factors f CROSS JOIN generate_series(1, 12) AS k
  ), due AS MATERIALIZED (
    SELECT p."ScheduleID" AS schedule_id, p."PlanMonth" AS month, sum(coalesce(f."BudgetCostPerItem", 0)) AS budget
    FROM public."Schedule_PlannedChecks_ForSchedules"((SELECT array_agg(s.id) FROM schedules s),
                                                      date_trunc('month', c."StartDate")::date, c."FinishDate") p
    JOIN public."ScheduleAssetTypeFrequency" f ON f."ScheduleAssetTypeFrequencyID" = p."ScheduleAssetTypeFrequencyID"
    GROUP BY p."ScheduleID", p."PlanMonth"
  ), cells AS (
    SELECT s.id AS schedule_id, m.year_id, m.k, m.starts, m.factor,
           m.starts <= c."FinishDate" AND m.ends >= c."StartDate" AS inside,
           CASE WHEN m.starts <= c."FinishDate" AND m.ends >= c."StartDate" THEN coalesce(d.budget, 0) ELSE 0 END AS budget,
           every IS NOT NULL AND m.starts <= c."FinishDate" AND m.ends >= c."StartDate"
             AND ((extract(year FROM m.starts)::integer * 12 + extract(month FROM m.starts)::integer)
                  - (extract(year FROM c."StartDate")::integer * 12 + extract(month FROM c."StartDate")::integer))
                 % coalesce(every, 1) = 0 AS pays
    FROM schedules s
    CROSS JOIN months m
    LEFT JOIN due d ON d.schedule_id = s.id AND d.month = date_trunc('month', m.starts)::date
  ), spread AS (
    SELECT x.*,
           round(sum(x.budget) OVER w * x.factor, 2) AS year_amount,
           sum(x.budget) OVER (PARTITION BY x.schedule_id, x.year_id ORDER BY x.k) AS budget_so_far,
           count(*) FILTER (WHERE x.pays) OVER w AS paid_months,
           count(*) FILTER (WHERE x.pays) OVER (PARTITION BY x.schedule_id, x.year_id ORDER BY x.k) AS pay_no,
           min(x.k) FILTER (WHERE x.inside) OVER w AS first_inside
    FROM cells x
    WINDOW w AS (PARTITION BY x.schedule_id, x.year_id)
  )
  SELECT sp.schedule_id, sp.year_id, sp.k,
         (CASE WHEN every IS NULL THEN round(sp.budget_so_far * sp.factor, 2)
                                         - round((sp.budget_so_far - sp.budget) * sp.factor, 2)
               WHEN sp.paid_months = 0 THEN CASE WHEN sp.k = sp.first_inside THEN sp.year_amount ELSE 0 END
               WHEN NOT sp.pays THEN 0
               WHEN sp.pay_no < sp.paid_months THEN trunc(sp.year_amount / sp.paid_months, 2)
               ELSE sp.year_amount - trunc(sp.year_amount / sp.paid_months, 2) * (sp.paid_months - 1) END)::numeric(19,4),
         last_invoice IS NOT NULL AND sp.starts < last_invoice, sp.inside
  FROM spread sp;
END
$$;

COMMENT ON FUNCTION "Contract_Schedule_Figures"(integer, bigint) IS
  'The monthly figures a contract''s schedules get from their budgets, dates, frequency and rises.';

-- Writes figures into the contract's rows, making the rows of years the
-- dates cross and removing those of years they no longer cross. Invoiced
-- months keep what they hold. All: every other month is written; otherwise
-- only the months of rows made now, months outside the dates (which become
-- 0) and months inside them that hold nothing (those the dates have just
-- taken in: they were outside, so 0), so that typed figures stay.
CREATE OR REPLACE FUNCTION "Contract_Schedule_Write"(
  "ContractID" integer,
  "ScheduleID" bigint,
  "All" boolean)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  contract_id integer := "Contract_Schedule_Write"."ContractID";
  schedule_id bigint := "Contract_Schedule_Write"."ScheduleID";
  write_all boolean := coalesce("Contract_Schedule_Write"."All", false);
  c public."Contract";
  made bigint[];
BEGIN
  PERFORM public."Contract_RequireEditor"(contract_id, NULL);
  SELECT * INTO c FROM public."Contract" x WHERE x."ContractID" = contract_id;
  IF c."StartDate" IS NULL OR c."FinishDate" IS NULL THEN
    RAISE EXCEPTION 'Please enter the Start and Finish date of the Contract.' USING ERRCODE = 'P0001';
  END IF;
  DELETE FROM public."ContractSchedule" cs
  USING public."LU_FinancialYear" y
  WHERE cs."ContractID" = contract_id AND (cs."ScheduleID" = schedule_id OR schedule_id IS NULL)
    AND y."FinancialYearID" = cs."FinancialYearID"
    AND (y."EndDate" < c."StartDate" OR y."StartDate" > c."FinishDate");
  WITH ins AS (
    INSERT INTO public."ContractSchedule" ("ContractID", "ScheduleID", "FinancialYearID", "InActive")
    SELECT contract_id, w.s, y."FinancialYearID", w.inactive
    FROM (SELECT cs."ScheduleID" AS s, bool_or(cs."InActive") AS inactive FROM public."ContractSchedule" cs
          WHERE cs."ContractID" = contract_id AND (cs."ScheduleID" = schedule_id OR schedule_id IS NULL)
          GROUP BY cs."ScheduleID") w
    JOIN public."LU_FinancialYear" y ON y."EndDate" >= c."StartDate" AND y."StartDate" <= c."FinishDate"
    WHERE NOT EXISTS (SELECT 1 FROM public."ContractSchedule" cs
                      WHERE cs."ContractID" = contract_id AND cs."ScheduleID" = w.s
                        AND cs."FinancialYearID" = y."FinancialYearID")
    RETURNING "ContractScheduleID"
  )
  SELECT array_agg(ins."ContractScheduleID") INTO made FROM ins;
  -- A month is written unless invoiced: outside the dates always, else in
  -- rows made now or when all are.
  UPDATE public."ContractSchedule" cs SET
    "M1" = CASE WHEN NOT f.i[1] AND (f.o[1] OR write_all OR cs."ContractScheduleID" = ANY (made) OR coalesce(cs."M1", 0) = 0) THEN f.a[1] ELSE cs."M1" END,
    "M2" = CASE WHEN NOT f.i[2] AND (f.o[2] OR write_all OR cs."ContractScheduleID" = ANY (made) OR coalesce(cs."M2", 0) = 0) THEN f.a[2] ELSE cs."M2" END,
    "M3" = CASE WHEN NOT f.i[3] AND (f.o[3] OR write_all OR cs."ContractScheduleID" = ANY (made) OR coalesce(cs."M3", 0) = 0) THEN f.a[3] ELSE cs."M3" END,
    "M4" = CASE WHEN NOT f.i[4] AND (f.o[4] OR write_all OR cs."ContractScheduleID" = ANY (made) OR coalesce(cs."M4", 0) = 0) THEN f.a[4] ELSE cs."M4" END,
    "M5" = CASE WHEN NOT f.i[5] AND (f.o[5] OR write_all OR cs."ContractScheduleID" = ANY (made) OR coalesce(cs."M5", 0) = 0) THEN f.a[5] ELSE cs."M5" END,
    "M6" = CASE WHEN NOT f.i[6] AND (f.o[6] OR write_all OR cs."ContractScheduleID" = ANY (made) OR coalesce(cs."M6", 0) = 0) THEN f.a[6] ELSE cs."M6" END,
    "M7" = CASE WHEN NOT f.i[7] AND (f.o[7] OR write_all OR cs."ContractScheduleID" = ANY (made) OR coalesce(cs."M7", 0) = 0) THEN f.a[7] ELSE cs."M7" END,
    "M8" = CASE WHEN NOT f.i[8] AND (f.o[8] OR write_all OR cs."ContractScheduleID" = ANY (made) OR coalesce(cs."M8", 0) = 0) THEN f.a[8] ELSE cs."M8" END,
    "M9" = CASE WHEN NOT f.i[9] AND (f.o[9] OR write_all OR cs."ContractScheduleID" = ANY (made) OR coalesce(cs."M9", 0) = 0) THEN f.a[9] ELSE cs."M9" END,
    "M10" = CASE WHEN NOT f.i[10] AND (f.o[10] OR write_all OR cs."ContractScheduleID" = ANY (made) OR coalesce(cs."M10", 0) = 0) THEN f.a[10]
                 ELSE cs."M10" END,
    "M11" = CASE WHEN NOT f.i[11] AND (f.o[11] OR write_all OR cs."ContractScheduleID" = ANY (made) OR coalesce(cs."M11", 0) = 0) THEN f.a[11]
                 ELSE cs."M11" END,
    "M12" = CASE WHEN NOT f.i[12] AND (f.o[12] OR write_all OR cs."ContractScheduleID" = ANY (made) OR coalesce(cs."M12", 0) = 0) THEN f.a[12]
                 ELSE cs."M12" END
  FROM (SELECT x."ForScheduleID" AS s, x."ForFinancialYearID" AS y,
               array_agg(x."Amount" ORDER BY x."Month") AS a, array_agg(x."Invoiced" ORDER BY x."Month") AS i,
               array_agg(NOT x."Inside" ORDER BY x."Month") AS o
        FROM public."Contract_Schedule_Figures"(contract_id, schedule_id) x
        GROUP BY x."ForScheduleID", x."ForFinancialYearID") f
  WHERE cs."ContractID" = contract_id AND cs."ScheduleID" = f.s AND cs."FinancialYearID" = f.y;
END
$$;

COMMENT ON FUNCTION "Contract_Schedule_Write"(integer, bigint, boolean) IS
  'Writes a contract''s schedule figures: every month not invoiced, or only new rows and months outside the dates.';

-- Puts a schedule (null: every schedule of the contract) on the contract for
-- every financial year its dates cross, with figures from its budget.
CREATE OR REPLACE FUNCTION "Contract_Schedule_Populate"(
  "ContractID" integer,
  "ScheduleID" bigint DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  -- A schedule new to the contract takes its figures in every month.
  added boolean := false;
BEGIN
  PERFORM public."Contract_RequireEditor"("Contract_Schedule_Populate"."ContractID",
    CASE WHEN "Contract_Schedule_Populate"."ScheduleID" IS NULL THEN 'EditContractAction'
         ELSE 'NewContractDateItemAction' END);
  IF "Contract_Schedule_Populate"."ScheduleID" IS NOT NULL THEN
    IF NOT EXISTS (SELECT 1 FROM public."Schedule" s WHERE s."ScheduleID" = "Contract_Schedule_Populate"."ScheduleID") THEN
      RAISE EXCEPTION 'Schedule % does not exist.', "Contract_Schedule_Populate"."ScheduleID" USING ERRCODE = 'P0002';
    END IF;
    -- A first row names the schedule; writing makes the others.
    IF NOT EXISTS (SELECT 1 FROM public."ContractSchedule" cs
                   WHERE cs."ContractID" = "Contract_Schedule_Populate"."ContractID"
                     AND cs."ScheduleID" = "Contract_Schedule_Populate"."ScheduleID") THEN
      INSERT INTO public."ContractSchedule" ("ContractID", "ScheduleID", "FinancialYearID")
      SELECT "Contract_Schedule_Populate"."ContractID", "Contract_Schedule_Populate"."ScheduleID", y."FinancialYearID"
      FROM public."Contract" c
      JOIN public."LU_FinancialYear" y ON y."EndDate" >= c."StartDate" AND y."StartDate" <= c."FinishDate"
      WHERE c."ContractID" = "Contract_Schedule_Populate"."ContractID"
      ORDER BY y."StartDate" LIMIT 1;
      added := true;
    END IF;
  END IF;
  PERFORM public."Contract_Schedule_Write"("Contract_Schedule_Populate"."ContractID",
                                           "Contract_Schedule_Populate"."ScheduleID", added);
END
$$;

COMMENT ON FUNCTION "Contract_Schedule_Populate"(integer, bigint) IS
  'Puts a schedule (null: all) on a contract for every year its dates cross; typed figures stay.';

-- Spreads the budgets again over every month not yet invoiced.
CREATE OR REPLACE FUNCTION "Contract_Schedule_ApplyFigures"(
  "ContractID" integer,
  "ScheduleID" bigint DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."Contract_RequireEditor"("Contract_Schedule_ApplyFigures"."ContractID", 'EditContractAction');
  PERFORM public."Contract_Schedule_Write"("Contract_Schedule_ApplyFigures"."ContractID",
                                           "Contract_Schedule_ApplyFigures"."ScheduleID", true);
END
$$;

COMMENT ON FUNCTION "Contract_Schedule_ApplyFigures"(integer, bigint) IS
  'Spreads a contract''s schedule budgets (null: all) over its months again; invoiced months stay.';

CREATE OR REPLACE FUNCTION "Contract_Schedule_Delete"(
  "ContractID" integer,
  "ScheduleID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."Contract_RequireEditor"("Contract_Schedule_Delete"."ContractID", 'DeleteContractDateItemAction');
  DELETE FROM public."ContractSchedule" cs
  WHERE cs."ContractID" = "Contract_Schedule_Delete"."ContractID"
    AND cs."ScheduleID" = "Contract_Schedule_Delete"."ScheduleID";
END
$$;

COMMENT ON FUNCTION "Contract_Schedule_Delete"(integer, bigint) IS
  'Takes a schedule off a contract, in every year.';

CREATE OR REPLACE FUNCTION "Contract_Schedule_Disable"(
  "ContractID" integer,
  "ScheduleID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."Contract_RequireEditor"("Contract_Schedule_Disable"."ContractID", 'DisableScheduleAction');
  UPDATE public."ContractSchedule" cs SET "InActive" = true
  WHERE cs."ContractID" = "Contract_Schedule_Disable"."ContractID"
    AND cs."ScheduleID" = "Contract_Schedule_Disable"."ScheduleID";
END
$$;

COMMENT ON FUNCTION "Contract_Schedule_Disable"(integer, bigint) IS
  'Makes a schedule inactive on a contract, in every year.';

-- Copies the figures of a year to the next one, risen by Amount per cent and
-- rounded to cents once; rows missing there are made, and months of the next
-- year already invoiced keep theirs. Within the contract's dates only: a
-- month of the next year outside them gets 0, and one whose month a year
-- before was outside them (so held nothing to copy) keeps what it holds or,
-- holding nothing (a row made now), takes its schedule's figure from the
-- budget. Message says what was done.
CREATE OR REPLACE FUNCTION "Action_Contract_CopyCostsNextFY"(
  "PrimaryID" integer,
  "FY" bigint,
  "Amount" numeric DEFAULT 0,
  "Message" INOUT varchar(8000) DEFAULT NULL)
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  contract_id integer := "Action_Contract_CopyCostsNextFY"."PrimaryID";
  rise numeric := 1 + coalesce("Action_Contract_CopyCostsNextFY"."Amount", 0) / 100;
  c public."Contract";
  this_year public."LU_FinancialYear";
  next_year public."LU_FinancialYear";
  last_invoice date;
  copied integer;
BEGIN
  PERFORM public."Contract_RequireEditor"(contract_id, 'PopulateCostsActionNextFY');
  IF NOT (coalesce("Action_Contract_CopyCostsNextFY"."Amount", 0) > -100
          AND coalesce("Action_Contract_CopyCostsNextFY"."Amount", 0) <= 999) THEN
    RAISE EXCEPTION 'The increase must be more than -100%% and at most 999%%.' USING ERRCODE = '22003';
  END IF;
  SELECT * INTO c FROM public."Contract" x WHERE x."ContractID" = contract_id;
  SELECT y.* INTO this_year FROM public."LU_FinancialYear" y
  WHERE y."FinancialYearID" = "Action_Contract_CopyCostsNextFY"."FY";
  SELECT n.* INTO next_year
  FROM public."LU_FinancialYear" y
  JOIN public."LU_FinancialYear" n ON n."StartDate" > y."EndDate"
  WHERE y."FinancialYearID" = "Action_Contract_CopyCostsNextFY"."FY"
  ORDER BY n."StartDate" LIMIT 1;
  IF next_year."FinancialYearID" IS NULL THEN
    "Action_Contract_CopyCostsNextFY"."Message" := 'There is no financial year after this one.';
    RETURN;
  END IF;
  SELECT l."InvoiceDate" INTO last_invoice FROM public."Contract_GetLastInvoiceDate_ByContractID"(contract_id) l;
  INSERT INTO public."ContractSchedule" ("ContractID", "ScheduleID", "FinancialYearID", "InActive")
  SELECT contract_id, cs."ScheduleID",
         next_year."FinancialYearID", cs."InActive"
  FROM public."ContractSchedule" cs
  WHERE cs."ContractID" = contract_id AND cs."FinancialYearID" = "Action_Contract_CopyCostsNextFY"."FY"
    AND NOT EXISTS (SELECT 1 FROM public."ContractSchedule" x
                    WHERE x."ContractID" = contract_id AND x."ScheduleID" = cs."ScheduleID"
                      AND x."FinancialYearID" = next_year."FinancialYearID");
  WITH source AS (
    SELECT DISTINCT ON (cs."ScheduleID") cs.* FROM public."ContractSchedule" cs
    WHERE cs."ContractID" = contract_id AND cs."FinancialYearID" = "Action_Contract_CopyCostsNextFY"."FY"
    ORDER BY cs."ScheduleID", cs."ContractScheduleID"
  ), months AS (
    SELECT k, (next_year."StartDate" + make_interval(months => k - 1))::date AS starts,
           (next_year."StartDate" + make_interval(months => k))::date - 1 AS ends,
           (this_year."StartDate" + make_interval(months => k - 1))::date AS was_starts,
           (this_year."StartDate" + make_interval(months => k))::date - 1 AS was_ends
    FROM generate_series(1, 12) AS k
  ), locks AS (
    -- A month is written when not invoiced; outside the dates it is 0, and
    -- inside it takes the month a year before when that was inside too,
    -- else the budget's figure.
    SELECT array_agg(last_invoice IS NOT NULL AND m.starts < last_invoice ORDER BY m.k) AS invoiced,
           array_agg(m.starts <= c."FinishDate" AND m.ends >= c."StartDate"
                     AND NOT (m.was_starts <= c."FinishDate" AND m.was_ends >= c."StartDate")
                     ORDER BY m.k) AS taken_in,
           array_agg(NOT (m.starts <= c."FinishDate" AND m.ends >= c."StartDate") ORDER BY m.k) AS outside
    FROM months m
  ), budget AS (
    -- The figures the schedules' budgets give the next year, for the
    -- months that have nothing to copy.
    SELECT f."ForScheduleID" AS schedule_id, array_agg(f."Amount" ORDER BY f."Month") AS a
    FROM public."Contract_Schedule_Figures"(contract_id, NULL) f
    WHERE f."ForFinancialYearID" = next_year."FinancialYearID"
    GROUP BY f."ForScheduleID"
  )
  UPDATE public."ContractSchedule" t SET
    "M1" = CASE WHEN l.invoiced[1] THEN t."M1" WHEN l.outside[1] THEN 0
                WHEN l.taken_in[1] THEN CASE WHEN coalesce(t."M1", 0) = 0 THEN coalesce(b.a[1], 0) ELSE t."M1" END
                ELSE round(s."M1" * rise, 2) END,
    "M2" = CASE WHEN l.invoiced[2] THEN t."M2" WHEN l.outside[2] THEN 0
                WHEN l.taken_in[2] THEN CASE WHEN coalesce(t."M2", 0) = 0 THEN coalesce(b.a[2], 0) ELSE t."M2" END
                ELSE round(s."M2" * rise, 2) END,
    "M3" = CASE WHEN l.invoiced[3] THEN t."M3" WHEN l.outside[3] THEN 0
                WHEN l.taken_in[3] THEN CASE WHEN coalesce(t."M3", 0) = 0 THEN coalesce(b.a[3], 0) ELSE t."M3" END
                ELSE round(s."M3" * rise, 2) END,
    "M4" = CASE WHEN l.invoiced[4] THEN t."M4" WHEN l.outside[4] THEN 0
                WHEN l.taken_in[4] THEN CASE WHEN coalesce(t."M4", 0) = 0 THEN coalesce(b.a[4], 0) ELSE t."M4" END
                ELSE round(s."M4" * rise, 2) END,
    "M5" = CASE WHEN l.invoiced[5] THEN t."M5" WHEN l.outside[5] THEN 0
                WHEN l.taken_in[5] THEN CASE WHEN coalesce(t."M5", 0) = 0 THEN coalesce(b.a[5], 0) ELSE t."M5" END
                ELSE round(s."M5" * rise, 2) END,
    "M6" = CASE WHEN l.invoiced[6] THEN t."M6" WHEN l.outside[6] THEN 0
                WHEN l.taken_in[6] THEN CASE WHEN coalesce(t."M6", 0) = 0 THEN coalesce(b.a[6], 0) ELSE t."M6" END
                ELSE round(s."M6" * rise, 2) END,
    "M7" = CASE WHEN l.invoiced[7] THEN t."M7" WHEN l.outside[7] THEN 0
                WHEN l.taken_in[7] THEN CASE WHEN coalesce(t."M7", 0) = 0 THEN coalesce(b.a[7], 0) ELSE t."M7" END
                ELSE round(s."M7" * rise, 2) END,
    "M8" = CASE WHEN l.invoiced[8] THEN t."M8" WHEN l.outside[8] THEN 0
                WHEN l.taken_in[8] THEN CASE WHEN coalesce(t."M8", 0) = 0 THEN coalesce(b.a[8], 0) ELSE t."M8" END
                ELSE round(s."M8" * rise, 2) END,
    "M9" = CASE WHEN l.invoiced[9] THEN t."M9" WHEN l.outside[9] THEN 0
                WHEN l.taken_in[9] THEN CASE WHEN coalesce(t."M9", 0) = 0 THEN coalesce(b.a[9], 0) ELSE t."M9" END
                ELSE round(s."M9" * rise, 2) END,
    "M10" = CASE WHEN l.invoiced[10] THEN t."M10" WHEN l.outside[10] THEN 0
                WHEN l.taken_in[10] THEN CASE WHEN coalesce(t."M10", 0) = 0 THEN coalesce(b.a[10], 0) ELSE t."M10" END
                ELSE round(s."M10" * rise, 2) END,
    "M11" = CASE WHEN l.invoiced[11] THEN t."M11" WHEN l.outside[11] THEN 0
                WHEN l.taken_in[11] THEN CASE WHEN coalesce(t."M11", 0) = 0 THEN coalesce(b.a[11], 0) ELSE t."M11" END
                ELSE round(s."M11" * rise, 2) END,
    "M12" = CASE WHEN l.invoiced[12] THEN t."M12" WHEN l.outside[12] THEN 0
                WHEN l.taken_in[12] THEN CASE WHEN coalesce(t."M12", 0) = 0 THEN coalesce(b.a[12], 0) ELSE t."M12" END
                ELSE round(s."M12" * rise, 2) END
  FROM source s CROSS JOIN locks l LEFT JOIN budget b ON b.schedule_id = s."ScheduleID"
  WHERE t."ContractID" = contract_id AND t."ScheduleID" = s."ScheduleID"
    AND t."FinancialYearID" = next_year."FinancialYearID";
  GET DIAGNOSTICS copied = ROW_COUNT;
  "Action_Contract_CopyCostsNextFY"."Message" :=
    CASE WHEN copied = 0 THEN 'There are no schedule figures in this financial year to copy.'
         ELSE format('The figures of %s schedule(s) were copied to %s.', copied, next_year."Caption") END;
END
$$;

COMMENT ON FUNCTION "Action_Contract_CopyCostsNextFY"(integer, bigint, numeric, varchar) IS
  'Copies a contract''s schedule figures of a year to the next, risen by a percentage.';

-- ===========================================================================
-- Invoices and the financial matrix
-- ===========================================================================

-- The date of the contract's latest invoice: for a sales contract the sale
-- invoices billing its schedules, for a purchase contract the purchase
-- invoices of its jobs' labour and costs. One row, null without invoices.
CREATE OR REPLACE FUNCTION "Contract_GetLastInvoiceDate_ByContractID"(
  "ContractID" integer)
RETURNS TABLE ("InvoiceDate" date)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  sales boolean;
BEGIN
  PERFORM public."Contract_RequireReader"();
  SELECT c."SalesContract" INTO sales FROM public."Contract" c
  WHERE c."ContractID" = "Contract_GetLastInvoiceDate_ByContractID"."ContractID";
  IF sales AND NOT public."sa_HasTables"('SaleInvoice', 'SaleInvoiceItem')
     OR NOT sales AND NOT public."sa_HasTables"('PurchaseInvoice') THEN
    RETURN QUERY SELECT NULL::date;
  ELSIF sales THEN
    RETURN QUERY
    SELECT max(si."InvoiceDate")
    FROM public."ContractSchedule" cs
    JOIN public."SaleInvoiceItem" it ON it."ContractScheduleID" = cs."ContractScheduleID"
    JOIN public."SaleInvoice" si ON si."SaleInvoiceID" = it."SaleInvoiceID"
    WHERE cs."ContractID" = "Contract_GetLastInvoiceDate_ByContractID"."ContractID";
  ELSE
    RETURN QUERY
    SELECT max(pi."InvoiceDate")
    FROM public."Job" j
    JOIN LATERAL (SELECT l."PurchaseInvoiceID" FROM public."JobLabour" l WHERE l."JobID" = j."JobID"
                  UNION SELECT a."PurchaseInvoiceID" FROM public."JobAdditionalCost" a WHERE a."JobID" = j."JobID") x
      ON true
    JOIN public."PurchaseInvoice" pi ON pi."PurchaseInvoiceID" = x."PurchaseInvoiceID"
    WHERE j."PurchaseContractID" = "Contract_GetLastInvoiceDate_ByContractID"."ContractID"
      AND j."JobDeletedDate" IS NULL;
  END IF;
END
$$;

COMMENT ON FUNCTION "Contract_GetLastInvoiceDate_ByContractID"(integer) IS
  'The date of a contract''s latest invoice; null without one.';

-- The invoiced costs of a purchase contract's jobs by month of the invoice:
-- routine (the jobs of schedules) or not.
CREATE OR REPLACE FUNCTION "Contract_PurchaseActuals"(
  "ContractID" integer,
  "FromDate" date,
  "ToDate" date)
RETURNS TABLE ("InvoiceMonth" date, "Routine" boolean, "Amount" numeric(19,4))
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."Contract_RequireReader"();
  IF NOT public."sa_HasTables"('PurchaseInvoice') THEN
    RETURN;
  END IF;
  RETURN QUERY
  SELECT date_trunc('month', pi."InvoiceDate")::date, j."ScheduleID" IS NOT NULL, sum(x.amount)::numeric(19,4)
  FROM public."Job" j
  JOIN LATERAL (SELECT l."PurchaseInvoiceID" AS invoice, coalesce(l."CostExTax", 0) AS amount
                FROM public."JobLabour" l WHERE l."JobID" = j."JobID"
                UNION ALL
                SELECT a."PurchaseInvoiceID", coalesce(a."NetCost", 0)
                FROM public."JobAdditionalCost" a WHERE a."JobID" = j."JobID") x ON true
  JOIN public."PurchaseInvoice" pi ON pi."PurchaseInvoiceID" = x.invoice
  WHERE j."PurchaseContractID" = "Contract_PurchaseActuals"."ContractID" AND j."JobDeletedDate" IS NULL
    AND pi."InvoiceDate" BETWEEN "Contract_PurchaseActuals"."FromDate" AND "Contract_PurchaseActuals"."ToDate"
  GROUP BY 1, 2;
END
$$;

COMMENT ON FUNCTION "Contract_PurchaseActuals"(integer, date, date) IS
  'A purchase contract''s invoiced job costs by month, routine or not.';

-- What a sales contract invoiced by month of the invoice: routine (items
-- billing its schedules) or not (items of its jobs billing no schedule).
-- Read from the contract's schedule rows and jobs along their indexes, so
-- that it costs what the contract billed, not the year's invoices.
CREATE OR REPLACE FUNCTION "Contract_SalesActuals"(
  "ContractID" integer,
  "FromDate" date,
  "ToDate" date)
RETURNS TABLE ("InvoiceMonth" date, "Routine" boolean, "Amount" numeric(19,4))
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."Contract_RequireReader"();
  IF NOT public."sa_HasTables"('SaleInvoice', 'SaleInvoiceItem') THEN
    RETURN;
  END IF;
  RETURN QUERY
  SELECT date_trunc('month', si."InvoiceDate")::date, x.routine, sum(x.amount)::numeric(19,4)
  FROM (SELECT it."SaleInvoiceID" AS invoice, true AS routine, it."TotalExcGST" AS amount
        FROM public."ContractSchedule" cs
        JOIN public."SaleInvoiceItem" it ON it."ContractScheduleID" = cs."ContractScheduleID"
        WHERE cs."ContractID" = "Contract_SalesActuals"."ContractID"
        UNION ALL
        SELECT it."SaleInvoiceID", false, it."TotalExcGST"
        FROM public."Job" j
        JOIN public."SaleInvoiceItem" it ON it."JobID" = j."JobID" AND it."ContractScheduleID" IS NULL
        WHERE j."ContractID" = "Contract_SalesActuals"."ContractID") x
  JOIN public."SaleInvoice" si ON si."SaleInvoiceID" = x.invoice
  WHERE si."InvoiceDate" BETWEEN "Contract_SalesActuals"."FromDate" AND "Contract_SalesActuals"."ToDate"
  GROUP BY 1, 2;
END
$$;

COMMENT ON FUNCTION "Contract_SalesActuals"(integer, date, date) IS
  'A sales contract''s invoiced amounts by month, routine or not.';

-- The matrix of a contract's year, one row per month and field. A sales
-- contract has SalesBudget (its schedules' figures), SalesActual (sale
-- invoice items billing its schedules), SalesVar (budget less actual) and
-- ExtraSales (sale invoice items of its jobs billing no schedule). A
-- purchase contract has "Budget|" and a service type per service type of
-- its active schedules, "Actual|Routine" and "Actual|Non Routine" (invoiced
-- costs of its jobs of schedules and of other jobs) and "Var|Routine".
-- FieldOrder orders the fields.
CREATE OR REPLACE FUNCTION "Contract_FinancialMatrix_ByContractID"(
  "ContractID" integer,
  "FinancialYearID" bigint)
RETURNS TABLE ("Year" integer, "Month" integer, "ChargeMonthDesc" varchar(20), "FieldName" varchar(120),
               "FieldOrder" integer, "Value" numeric(19,4))
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  c public."Contract";
  y public."LU_FinancialYear";
BEGIN
  PERFORM public."Contract_RequireReader"();
  SELECT * INTO c FROM public."Contract" x WHERE x."ContractID" = "Contract_FinancialMatrix_ByContractID"."ContractID";
  SELECT * INTO y FROM public."LU_FinancialYear" x
  WHERE x."FinancialYearID" = "Contract_FinancialMatrix_ByContractID"."FinancialYearID";
  IF c."ContractID" IS NULL OR y."FinancialYearID" IS NULL THEN
    RETURN;
  END IF;
  RETURN QUERY
  WITH months AS (
    SELECT k, (y."StartDate" + make_interval(months => k - 1))::date AS starts,
           (y."StartDate" + make_interval(months => k))::date - 1 AS ends
    FROM generate_series(1, 12) AS k
  ), budget AS MATERIALIZED (
    SELECT cs."ScheduleID", s."ServiceTypeID", m.k,
           (ARRAY[cs."M1", cs."M2", cs."M3", cs."M4", cs."M5", cs."M6", cs."M7", cs."M8", cs."M9", cs."M10",
                  cs."M11", cs."M12"])[m.k] AS amount
    FROM public."ContractSchedule" cs
    JOIN public."Schedule" s ON s."ScheduleID" = cs."ScheduleID"
    CROSS JOIN months m
    WHERE cs."ContractID" = c."ContractID" AND cs."FinancialYearID" = y."FinancialYearID" AND NOT cs."InActive"
  ), month_budget AS (
    SELECT b.k, sum(b.amount) AS amount FROM budget b GROUP BY b.k
  ), type_budget AS (
    SELECT b.k, b."ServiceTypeID", sum(b.amount) AS amount FROM budget b GROUP BY b.k, b."ServiceTypeID"
  ), sales AS (
    SELECT m.k, sum(a."Amount") FILTER (WHERE a."Routine") AS routine,
           sum(a."Amount") FILTER (WHERE NOT a."Routine") AS extra
    FROM months m
    JOIN public."Contract_SalesActuals"(c."ContractID", y."StartDate", y."EndDate") a
      ON a."InvoiceMonth" = date_trunc('month', m.starts)::date
    WHERE c."SalesContract"
    GROUP BY m.k
  ), purchase AS (
    SELECT m.k, sum(a."Amount") FILTER (WHERE a."Routine") AS routine,
           sum(a."Amount") FILTER (WHERE NOT a."Routine") AS other
    FROM months m
    JOIN public."Contract_PurchaseActuals"(c."ContractID", y."StartDate", y."EndDate") a
      ON a."InvoiceMonth" = date_trunc('month', m.starts)::date
    WHERE NOT c."SalesContract"
    GROUP BY m.k
  ), service_types AS (
    SELECT b."ServiceTypeID", coalesce(st."ServiceTypeDesc", 'Other') AS caption,
           row_number() OVER (ORDER BY coalesce(st."ServiceTypeDesc", 'Other'), b."ServiceTypeID") AS n
    FROM (SELECT DISTINCT tb."ServiceTypeID" FROM type_budget tb) b
    LEFT JOIN public."LU_ServiceType" st ON st."ServiceTypeID" = b."ServiceTypeID"
  ), cells AS (
    SELECT m.k, 'SalesBudget'::varchar AS field, 1 AS ord,
           coalesce((SELECT mb.amount FROM month_budget mb WHERE mb.k = m.k), 0) AS value
    FROM months m WHERE c."SalesContract"
    UNION ALL
    SELECT m.k, 'SalesActual', 2, coalesce(s.routine, 0) FROM months m LEFT JOIN sales s ON s.k = m.k
    WHERE c."SalesContract"
    UNION ALL
    SELECT m.k, 'SalesVar', 3,
           coalesce((SELECT mb.amount FROM month_budget mb WHERE mb.k = m.k), 0) - coalesce(s.routine, 0)
    FROM months m LEFT JOIN sales s ON s.k = m.k WHERE c."SalesContract"
    UNION ALL
    SELECT m.k, 'ExtraSales', 4, coalesce(s.extra, 0) FROM months m LEFT JOIN sales s ON s.k = m.k
    WHERE c."SalesContract"
    UNION ALL
    SELECT m.k, left('Budget|' || t.caption, 120), t.n::integer,
           coalesce((SELECT tb.amount FROM type_budget tb
                     WHERE tb.k = m.k AND tb."ServiceTypeID" IS NOT DISTINCT FROM t."ServiceTypeID"), 0)
    FROM months m CROSS JOIN service_types t WHERE NOT c."SalesContract"
    UNION ALL
    SELECT m.k, 'Actual|Routine', 10001, coalesce(p.routine, 0) FROM months m LEFT JOIN purchase p ON p.k = m.k
    WHERE NOT c."SalesContract"
    UNION ALL
    SELECT m.k, 'Actual|Non Routine', 10002, coalesce(p.other, 0) FROM months m LEFT JOIN purchase p ON p.k = m.k
    WHERE NOT c."SalesContract"
    UNION ALL
    SELECT m.k, 'Var|Routine', 10003,
           coalesce((SELECT mb.amount FROM month_budget mb WHERE mb.k = m.k), 0) - coalesce(p.routine, 0)
    FROM months m LEFT JOIN purchase p ON p.k = m.k WHERE NOT c."SalesContract"
  )
  SELECT extract(year FROM m.starts)::integer, extract(month FROM m.starts)::integer,
         to_char(m.starts, 'Mon YYYY')::varchar(20), x.field::varchar(120), x.ord, x.value::numeric(19,4)
  FROM cells x JOIN months m ON m.k = x.k
  ORDER BY m.k, x.ord;
END
$$;

COMMENT ON FUNCTION "Contract_FinancialMatrix_ByContractID"(integer, bigint) IS
  'A contract''s budgets and actuals of a financial year by month, as (month, field, value) rows.';

-- The year's one-off allocation of a purchase contract: Budget, the year's
-- schedule figures of its active schedules; Allocated, the invoiced costs
-- of its jobs that are no schedule's; Variation, Budget less Allocated.
CREATE OR REPLACE FUNCTION "Contract_GetOneOffAllocation_ByContractID"(
  "ContractID" integer,
  "FinancialYearID" bigint,
  "Budget" INOUT numeric(18,2) DEFAULT NULL,
  "Allocated" INOUT numeric(18,2) DEFAULT NULL,
  "Variation" INOUT numeric(18,2) DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  y public."LU_FinancialYear";
BEGIN
  PERFORM public."Contract_RequireReader"();
  SELECT * INTO y FROM public."LU_FinancialYear" x
  WHERE x."FinancialYearID" = "Contract_GetOneOffAllocation_ByContractID"."FinancialYearID";
  SELECT coalesce(sum(cs."M1" + cs."M2" + cs."M3" + cs."M4" + cs."M5" + cs."M6" + cs."M7" + cs."M8" + cs."M9"
                      + cs."M10" + cs."M11" + cs."M12"), 0)
  INTO "Contract_GetOneOffAllocation_ByContractID"."Budget"
  FROM public."ContractSchedule" cs
  WHERE cs."ContractID" = "Contract_GetOneOffAllocation_ByContractID"."ContractID"
    AND cs."FinancialYearID" = "Contract_GetOneOffAllocation_ByContractID"."FinancialYearID" AND NOT cs."InActive";
  SELECT coalesce(sum(a."Amount"), 0) INTO "Contract_GetOneOffAllocation_ByContractID"."Allocated"
  FROM public."Contract_PurchaseActuals"("Contract_GetOneOffAllocation_ByContractID"."ContractID",
                                         y."StartDate", y."EndDate") a
  WHERE NOT a."Routine";
  "Contract_GetOneOffAllocation_ByContractID"."Variation" :=
    "Contract_GetOneOffAllocation_ByContractID"."Budget" - "Contract_GetOneOffAllocation_ByContractID"."Allocated";
END
$$;

COMMENT ON FUNCTION "Contract_GetOneOffAllocation_ByContractID"(integer, bigint, numeric, numeric, numeric) IS
  'A purchase contract''s year: its schedule budget, its one-off costs and the difference.';
