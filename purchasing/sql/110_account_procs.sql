-- ---------------------------------------------------------------------------
-- The chart of accounts: lookups, the account picker's list, the rights
-- that guard changes, and the maintenance procedures of the accounts dialog
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Lookups and rows by key
-- ===========================================================================

SELECT "sa_Define_List"('LU_TaxCode_All', '"LU_TaxCode"', ARRAY['Description', 'TaxCodeID']);
SELECT "sa_Define_List"('LU_FinancialYear_All', '"LU_FinancialYear"', ARRAY['StartDate']);
SELECT "sa_Define_List"('LU_Segment_All', '"LU_Segment"', ARRAY['SegmentID'],
                        'The segments in use, by number: the account picker''s columns.');
SELECT "sa_Define_List"('LU_Segment_Details', '"LU_Segment"', ARRAY['SegmentID'],
                        'The segments, edited in place by the accounts dialog.');
SELECT "sa_Define_RowsByKey"('LU_AccountSegment_BySegmentID', '"LU_AccountSegment"', 'SegmentID',
                             ARRAY['AccountSegmentCode']);
SELECT "sa_Define_RowsByKey"('LU_AccountSegment_Details', '"LU_AccountSegment"', 'SegmentID',
                             ARRAY['AccountSegmentCode']);
SELECT "sa_Define_List"('Account_Details', '"Account"', ARRAY['AccountCode']);
SELECT "sa_Define_RowsByKey"('Account_BudgetDetail_ByAccountID', '"AccountBudget"', 'AccountID',
                             ARRAY['FinancialYearID']);
SELECT "sa_Define_List"('LU_ServiceType_All', '"LU_ServiceType"', ARRAY['ServiceTypeDesc', 'ServiceTypeID']);

-- Accounts for lookup combos: code and description in one text.
CREATE OR REPLACE FUNCTION "LU_Account_All"()
RETURNS TABLE (
  "AccCombined" varchar(603), "AccountID" bigint, "AccountCode" varchar(500),
  "AccountDescription" varchar(100), "InActive" boolean, "Expense" boolean, "Revenue" boolean,
  "AccountSegmentID1" bigint, "AccountSegmentID2" bigint, "AccountSegmentID3" bigint,
  "AccountSegmentID4" bigint, "AccountSegmentID5" bigint, "AccountSegmentID6" bigint,
  "AccountSegmentID7" bigint, "AccountSegmentID8" bigint)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT (a."AccountCode" || ' - ' || a."AccountDescription")::varchar(603), a."AccountID", a."AccountCode",
         a."AccountDescription", a."InActive", a."Expense", a."Revenue",
         a."AccountSegmentID1", a."AccountSegmentID2", a."AccountSegmentID3", a."AccountSegmentID4",
         a."AccountSegmentID5", a."AccountSegmentID6", a."AccountSegmentID7", a."AccountSegmentID8"
  FROM "Account" a
  ORDER BY a."AccountCode"
$$;

COMMENT ON FUNCTION "LU_Account_All"() IS 'Every account, inactive ones too, with code and description combined.';

-- The package the option "AccountingPackage" names; no row when none is.
CREATE OR REPLACE FUNCTION "AccountingPackage_Selected"()
RETURNS SETOF "AccountingPackage"
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT k.* FROM "AccountingPackage" k
  JOIN "Plendrik" p ON p."PlendrikID" = 1 AND p."AccountingPackage" = k."AccountingPackageID"
$$;

COMMENT ON FUNCTION "AccountingPackage_Selected"() IS 'The accounting package the program talks to, if any.';

-- ===========================================================================
-- The account picker
-- ===========================================================================

-- A text matched literally by LIKE: its wildcards and escape character
-- escaped.
CREATE OR REPLACE FUNCTION "Account_LikeLiteral"(
  "Text" text)
