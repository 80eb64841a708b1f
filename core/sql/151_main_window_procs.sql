-- ---------------------------------------------------------------------------
-- The main window: its database tool bar and the e-mail start and stop
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Tool bar
-- ===========================================================================

-- The same buttons for every user; rights do not filter them here.
CREATE OR REPLACE FUNCTION "sa_ToolbarAction_Visible"()
RETURNS TABLE (
  "ToolbarActionID" integer,
  "Caption" varchar(50),
  "Hint" varchar(255))
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT t."ToolbarActionID", t."Caption", t."Hint"
  FROM "sa_ToolbarAction" t
  WHERE t."Visible"
  ORDER BY t."SortOrder", t."ToolbarActionID"
$$;

COMMENT ON FUNCTION "sa_ToolbarAction_Visible"() IS
  'The visible tool-bar actions in button order: key, caption and hint.';

CREATE OR REPLACE FUNCTION "sa_ToolbarAction_GetDetail_ByActionID"(
  "ToolbarActionID" integer)
RETURNS TABLE (
  "ToolbarActionID" integer,
  "Form" varchar(100),
  "ExecuteSearch" boolean,
  "NewAfterOpen" boolean)
LANGUAGE sql STABLE
AS $$
  SELECT "sa_RequireLogin"();
  SELECT t."ToolbarActionID", t."Form", t."ExecuteSearch", t."NewAfterOpen"
  FROM "sa_ToolbarAction" t
  WHERE t."ToolbarActionID" = "sa_ToolbarAction_GetDetail_ByActionID"."ToolbarActionID"
$$;

COMMENT ON FUNCTION "sa_ToolbarAction_GetDetail_ByActionID"(integer) IS
  'What a tool-bar action opens: the form class name and how it prepares the form.';

-- ===========================================================================
-- E-mail sending
-- ===========================================================================

-- The server sends e-mail while the option "SMTPServer" holds a value.
-- Only a logged-in session whose user holds the main window's right
-- "UpdateEmailStateAction" (no row counts as allowed) may switch it.
CREATE OR REPLACE FUNCTION "sa_Email_UpdateState"(
  "Start" boolean)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  session_user_id bigint := "sa_SessionUserID"();
  allowed boolean;
BEGIN
  PERFORM "sa_RequireLogin"();
  IF session_user_id IS NULL THEN
    RAISE EXCEPTION 'Only a logged-in user may start or stop e-mail sending.'
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  SELECT coalesce(bool_and(r."Allow" = 1), true) INTO allowed
  FROM "Security_AccessRights_ForActionName_ForUserID"(session_user_id, 'UpdateEmailStateAction', 'TMainFrm') r;
  IF NOT allowed THEN
    RAISE EXCEPTION 'You do not have the right to start or stop e-mail sending.'
      USING ERRCODE = 'insufficient_privilege';
  END IF;

  IF "sa_Email_UpdateState"."Start" THEN
    UPDATE "Plendrik" p
    SET "SMTPServer" = coalesce(nullif(p."SMTPServer", ''), nullif(p."StoppedSMTPServer", ''), 'localhost');
  ELSE
    UPDATE "Plendrik" p
    SET "StoppedSMTPServer" = coalesce(nullif(p."SMTPServer", ''), p."StoppedSMTPServer"),
        "SMTPServer" = NULL;
  END IF;
END
$$;

COMMENT ON FUNCTION "sa_Email_UpdateState"(boolean) IS
  'Starts (SMTPServer set again) or stops (SMTPServer cleared) the server''s e-mail sending; needs the right UpdateEmailStateAction.';

-- Whether a server agent, which sends the mail, is connected to this
-- database: a session of the agent program under an agent's login, or the
-- owner's (an agent may run as the owner). Mail waits while none is.
CREATE OR REPLACE FUNCTION "sa_Email_AgentRunning"(
  OUT "Running" boolean)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  owner oid := (SELECT s.relowner FROM pg_catalog.pg_class s WHERE s.oid = 'public."sa_Session"'::regclass);
BEGIN
  PERFORM public."sa_RequireLogin"();
  "Running" := EXISTS (
    SELECT 1 FROM pg_catalog.pg_stat_activity a
    WHERE a.datname = current_database() AND a.application_name = 'tavimor-agent'
      AND (a.usesysid = owner
           OR (pg_catalog.to_regrole('tavimor_agent') IS NOT NULL
               AND pg_catalog.pg_has_role(a.usesysid, 'tavimor_agent', 'MEMBER'))));
END
$$;

COMMENT ON FUNCTION "sa_Email_AgentRunning"() IS
  'Whether a server agent (which sends the mail) is connected to this database.';
