-- ---------------------------------------------------------------------------
-- Actions of the company form: merging records, contact logins, postcodes
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Merging records
-- ===========================================================================

-- Merges record "From" into record "To" of one kind (0 company, 1 site,
-- 2 contact) in the caller's transaction: every reference to "From" that a
-- foreign key declares, in any table, points at "To" afterwards, and "From"
-- is deleted. The references are found in the catalogue when the merge
-- runs, so tables made after this function are covered. Rows that would
-- then duplicate a row of "To" under a unique key (a type or role held by
-- both) are dropped first. Any failure undoes the whole merge.
CREATE OR REPLACE FUNCTION "Action_MergeRecord"(
  "Type" integer,
  "From" integer,
  "To" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  target regclass;
  target_name text;
  key_column text;
  document_kind integer;
  right_name text;
  holder varchar;
  ref record;
  uniq record;
  same text;
BEGIN
  PERFORM "sa_RequireLogin"();
  CASE "Action_MergeRecord"."Type"
    WHEN 0 THEN target := '"Company"'; key_column := 'CompanyID'; document_kind := 14;
                right_name := 'MergeAction';
    WHEN 1 THEN target := '"Site"'; key_column := 'SiteID'; document_kind := 7;
                right_name := 'MergeAction';
    WHEN 2 THEN target := '"CompanyContact"'; key_column := 'CompanyContactID'; document_kind := 15;
                right_name := 'MergeContactAction';
    ELSE RAISE EXCEPTION 'Unknown kind of merge %.', "Action_MergeRecord"."Type" USING ERRCODE = '22023';
  END CASE;
  SELECT c.relname INTO target_name FROM pg_class c WHERE c.oid = target;
  IF NOT "sa_SessionHasRight"(CASE WHEN "Action_MergeRecord"."Type" = 1 THEN 'TSiteDetailsFrm'
                                   ELSE 'TCompanyDetailsFrm' END, right_name) THEN
    RAISE EXCEPTION 'You do not have the right to merge these records.' USING ERRCODE = '42501';
  END IF;
  IF "Action_MergeRecord"."From" IS NULL OR "Action_MergeRecord"."To" IS NULL THEN
    RAISE EXCEPTION 'Select both records to merge.' USING ERRCODE = '22004';
  END IF;
  IF "Action_MergeRecord"."From" = "Action_MergeRecord"."To" THEN
    RAISE EXCEPTION 'Cannot Merge the same Record' USING ERRCODE = '22023';
  END IF;

  -- Records someone is editing stay as they are.
  FOREACH same IN ARRAY ARRAY["Action_MergeRecord"."From"::text, "Action_MergeRecord"."To"::text] LOOP
    holder := "sa_RecordLock_Holder"(target_name, same::integer);
    IF holder IS NOT NULL THEN
      RAISE EXCEPTION 'Can not merge: record % is edited by %.', same, nullif(holder, '')
        USING ERRCODE = '55P03';
    END IF;
  END LOOP;
  EXECUTE format('SELECT count(*) FROM (SELECT 1 FROM %s WHERE %I = ANY ($1) FOR UPDATE NOWAIT) x',
                 target, key_column)
    INTO same USING ARRAY["Action_MergeRecord"."From", "Action_MergeRecord"."To"];
  IF same::integer <> 2 THEN
    RAISE EXCEPTION 'One of the records to merge no longer exists.' USING ERRCODE = 'P0002';
  END IF;

  -- A contact has one login at most: "Reset Password and Send" and the
  -- login's contact must never have to guess which of two is meant. The
  -- user decides which login goes before the contacts are merged.
  IF "Action_MergeRecord"."Type" = 2
     AND EXISTS (SELECT 1 FROM "sa_User" u WHERE u."CompanyContactID" = "Action_MergeRecord"."From")
     AND EXISTS (SELECT 1 FROM "sa_User" u WHERE u."CompanyContactID" = "Action_MergeRecord"."To") THEN
    RAISE EXCEPTION 'Both contacts have a login. Remove the login of one of them before merging.'
      USING ERRCODE = 'P0001';
  END IF;

  -- Flags that a company holds on one row only stay with the master's row.
  IF "Action_MergeRecord"."Type" = 0 THEN
    UPDATE "CompanyContact" c SET "MainContact" = false
    WHERE c."CompanyID" = "Action_MergeRecord"."From" AND c."MainContact";
    UPDATE "CompanyAddress" a SET "MainAddress" = false
    WHERE a."CompanyID" = "Action_MergeRecord"."From" AND a."MainAddress";
  END IF;

  FOR ref IN
    SELECT c.conrelid::regclass AS tbl, a.attname AS col, c.conrelid AS relid, a.attnum AS colnum
    FROM pg_constraint c
    JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = c.conkey[1]
    WHERE c.contype = 'f' AND c.confrelid = target AND cardinality(c.conkey) = 1
    ORDER BY c.conrelid::regclass::text, a.attname
  LOOP
    -- Under each unique key holding the column, drop the rows of "From"
    -- that the master already has.
    FOR uniq IN
      SELECT array_agg(format('x.%1$I IS NOT DISTINCT FROM r.%1$I', k.attname) ORDER BY k.attname)
               FILTER (WHERE k.attnum <> ref.colnum) AS others
      FROM pg_index i
      JOIN pg_attribute k ON k.attrelid = i.indrelid AND k.attnum = ANY (i.indkey::int2[])
      WHERE i.indrelid = ref.relid AND i.indisunique AND NOT i.indisprimary
        AND i.indexprs IS NULL AND i.indpred IS NULL AND ref.colnum = ANY (i.indkey::int2[])
      GROUP BY i.indexrelid
    LOOP
      EXECUTE format('DELETE FROM %1$s r WHERE r.%2$I = $1 AND EXISTS '
                     '(SELECT 1 FROM %1$s x WHERE x.%2$I = $2%3$s)',
                     ref.tbl, ref.col,
                     coalesce(' AND ' || array_to_string(uniq.others, ' AND '), ''))
        USING "Action_MergeRecord"."From", "Action_MergeRecord"."To";
    END LOOP;
    EXECUTE format('UPDATE %1$s SET %2$I = $2 WHERE %2$I = $1', ref.tbl, ref.col)
      USING "Action_MergeRecord"."From", "Action_MergeRecord"."To";
  END LOOP;

  -- Documents are tied to records by kind and key, not by a foreign key.
  DELETE FROM "DocumentLink" l
  WHERE l."DocumentTypeID" = document_kind AND l."PrimaryID" = "Action_MergeRecord"."From"
    AND EXISTS (SELECT 1 FROM "DocumentLink" x WHERE x."DocumentTypeID" = document_kind
                AND x."PrimaryID" = "Action_MergeRecord"."To" AND x."DocumentID" = l."DocumentID");
  UPDATE "DocumentLink" l SET "PrimaryID" = "Action_MergeRecord"."To"
  WHERE l."DocumentTypeID" = document_kind AND l."PrimaryID" = "Action_MergeRecord"."From";
  IF "Action_MergeRecord"."Type" = 2 THEN
    UPDATE "DocumentUsage" u SET "CompanyContactID" = "Action_MergeRecord"."To"
    WHERE u."CompanyContactID" = "Action_MergeRecord"."From";
    UPDATE "sa_User" u SET "CompanyContactID" = "Action_MergeRecord"."To"
    WHERE u."CompanyContactID" = "Action_MergeRecord"."From";
  END IF;

  EXECUTE format('DELETE FROM %s WHERE %I = $1', target, key_column) USING "Action_MergeRecord"."From";
END
$$;

COMMENT ON FUNCTION "Action_MergeRecord"(integer, integer, integer) IS
  'Merges a company, site or contact into another: every reference re-pointed, the merged record deleted.';

-- ===========================================================================
-- Contact logins
--
-- Only a session whose user may maintain users gives a contact a login or
-- a new password. The level given is never above the caller's own (level 1
-- is the highest). The one-time password is stored as its hash and told
-- once, in the message to the caller, who hands it on.
-- ===========================================================================

