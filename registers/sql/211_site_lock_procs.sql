-- ---------------------------------------------------------------------------
-- The site form's locks: the locks of a building, the keys of a lock and
-- the lists they are chosen from
-- ---------------------------------------------------------------------------

SELECT "sa_Define_RowsByKey"('Site_Lock_BySiteeBuildingID', '"Lock"', 'SiteBuildingID',
                             '{LockDescription,LockID}', 'The locks of a building.');
SELECT "sa_Define_RowsByKey"('Site_KeyLock_ByLockID', '"KeyLock"', 'LockID', '{KeyLockID}',
                             'The keys that open a lock.');

-- Every key as the lock's key list shows it: number and description.
CREATE OR REPLACE FUNCTION "Site_ListKey_All"()
RETURNS TABLE ("KeyID" integer, "KeyDesc" varchar, "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT k."KeyID",
         left(concat_ws(' - ', nullif(k."KeyNo", ''), nullif(k."KeyDescription", '')), 250)::varchar,
         k."InActive"
  FROM "Key" k
  ORDER BY k."KeyNo", k."KeyDescription", k."KeyID"
$$;

COMMENT ON FUNCTION "Site_ListKey_All"() IS 'Every key, inactive ones too, as "number - description".';

CREATE OR REPLACE FUNCTION "Company_List_Manufacturer"()
RETURNS TABLE ("CompanyID" integer, "CompanyName" varchar, "PhoneNo" varchar, "InActive" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT * FROM "Site_CompaniesOfType"(24)
$$;

COMMENT ON FUNCTION "Company_List_Manufacturer"() IS 'Makers of locks.';
