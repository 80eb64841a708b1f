-- ---------------------------------------------------------------------------
-- The company form: lists, the record and its child rows, search, main
-- contact and main address, the rule of the committed company
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Lists
-- ===========================================================================

SELECT "sa_Define_List"('LU_CompanyStatus_All', '"LU_CompanyStatus"', '{CompanyStatusDesc}');
SELECT "sa_Define_List"('LU_BusinessType_All', '"LU_BusinessType"', '{BusinessTypeDesc}');
SELECT "sa_Define_List"('LU_PaymentTerm_All', '"LU_PaymentTerm"', '{PaymentTermDesc}');
SELECT "sa_Define_List"('LU_Database_All', '"LU_Database"', '{DatabaseDesc}');
SELECT "sa_Define_List"('LU_CompType_All', '"LU_CompType"', '{CompTypeDescription}');
SELECT "sa_Define_List"('LU_ContactStatus_All', '"LU_ContactStatus"', '{ContactStatusID}');
SELECT "sa_Define_List"('LU_EmploymentType_All', '"LU_EmploymentType"', '{EmploymentTypeDesc}');
SELECT "sa_Define_List"('LU_WorkType_All', '"LU_WorkType"', '{WorkTypeDesc}');
SELECT "sa_Define_List"('LU_Role_Active', '"LU_Role"', '{RoleDesc}',
                        'Every contact role by description; the form marks the inactive ones.');
SELECT "sa_Define_List"('LU_Region_All', '"LU_Region"', '{RegionDesc}');

-- Contacts of one company as the billing, manager and main-contact combos
-- list them.
CREATE OR REPLACE FUNCTION "Company_GetContact_ByCompanyID"(
  "CompanyID" integer)
