-- ---------------------------------------------------------------------------
-- The keys register: the key and its rows, the contact lists, the count of
-- copies out and the cap that keeps it within the key's duplicates, search
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- The key and its rows
-- ===========================================================================

SELECT "sa_Define_RowsByKey"('Key_Details_ByKeyID', '"Key"', 'KeyID');
SELECT "sa_Define_RowsByKey"('Key_ApprovalContact_ByKeyID', '"KeyApprovalContact"', 'KeyID',
                             '{KeyApprovalContactID}', 'The contacts who may approve issuing a key.');
SELECT "sa_Define_RowsByKey"('Key_Contact_ByKeyID', '"KeyContact"', 'KeyID', '{DateIssued,KeyContactID}',
                             'The copies of a key issued, oldest first.');

-- The locks a key opens, with their buildings.
CREATE OR REPLACE FUNCTION "Key_KeyLock_ByKeyID"(
  "KeyID" integer)
RETURNS TABLE ("KeyLockID" integer, "LockID" integer, "BuildingName" varchar, "Location" varchar,
               "LockDescription" varchar)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT kl."KeyLockID", l."LockID", b."BuildingName", l."Location", l."LockDescription"
  FROM "KeyLock" kl
  JOIN "Lock" l ON l."LockID" = kl."LockID"
  JOIN "SiteBuilding" b ON b."SiteBuildingID" = l."SiteBuildingID"
  WHERE kl."KeyID" = "Key_KeyLock_ByKeyID"."KeyID"
  ORDER BY b."BuildingName", l."LockDescription", kl."KeyLockID"
$$;

COMMENT ON FUNCTION "Key_KeyLock_ByKeyID"(integer) IS 'The locks a key opens, with their buildings.';

-- ===========================================================================
-- Contact lists
-- ===========================================================================

-- Every contact with its company, inactive ones too (the form hides them
-- while a list is dropped down).
CREATE OR REPLACE FUNCTION "Key_ContactList"()
RETURNS TABLE ("CompanyContactID" integer, "ContactName" varchar, "CompanyName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT c."CompanyContactID", c."C_ContactName"::varchar, o."CompanyName",
         c."InActive" OR o."InActive"
  FROM "CompanyContact" c
  JOIN "Company" o ON o."CompanyID" = c."CompanyID"
  ORDER BY c."C_ContactName", o."CompanyName", c."CompanyContactID"
$$;

COMMENT ON FUNCTION "Key_ContactList"() IS 'Every contact with its company, for the lists of the key form.';

CREATE OR REPLACE FUNCTION "CompanyContact_ListKeyContact"()
RETURNS TABLE ("CompanyContactID" integer, "ContactName" varchar, "CompanyName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT * FROM "Key_ContactList"()
$$;

COMMENT ON FUNCTION "CompanyContact_ListKeyContact"() IS 'The contacts keys may be issued to.';

CREATE OR REPLACE FUNCTION "CompanyContact_ListKeyApprovalContact"()
RETURNS TABLE ("CompanyContactID" integer, "ContactName" varchar, "CompanyName" varchar, "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT * FROM "Key_ContactList"()
$$;

COMMENT ON FUNCTION "CompanyContact_ListKeyApprovalContact"() IS 'The contacts who may approve issuing keys.';

-- ===========================================================================
-- Copies out
-- ===========================================================================

-- The copies of a key out now: its issues not yet returned (no return date,
-- or one still to come), leaving out the issue Except. An issue whose
-- return date has passed is back. Issued and Returned, the period of the
-- issue asked about, do not change the count: a copy out now is out for
-- any new issue.
CREATE OR REPLACE FUNCTION "Key_CopiesOut"(
  "KeyID" integer, "Issued" timestamp, "Returned" timestamp, "Except" integer)
RETURNS integer
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT count(*)::integer
  FROM public."KeyContact" c
  WHERE c."KeyID" = "Key_CopiesOut"."KeyID"
    AND c."KeyContactID" IS DISTINCT FROM "Key_CopiesOut"."Except"
    AND coalesce(c."DateReturned", 'infinity') > localtimestamp
$$;

COMMENT ON FUNCTION "Key_CopiesOut"(integer, timestamp, timestamp, integer) IS
  'How many copies of a key are out now (issues not yet returned), one issue left out.';

-- How many copies of the key are out; KeyContactID names the issue being
-- edited, which is not counted against itself. The key's row stays locked
-- until the caller's transaction ends, so the issue the caller posts next
-- is counted by everyone who asks after it.
CREATE OR REPLACE FUNCTION "Key_GetUsedKey"(
  "KeyID" integer,
  "DateIssued" timestamp,
  "DateReturned" timestamp,
  "KeyUsed" INOUT integer DEFAULT NULL,
  "KeyContactID" integer DEFAULT NULL)
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
  PERFORM "sa_RequireLogin"();
  PERFORM 1 FROM "Key" k WHERE k."KeyID" = "Key_GetUsedKey"."KeyID" FOR NO KEY UPDATE;
  "KeyUsed" := "Key_CopiesOut"("Key_GetUsedKey"."KeyID", "Key_GetUsedKey"."DateIssued",
                               "Key_GetUsedKey"."DateReturned", "Key_GetUsedKey"."KeyContactID");
END
$$;

COMMENT ON FUNCTION "Key_GetUsedKey"(integer, timestamp, timestamp, integer, integer) IS
  'How many copies of a key are out (issues not yet returned); locks the key until the transaction ends.';

-- An issue not yet returned (no return date, or one still to come) takes a
-- copy: refused when the key's duplicates are all out. Two sessions issuing
-- the last copy at once must be counted one after the other, at every
-- isolation level: the key's row is written (unchanged) before counting, so
-- the second session waits for the first and then either counts its issue
-- (read committed) or fails to serialise (repeatable read, serializable),
-- where a mere row lock would have let it count from its older snapshot.
-- Runs as the owner: the issuer need not be allowed to change the key.
CREATE OR REPLACE FUNCTION "KeyContact_CheckCopies"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, public, pg_temp
AS $$
DECLARE
  duplicates integer;
BEGIN
  IF coalesce(NEW."DateReturned", 'infinity') <= localtimestamp THEN
    RETURN NEW;
  END IF;
  UPDATE public."Key" k SET "NoOfDuplicates" = k."NoOfDuplicates"
  WHERE k."KeyID" = NEW."KeyID"
  RETURNING coalesce(k."NoOfDuplicates", 0) INTO duplicates;
  IF public."Key_CopiesOut"(NEW."KeyID", NEW."DateIssued", NEW."DateReturned", NEW."KeyContactID")
     >= coalesce(duplicates, 0) THEN
    RAISE EXCEPTION 'You have no more keys available.' USING ERRCODE = '23514';
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "KeyContact_CheckCopies"() IS 'Refuses an issue beyond the copies of its key, at every isolation level.';

DROP TRIGGER IF EXISTS "KeyContact_CheckCopies" ON "KeyContact";
CREATE TRIGGER "KeyContact_CheckCopies"
  BEFORE INSERT OR UPDATE OF "KeyID", "DateIssued", "DateReturned" ON "KeyContact"
  FOR EACH ROW EXECUTE FUNCTION "KeyContact_CheckCopies"();

-- ===========================================================================
-- Search
-- ===========================================================================

SELECT "sa_Define_Search"('Key_Search', '"KeySearch"', 'Key Details', ARRAY['KeyNo', 'KeyID'],
  'The key form''s search: keys matching up to three filters, by number.');
