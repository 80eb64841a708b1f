-- ---------------------------------------------------------------------------
-- Writing and listing change history
-- ---------------------------------------------------------------------------

-- The user is the session's: a client cannot write history in another
-- user's name, nor for a form it may not save through. "UserID" is kept
-- for the callers' parameter list only.
CREATE OR REPLACE FUNCTION "History_Insert"(
  "Change" varchar(2000),
  "FormName" varchar(255),
  "PrimaryID" bigint,
  "CompanyContactID" integer,
  "UserID" bigint,
  "ApplicationID" integer,
  "BeginEditDate" timestamp)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  user_id bigint := "sa_SessionUserID"();
BEGIN
  PERFORM "sa_RequireLogin"();
  IF user_id IS NULL THEN
    RAISE EXCEPTION 'This session has not logged in.' USING ERRCODE = '28000';
  END IF;
  -- History tells who saved a record through a form, so it is written only
  -- by one who may save through that form: a right that changes one of the
  -- form's tables, or an administrator's (forms of configuration).
  IF NOT pg_has_role(session_user,
           (SELECT c.relowner FROM pg_class c WHERE c.oid = 'public."sa_Session"'::regclass), 'USAGE')
     AND NOT EXISTS (SELECT 1 FROM "sa_TableGuardRight" r
                 WHERE r."FormName" = "History_Insert"."FormName"
                   AND "sa_SessionHasRight"(r."FormName", r."ActionName"))
     AND NOT EXISTS (SELECT 1 FROM "sa_AdministrativeAction"() a
                     WHERE "sa_SessionHasRight"(a."FormName", a."ActionName")) THEN
    RAISE EXCEPTION 'You do not have the right to save through %, so no change history is written for it.',
      "History_Insert"."FormName" USING ERRCODE = '42501';
  END IF;
  INSERT INTO "sa_History" ("FormName", "PrimaryID", "CompanyContactID", "UserID", "ApplicationID",
                            "BeginEditDate", "Change")
  VALUES ("History_Insert"."FormName", "History_Insert"."PrimaryID", "History_Insert"."CompanyContactID",
          user_id, coalesce("History_Insert"."ApplicationID", 1), "History_Insert"."BeginEditDate",
          "History_Insert"."Change");
END
$$;

COMMENT ON FUNCTION "History_Insert"(varchar, varchar, bigint, integer, bigint, integer, timestamp) IS
  'Writes one change-history row for the logged-in user of this session.';

-- "ContactName" is the user's name until the company register gives users
-- their contacts' names.
CREATE OR REPLACE FUNCTION "History_GetDetail_ByFormName"(
  "FormName" varchar(255),
  "PrimaryID" bigint)
RETURNS TABLE ("HistoryID" bigint, "ChangeDate" timestamp, "ContactName" varchar, "UserName" varchar,
               "ApplicationName" varchar, "Change" varchar, "BeginEditDate" timestamp)
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
  SELECT "sa_RequireLogin"();
  SELECT h."HistoryID", h."ChangeDate", u."UserName", u."UserName", a."ApplicationName", h."Change",
         h."BeginEditDate"
  FROM "sa_History" h
  JOIN "sa_User" u ON u."UserID" = h."UserID"
  JOIN "sa_Application" a ON a."ApplicationID" = h."ApplicationID"
  WHERE h."FormName" = "History_GetDetail_ByFormName"."FormName"
    AND h."PrimaryID" = "History_GetDetail_ByFormName"."PrimaryID"
  ORDER BY h."ChangeDate" DESC, h."HistoryID" DESC
$$;

COMMENT ON FUNCTION "History_GetDetail_ByFormName"(varchar, bigint) IS
  'The change history of one record of a form class, latest first.';