-- A one-time password of letters and digits that cannot be mistaken.
CREATE OR REPLACE FUNCTION "CompanyContact_NewPassword"()
RETURNS text
LANGUAGE sql VOLATILE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT string_agg(substr('ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789',
                           1 + get_byte(b.bytes, i) % 56, 1), '' ORDER BY i)
  FROM (SELECT gen_random_bytes(12) AS bytes) b, generate_series(0, 11) i
$$;

COMMENT ON FUNCTION "CompanyContact_NewPassword"() IS 'A random one-time password.';

CREATE OR REPLACE FUNCTION "ActionButton_CompanyContact_IssueLogin"(
  "CompanyContactID" integer,
  "Username" varchar(200),
  "SecurityLevel" integer,
  "FunctionID" integer,
  "SearchStatus" integer,
  "Message" INOUT varchar(8000) DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  own_level integer;
  level integer;
  temporary text;
BEGIN
  PERFORM "sa_RequireLogin"();
  PERFORM "sa_User_CheckMaintainRight"();
  own_level := "sa_SessionSecurityLevel"();
  IF NOT EXISTS (SELECT 1 FROM "CompanyContact" c
                 WHERE c."CompanyContactID" = "ActionButton_CompanyContact_IssueLogin"."CompanyContactID") THEN
    "ActionButton_CompanyContact_IssueLogin"."Message" := 'The contact no longer exists; no login was created.';
    RETURN;
  END IF;
  IF EXISTS (SELECT 1 FROM "sa_User" u
             WHERE u."CompanyContactID" = "ActionButton_CompanyContact_IssueLogin"."CompanyContactID") THEN
    "ActionButton_CompanyContact_IssueLogin"."Message" := 'This contact already has a login.';
    RETURN;
  END IF;
  IF coalesce(btrim("ActionButton_CompanyContact_IssueLogin"."Username"), '') = '' THEN
    "ActionButton_CompanyContact_IssueLogin"."Message" := 'User Name can not be blank.';
    RETURN;
  END IF;
  IF EXISTS (SELECT 1 FROM "sa_User" u
             WHERE lower(u."UserName") = lower(btrim("ActionButton_CompanyContact_IssueLogin"."Username"))) THEN
    "ActionButton_CompanyContact_IssueLogin"."Message" :=
      format('The user name %s is already in use.', btrim("ActionButton_CompanyContact_IssueLogin"."Username"));
    RETURN;
  END IF;
  level := greatest(coalesce("ActionButton_CompanyContact_IssueLogin"."SecurityLevel", own_level), own_level);
  IF NOT EXISTS (SELECT 1 FROM "sa_SecurityLevel" l WHERE l."SecurityLevel" = level) THEN
    level := own_level;
  END IF;
  temporary := "CompanyContact_NewPassword"();
  INSERT INTO "sa_User" ("UserID", "UserName", "Password", "SecurityLevel", "FunctionID", "SearchStatus",
                         "CompanyContactID", "MustChangePassword")
  VALUES ((SELECT n."IDValue" FROM "sa_GetNextID"('sa_User') n), btrim("ActionButton_CompanyContact_IssueLogin"."Username"),
          "sa_Password_Hash"(temporary), level,
          "ActionButton_CompanyContact_IssueLogin"."FunctionID",
          coalesce("ActionButton_CompanyContact_IssueLogin"."SearchStatus", 0),
          "ActionButton_CompanyContact_IssueLogin"."CompanyContactID", true);
  "ActionButton_CompanyContact_IssueLogin"."Message" :=
    format('The login %s has been created with the password %s . It must be changed at the first login.',
           btrim("ActionButton_CompanyContact_IssueLogin"."Username"), temporary);
END
$$;

COMMENT ON FUNCTION "ActionButton_CompanyContact_IssueLogin"(integer, varchar, integer, integer, integer, varchar) IS
  'Gives a contact a login at most at the caller''s level; the message tells the one-time password once.';

CREATE OR REPLACE FUNCTION "ActionButton_CompanyContact_ResetPassword"(
  "CompanyContactID" integer,
  "Message" INOUT varchar(8000) DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  login bigint;
BEGIN
  PERFORM "sa_RequireLogin"();
  PERFORM "sa_User_CheckMaintainRight"();
  SELECT u."UserID" INTO login FROM "sa_User" u
  WHERE u."CompanyContactID" = "ActionButton_CompanyContact_ResetPassword"."CompanyContactID";
  IF login IS NULL THEN
    "ActionButton_CompanyContact_ResetPassword"."Message" := 'This contact has no login.';
    RETURN;
  END IF;
  "ActionButton_CompanyContact_ResetPassword"."Message" := r."Message"
  FROM "sa_User_ResetPassword_UserID"(login) r;
END
$$;

COMMENT ON FUNCTION "ActionButton_CompanyContact_ResetPassword"(integer, varchar) IS
  'Gives a contact''s login a new one-time password; the message tells it once.';

CREATE OR REPLACE FUNCTION "CompanyContact_GetUserDetails_ByCompanyContactID"(
  "CompanyContactID" integer)
RETURNS TABLE ("UserName" varchar, "SecurityLevel" varchar, "Function" varchar, "SearchStatus" varchar,
               "LockedOut" boolean, "Disabled" boolean, "AutoLogin" boolean)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  SELECT u."UserName", l."SecurityLevelDescription"::varchar, f."FunctionDesc"::varchar,
         s."SearchStatusDesc"::varchar, u."LockedOut", u."Disabled", u."AutoLogin"
  FROM "sa_User" u
  LEFT JOIN "sa_SecurityLevel" l ON l."SecurityLevel" = u."SecurityLevel"
  LEFT JOIN "LU_Function" f ON f."FunctionID" = u."FunctionID"
  LEFT JOIN "LU_SearchStatus" s ON s."SearchStatus" = u."SearchStatus"
  WHERE u."CompanyContactID" = "CompanyContact_GetUserDetails_ByCompanyContactID"."CompanyContactID"
    AND "sa_SessionUserID"() IS NOT NULL
$$;

COMMENT ON FUNCTION "CompanyContact_GetUserDetails_ByCompanyContactID"(integer) IS
  'The login of a contact, without its password; no row when it has none.';

-- ===========================================================================
-- Postcodes
-- ===========================================================================

-- The picker's search: each non-empty filter matches the beginning of its
-- column, case aside.
CREATE OR REPLACE FUNCTION "LU_Postcode_Search"(
  "Postcode" varchar(10),
  "Suburb" varchar(100),
  "State" varchar(30))
RETURNS TABLE ("Suburb" varchar, "Postcode" varchar, "State" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT p."Suburb", p."Postcode", p."State"
  FROM "Postcode" p
  WHERE (coalesce("LU_Postcode_Search"."Postcode", '') = ''
         OR p."Postcode" LIKE "sa_Search_LikeEscape"("LU_Postcode_Search"."Postcode") || '%')
    AND (coalesce("LU_Postcode_Search"."Suburb", '') = ''
         OR lower(p."Suburb") LIKE lower("sa_Search_LikeEscape"("LU_Postcode_Search"."Suburb")) || '%')
    AND (coalesce("LU_Postcode_Search"."State", '') = ''
         OR lower(p."State") LIKE lower("sa_Search_LikeEscape"("LU_Postcode_Search"."State")) || '%')
  ORDER BY p."Suburb", p."Postcode", p."State"
  LIMIT 1000
$$;

COMMENT ON FUNCTION "LU_Postcode_Search"(varchar, varchar, varchar) IS
  'Postcodes whose postcode, suburb and state begin with the given texts (empty: any).';

-- The address combos: the values of one column that fit the other two.
CREATE OR REPLACE FUNCTION "LU_Postcode_SearchSuburb"(
  "Postcode" varchar(10),
  "State" varchar(30))
RETURNS TABLE ("Suburb" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT DISTINCT r."Suburb" FROM "LU_Postcode_Search"("LU_Postcode_SearchSuburb"."Postcode", '',
                                                       "LU_Postcode_SearchSuburb"."State") r
  ORDER BY 1
$$;

COMMENT ON FUNCTION "LU_Postcode_SearchSuburb"(varchar, varchar) IS 'Suburbs of a postcode and state.';

CREATE OR REPLACE FUNCTION "LU_Postcode_SearchPostcode"(
  "Suburb" varchar(100),
  "State" varchar(30))
RETURNS TABLE ("Postcode" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT DISTINCT r."Postcode" FROM "LU_Postcode_Search"('', "LU_Postcode_SearchPostcode"."Suburb",
                                                         "LU_Postcode_SearchPostcode"."State") r
  ORDER BY 1
$$;

COMMENT ON FUNCTION "LU_Postcode_SearchPostcode"(varchar, varchar) IS 'Postcodes of a suburb and state.';

CREATE OR REPLACE FUNCTION "LU_Postcode_SearchState"(
  "Postcode" varchar(10),
  "Suburb" varchar(100))
RETURNS TABLE ("State" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT DISTINCT r."State" FROM "LU_Postcode_Search"("LU_Postcode_SearchState"."Postcode",
                                                      "LU_Postcode_SearchState"."Suburb", '') r
  ORDER BY 1
$$;

COMMENT ON FUNCTION "LU_Postcode_SearchState"(varchar, varchar) IS 'States of a postcode and suburb.';
