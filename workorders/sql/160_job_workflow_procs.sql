-- ---------------------------------------------------------------------------
-- The job-status workflow on the server
--
-- A status holds ordered conditions. Each names a registered source (a
-- function of the job returning one typed value), one of ten operators and a
-- value; a condition that holds leads to its passed status, one that does
-- not to its failed status. The first condition leading elsewhere than the
-- job's status moves the job; the new status's conditions are then tried
-- the same way, up to a bound. Leaving and entering a status runs its
-- registered exit and enter procedures, queues its notifications with their
-- merge fields filled and queues its reports for filing.
--
-- Nothing an administrator types becomes SQL: sources and procedures are
-- names checked against the registry and the catalogue and quoted, the
-- operator picks one of ten fixed comparisons, the value is a parameter.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- The registry
-- ===========================================================================

-- The SQL type a registered value type is compared as; fixed text.
CREATE OR REPLACE FUNCTION "JobWorkflow_SqlType"(
  "ValueType" varchar)
RETURNS text
LANGUAGE plpgsql IMMUTABLE
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN CASE "JobWorkflow_SqlType"."ValueType" WHEN 'number' THEN 'numeric' WHEN 'text' THEN 'text'
                                                WHEN 'date' THEN 'timestamp' WHEN 'yesno' THEN 'boolean' END;
END
$$;

COMMENT ON FUNCTION "JobWorkflow_SqlType"(varchar) IS 'The SQL type of a workflow value type.';

-- The catalogue entry a registered name must have: the function in the
-- public schema with the arguments its kind is called with.
CREATE OR REPLACE FUNCTION "JobWorkflow_Routine"(
  "Kind" varchar,
  "ProcedureName" varchar)
RETURNS regprocedure
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN pg_catalog.to_regprocedure(format(
    CASE WHEN "JobWorkflow_Routine"."Kind" IN ('enter', 'exit') THEN 'public.%I(bigint, integer)'
         ELSE 'public.%I(bigint)' END,
    "JobWorkflow_Routine"."ProcedureName"));
END
$$;

COMMENT ON FUNCTION "JobWorkflow_Routine"(varchar, varchar) IS
  'The function a workflow registry entry names, as its kind calls it; null when there is none.';

-- Only the schema (its owner) registers functions; a registered function
-- must exist with its kind's arguments and result.
CREATE OR REPLACE FUNCTION "JobWorkflowFunction_Check"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
DECLARE
  routine regprocedure;
  result_type regtype;
  returns_set boolean;
BEGIN
  IF NOT pg_has_role(current_user, (SELECT c.relowner FROM pg_class c WHERE c.oid = TG_RELID), 'USAGE') THEN
    RAISE EXCEPTION 'The workflow''s functions are registered by the database schema only.'
      USING ERRCODE = 'insufficient_privilege';
  END IF;
  IF TG_OP = 'DELETE' THEN
    RETURN OLD;
  END IF;
  routine := public."JobWorkflow_Routine"(NEW."Kind", NEW."ProcedureName");
  IF routine IS NULL THEN
    RAISE EXCEPTION 'The function "%" of a % entry does not exist with the arguments its kind needs.',
      NEW."ProcedureName", NEW."Kind" USING ERRCODE = '42883';
  END IF;
  SELECT p.prorettype, p.proretset INTO result_type, returns_set FROM pg_proc p WHERE p.oid = routine;
  IF NEW."Kind" = 'condition' AND (returns_set OR result_type::text <> ALL (CASE NEW."ValueType"
       WHEN 'number' THEN ARRAY['numeric', 'integer', 'bigint', 'smallint']
       WHEN 'text' THEN ARRAY['text', 'character varying']
       WHEN 'date' THEN ARRAY['timestamp without time zone', 'date']
       ELSE ARRAY['boolean'] END)) THEN
    RAISE EXCEPTION 'The condition source "%" does not return one % value.', NEW."ProcedureName", NEW."ValueType"
      USING ERRCODE = '42804';
  ELSIF NEW."Kind" IN ('enter', 'exit') AND (returns_set OR result_type <> 'void'::regtype) THEN
    RAISE EXCEPTION 'The procedure "%" must return nothing.', NEW."ProcedureName" USING ERRCODE = '42804';
  ELSIF NEW."Kind" IN ('recipients', 'attachments') AND NOT returns_set THEN
    RAISE EXCEPTION 'The source "%" must return rows.', NEW."ProcedureName" USING ERRCODE = '42804';
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "JobWorkflowFunction_Check"() IS
  'Lets only the schema register workflow functions, and only functions of the right shape.';

CREATE OR REPLACE TRIGGER "JobWorkflowFunction_Guard"
BEFORE INSERT OR UPDATE OR DELETE ON "JobWorkflowFunction"
FOR EACH ROW EXECUTE FUNCTION "JobWorkflowFunction_Check"();

-- Whether a name is registered for a kind and exists as that kind needs.
CREATE OR REPLACE FUNCTION "JobWorkflow_IsRegistered"(
  "Kind" varchar,
  "ProcedureName" varchar)