RETURNS TABLE ("CompanyContactID" integer, "ContactName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT c."CompanyContactID", c."C_ContactName", c."InActive"
  FROM "CompanyContact" c
  WHERE c."CompanyID" = "Company_GetContact_ByCompanyID"."CompanyID"
  ORDER BY c."C_ContactName", c."CompanyContactID"
$$;

COMMENT ON FUNCTION "Company_GetContact_ByCompanyID"(integer) IS
  'The contacts of a company by name, for the contact combos.';

-- Companies and contacts as the merge dialog lists them: key, name and
-- "key - name".
CREATE OR REPLACE FUNCTION "Company_List_All"()
RETURNS TABLE ("CompanyID" integer, "CompanyName" varchar, "C_CompanyName" varchar(250),
               "InActive" boolean, "ResponseTimeMins" integer)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT c."CompanyID", c."CompanyName", left(c."CompanyID" || ' - ' || coalesce(c."CompanyName", ''), 250)::varchar(250),
         c."InActive", c."ResponseTimeMins"
  FROM "Company" c
  ORDER BY c."CompanyName", c."CompanyID"
$$;

COMMENT ON FUNCTION "Company_List_All"() IS 'Every company, inactive ones too, by name.';

CREATE OR REPLACE FUNCTION "CompanyContact_List_ByCompanyID"(
  "CompanyID" integer)
RETURNS TABLE ("CompanyContactID" integer, "FullName" varchar, "C_ContactName" varchar(200), "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT c."CompanyContactID", c."C_ContactName",
         left(c."CompanyContactID" || ' - ' || c."C_ContactName", 200)::varchar(200), c."InActive"
  FROM "CompanyContact" c
  WHERE c."CompanyID" = "CompanyContact_List_ByCompanyID"."CompanyID"
  ORDER BY c."C_ContactName", c."CompanyContactID"
$$;

COMMENT ON FUNCTION "CompanyContact_List_ByCompanyID"(integer) IS
  'The contacts of a company with "key - name", inactive ones too.';

-- ===========================================================================
-- The record and its child rows
-- ===========================================================================

SELECT "sa_Define_RowsByKey"('Company_Detail_ByCompanyID', '"Company"', 'CompanyID');
SELECT "sa_Define_RowsByKey"('Company_CompType_ByCompanyID', '"CompanyCompType"', 'CompanyID');
-- Contacts' private details (date of birth, employment, home address) are not readable by the client role: these functions read
-- them as the owner and give them only to the users who hold
-- "ViewContactPrivateDetailAction" of the company form, or to the contact
-- who is the user himself; everyone else gets nulls in their place.

-- Whether the session's user may see and change the private details of a
-- contact; a null contact (a new one) is nobody's own.
CREATE OR REPLACE FUNCTION "CompanyContact_PrivateAllowed"("CompanyContactID" integer)
RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT public."sa_SessionHasRight"('TCompanyDetailsFrm', 'ViewContactPrivateDetailAction')
      OR coalesce((SELECT u."CompanyContactID" = "CompanyContact_PrivateAllowed"."CompanyContactID"
                   FROM public."sa_User" u WHERE u."UserID" = public."sa_SessionUserID"()), false)
$$;

COMMENT ON FUNCTION "CompanyContact_PrivateAllowed"(integer) IS
  'Whether the session''s user may read and change a contact''s private details.';

-- Whether the session's user may read contacts' approval limits: one who
-- holds a right of the company form, which shows them, or may open it.
CREATE OR REPLACE FUNCTION "CompanyContact_ApprovalAllowed"()
RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN public."sa_SessionHasMainFrmRight"('OpenCompanyDetailsAction')
      OR public."sa_TableRights_MayRead"('CompanyContact');
END
$$;

COMMENT ON FUNCTION "CompanyContact_ApprovalAllowed"() IS
  'Whether the session''s user may read contacts'' approval limits.';

-- A contact row with its private details emptied.
CREATE OR REPLACE FUNCTION "CompanyContact_WithoutPrivate"("Row" public."CompanyContact")
RETURNS public."CompanyContact"
LANGUAGE plpgsql IMMUTABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  r public."CompanyContact" := "Row";
BEGIN
  r."DateOfBirth" := NULL;
  r."EmploymentStartDate" := NULL;
  r."ProbationEndDate" := NULL;
  r."WorkDailyHours" := NULL;
  r."EmploymentTypeID" := NULL;
  r."Address" := NULL;
  r."Suburb" := NULL;
  r."State" := NULL;
  r."PostCode" := NULL;
  r."Country" := NULL;
  RETURN r;
END
$$;

COMMENT ON FUNCTION "CompanyContact_WithoutPrivate"(public."CompanyContact") IS
  'A contact row with its private details set to null.';

-- The contacts of a company, private details masked as above. The right is
-- asked once, not per row.
CREATE OR REPLACE FUNCTION "Company_Contact_ByCompanyID"("CompanyID" integer)
RETURNS SETOF public."CompanyContact"
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  sees_all boolean;
  sees_limits boolean;
  own integer;
  r public."CompanyContact";
BEGIN
  PERFORM public."sa_RequireLogin"();
  sees_all := public."sa_SessionHasRight"('TCompanyDetailsFrm', 'ViewContactPrivateDetailAction');
  sees_limits := public."CompanyContact_ApprovalAllowed"();
  SELECT u."CompanyContactID" INTO own FROM public."sa_User" u WHERE u."UserID" = public."sa_SessionUserID"();
  FOR r IN
    SELECT t.* FROM public."CompanyContact" t
    WHERE t."CompanyID" = "Company_Contact_ByCompanyID"."CompanyID"
    ORDER BY t."LastName", t."FirstName", t."CompanyContactID"
  LOOP
    IF NOT (sees_limits OR coalesce(r."CompanyContactID" = own, false)) THEN
      r."ApprovalAmount" := NULL;
    END IF;
    IF sees_all OR r."CompanyContactID" = own THEN
      RETURN NEXT r;
    ELSE
      RETURN NEXT public."CompanyContact_WithoutPrivate"(r);
    END IF;
  END LOOP;
END
$$;

COMMENT ON FUNCTION "Company_Contact_ByCompanyID"(integer) IS
  'The contacts of a company; private details only for those who may see them.';

-- Refuses a change of a contact's private details by a user who may not
-- see them. The server's own functions (running as the owner) and the
-- database tool are not asked.
CREATE OR REPLACE FUNCTION "CompanyContact_CheckPrivate"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
  IF (pg_catalog.pg_has_role(current_user,
         (SELECT o.relowner FROM pg_catalog.pg_class o WHERE o.oid = TG_RELID), 'USAGE')
       -- the server's writer in one of the owner's own sessions
       OR (current_user = 'tavimor_writer'
           AND pg_catalog.pg_has_role(session_user,
                 (SELECT o.relowner FROM pg_catalog.pg_class o WHERE o.oid = TG_RELID), 'USAGE'))) THEN
    RETURN NEW;
  END IF;
  IF TG_OP = 'INSERT' THEN
    IF num_nonnulls(NEW."DateOfBirth", NEW."EmploymentStartDate", NEW."ProbationEndDate",
                    NEW."WorkDailyHours", NEW."EmploymentTypeID", NEW."Address",
                    NEW."Suburb", NEW."State", NEW."PostCode", NEW."Country") = 0
       OR public."sa_SessionHasRight"('TCompanyDetailsFrm', 'ViewContactPrivateDetailAction') THEN
      RETURN NEW;
    END IF;
  ELSIF (NEW."DateOfBirth", NEW."EmploymentStartDate", NEW."ProbationEndDate",
         NEW."WorkDailyHours", NEW."EmploymentTypeID", NEW."Address",
         NEW."Suburb", NEW."State", NEW."PostCode", NEW."Country")
        IS NOT DISTINCT FROM
        (OLD."DateOfBirth", OLD."EmploymentStartDate", OLD."ProbationEndDate",
         OLD."WorkDailyHours", OLD."EmploymentTypeID", OLD."Address",
         OLD."Suburb", OLD."State", OLD."PostCode", OLD."Country")
        OR public."CompanyContact_PrivateAllowed"(OLD."CompanyContactID") THEN
    RETURN NEW;
  END IF;
  RAISE EXCEPTION 'You do not have the right to change the private details of %.',
    coalesce(nullif(trim(concat_ws(' ', NEW."FirstName", NEW."LastName")), ''), 'this contact')
    USING ERRCODE = '42501';
END
$$;

COMMENT ON FUNCTION "CompanyContact_CheckPrivate"() IS
  'Refuses a client''s change of a contact''s private details unless its user may see them.';

DROP TRIGGER IF EXISTS "CompanyContact_CheckPrivate" ON "CompanyContact";
CREATE TRIGGER "CompanyContact_CheckPrivate" BEFORE INSERT OR UPDATE ON "CompanyContact"
  FOR EACH ROW EXECUTE FUNCTION "CompanyContact_CheckPrivate"();
SELECT "sa_Define_RowsByKey"('Company_Address_ByCompanyID', '"CompanyAddress"', 'CompanyID',
                             '{AddressDesc,CompanyAddressID}');
SELECT "sa_Define_RowsByKey"('Company_Department_ByCompanyID', '"CompanyDepartment"', 'CompanyID',
                             '{DepartmentCode,CompanyDepartmentID}');
SELECT "sa_Define_RowsByKey"('Company_ContactRole_ByCompanyContactID', '"CompanyContactRole"', 'CompanyContactID');

CREATE OR REPLACE FUNCTION "Company_GetMainContactDetail_ByCompanyID"(
  "CompanyID" integer)
RETURNS TABLE ("CompanyContactID" integer, "FullName" varchar, "PhoneNo" varchar, "EmailAddress" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT c."CompanyContactID", c."C_ContactName", c."PhoneNo", c."EmailAddress"
  FROM "CompanyContact" c
  WHERE c."CompanyID" = "Company_GetMainContactDetail_ByCompanyID"."CompanyID" AND c."MainContact"
$$;

COMMENT ON FUNCTION "Company_GetMainContactDetail_ByCompanyID"(integer) IS
  'Name, phone and e-mail of a company''s main contact; no row without one.';

-- Every role of a contact goes when the contact stops being available.
CREATE OR REPLACE FUNCTION "Company_ContactRole_ClearAll_ByCompanyContactID"(
  "CompanyContactID" integer)
RETURNS void
LANGUAGE sql VOLATILE
AS $$
  SELECT "sa_RequireLogin"();
  DELETE FROM "CompanyContactRole" r
  WHERE r."CompanyContactID" = "Company_ContactRole_ClearAll_ByCompanyContactID"."CompanyContactID"
$$;

COMMENT ON FUNCTION "Company_ContactRole_ClearAll_ByCompanyContactID"(integer) IS
  'Removes every role of a contact.';

-- ===========================================================================
-- Main contact and main address
--
-- One statement each, serialised per company by a lock on the company's
-- row: whatever sessions do at once, a company ends with exactly one main
-- row (the unique indexes are the backstop). In a form's edit the lock is
-- already the form's; another session waits for it and meets the lock
-- timeout rather than overwriting unseen.
-- ===========================================================================

-- The main row of one of the company's lists: "Kind" names the list
-- (CompanyContact or CompanyAddress), "Key" the row that becomes main.
CREATE OR REPLACE FUNCTION "Company_SetMainRow"(
  "Kind" text,
  "Key" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
  list regclass;
  key_column text;
  flag_column text;
  company integer;
BEGIN
  PERFORM "sa_RequireLogin"();
  CASE "Company_SetMainRow"."Kind"
    WHEN 'CompanyContact' THEN list := '"CompanyContact"'; key_column := 'CompanyContactID';
                               flag_column := 'MainContact';
    WHEN 'CompanyAddress' THEN list := '"CompanyAddress"'; key_column := 'CompanyAddressID';
                               flag_column := 'MainAddress';
    ELSE RAISE EXCEPTION 'A company has no main row of %.', "Company_SetMainRow"."Kind" USING ERRCODE = '22023';
  END CASE;
  EXECUTE format('SELECT t."CompanyID" FROM %s t WHERE t.%I = $1', list, key_column)
    INTO company USING "Company_SetMainRow"."Key";
  IF company IS NULL THEN
    RAISE EXCEPTION 'The row no longer exists.' USING ERRCODE = 'P0002';
  END IF;
  PERFORM 1 FROM "Company" o WHERE o."CompanyID" = company FOR NO KEY UPDATE;
  EXECUTE format('UPDATE %1$s t SET %3$I = false WHERE t."CompanyID" = $2 AND t.%3$I AND t.%2$I <> $1',
                 list, key_column, flag_column)
    USING "Company_SetMainRow"."Key", company;
  EXECUTE format('UPDATE %1$s t SET %3$I = true WHERE t.%2$I = $1 AND NOT t.%3$I', list, key_column, flag_column)
    USING "Company_SetMainRow"."Key";
END
$$;

COMMENT ON FUNCTION "Company_SetMainRow"(text, integer) IS
  'Makes a contact or an address its company''s one main row.';

CREATE OR REPLACE FUNCTION "CompanyContact_SetMain"(
  "CompanyContactID" integer)
RETURNS void
LANGUAGE sql VOLATILE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT "Company_SetMainRow"('CompanyContact', "CompanyContact_SetMain"."CompanyContactID")
$$;

COMMENT ON FUNCTION "CompanyContact_SetMain"(integer) IS
  'Makes a contact its company''s one main contact.';

CREATE OR REPLACE FUNCTION "CompanyAddress_SetMain"(
  "CompanyAddressID" integer)
RETURNS void
LANGUAGE sql VOLATILE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT "Company_SetMainRow"('CompanyAddress', "CompanyAddress_SetMain"."CompanyAddressID")
$$;

COMMENT ON FUNCTION "CompanyAddress_SetMain"(integer) IS
  'Makes an address its company''s one main address.';

-- ===========================================================================
-- Search
-- ===========================================================================

SELECT "sa_Define_Search"('Company_Search', '"CompanySearch"', 'Company Details', ARRAY['CompanyName', 'CompanyID'],
  'The company form''s search: companies matching up to three filters, by name.');

-- ===========================================================================
-- Rules of the committed company
-- ===========================================================================

-- The form writes a new company row before its name is typed, so the name
-- the table always required is checked on the row as it is at commit.
CREATE OR REPLACE FUNCTION "Company_CheckCompanyName"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = pg_catalog, public, pg_temp
AS $$
BEGIN
  IF EXISTS (SELECT 1 FROM "Company" c
             WHERE c."CompanyID" = NEW."CompanyID" AND c."CompanyName" IS NULL) THEN
    RAISE EXCEPTION 'Company Name can not be blank.' USING ERRCODE = '23502';
  END IF;
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "Company_CheckCompanyName"() IS 'Refuses a committed company without a name.';

DROP TRIGGER IF EXISTS "Company_CheckCompanyName" ON "Company";
CREATE CONSTRAINT TRIGGER "Company_CheckCompanyName"
  AFTER INSERT OR UPDATE ON "Company" DEFERRABLE INITIALLY DEFERRED
  FOR EACH ROW EXECUTE FUNCTION "Company_CheckCompanyName"();

-- A contact by its key (the task pane finds a controller's company).
CREATE OR REPLACE FUNCTION "CompanyContact_Detail_ByCompanyContactID"("CompanyContactID" integer)
RETURNS SETOF public."CompanyContact"
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  r public."CompanyContact";
BEGIN
  PERFORM public."sa_RequireLogin"();
  FOR r IN
    SELECT t.* FROM public."CompanyContact" t
    WHERE t."CompanyContactID" = "CompanyContact_Detail_ByCompanyContactID"."CompanyContactID"
  LOOP
    IF NOT (public."CompanyContact_ApprovalAllowed"()
            OR coalesce(r."CompanyContactID" = (SELECT u."CompanyContactID" FROM public."sa_User" u
                                                WHERE u."UserID" = public."sa_SessionUserID"()), false)) THEN
      r."ApprovalAmount" := NULL;
    END IF;
    IF public."CompanyContact_PrivateAllowed"(r."CompanyContactID") THEN
      RETURN NEXT r;
    ELSE
      RETURN NEXT public."CompanyContact_WithoutPrivate"(r);
    END IF;
  END LOOP;
END
$$;

COMMENT ON FUNCTION "CompanyContact_Detail_ByCompanyContactID"(integer) IS
  'A contact; private details only for those who may see them.';

-- ===========================================================================
-- Company pick lists searched on the server
--
-- A pick list of companies is too long to read whole: the client asks for
-- the companies whose name begins with what the user has typed, a page at
-- a time, plus the row of the company the field holds, so its name shows.
-- ===========================================================================

-- Companies (of one company type, or of any) whose name begins with Text,
-- case ignored, by name, at most MaxRows (1 to 500) of them; the row of
-- HeldCompanyID comes first whatever Text is. No Text: only that row.
-- Wildcards and backslashes in Text match only themselves.
CREATE OR REPLACE FUNCTION "Company_Search_ByName"(
  "Text" varchar,
  "CompTypeID" integer DEFAULT NULL,
  "HeldCompanyID" integer DEFAULT NULL,
  "MaxRows" integer DEFAULT 50)
RETURNS TABLE ("CompanyID" integer, "CompanyName" varchar, "PhoneNo" varchar, "InActive" boolean)
LANGUAGE plpgsql STABLE
SET search_path = pg_catalog, public
AS $$
#variable_conflict use_column
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
    SELECT c."CompanyID", c."CompanyName", m."PhoneNo", c."InActive"
    FROM public."Company" c
    LEFT JOIN public."CompanyContact" m ON m."CompanyID" = c."CompanyID" AND m."MainContact"
    WHERE c."CompanyID" = "Company_Search_ByName"."HeldCompanyID";
  IF "Company_Search_ByName"."Text" IS NULL THEN
    RETURN;
  END IF;
  -- Planned for the pattern at hand, so a prefix uses the name index.
  RETURN QUERY EXECUTE
    'SELECT c."CompanyID", c."CompanyName", m."PhoneNo", c."InActive"
     FROM public."Company" c
     LEFT JOIN public."CompanyContact" m ON m."CompanyID" = c."CompanyID" AND m."MainContact"
     WHERE lower(c."CompanyName") LIKE $1
       AND c."CompanyID" IS DISTINCT FROM $3
       AND ($2 IS NULL OR EXISTS (SELECT 1 FROM public."CompanyCompType" t
                                  WHERE t."CompanyID" = c."CompanyID" AND t."CompTypeID" = $2))
     ORDER BY c."CompanyName", c."CompanyID"
     LIMIT $4'
    USING replace(replace(replace(lower("Company_Search_ByName"."Text"), '\', '\\'), '%', '\%'), '_', '\_') || '%',
          "Company_Search_ByName"."CompTypeID", "Company_Search_ByName"."HeldCompanyID", greatest(1, least(coalesce("Company_Search_ByName"."MaxRows", 50), 500));
END
$$;

COMMENT ON FUNCTION "Company_Search_ByName"(varchar, integer, integer, integer) IS
  'Companies whose name begins with a text (of a type, or any), by name, a limited page; the held company first.';

-- Lists of companies and their contacts follow committed changes of what
-- they show (a company saved with a new web address changes no list).
SELECT "sa_Watch_List"('"Company"', '{CompanyID,CompanyName,EntityID,InActive,ResponseTimeMins,ServiceAllRegion,TaxCodeID}');
SELECT "sa_Watch_List"('"CompanyCompType"', '{CompTypeID,CompanyID}');
SELECT "sa_Watch_List"('"CompanyContact"', '{C_ContactName,CompanyContactID,CompanyID,Controller,FirstName,InActive,LastName,MainContact,PhoneNo}');
SELECT "sa_Watch_List"('"CompanyDepartment"', '{CompanyDepartmentID,CompanyID,DepartmentCode,DepartmentDesc}');

-- A contact's approval limit is what its user may approve: set only by a
-- user who may save users, never by whoever may edit companies (who could
-- raise their own). A new contact may start with none. The server's own
-- functions and the database tool are not asked.
CREATE OR REPLACE FUNCTION "CompanyContact_CheckApprovalLimit"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
  IF (pg_catalog.pg_has_role(current_user,
         (SELECT o.relowner FROM pg_catalog.pg_class o WHERE o.oid = TG_RELID), 'USAGE')
       -- the server's writer in one of the owner's own sessions
       OR (current_user = 'tavimor_writer'
           AND pg_catalog.pg_has_role(session_user,
                 (SELECT o.relowner FROM pg_catalog.pg_class o WHERE o.oid = TG_RELID), 'USAGE')))
     OR (TG_OP = 'INSERT' AND coalesce(NEW."ApprovalAmount", 0) = 0)
     OR (TG_OP = 'UPDATE' AND NEW."ApprovalAmount" IS NOT DISTINCT FROM OLD."ApprovalAmount")
     OR public."sa_SessionHasRight"('TUserDetailsFrm', 'SaveUserAction') THEN
    RETURN NEW;
  END IF;
  RAISE EXCEPTION 'Only a user who may change users can change an approval limit.' USING ERRCODE = '42501';
END
$$;

COMMENT ON FUNCTION "CompanyContact_CheckApprovalLimit"() IS
  'Refuses a change of a contact''s approval limit by a user who may not change users.';

CREATE OR REPLACE TRIGGER "CompanyContact_CheckApprovalLimit" BEFORE INSERT OR UPDATE OF "ApprovalAmount"
  ON "CompanyContact" FOR EACH ROW EXECUTE FUNCTION "CompanyContact_CheckApprovalLimit"();