RETURNS text
LANGUAGE sql IMMUTABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT replace(replace(replace("Account_LikeLiteral"."Text", '\', '\\'), '%', '\%'), '_', '\_')
$$;

COMMENT ON FUNCTION "Account_LikeLiteral"(text) IS 'A text with the wildcards of LIKE escaped.';

-- Active or inactive accounts with each segment's code; a filter left null
-- (or an empty text) matches all. A code matches from its start, a
-- description anywhere in it ignoring case. The statement holds only the
-- filters given, with their values as parameters, so each keystroke's query
-- is planned on the indexes that fit it. At most 1000 rows: the user
-- narrows further; the account ShownAccountID (the one the picker opens on)
-- is listed whenever the filters match it, wherever it stands.
DROP FUNCTION IF EXISTS "Account_DetailedList_All"(integer, integer, integer, integer, integer, integer, integer,
                                                   integer, varchar, varchar, boolean);
DROP FUNCTION IF EXISTS "Account_DetailedList_All"(bigint, bigint, bigint, bigint, bigint, bigint, bigint,
                                                   bigint, varchar, varchar, boolean, integer);
CREATE OR REPLACE FUNCTION "Account_DetailedList_All"(
  "AccountSegmentID1" bigint DEFAULT NULL, "AccountSegmentID2" bigint DEFAULT NULL,
  "AccountSegmentID3" bigint DEFAULT NULL, "AccountSegmentID4" bigint DEFAULT NULL,
  "AccountSegmentID5" bigint DEFAULT NULL, "AccountSegmentID6" bigint DEFAULT NULL,
  "AccountSegmentID7" bigint DEFAULT NULL, "AccountSegmentID8" bigint DEFAULT NULL,
  "AccountCode" varchar(255) DEFAULT NULL,
  "AccountDescription" varchar(255) DEFAULT NULL,
  "InActive" boolean DEFAULT false,
  "ShownAccountID" bigint DEFAULT NULL)
RETURNS SETOF "Account_DetailedListRow"
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  segments bigint[] := ARRAY[
    "Account_DetailedList_All"."AccountSegmentID1", "Account_DetailedList_All"."AccountSegmentID2",
    "Account_DetailedList_All"."AccountSegmentID3", "Account_DetailedList_All"."AccountSegmentID4",
    "Account_DetailedList_All"."AccountSegmentID5", "Account_DetailedList_All"."AccountSegmentID6",
    "Account_DetailedList_All"."AccountSegmentID7", "Account_DetailedList_All"."AccountSegmentID8"];
  filters text := 'f."InActive" = $4';
BEGIN
  PERFORM "sa_RequireLogin"();
  FOR n IN 1 .. 8 LOOP
    IF segments[n] IS NOT NULL THEN
      filters := filters || format(' AND f.%I = $1[%s]', 'AccountSegmentID' || n, n);
    END IF;
  END LOOP;
  IF coalesce("Account_DetailedList_All"."AccountCode", '') <> '' THEN
    filters := filters || ' AND f."AccountCode" LIKE $2';
  END IF;
  IF coalesce("Account_DetailedList_All"."AccountDescription", '') <> '' THEN
    filters := filters || ' AND f."AccountDescription" ILIKE $3';
  END IF;
  RETURN QUERY EXECUTE format(
    'SELECT a."AccountID", s1."AccountSegmentCode", s2."AccountSegmentCode", s3."AccountSegmentCode", '
    '       s4."AccountSegmentCode", s5."AccountSegmentCode", s6."AccountSegmentCode", s7."AccountSegmentCode", '
    '       s8."AccountSegmentCode", a."AccountCode", a."AccountDescription" '
    'FROM ((SELECT f.* FROM "Account" f WHERE %1$s ORDER BY f."AccountCode" LIMIT 1000) '
    '      UNION (SELECT f.* FROM "Account" f WHERE %1$s AND f."AccountID" = $5)) a '
    'LEFT JOIN "LU_AccountSegment" s1 ON s1."AccountSegmentID" = a."AccountSegmentID1" '
    'LEFT JOIN "LU_AccountSegment" s2 ON s2."AccountSegmentID" = a."AccountSegmentID2" '
    'LEFT JOIN "LU_AccountSegment" s3 ON s3."AccountSegmentID" = a."AccountSegmentID3" '
    'LEFT JOIN "LU_AccountSegment" s4 ON s4."AccountSegmentID" = a."AccountSegmentID4" '
    'LEFT JOIN "LU_AccountSegment" s5 ON s5."AccountSegmentID" = a."AccountSegmentID5" '
    'LEFT JOIN "LU_AccountSegment" s6 ON s6."AccountSegmentID" = a."AccountSegmentID6" '
    'LEFT JOIN "LU_AccountSegment" s7 ON s7."AccountSegmentID" = a."AccountSegmentID7" '
    'LEFT JOIN "LU_AccountSegment" s8 ON s8."AccountSegmentID" = a."AccountSegmentID8" '
    'ORDER BY a."AccountCode"', filters)
  USING segments,
        "Account_LikeLiteral"("Account_DetailedList_All"."AccountCode") || '%',
        '%' || "Account_LikeLiteral"("Account_DetailedList_All"."AccountDescription") || '%',
        coalesce("Account_DetailedList_All"."InActive", false),
        "Account_DetailedList_All"."ShownAccountID";
END
$$;

COMMENT ON FUNCTION "Account_DetailedList_All"(bigint, bigint, bigint, bigint, bigint, bigint, bigint,
                                               bigint, varchar, varchar, boolean, bigint) IS
  'Accounts filtered by segment values, code start and description part, with their segment codes.';

-- The value of the debtor segment that stands for a customer; null when
-- the customer has none.
CREATE OR REPLACE FUNCTION "Account_GetAccountSegmentID_ByDebtor"(
  "CompanyTenantID" integer,
  "AccountSegmentID" INOUT bigint DEFAULT NULL)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT (SELECT s."AccountSegmentID" FROM "LU_AccountSegment" s
          WHERE s."CompanyTenantID" = "Account_GetAccountSegmentID_ByDebtor"."CompanyTenantID"
          ORDER BY s."SegmentID", s."AccountSegmentID" LIMIT 1)
$$;

COMMENT ON FUNCTION "Account_GetAccountSegmentID_ByDebtor"(integer, bigint) IS
  'The debtor segment''s value for a customer.';

-- ===========================================================================
-- Who may change the chart
-- ===========================================================================

-- A change a client makes itself needs a user whose rights allow account
-- maintenance; changes made as the owner pass (its functions check for
-- themselves, the database tool is trusted).
CREATE OR REPLACE FUNCTION "Account_CheckChartChange"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
  IF NOT (pg_catalog.pg_has_role(current_user,
         (SELECT o.relowner FROM pg_catalog.pg_class o WHERE o.oid = TG_RELID), 'USAGE')
       -- the server's writer in one of the owner's own sessions
       OR (current_user = 'tavimor_writer'
           AND pg_catalog.pg_has_role(session_user,
                 (SELECT o.relowner FROM pg_catalog.pg_class o WHERE o.oid = TG_RELID), 'USAGE'))) THEN
    PERFORM "sa_Session_RequireMainFrmRight"('OpenAccountMaintenanceAction', 'maintain the chart of accounts');
  END IF;
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "Account_CheckChartChange"() IS
  'Refuses a client''s change of the chart of accounts unless the session''s user may maintain it.';

DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['LU_TaxCode', 'LU_FinancialYear', 'LU_Segment', 'LU_AccountSegment', 'Account',
                           'AccountBudget', 'LU_ServiceType', 'AccountingPackage']
  LOOP
    EXECUTE format('CREATE OR REPLACE TRIGGER "Account_ChartGuard" BEFORE INSERT OR UPDATE OR DELETE ON %I '
                   'FOR EACH STATEMENT EXECUTE FUNCTION "Account_CheckChartChange"()', t);
  END LOOP;
END
$$;

-- ===========================================================================
-- Maintenance procedures of the accounts dialog
-- ===========================================================================

-- Deletes a segment value with the accounts that use it and their budgets.
CREATE OR REPLACE FUNCTION "LU_AccountSegment_Delete"(
  "AccountSegmentID" bigint)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  DELETE FROM "Account" a
  WHERE "LU_AccountSegment_Delete"."AccountSegmentID" IN (
    a."AccountSegmentID1", a."AccountSegmentID2", a."AccountSegmentID3", a."AccountSegmentID4",
    a."AccountSegmentID5", a."AccountSegmentID6", a."AccountSegmentID7", a."AccountSegmentID8");
  DELETE FROM "LU_AccountSegment" s WHERE s."AccountSegmentID" = "LU_AccountSegment_Delete"."AccountSegmentID";
END
$$;

COMMENT ON FUNCTION "LU_AccountSegment_Delete"(bigint) IS
  'Deletes a segment value and every account that uses it.';

-- Writes the budget and outgoing records of sites from the service types,
-- last step of the accounts dialog's OK: every year a site keeps budgets
-- for gets the allocation rows of service types now in the budget and the
-- lease budget rows of those now in the outgoings, under every active
-- category. Rows already there, and the amounts in them, stay as they are.
-- Leases keep no budgets yet: the lease register adds its own here.
CREATE OR REPLACE FUNCTION "ServiceType_PopulateBudgetAndOutgoing"()
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  site_year record;
BEGIN
  PERFORM "sa_RequireLogin"();
  FOR site_year IN
    SELECT b."SiteID", b."FinancialYearID" FROM "SiteBudgetYear" b
    UNION
    SELECT b."SiteID", b."FinancialYearID" FROM "SiteBudgetServiceType" b
    UNION
    SELECT b."SiteID", b."FinancialYearID" FROM "SiteBudget" b
    ORDER BY 1, 2
  LOOP
    PERFORM "Site_PopulateBudget"(site_year."SiteID", site_year."FinancialYearID");
  END LOOP;
END
$$;

COMMENT ON FUNCTION "ServiceType_PopulateBudgetAndOutgoing"() IS
  'Brings the budgets and outgoings of sites and leases in line with the service types.';

-- ===========================================================================
-- Account_SyncDepartment: the segment named by the program option
-- "AccountDepartmentSegmentID" gets one value per company department with a
-- department code: the code is the department's, the description its name.
-- A value follows its department's code and name and turns inactive when
-- its company does; a value whose department is gone or lost its code turns
-- inactive (accounts may still use it). A free value already holding a
-- department's code is taken over by that department; a code another
-- department's value holds is left to that value.
-- ===========================================================================

CREATE OR REPLACE FUNCTION "Account_SyncDepartment"()
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  segment integer;
  department record;
  value_id bigint;
BEGIN
  PERFORM "sa_RequireLogin"();
  SELECT p."AccountDepartmentSegmentID" INTO segment FROM "Plendrik" p WHERE p."PlendrikID" = 1;
  IF NOT EXISTS (SELECT 1 FROM "LU_Segment" g WHERE g."SegmentID" = segment) THEN
    RAISE EXCEPTION 'No department segment is set up: choose the segment that stands for the department in the settings.'
      USING ERRCODE = '22023';
  END IF;

  FOR department IN
    SELECT d."CompanyDepartmentID", left(btrim(d."DepartmentCode"), 20) AS code,
           left(coalesce(nullif(btrim(d."DepartmentDesc"), ''), btrim(d."DepartmentCode")), 100) AS name,
           c."InActive"
    FROM "CompanyDepartment" d
    JOIN "Company" c ON c."CompanyID" = d."CompanyID"
    WHERE btrim(coalesce(d."DepartmentCode", '')) <> ''
    ORDER BY d."CompanyDepartmentID"
  LOOP
    value_id := NULL;
    SELECT v."AccountSegmentID" INTO value_id
    FROM "LU_AccountSegment" v
    WHERE v."SegmentID" = segment AND v."CompanyDepartmentID" = department."CompanyDepartmentID"
    ORDER BY v."AccountSegmentID" LIMIT 1;
    IF value_id IS NULL THEN
      SELECT v."AccountSegmentID" INTO value_id
      FROM "LU_AccountSegment" v
      WHERE v."SegmentID" = segment AND v."AccountSegmentCode" = department.code AND v."CompanyDepartmentID" IS NULL;
    END IF;
    IF value_id IS NULL THEN
      IF NOT EXISTS (SELECT 1 FROM "LU_AccountSegment" v
                     WHERE v."SegmentID" = segment AND v."AccountSegmentCode" = department.code) THEN
        INSERT INTO "LU_AccountSegment" ("AccountSegmentID", "SegmentID", "AccountSegmentCode",
                                         "AccountSegmentDesc", "Inactive", "CompanyDepartmentID")
        VALUES ("sa_GetNextID"('LU_AccountSegment'), segment, department.code, department.name,
                department."InActive", department."CompanyDepartmentID");
      END IF;
    ELSE
      UPDATE "LU_AccountSegment" v
      SET "AccountSegmentDesc" = department.name, "Inactive" = department."InActive",
          "CompanyDepartmentID" = department."CompanyDepartmentID",
          "AccountSegmentCode" = CASE WHEN EXISTS (SELECT 1 FROM "LU_AccountSegment" o
                                                   WHERE o."SegmentID" = segment
                                                     AND o."AccountSegmentCode" = department.code
                                                     AND o."AccountSegmentID" <> value_id)
                                      THEN v."AccountSegmentCode" ELSE department.code END
      WHERE v."AccountSegmentID" = value_id;
    END IF;
  END LOOP;

  UPDATE "LU_AccountSegment" v SET "Inactive" = true
  WHERE v."SegmentID" = segment AND v."CompanyDepartmentID" IS NOT NULL AND NOT v."Inactive"
    AND NOT EXISTS (SELECT 1 FROM "CompanyDepartment" d
                    WHERE d."CompanyDepartmentID" = v."CompanyDepartmentID"
                      AND btrim(coalesce(d."DepartmentCode", '')) <> '');
END
$$;

COMMENT ON FUNCTION "Account_SyncDepartment"() IS
  'Brings the values of the department segment in line with the company departments and their codes.';

-- Makes the financial years from PrevYears before the current one to
-- NewYears after it, each starting on the first of StartMonth; years that
-- exist are kept. A year is captioned by its first calendar year, or by
-- both ("2026/27") when it spans two.
CREATE OR REPLACE FUNCTION "FinancialYear_Popluate"(
  "StartMonth" integer,
  "PrevYears" integer,
  "NewYears" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  current_start date;
  first_day date;
BEGIN
  PERFORM "sa_RequireLogin"();
  IF "FinancialYear_Popluate"."StartMonth" NOT BETWEEN 1 AND 12 THEN
    RAISE EXCEPTION 'The start month must be between 1 and 12.' USING ERRCODE = '22023';
  END IF;
  current_start := make_date(extract(year FROM current_date)::integer, "FinancialYear_Popluate"."StartMonth", 1);
  IF current_start > current_date THEN
    current_start := (current_start - interval '1 year')::date;
  END IF;
  FOR n IN -greatest("FinancialYear_Popluate"."PrevYears", 0) .. greatest("FinancialYear_Popluate"."NewYears", 0)
  LOOP
    first_day := (current_start + make_interval(years => n))::date;
    INSERT INTO "LU_FinancialYear" ("FinancialYearID", "Caption", "StartDate", "EndDate")
    SELECT "sa_GetNextID"('LU_FinancialYear'),
           CASE WHEN "FinancialYear_Popluate"."StartMonth" = 1 THEN to_char(first_day, 'YYYY')
                ELSE to_char(first_day, 'YYYY') || '/' || to_char(first_day + interval '1 year', 'YY') END,
           first_day, (first_day + interval '1 year' - interval '1 day')::date
    -- A year that would share a day with one already there is left out:
    -- years made earlier with another start month stay as they are.
    WHERE NOT EXISTS (SELECT 1 FROM "LU_FinancialYear" y
                      WHERE daterange(y."StartDate", y."EndDate", '[]')
                            && daterange(first_day, (first_day + interval '1 year' - interval '1 day')::date, '[]'));
  END LOOP;
END
$$;

COMMENT ON FUNCTION "FinancialYear_Popluate"(integer, integer, integer) IS
  'Makes the financial years around the current one that do not exist yet and overlap none that does.';

-- ===========================================================================
-- The budget tree: budgets rolled up by year, then segment by segment
-- ===========================================================================
-- "Invoiced" and "InProgress" are what is paid and what is on order against
-- the budgets; purchase invoices and orders carry no account yet, so both
-- are 0 until they do.

CREATE OR REPLACE FUNCTION "Account_BudgetYear"()
RETURNS TABLE ("Caption" varchar(50), "FinancialYearID" bigint, "StartDate" date, "Budget" numeric(19,4),
               "Invoiced" numeric(19,4), "InProgress" numeric(19,4))
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT y."Caption", y."FinancialYearID", y."StartDate", coalesce(sum(b."Budget"), 0)::numeric(19,4),
         0::numeric(19,4), 0::numeric(19,4)
  FROM "LU_FinancialYear" y
  LEFT JOIN "AccountBudget" b ON b."FinancialYearID" = y."FinancialYearID" AND NOT b."InActive"
  GROUP BY y."FinancialYearID"
  ORDER BY y."StartDate"
$$;

COMMENT ON FUNCTION "Account_BudgetYear"() IS 'The budgets of each financial year, rolled up.';

-- Account_BudgetSegment1 .. 8: the budgets of one year under a path of
-- segment values (YearID and the values of the segments before n), rolled
-- up by the values of segment n.
DO $$
DECLARE
  params text;
  path text;
BEGIN
  FOR n IN 1 .. 8 LOOP
    SELECT coalesce(string_agg(format(', %I bigint', 'AccountSegmentID' || k), '' ORDER BY k), ''),
           coalesce(string_agg(format(' AND a.%1$I = %2$I.%1$I', 'AccountSegmentID' || k,
                                      'Account_BudgetSegment' || n), '' ORDER BY k), '')
    INTO params, path
    FROM generate_series(1, n - 1) k;
    EXECUTE format(
      'CREATE OR REPLACE FUNCTION %1$I("YearID" bigint%2$s) '
      'RETURNS TABLE ("AccountSegmentCode" varchar(20), %3$I bigint, "Budget" numeric(19,4), '
      '  "Invoiced" numeric(19,4), "InProgress" numeric(19,4)) '
      'LANGUAGE sql STABLE AS %4$L',
      'Account_BudgetSegment' || n, params, 'AccountSegmentID' || n,
      format(E'\n  SELECT "sa_RequireLogin"();\n'
             '  SELECT s."AccountSegmentCode", s."AccountSegmentID", sum(b."Budget")::numeric(19,4), '
             '0::numeric(19,4), 0::numeric(19,4)\n'
             '  FROM "AccountBudget" b\n'
             '  JOIN "Account" a ON a."AccountID" = b."AccountID"\n'
             '  JOIN "LU_AccountSegment" s ON s."AccountSegmentID" = a.%1$I\n'
             '  WHERE NOT b."InActive" AND b."FinancialYearID" = %2$I."YearID"%3$s\n'
             '  GROUP BY s."AccountSegmentID"\n'
             '  ORDER BY s."AccountSegmentCode"\n',
             'AccountSegmentID' || n, 'Account_BudgetSegment' || n, path));
    EXECUTE format('COMMENT ON FUNCTION %I IS %L', 'Account_BudgetSegment' || n,
                   format('The budgets of a year under a path of segment values, by the values of segment %s.', n));
  END LOOP;
END
$$;