RETURNS boolean
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN EXISTS (SELECT 1 FROM public."JobWorkflowFunction" f
                 WHERE f."Kind" = "JobWorkflow_IsRegistered"."Kind"
                   AND f."ProcedureName" = "JobWorkflow_IsRegistered"."ProcedureName")
     AND public."JobWorkflow_Routine"("JobWorkflow_IsRegistered"."Kind",
                                      "JobWorkflow_IsRegistered"."ProcedureName") IS NOT NULL;
END
$$;

COMMENT ON FUNCTION "JobWorkflow_IsRegistered"(varchar, varchar) IS
  'Whether a function is registered for a workflow kind and exists in the catalogue.';

-- ===========================================================================
-- Comparisons: the ten operators on each value type
-- ===========================================================================

-- The operator picks a fixed comparison; the value arrives as text and is
-- read as the source's type. A comparison with a null side does not hold,
-- except IS and IS NOT, which test for null. LIKE compares the value's text.
CREATE OR REPLACE FUNCTION "JobCondition_Holds"(
  "Tested" numeric,
  "ValueExpr" varchar,
  "Value" varchar)
RETURNS boolean
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  tested ALIAS FOR $1;
  val ALIAS FOR $3;
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN coalesce(CASE "JobCondition_Holds"."ValueExpr"
    WHEN '<' THEN tested < val::numeric
    WHEN '<=' THEN tested <= val::numeric
    WHEN '>' THEN tested > val::numeric
    WHEN '>=' THEN tested >= val::numeric
    WHEN '<>' THEN tested <> val::numeric
    WHEN '=' THEN tested = val::numeric
    WHEN 'IS' THEN tested IS NULL
    WHEN 'IS NOT' THEN tested IS NOT NULL
    WHEN 'LIKE' THEN tested::text LIKE val
    WHEN 'NOT LIKE' THEN tested::text NOT LIKE val END, false);
END
$$;

CREATE OR REPLACE FUNCTION "JobCondition_Holds"(
  "Tested" text,
  "ValueExpr" varchar,
  "Value" varchar)
RETURNS boolean
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  tested ALIAS FOR $1;
  val ALIAS FOR $3;
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN coalesce(CASE "JobCondition_Holds"."ValueExpr"
    WHEN '<' THEN tested < val
    WHEN '<=' THEN tested <= val
    WHEN '>' THEN tested > val
    WHEN '>=' THEN tested >= val
    WHEN '<>' THEN tested <> val
    WHEN '=' THEN tested = val
    WHEN 'IS' THEN tested IS NULL
    WHEN 'IS NOT' THEN tested IS NOT NULL
    WHEN 'LIKE' THEN tested LIKE val
    WHEN 'NOT LIKE' THEN tested NOT LIKE val END, false);
END
$$;

-- Dates compare with a date as PostgreSQL reads it, so 'today' and 'now'
-- are read when the condition is tested.
CREATE OR REPLACE FUNCTION "JobCondition_Holds"(
  "Tested" timestamp,
  "ValueExpr" varchar,
  "Value" varchar)
RETURNS boolean
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  tested ALIAS FOR $1;
  val ALIAS FOR $3;
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN coalesce(CASE "JobCondition_Holds"."ValueExpr"
    WHEN '<' THEN tested < val::timestamp
    WHEN '<=' THEN tested <= val::timestamp
    WHEN '>' THEN tested > val::timestamp
    WHEN '>=' THEN tested >= val::timestamp
    WHEN '<>' THEN tested <> val::timestamp
    WHEN '=' THEN tested = val::timestamp
    WHEN 'IS' THEN tested IS NULL
    WHEN 'IS NOT' THEN tested IS NOT NULL
    WHEN 'LIKE' THEN tested::text LIKE val
    WHEN 'NOT LIKE' THEN tested::text NOT LIKE val END, false);
END
$$;

-- Yes/no values are stored as "1" and "0" (true and false are read too).
CREATE OR REPLACE FUNCTION "JobCondition_Holds"(
  "Tested" boolean,
  "ValueExpr" varchar,
  "Value" varchar)
RETURNS boolean
LANGUAGE plpgsql STABLE
AS $$
DECLARE
  tested ALIAS FOR $1;
  val ALIAS FOR $3;
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN coalesce(CASE "JobCondition_Holds"."ValueExpr"
    WHEN '<' THEN tested < val::boolean
    WHEN '<=' THEN tested <= val::boolean
    WHEN '>' THEN tested > val::boolean
    WHEN '>=' THEN tested >= val::boolean
    WHEN '<>' THEN tested <> val::boolean
    WHEN '=' THEN tested = val::boolean
    WHEN 'IS' THEN tested IS NULL
    WHEN 'IS NOT' THEN tested IS NOT NULL
    WHEN 'LIKE' THEN tested::text LIKE val
    WHEN 'NOT LIKE' THEN tested::text NOT LIKE val END, false);
END
$$;

COMMENT ON FUNCTION "JobCondition_Holds"(numeric, varchar, varchar) IS 'Whether a number passes a condition.';
COMMENT ON FUNCTION "JobCondition_Holds"(text, varchar, varchar) IS 'Whether a text passes a condition.';
COMMENT ON FUNCTION "JobCondition_Holds"(timestamp, varchar, varchar) IS 'Whether a date passes a condition.';
COMMENT ON FUNCTION "JobCondition_Holds"(boolean, varchar, varchar) IS 'Whether a yes/no value passes a condition.';

-- The statement that tests one registered source for a job ($1) with an
-- operator ($2) and value ($3); the source's name is quoted, the type fixed.
CREATE OR REPLACE FUNCTION "JobCondition_TestSql"(
  "ConditionSource" varchar,
  "ValueType" varchar)
RETURNS text
LANGUAGE plpgsql IMMUTABLE
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN format('SELECT public."JobCondition_Holds"(public.%I($1)::%s, $2, $3)',
                "JobCondition_TestSql"."ConditionSource",
                public."JobWorkflow_SqlType"("JobCondition_TestSql"."ValueType"));
END
$$;

COMMENT ON FUNCTION "JobCondition_TestSql"(varchar, varchar) IS
  'The statement testing a registered condition source for one job.';

-- ===========================================================================
-- What an administrator stores, checked when stored
-- ===========================================================================

CREATE OR REPLACE FUNCTION "LU_JobStatus_Check"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
DECLARE
  used bigint;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF TG_OP = 'DELETE' THEN
    IF EXISTS (SELECT 1 FROM public."LU_JobStatusCondition" c WHERE c."JobStatusID" = OLD."JobStatusID") THEN
      RAISE EXCEPTION E'You cannot delete a job status that has conditions.\r\nPlease remove all conditions before deleting.'
        USING ERRCODE = '23503';
    END IF;
    IF EXISTS (SELECT 1 FROM public."LU_JobStatusNotification" n WHERE n."JobStatusID" = OLD."JobStatusID") THEN
      RAISE EXCEPTION E'You cannot delete a job status that has notifications.\r\nPlease remove all notifications before deleting.'
        USING ERRCODE = '23503';
    END IF;
    SELECT count(*) INTO used FROM public."Job" j WHERE j."JobStatusID" = OLD."JobStatusID";
    IF used > 0 THEN
      RAISE EXCEPTION 'The job status "%" can not be deleted: % jobs have it.', OLD."JobStatusDescription", used
        USING ERRCODE = '23503';
    END IF;
    IF EXISTS (SELECT 1 FROM public."LU_JobStatusCondition" c
               WHERE OLD."JobStatusID" IN (c."PassedStatusID", c."FailedStatusID")) THEN
      RAISE EXCEPTION 'The job status "%" can not be deleted: conditions of other statuses lead to it.',
        OLD."JobStatusDescription" USING ERRCODE = '23503';
    END IF;
    IF EXISTS (SELECT 1 FROM public."JobStatusHistory" h WHERE h."JobStatusID" = OLD."JobStatusID")
       OR EXISTS (SELECT 1 FROM public."JobStatusHistory" h WHERE h."FromJobStatusID" = OLD."JobStatusID") THEN
      RAISE EXCEPTION 'The job status "%" can not be deleted: it is in the status history of jobs.',
        OLD."JobStatusDescription" USING ERRCODE = '23503';
    END IF;
    RETURN OLD;
  END IF;

  IF NEW."Paid" AND NEW."InProgress" THEN
    RAISE EXCEPTION 'A job status can not be both Paid and In Progress.' USING ERRCODE = '23514';
  END IF;
  NEW."EnterProc" := nullif(btrim(NEW."EnterProc"), '');
  NEW."ExitProc" := nullif(btrim(NEW."ExitProc"), '');
  IF NEW."EnterProc" IS NOT NULL AND NOT public."JobWorkflow_IsRegistered"('enter', NEW."EnterProc") THEN
    RAISE EXCEPTION '"%" is not a registered enter procedure.', NEW."EnterProc" USING ERRCODE = '23514';
  END IF;
  IF NEW."ExitProc" IS NOT NULL AND NOT public."JobWorkflow_IsRegistered"('exit', NEW."ExitProc") THEN
    RAISE EXCEPTION '"%" is not a registered exit procedure.', NEW."ExitProc" USING ERRCODE = '23514';
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "LU_JobStatus_Check"() IS
  'Refuses a status both Paid and In Progress, unregistered procedures, and deleting a status in use.';

CREATE OR REPLACE TRIGGER "LU_JobStatus_Guard"
BEFORE INSERT OR UPDATE OR DELETE ON "LU_JobStatus"
FOR EACH ROW EXECUTE FUNCTION "LU_JobStatus_Check"();

-- A condition with a missing part is refused with every missing part, one
-- line each, as the set-up dialog lists them.
CREATE OR REPLACE FUNCTION "LU_JobStatusCondition_Check"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
DECLARE
  missing text := '';
  value_type varchar;
BEGIN
  -- A session that has not logged in learns nothing from the checks.
  PERFORM public."sa_RequireLogin"();
  NEW."ConditionSource" := nullif(btrim(NEW."ConditionSource"), '');
  NEW."ValueExpr" := nullif(upper(regexp_replace(btrim(NEW."ValueExpr"), '\s+', ' ', 'g')), '');
  NEW."Value" := nullif(btrim(NEW."Value"), '');
  IF NEW."ConditionSource" IS NULL THEN missing := missing || E'- Source can not be blank\r\n'; END IF;
  IF NEW."ValueExpr" IS NULL THEN missing := missing || E'- Expression can not be blank\r\n'; END IF;
  IF NEW."Value" IS NULL THEN missing := missing || E'- Value can not be blank\r\n'; END IF;
  IF NEW."PassedStatusID" IS NULL THEN missing := missing || E'- Passed Status can not be blank\r\n'; END IF;
  IF NEW."FailedStatusID" IS NULL THEN missing := missing || E'- Failed Status can not be blank\r\n'; END IF;
  IF missing <> '' THEN
    RAISE EXCEPTION '%', missing USING ERRCODE = '23502';
  END IF;

  IF NEW."ValueExpr" <> ALL (ARRAY['<', '<=', '>', '>=', '<>', '=', 'IS', 'IS NOT', 'LIKE', 'NOT LIKE']) THEN
    RAISE EXCEPTION 'The expression "%" is not one of <, <=, >, >=, <>, =, IS, IS NOT, LIKE, NOT LIKE.',
      NEW."ValueExpr" USING ERRCODE = '23514';
  END IF;
  SELECT f."ValueType" INTO value_type FROM public."JobWorkflowFunction" f
  WHERE f."Kind" = 'condition' AND f."ProcedureName" = NEW."ConditionSource";
  IF value_type IS NULL OR NOT public."JobWorkflow_IsRegistered"('condition', NEW."ConditionSource") THEN
    RAISE EXCEPTION '"%" is not a registered condition source.', NEW."ConditionSource" USING ERRCODE = '23514';
  END IF;
  NEW."ConditionTypeID" := coalesce(NEW."ConditionTypeID", (SELECT f."ConditionTypeID" FROM public."JobWorkflowFunction" f
    WHERE f."Kind" = 'condition' AND f."ProcedureName" = NEW."ConditionSource"));

  IF NEW."ValueExpr" IN ('IS', 'IS NOT') THEN
    IF upper(NEW."Value") <> 'NULL' THEN
      RAISE EXCEPTION 'The expression % compares with NULL only.', NEW."ValueExpr" USING ERRCODE = '22023';
    END IF;
    NEW."Value" := 'NULL';
  ELSIF NEW."ValueExpr" NOT IN ('LIKE', 'NOT LIKE') THEN
    -- The value must read as the source's type now, not when a job is tested.
    BEGIN
      CASE value_type
        WHEN 'number' THEN PERFORM NEW."Value"::numeric;
        WHEN 'date' THEN PERFORM NEW."Value"::timestamp;
        WHEN 'yesno' THEN PERFORM NEW."Value"::boolean;
        ELSE NULL;
      END CASE;
    EXCEPTION WHEN data_exception THEN
      RAISE EXCEPTION 'The value "%" is not a % value.', NEW."Value",
        CASE value_type WHEN 'number' THEN 'number' WHEN 'date' THEN 'date' ELSE 'yes/no' END
        USING ERRCODE = '22P02';
    END;
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "LU_JobStatusCondition_Check"() IS
  'Refuses a condition with a missing part, an unknown operator or source, or a value its source cannot compare.';

CREATE OR REPLACE TRIGGER "LU_JobStatusCondition_Guard"
BEFORE INSERT OR UPDATE ON "LU_JobStatusCondition"
FOR EACH ROW EXECUTE FUNCTION "LU_JobStatusCondition_Check"();

CREATE OR REPLACE FUNCTION "LU_JobStatusNotification_Check"()
RETURNS trigger
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF btrim(coalesce(NEW."NotificationSubject", '')) = '' THEN
    RAISE EXCEPTION 'Subject must be entered for the current notification.' USING ERRCODE = '23502';
  END IF;
  IF btrim(coalesce(NEW."NotificationMessage", '')) = '' THEN
    RAISE EXCEPTION 'Message must be entered for the current notification.' USING ERRCODE = '23502';
  END IF;
  NEW."NotificationSource" := nullif(btrim(NEW."NotificationSource"), '');
  IF NEW."NotificationSource" IS NULL THEN
    RAISE EXCEPTION 'Source of Recipients must be entered for the current notification.' USING ERRCODE = '23502';
  END IF;
  IF NOT public."JobWorkflow_IsRegistered"('recipients', NEW."NotificationSource") THEN
    RAISE EXCEPTION '"%" is not a registered source of recipients.', NEW."NotificationSource" USING ERRCODE = '23514';
  END IF;
  NEW."NotificationAttachments" := nullif(btrim(NEW."NotificationAttachments"), '');
  IF NEW."NotificationAttachments" IS NOT NULL
     AND NOT public."JobWorkflow_IsRegistered"('attachments', NEW."NotificationAttachments") THEN
    RAISE EXCEPTION '"%" is not a registered source of attachments.', NEW."NotificationAttachments"
      USING ERRCODE = '23514';
  END IF;
  RETURN NEW;
END
$$;

COMMENT ON FUNCTION "LU_JobStatusNotification_Check"() IS
  'Refuses a notification without subject, message or recipients, or with unregistered sources.';

CREATE OR REPLACE TRIGGER "LU_JobStatusNotification_Guard"
BEFORE INSERT OR UPDATE ON "LU_JobStatusNotification"
FOR EACH ROW EXECUTE FUNCTION "LU_JobStatusNotification_Check"();

-- ===========================================================================
-- Status history: every change of a job's status, however made
-- ===========================================================================

-- The workflow says why it stopped through the transaction's setting
-- tavimor.job_status_note; a change from the job form has no note.
CREATE OR REPLACE FUNCTION "Job_WriteStatusHistory"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
BEGIN
  IF TG_OP = 'INSERT' OR NEW."JobStatusID" IS DISTINCT FROM OLD."JobStatusID" THEN
    INSERT INTO public."JobStatusHistory" ("JobID", "JobStatusID", "FromJobStatusID", "UserID", "Note")
    VALUES (NEW."JobID", NEW."JobStatusID", CASE WHEN TG_OP = 'UPDATE' THEN OLD."JobStatusID" END,
            public."sa_SessionUserID"(), nullif(current_setting('tavimor.job_status_note', true), ''));
  END IF;
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "Job_WriteStatusHistory"() IS 'Writes a status history row for every status a job takes.';

CREATE OR REPLACE TRIGGER "Job_StatusHistory"
AFTER INSERT OR UPDATE OF "JobStatusID" ON "Job"
FOR EACH ROW EXECUTE FUNCTION "Job_WriteStatusHistory"();

-- ===========================================================================
-- Merge fields
-- ===========================================================================

-- The job's fields by name, as notifications merge them: "{{" + name + "}}".
CREATE OR REPLACE FUNCTION "Job_MergeFields"(
  "JobID" bigint)
RETURNS jsonb
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  fields jsonb;
BEGIN
  PERFORM public."sa_RequireLogin"();
  -- Every column of the job (the merge fields the set-up offers), and the
  -- names its keys stand for.
  SELECT to_jsonb(j) || jsonb_build_object(
           'JobStatus', s."JobStatusDescription", 'JobType', t."JobTypeDesc", 'JobPriority', p."JobPriorityDesc",
           'ClientName', cc."CompanyName", 'SiteName', si."SiteName", 'IssuedToName', ic."CompanyName",
           'ControllerName', concat_ws(' ', ct."FirstName", ct."LastName"),
           'ReceivedDate', to_char(j."ReceivedDate", 'DD/MM/YYYY HH24:MI'),
           'RequiredDate', to_char(j."RequiredDate", 'DD/MM/YYYY HH24:MI'),
           'CompletedDate', to_char(j."CompletedDate", 'DD/MM/YYYY HH24:MI'))
    INTO fields
  FROM public."Job" j
  JOIN public."LU_JobStatus" s ON s."JobStatusID" = j."JobStatusID"
  LEFT JOIN public."LU_JobType" t ON t."JobTypeID" = j."JobTypeID"
  LEFT JOIN public."LU_JobPriority" p ON p."JobPriorityID" = j."JobPriorityID"
  LEFT JOIN public."Company" cc ON cc."CompanyID" = j."ClientCompanyID"
  LEFT JOIN public."Company" ic ON ic."CompanyID" = j."IssuedToCompanyID"
  LEFT JOIN public."Site" si ON si."SiteID" = j."SiteID"
  LEFT JOIN public."CompanyContact" ct ON ct."CompanyContactID" = j."ControlledBy"
  WHERE j."JobID" = "Job_MergeFields"."JobID";
  RETURN fields;
END
$$;

COMMENT ON FUNCTION "Job_MergeFields"(bigint) IS 'The merge fields of a job by name.';

-- Text with every {{Field}} replaced by the field's value (names compared
-- without regard to case; an unknown name stays as written). Values are
-- HTML-escaped for an HTML message.
CREATE OR REPLACE FUNCTION "Job_FillMergeFields"(
  "Text" text,
  "Fields" jsonb,
  "Html" boolean)
RETURNS text
LANGUAGE plpgsql IMMUTABLE
AS $$
DECLARE
  result text := '';
  rest text := coalesce("Job_FillMergeFields"."Text", '');
  found text[];
  pos integer;
  value text;
  known boolean;
BEGIN
  PERFORM public."sa_RequireLogin"();
  LOOP
    found := regexp_match(rest, '\{\{\s*([A-Za-z0-9_]+)\s*\}\}');
    EXIT WHEN found IS NULL;
    pos := strpos(rest, substring(rest FROM '\{\{\s*[A-Za-z0-9_]+\s*\}\}'));
    SELECT true, e.value #>> '{}' INTO known, value
    FROM jsonb_each("Job_FillMergeFields"."Fields") e WHERE lower(e.key) = lower(found[1]) LIMIT 1;
    result := result || left(rest, pos - 1);
    IF known THEN
      value := coalesce(value, '');
      IF "Job_FillMergeFields"."Html" THEN
        value := replace(replace(replace(replace(replace(value, '&', '&amp;'), '<', '&lt;'), '>', '&gt;'),
                                 '"', '&quot;'), '''', '&#39;');
      END IF;
      result := result || value;
    ELSE
      result := result || substring(rest FROM '\{\{\s*[A-Za-z0-9_]+\s*\}\}');
    END IF;
    known := false;
    rest := substr(rest, pos + length(substring(rest FROM '\{\{\s*[A-Za-z0-9_]+\s*\}\}')));
  END LOOP;
  RETURN result || rest;
END
$$;

COMMENT ON FUNCTION "Job_FillMergeFields"(text, jsonb, boolean) IS
  'Fills {{Field}} merge fields from a job''s fields, HTML-escaping the values of an HTML message.';

-- ===========================================================================
-- The engine
-- ===========================================================================

-- Where a job in a status goes: the target of the first condition, in
-- order, that leads elsewhere; the status itself when none does.
CREATE OR REPLACE FUNCTION "Job_StatusTarget"(
  "JobID" bigint,
  "JobStatusID" integer,
  "Debug" boolean DEFAULT false)
RETURNS integer
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  c record;
  held boolean;
  target integer;
BEGIN
  PERFORM public."sa_RequireLogin"();
  FOR c IN
    SELECT k."JobStatusConditionID", k."ConditionSource", k."ValueExpr", k."Value",
           k."PassedStatusID", k."FailedStatusID", f."ValueType"
    FROM public."LU_JobStatusCondition" k
    JOIN public."JobWorkflowFunction" f ON f."Kind" = 'condition' AND f."ProcedureName" = k."ConditionSource"
    WHERE k."JobStatusID" = "Job_StatusTarget"."JobStatusID"
    ORDER BY k."ConditionOrder", k."JobStatusConditionID"
  LOOP
    CONTINUE WHEN c."PassedStatusID" = "Job_StatusTarget"."JobStatusID"
              AND c."FailedStatusID" = "Job_StatusTarget"."JobStatusID";
    EXECUTE public."JobCondition_TestSql"(c."ConditionSource", c."ValueType")
      INTO held USING "Job_StatusTarget"."JobID", c."ValueExpr", c."Value";
    target := CASE WHEN held THEN c."PassedStatusID" ELSE c."FailedStatusID" END;
    IF "Job_StatusTarget"."Debug" THEN
      RAISE NOTICE 'Job %: condition % (% % %) %, leads to status %', "Job_StatusTarget"."JobID",
        c."JobStatusConditionID", c."ConditionSource", c."ValueExpr", c."Value",
        CASE WHEN held THEN 'holds' ELSE 'does not hold' END, target;
    END IF;
    IF target <> "Job_StatusTarget"."JobStatusID" THEN
      RETURN target;
    END IF;
  END LOOP;
  RETURN "Job_StatusTarget"."JobStatusID";
END
$$;

COMMENT ON FUNCTION "Job_StatusTarget"(bigint, integer, boolean) IS
  'The status a job''s conditions lead it to from a status; that status when none leads elsewhere.';

-- Queues the notifications and reports of a status a job has entered. Runs
-- with the rights of its caller: the engine's, when the engine calls it.
CREATE OR REPLACE FUNCTION "Job_QueueStatusMessages"(
  "JobID" bigint,
  "JobStatusID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  n record;
  fields jsonb;
  notification_id bigint;
  client integer;
  recipient record;
  attachment record;
BEGIN
  PERFORM public."sa_RequireLogin"();
  FOR n IN
    SELECT * FROM public."LU_JobStatusNotification" x
    WHERE x."JobStatusID" = "Job_QueueStatusMessages"."JobStatusID" AND NOT x."InActive"
    ORDER BY x."JobStatusNotificationID"
  LOOP
    IF NOT public."JobWorkflow_IsRegistered"('recipients', n."NotificationSource")
       OR (n."NotificationAttachments" IS NOT NULL
           AND NOT public."JobWorkflow_IsRegistered"('attachments', n."NotificationAttachments")) THEN
      RAISE EXCEPTION 'The notification % of job status % names a source that is no longer registered.',
        n."JobStatusNotificationID", n."JobStatusID" USING ERRCODE = '42883';
    END IF;
    IF fields IS NULL THEN
      fields := public."Job_MergeFields"("Job_QueueStatusMessages"."JobID");
      SELECT j."ClientCompanyID" INTO client FROM public."Job" j WHERE j."JobID" = "Job_QueueStatusMessages"."JobID";
    END IF;
    notification_id := public."sa_GetNextID"('JobNotification');
    INSERT INTO public."JobNotification" ("JobNotificationID", "JobID", "CompanyID", "NotificationSubject",
                                         "NotificationMessage", "JobStatusID", "JobStatusNotificationID",
                                         "RecipientField", "HTMLMail", "QueuedDate")
    VALUES (notification_id, "Job_QueueStatusMessages"."JobID", client,
            -- A subject is one header line: no line breaks reach the mail.
            left(regexp_replace(public."Job_FillMergeFields"(n."NotificationSubject", fields, false),
                                '[\r\n]+', ' ', 'g'), 500),
            public."Job_FillMergeFields"(n."NotificationMessage", fields, n."HTMLMail"),
            n."JobStatusID", n."JobStatusNotificationID", n."RecipientField", n."HTMLMail", localtimestamp);
    FOR recipient IN EXECUTE format('SELECT * FROM public.%I($1)', n."NotificationSource")
      USING "Job_QueueStatusMessages"."JobID"
    LOOP
      INSERT INTO public."JobNotificationRecipient" ("JobNotificationRecipientID", "JobNotificationID",
                                                    "CompanyContactID", "ContactName", "EmailAddress")
      VALUES (public."sa_GetNextID"('JobNotificationRecipient'), notification_id, recipient."CompanyContactID",
              left(recipient."ContactName", 101), left(recipient."EmailAddress", 100));
    END LOOP;
    IF n."NotificationAttachments" IS NOT NULL THEN
      FOR attachment IN EXECUTE format('SELECT * FROM public.%I($1)', n."NotificationAttachments")
        USING "Job_QueueStatusMessages"."JobID"
      LOOP
        INSERT INTO public."JobNotificationAttachment" ("JobNotificationAttachmentID", "JobNotificationID",
                                                       "DocumentID")
        VALUES (public."sa_GetNextID"('JobNotificationAttachment'), notification_id, attachment."DocumentID");
      END LOOP;
    END IF;
  END LOOP;

  INSERT INTO public."JobStatusReportRun" ("JobID", "JobStatusID", "ReportID", "DocumentCategoryID")
  SELECT "Job_QueueStatusMessages"."JobID", r."JobStatusID", r."ReportID", r."DocumentCategoryID"
  FROM public."LU_JobStatusReport" r
  WHERE r."JobStatusID" = "Job_QueueStatusMessages"."JobStatusID"
  ORDER BY r."JobStatusReportID";
END
$$;

COMMENT ON FUNCTION "Job_QueueStatusMessages"(bigint, integer) IS
  'Queues the notifications (merge fields filled) and reports of a status a job has entered.';

-- Runs a status's registered enter or exit procedure for a job.
CREATE OR REPLACE FUNCTION "Job_RunStatusProc"(
  "Kind" varchar,
  "ProcedureName" varchar,
  "JobID" bigint,
  "JobStatusID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF "Job_RunStatusProc"."ProcedureName" IS NULL THEN
    RETURN;
  END IF;
  IF "Job_RunStatusProc"."Kind" NOT IN ('enter', 'exit')
     OR NOT public."JobWorkflow_IsRegistered"("Job_RunStatusProc"."Kind", "Job_RunStatusProc"."ProcedureName") THEN
    RAISE EXCEPTION '"%" is not a registered % procedure.', "Job_RunStatusProc"."ProcedureName",
      "Job_RunStatusProc"."Kind" USING ERRCODE = '42883';
  END IF;
  EXECUTE format('SELECT public.%I($1, $2)', "Job_RunStatusProc"."ProcedureName")
    USING "Job_RunStatusProc"."JobID", "Job_RunStatusProc"."JobStatusID";
END
$$;

COMMENT ON FUNCTION "Job_RunStatusProc"(varchar, varchar, bigint, integer) IS
  'Runs a registered enter or exit procedure of a status for a job.';

-- Moves a job as its status's conditions say, after the job's commit (the
-- job form's save and refresh) and from the periodic update. The job's row
-- is locked first, so two sessions never move one job twice: the second
-- waits and then finds the job's new status. NoWait skips a job another
-- session holds (a job being edited is checked again after its save).
-- Moves stop at a status the job has already passed through in this call,
-- or after ten moves; the history row of the last move says why.
CREATE OR REPLACE FUNCTION "Job_CheckStatusChange"(
  "JobID" bigint,
  "Debug" boolean DEFAULT false,
  "NoWait" boolean DEFAULT false,
  "Moves" INOUT integer DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  max_moves constant integer := 10;
  current_status integer;
  target integer;
  visited integer[];
  from_status record;
  to_status record;
  note text;
BEGIN
  PERFORM public."sa_RequireLogin"();
  "Job_CheckStatusChange"."Moves" := 0;
  IF "Job_CheckStatusChange"."NoWait" THEN
    SELECT j."JobStatusID" INTO current_status FROM public."Job" j
    WHERE j."JobID" = "Job_CheckStatusChange"."JobID" FOR UPDATE SKIP LOCKED;
  ELSE
    SELECT j."JobStatusID" INTO current_status FROM public."Job" j
    WHERE j."JobID" = "Job_CheckStatusChange"."JobID" FOR UPDATE;
  END IF;
  IF current_status IS NULL THEN
    RETURN;
  END IF;
  visited := ARRAY[current_status];
  LOOP
    target := public."Job_StatusTarget"("Job_CheckStatusChange"."JobID", current_status,
                                        "Job_CheckStatusChange"."Debug");
    EXIT WHEN target = current_status;
    SELECT * INTO from_status FROM public."LU_JobStatus" s WHERE s."JobStatusID" = current_status;
    SELECT * INTO to_status FROM public."LU_JobStatus" s WHERE s."JobStatusID" = target;
    note := NULL;
    IF target = ANY (visited) THEN
      note := format('Status changes stopped: the conditions of "%s" lead back to "%s".',
                     to_status."JobStatusDescription", from_status."JobStatusDescription");
    ELSIF "Job_CheckStatusChange"."Moves" + 1 >= max_moves THEN
      note := format('Status changes stopped after %s moves in one check.', max_moves);
    END IF;

    PERFORM public."Job_RunStatusProc"('exit', from_status."ExitProc", "Job_CheckStatusChange"."JobID", current_status);
    PERFORM set_config('tavimor.job_status_note', coalesce(note, ''), true);
    UPDATE public."Job" j SET "JobStatusID" = target WHERE j."JobID" = "Job_CheckStatusChange"."JobID";
    PERFORM set_config('tavimor.job_status_note', '', true);
    PERFORM public."Job_RunStatusProc"('enter', to_status."EnterProc", "Job_CheckStatusChange"."JobID", target);
    PERFORM public."Job_QueueStatusMessages"("Job_CheckStatusChange"."JobID", target);
    "Job_CheckStatusChange"."Moves" := "Job_CheckStatusChange"."Moves" + 1;
    IF "Job_CheckStatusChange"."Debug" THEN
      RAISE NOTICE 'Job % moved from status % to %', "Job_CheckStatusChange"."JobID", current_status, target;
    END IF;
    current_status := target;
    EXIT WHEN note IS NOT NULL;
    visited := visited || target;
  END LOOP;
END
$$;

COMMENT ON FUNCTION "Job_CheckStatusChange"(bigint, boolean, boolean, integer) IS
  'Moves a job through the statuses its conditions lead to, with history, procedures, notifications and reports.';

-- The jobs of a status that its conditions move elsewhere, found a
-- condition at a time over all the status's jobs. A job is found when any
-- condition leads it elsewhere, which is when the engine moves it.
CREATE OR REPLACE FUNCTION "JobStatus_JobsToMove"(
  "JobStatusID" integer)
RETURNS SETOF bigint
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  c record;
  everyone boolean := false;
  tests text[] := '{}';
BEGIN
  PERFORM public."sa_RequireLogin"();
  FOR c IN
    SELECT k."ConditionSource", k."ValueExpr", k."Value", k."PassedStatusID", k."FailedStatusID", f."ValueType"
    FROM public."LU_JobStatusCondition" k
    JOIN public."JobWorkflowFunction" f ON f."Kind" = 'condition' AND f."ProcedureName" = k."ConditionSource"
    WHERE k."JobStatusID" = "JobStatus_JobsToMove"."JobStatusID"
  LOOP
    IF c."PassedStatusID" <> "JobStatus_JobsToMove"."JobStatusID"
       AND c."FailedStatusID" <> "JobStatus_JobsToMove"."JobStatusID" THEN
      everyone := true;
    ELSIF c."PassedStatusID" <> "JobStatus_JobsToMove"."JobStatusID" THEN
      RETURN QUERY EXECUTE format(
        'SELECT j."JobID" FROM public."Job" j WHERE j."JobStatusID" = $1
           AND public."JobCondition_Holds"(public.%I(j."JobID")::%s, $2, $3)',
        c."ConditionSource", public."JobWorkflow_SqlType"(c."ValueType"))
        USING "JobStatus_JobsToMove"."JobStatusID", c."ValueExpr", c."Value";
    ELSIF c."FailedStatusID" <> "JobStatus_JobsToMove"."JobStatusID" THEN
      RETURN QUERY EXECUTE format(
        'SELECT j."JobID" FROM public."Job" j WHERE j."JobStatusID" = $1
           AND NOT public."JobCondition_Holds"(public.%I(j."JobID")::%s, $2, $3)',
        c."ConditionSource", public."JobWorkflow_SqlType"(c."ValueType"))
        USING "JobStatus_JobsToMove"."JobStatusID", c."ValueExpr", c."Value";
    END IF;
  END LOOP;
  IF everyone THEN
    RETURN QUERY SELECT j."JobID" FROM public."Job" j WHERE j."JobStatusID" = "JobStatus_JobsToMove"."JobStatusID";
  END IF;
END
$$;

COMMENT ON FUNCTION "JobStatus_JobsToMove"(integer) IS
  'The jobs of a status whose conditions lead them elsewhere (a job may be listed more than once).';

-- The periodic update: every job of the statuses marked Monitor whose
-- conditions lead elsewhere is moved, each in a transaction of its own so
-- no job stays locked longer than its own move, and a job another session
-- holds is left for its own save. Run by the server agent as the owner
-- (CALL, outside a transaction block); no SET clause, so it may commit.
CREATE OR REPLACE PROCEDURE "Job_UpdateStatuses"(
  "Checked" INOUT integer DEFAULT NULL,
  "Moved" INOUT integer DEFAULT NULL)
LANGUAGE plpgsql
AS $$
DECLARE
  s record;
  job bigint;
  candidates bigint[];
  moves integer;
BEGIN
  PERFORM public."sa_RequireLogin"();
  "Checked" := 0;
  "Moved" := 0;
  FOR s IN
    SELECT x."JobStatusID" FROM public."LU_JobStatus" x
    WHERE x."MonitorForUpdate" AND NOT x."InActive"
      AND EXISTS (SELECT 1 FROM public."LU_JobStatusCondition" k WHERE k."JobStatusID" = x."JobStatusID")
    ORDER BY x."OrderNo", x."JobStatusID"
  LOOP
    SELECT coalesce(array_agg(DISTINCT m ORDER BY m), '{}') INTO candidates
    FROM public."JobStatus_JobsToMove"(s."JobStatusID") m;
    COMMIT;
    FOREACH job IN ARRAY candidates LOOP
      -- A move lost in a crash is made again by the next run (the job's
      -- conditions still lead it on), so its commit need not wait for the
      -- disk: thousands of moves are not thousands of flushes.
      PERFORM set_config('synchronous_commit', 'off', true);
      SELECT c."Moves" INTO moves FROM public."Job_CheckStatusChange"(job, false, true) c;
      "Checked" := "Checked" + 1;
      "Moved" := "Moved" + CASE WHEN moves > 0 THEN 1 ELSE 0 END;
      COMMIT;
    END LOOP;
  END LOOP;
END
$$;

COMMENT ON PROCEDURE "Job_UpdateStatuses"(integer, integer) IS
  'Moves every monitored job its conditions lead elsewhere, one job per transaction.';
