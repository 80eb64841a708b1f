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
  IF NOT (pg_catalog.pg_has_role(current_user,
         (SELECT o.relowner FROM pg_catalog.pg_class o WHERE o.oid = TG_RELID), 'USAGE')
       -- the server's writer in one of the owner's own sessions
       OR (current_user = 'tavimor_writer'
           AND pg_catalog.pg_has_role(session_user,
                 (SELECT o.relowner FROM pg_catalog.pg_class o WHERE o.oid = TG_RELID), 'USAGE'))) THEN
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

-- The comparison of a condition written out: Tested an expression of the
-- source's SQL type, the value the parameter $3. The operator picks one of
-- ten fixed texts.
CREATE OR REPLACE FUNCTION "JobCondition_CompareSql"(
  "Tested" text,
  "SqlType" text,
  "ValueExpr" varchar)
RETURNS text
LANGUAGE plpgsql IMMUTABLE
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN format(CASE "JobCondition_CompareSql"."ValueExpr"
                  WHEN '<' THEN '%1$s < $3::%2$s'
                  WHEN '<=' THEN '%1$s <= $3::%2$s'
                  WHEN '>' THEN '%1$s > $3::%2$s'
                  WHEN '>=' THEN '%1$s >= $3::%2$s'
                  WHEN '<>' THEN '%1$s <> $3::%2$s'
                  WHEN '=' THEN '%1$s = $3::%2$s'
                  WHEN 'IS' THEN '%1$s IS NULL'
                  WHEN 'IS NOT' THEN '%1$s IS NOT NULL'
                  WHEN 'LIKE' THEN '%1$s::text LIKE $3'
                  WHEN 'NOT LIKE' THEN '%1$s::text NOT LIKE $3' END,
                "JobCondition_CompareSql"."Tested", "JobCondition_CompareSql"."SqlType");
END
$$;

COMMENT ON FUNCTION "JobCondition_CompareSql"(text, text, varchar) IS
  'A condition''s comparison as SQL text over an expression, the value as $3.';

-- The column of "Job" a condition source reads, when its set form is the
-- plain read of one column that "sa_Define_ValueByKey" writes (checked
-- against the text it writes); null for any other source. Such a condition
-- can be tested on the jobs of a status where they are stored, read
-- through the status index, instead of through the source job by job.
CREATE OR REPLACE FUNCTION "JobCondition_JobColumn"(
  "ConditionSource" varchar)
RETURNS text
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  src text;
  quoted text;
  col text;
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT p.prosrc INTO src FROM pg_catalog.pg_proc p
  WHERE p.oid = pg_catalog.to_regprocedure(format('public.%I(bigint[])', "JobCondition_JobColumn"."ConditionSource"));
  quoted := (regexp_match(src, '^\s*SELECT public\."sa_RequireLogin"\(\);\s*SELECT t\."JobID", t\.("(?:[^"]|"")+"|[a-z_][a-z0-9_$]*) FROM public\."Job" t JOIN'))[1];
  IF quoted IS NULL THEN
    RETURN NULL;
  END IF;
  col := CASE WHEN left(quoted, 1) = '"' THEN replace(substr(quoted, 2, length(quoted) - 2), '""', '"') ELSE quoted END;
  IF src IS DISTINCT FROM format(E'\n  SELECT public."sa_RequireLogin"();\n' ||
                                 E'  SELECT t.%I, t.%I FROM %s t JOIN unnest(%I.%I) AS x(id) ON t.%I = x.id;\n',
                                 'JobID', col, 'public."Job"', "JobCondition_JobColumn"."ConditionSource", 'JobIDs',
                                 'JobID')
     OR NOT EXISTS (SELECT 1 FROM pg_catalog.pg_attribute a
                    WHERE a.attrelid = 'public."Job"'::regclass AND a.attname = col AND a.attnum > 0
                      AND NOT a.attisdropped) THEN
    RETURN NULL;
  END IF;
  RETURN col;
END
$$;

COMMENT ON FUNCTION "JobCondition_JobColumn"(varchar) IS
  'The column of a job a condition source plainly reads, or null.';

-- The statement testing a condition on many jobs at once: $1 the jobs'
-- keys, $3 the value; rows of each job's place in $1 ("o") and whether the
-- condition holds. The source's set form (its name over bigint[]) reads
-- all the jobs in one go when it has one; otherwise it is called a job at a
-- time. The comparisons are "JobCondition_Holds"'s, written into the
-- statement: the operator picks one of ten fixed texts, the source's name
-- is quoted, the value is a parameter.
CREATE OR REPLACE FUNCTION "JobCondition_SetTestSql"(
  "ConditionSource" varchar,
  "ValueType" varchar,
  "ValueExpr" varchar)
RETURNS text
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  sql_type text;
  set_form boolean;
  tested text;
BEGIN
  PERFORM public."sa_RequireLogin"();
  sql_type := public."JobWorkflow_SqlType"("JobCondition_SetTestSql"."ValueType");
  set_form := pg_catalog.to_regprocedure(format('public.%I(bigint[])', "JobCondition_SetTestSql"."ConditionSource"))
              IS NOT NULL;
  tested := CASE WHEN set_form THEN format('(s."Value")::%s', sql_type)
                 ELSE format('(public.%I(p.id))::%s', "JobCondition_SetTestSql"."ConditionSource", sql_type) END;
  RETURN format('SELECT p.o, coalesce(%s, false) AS holds FROM unnest($1::bigint[]) WITH ORDINALITY p(id, o)%s OFFSET 0',
                public."JobCondition_CompareSql"(tested, sql_type, "JobCondition_SetTestSql"."ValueExpr"),
                CASE WHEN set_form
                     THEN format(' LEFT JOIN public.%I($1::bigint[]) s ON s."JobID" = p.id',
                                 "JobCondition_SetTestSql"."ConditionSource")
                     ELSE '' END);
END
$$;

COMMENT ON FUNCTION "JobCondition_SetTestSql"(varchar, varchar, varchar) IS
  'The statement testing a registered condition for many jobs at once.';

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
  ELSIF NEW."ValueExpr" IN ('LIKE', 'NOT LIKE') THEN
    -- A backslash escapes the character after it; a pattern ending in one
    -- that escapes nothing fails every job it is tested on.
    IF NEW."Value" ~ '(^|[^\\])(\\\\)*\\$' THEN
      RAISE EXCEPTION 'The value "%" ends with a backslash, which escapes the character after it; write two backslashes to compare with a backslash itself.',
        NEW."Value" USING ERRCODE = '22025';
    END IF;
  ELSE
    -- The value must read as the source's type now, not when a job is tested.
    BEGIN
      CASE value_type
        WHEN 'number' THEN
          -- NaN and infinities read as numbers but compare above every one.
          IF NOT abs(NEW."Value"::numeric) < 'Infinity' THEN
            RAISE EXCEPTION USING ERRCODE = '22P02';
          END IF;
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
-- tavimor.job_status_note; a change from the job form has no note. Written
-- once per statement from its rows, so moving many jobs at once costs one
-- insert rather than one a job.
CREATE OR REPLACE FUNCTION "Job_WriteStatusHistory"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  who bigint;
  note text := nullif(current_setting('tavimor.job_status_note', true), '');
BEGIN
  who := public."sa_SessionUserID"();
  IF TG_OP = 'INSERT' THEN
    INSERT INTO public."JobStatusHistory" ("JobID", "JobStatusID", "FromJobStatusID", "UserID", "Note")
    SELECT n."JobID", n."JobStatusID", NULL, who, note FROM new_jobs n
    WHERE n."JobStatusID" IS NOT NULL;
  ELSE
    INSERT INTO public."JobStatusHistory" ("JobID", "JobStatusID", "FromJobStatusID", "UserID", "Note")
    SELECT n."JobID", n."JobStatusID", o."JobStatusID", who, note
    FROM new_jobs n JOIN old_jobs o ON o."JobID" = n."JobID"
    WHERE n."JobStatusID" IS DISTINCT FROM o."JobStatusID";
  END IF;
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "Job_WriteStatusHistory"() IS 'Writes a status history row for every status a job takes.';

CREATE OR REPLACE TRIGGER "Job_StatusHistoryOnInsert"
AFTER INSERT ON "Job"
REFERENCING NEW TABLE AS new_jobs
FOR EACH STATEMENT EXECUTE FUNCTION "Job_WriteStatusHistory"();

CREATE OR REPLACE TRIGGER "Job_StatusHistory"
AFTER UPDATE ON "Job"
REFERENCING OLD TABLE AS old_jobs NEW TABLE AS new_jobs
FOR EACH STATEMENT EXECUTE FUNCTION "Job_WriteStatusHistory"();

-- A status a user sets by hand (the job form's status box) is entered as
-- the workflow enters one: its notifications and reports are queued, with
-- the user's change. The workflow's own moves queue theirs themselves and
-- say so through the transaction's setting tavimor.job_status_by_workflow;
-- a change with no user logged in (the database tool's scripts) queues none.
CREATE OR REPLACE FUNCTION "Job_QueueStatusMessagesByHand"()
RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  g record;
BEGIN
  IF current_setting('tavimor.job_status_by_workflow', true) = 'on' OR public."sa_SessionUserID"() IS NULL THEN
    RETURN NULL;
  END IF;
  FOR g IN
    SELECT n."JobStatusID" AS status, array_agg(n."JobID" ORDER BY n."JobID") AS jobs
    FROM new_jobs n JOIN old_jobs o ON o."JobID" = n."JobID"
    WHERE n."JobStatusID" IS DISTINCT FROM o."JobStatusID" AND n."JobStatusID" IS NOT NULL
    GROUP BY n."JobStatusID" ORDER BY n."JobStatusID"
  LOOP
    PERFORM public."Job_QueueStatusMessagesOf"(g.jobs, g.status);
  END LOOP;
  RETURN NULL;
END
$$;

COMMENT ON FUNCTION "Job_QueueStatusMessagesByHand"() IS
  'Queues the notifications and reports of a status a user set by hand, as the workflow does on a move.';

CREATE OR REPLACE TRIGGER "Job_StatusMessagesByHand"
AFTER UPDATE ON "Job"
REFERENCING OLD TABLE AS old_jobs NEW TABLE AS new_jobs
FOR EACH STATEMENT EXECUTE FUNCTION "Job_QueueStatusMessagesByHand"();

-- ===========================================================================
-- Merge fields
-- ===========================================================================

-- The fields of jobs by name, as notifications merge them: "{{" + name +
-- "}}". Every job's fields have the same names: each column of the job (the
-- merge fields the set-up offers) and the names its keys stand for. "Keys"
-- narrows them to those a text uses when there are many jobs (their whole
-- rows cost more than the rest of their notifications); a few jobs, or null
-- keys, get them all, read by a statement planned once per session: for a
-- job or two, planning a statement fitted to the keys costs many times what
-- reading whole rows does.
CREATE OR REPLACE FUNCTION "Job_MergeFieldsOf"(
  "JobIDs" bigint[],
  "Keys" text[] DEFAULT NULL)
RETURNS TABLE ("JobID" bigint, "Fields" jsonb)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
-- The few jobs' statement is planned once for any keys; planned for each
-- call's keys it would cost as much as the statement fitted to them.
SET plan_cache_mode = force_generic_plan
AS $$
DECLARE
  -- Fixed texts: the names the keys stand for, and how each is read.
  names constant text[] := ARRAY['JobStatus', 'JobType', 'JobPriority', 'ClientName', 'SiteName', 'IssuedToName',
                                 'ControllerName', 'ReceivedDate', 'RequiredDate', 'CompletedDate'];
  reads constant text[] := ARRAY['s."JobStatusDescription"', 't."JobTypeDesc"', 'p."JobPriorityDesc"',
                                 'cc."CompanyName"', 'si."SiteName"', 'ic."CompanyName"',
                                 'concat_ws('' '', ct."FirstName", ct."LastName")',
                                 'to_char(j."ReceivedDate", ''DD/MM/YYYY HH24:MI'')',
                                 'to_char(j."RequiredDate", ''DD/MM/YYYY HH24:MI'')',
                                 'to_char(j."CompletedDate", ''DD/MM/YYYY HH24:MI'')'];
  few constant integer := 20;
  fields text;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF "Job_MergeFieldsOf"."Keys" IS NULL OR cardinality("Job_MergeFieldsOf"."JobIDs") <= few THEN
    -- The names and reads of the two arrays above, written out.
    RETURN QUERY
    SELECT j."JobID"::bigint,
           to_jsonb(j) || jsonb_build_object(
             'JobStatus', s."JobStatusDescription", 'JobType', t."JobTypeDesc", 'JobPriority', p."JobPriorityDesc",
             'ClientName', cc."CompanyName", 'SiteName', si."SiteName", 'IssuedToName', ic."CompanyName",
             'ControllerName', concat_ws(' ', ct."FirstName", ct."LastName"),
             'ReceivedDate', to_char(j."ReceivedDate", 'DD/MM/YYYY HH24:MI'),
             'RequiredDate', to_char(j."RequiredDate", 'DD/MM/YYYY HH24:MI'),
             'CompletedDate', to_char(j."CompletedDate", 'DD/MM/YYYY HH24:MI'))
    FROM public."Job" j
    JOIN public."LU_JobStatus" s ON s."JobStatusID" = j."JobStatusID"
    LEFT JOIN public."LU_JobType" t ON t."JobTypeID" = j."JobTypeID"
    LEFT JOIN public."LU_JobPriority" p ON p."JobPriorityID" = j."JobPriorityID"
    LEFT JOIN public."Company" cc ON cc."CompanyID" = j."ClientCompanyID"
    LEFT JOIN public."Company" ic ON ic."CompanyID" = j."IssuedToCompanyID"
    LEFT JOIN public."Site" si ON si."SiteID" = j."SiteID"
    LEFT JOIN public."CompanyContact" ct ON ct."CompanyContactID" = j."ControlledBy"
    WHERE j."JobID" = ANY ("Job_MergeFieldsOf"."JobIDs");
    RETURN;
  END IF;
  -- A name of the job's own columns is read from its column; any other
  -- name is none of the job's fields and is left out.
  fields := format('jsonb_build_object(%s)',
                   (SELECT coalesce(string_agg(format('%L, %s', k.key,
                                                      coalesce(reads[array_position(names, k.key)],
                                                               format('j.%I', k.key))), ', '), '')
                    FROM (SELECT DISTINCT x.key FROM unnest("Job_MergeFieldsOf"."Keys") x(key)) k
                    WHERE k.key = ANY (names)
                       OR EXISTS (SELECT 1 FROM pg_catalog.pg_attribute a
                                  WHERE a.attrelid = 'public."Job"'::regclass AND a.attname = k.key
                                    AND a.attnum > 0 AND NOT a.attisdropped)));
  RETURN QUERY EXECUTE format(
    'SELECT j."JobID"::bigint, %s
     FROM public."Job" j
     JOIN public."LU_JobStatus" s ON s."JobStatusID" = j."JobStatusID"
     LEFT JOIN public."LU_JobType" t ON t."JobTypeID" = j."JobTypeID"
     LEFT JOIN public."LU_JobPriority" p ON p."JobPriorityID" = j."JobPriorityID"
     LEFT JOIN public."Company" cc ON cc."CompanyID" = j."ClientCompanyID"
     LEFT JOIN public."Company" ic ON ic."CompanyID" = j."IssuedToCompanyID"
     LEFT JOIN public."Site" si ON si."SiteID" = j."SiteID"
     LEFT JOIN public."CompanyContact" ct ON ct."CompanyContactID" = j."ControlledBy"
     WHERE j."JobID" = ANY ($1)', fields)
    USING "Job_MergeFieldsOf"."JobIDs";
END
$$;

COMMENT ON FUNCTION "Job_MergeFieldsOf"(bigint[], text[]) IS 'The merge fields of jobs by name, all or some.';

CREATE OR REPLACE FUNCTION "Job_MergeFields"(
  "JobID" bigint)
RETURNS jsonb
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN (SELECT m."Fields" FROM public."Job_MergeFieldsOf"(ARRAY["Job_MergeFields"."JobID"]) m);
END
$$;

COMMENT ON FUNCTION "Job_MergeFields"(bigint) IS 'The merge fields of a job by name.';

-- A text with merge fields, cut where its fields go: "Literals"[i] comes
-- before the value of the field "Keys"[i] (its name as the fields spell
-- it; names are compared without regard to case). An unknown name stays as
-- written, in the text; the last key is null. Every job's fields have the
-- same names, so a text is cut once for any number of jobs.
CREATE OR REPLACE FUNCTION "Job_MergeTemplate"(
  "Text" text,
  "Fields" jsonb,
  "Literals" OUT text[],
  "Keys" OUT text[])
LANGUAGE plpgsql IMMUTABLE
AS $$
DECLARE
  rest text := coalesce("Job_MergeTemplate"."Text", '');
  literal text := '';
  found text[];
  placeholder text;
  pos integer;
  key text;
BEGIN
  PERFORM public."sa_RequireLogin"();
  "Job_MergeTemplate"."Literals" := '{}';
  "Job_MergeTemplate"."Keys" := '{}';
  LOOP
    found := regexp_match(rest, '\{\{\s*([A-Za-z0-9_]+)\s*\}\}');
    EXIT WHEN found IS NULL;
    placeholder := substring(rest FROM '\{\{\s*[A-Za-z0-9_]+\s*\}\}');
    pos := strpos(rest, placeholder);
    -- Most texts spell a name as the fields do.
    key := CASE WHEN "Job_MergeTemplate"."Fields" ? found[1] THEN found[1] END;
    IF key IS NULL THEN
      SELECT e.key INTO key
      FROM jsonb_object_keys("Job_MergeTemplate"."Fields") e(key) WHERE lower(e.key) = lower(found[1]) LIMIT 1;
    END IF;
    literal := literal || left(rest, pos - 1);
    IF key IS NOT NULL THEN
      "Job_MergeTemplate"."Literals" := "Job_MergeTemplate"."Literals" || literal;
      "Job_MergeTemplate"."Keys" := "Job_MergeTemplate"."Keys" || key;
      literal := '';
    ELSE
      literal := literal || placeholder;
    END IF;
    rest := substr(rest, pos + length(placeholder));
  END LOOP;
  "Job_MergeTemplate"."Literals" := "Job_MergeTemplate"."Literals" || (literal || rest);
  "Job_MergeTemplate"."Keys" := "Job_MergeTemplate"."Keys" || NULL::text;
END
$$;

COMMENT ON FUNCTION "Job_MergeTemplate"(text, jsonb) IS
  'A text with merge fields cut into its literal parts and the names of the fields between them.';

-- A text cut by "Job_MergeTemplate" with a job's values put in, HTML-escaped
-- for an HTML message.
CREATE OR REPLACE FUNCTION "Job_FillMergeTemplate"(
  "Literals" text[],
  "Keys" text[],
  "Fields" jsonb,
  "Html" boolean)
RETURNS text
LANGUAGE sql IMMUTABLE
AS $$
  SELECT public."sa_RequireLogin"();
  SELECT string_agg(x.literal || coalesce(CASE WHEN "Html"
                                               THEN replace(replace(replace(replace(replace("Fields" ->> x.key,
                                                      '&', '&amp;'), '<', '&lt;'), '>', '&gt;'), '"', '&quot;'),
                                                      '''', '&#39;')
                                               ELSE "Fields" ->> x.key END, ''),
                    '' ORDER BY x.n)
  FROM unnest("Literals", "Keys") WITH ORDINALITY x(literal, key, n);
$$;

COMMENT ON FUNCTION "Job_FillMergeTemplate"(text[], text[], jsonb, boolean) IS
  'A job''s values put into a text cut by "Job_MergeTemplate".';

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
  cut record;
BEGIN
  PERFORM public."sa_RequireLogin"();
  cut := public."Job_MergeTemplate"("Job_FillMergeFields"."Text", "Job_FillMergeFields"."Fields");
  RETURN public."Job_FillMergeTemplate"(cut."Literals", cut."Keys", "Job_FillMergeFields"."Fields",
                                        "Job_FillMergeFields"."Html");
END
$$;

COMMENT ON FUNCTION "Job_FillMergeFields"(text, jsonb, boolean) IS
  'Fills {{Field}} merge fields from a job''s fields, HTML-escaping the values of an HTML message.';

-- ===========================================================================
-- The engine
-- ===========================================================================

-- Records a condition that failed for a job, or a move that failed on its
-- way (condition null), against the status the job was in; once, however
-- often it fails. The caller's
-- rights apply: the workflow's engine, which runs as the owner.
CREATE OR REPLACE FUNCTION "JobStatusCondition_LogError"(
  "JobID" bigint,
  "JobStatusID" integer,
  "JobStatusConditionID" bigint,
  "Message" text)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
#variable_conflict use_column
BEGIN
  PERFORM public."sa_RequireLogin"();
  INSERT INTO public."JobStatusConditionError" ("JobID", "JobStatusID", "JobStatusConditionID", "Message")
  VALUES ("JobStatusCondition_LogError"."JobID", "JobStatusCondition_LogError"."JobStatusID",
          "JobStatusCondition_LogError"."JobStatusConditionID",
          left(coalesce("JobStatusCondition_LogError"."Message", ''), 1000))
  ON CONFLICT ("JobID", "JobStatusID", (coalesce("JobStatusConditionID", 0)))
  DO UPDATE SET "ErrorDate" = localtimestamp, "Message" = excluded."Message";
END
$$;

COMMENT ON FUNCTION "JobStatusCondition_LogError"(bigint, integer, bigint, text) IS
  'Records a condition (or a move) that failed for a job in a status.';

-- Where a job in a status goes: the target of the first condition, in
-- order, that leads elsewhere; the status itself when none does. A
-- condition that fails for the job is recorded, and the answer is null: the
-- job stays where it is.
CREATE OR REPLACE FUNCTION "Job_StatusTarget"(
  "JobID" bigint,
  "JobStatusID" integer,
  "Debug" boolean DEFAULT false)
RETURNS integer
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  c record;
  held boolean;
  target integer;
  tested bigint;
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
    tested := c."JobStatusConditionID";
    BEGIN
      EXECUTE public."JobCondition_TestSql"(c."ConditionSource", c."ValueType")
        INTO held USING "Job_StatusTarget"."JobID", c."ValueExpr", c."Value";
    EXCEPTION WHEN OTHERS THEN
      PERFORM public."JobStatusCondition_LogError"("Job_StatusTarget"."JobID", "Job_StatusTarget"."JobStatusID",
                                                   tested, SQLERRM);
      RETURN NULL;
    END;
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
  'The status a job''s conditions lead it to from a status; that status when none leads elsewhere; null when one fails.';

-- Queues the notifications and reports of a status jobs have entered, for
-- all the jobs at once: each text is cut once and filled for every job, the
-- keys come from the names' sequences in one go. Runs with the rights of its
-- caller: the engine's, when the engine calls it.
-- The sequence a key name takes its keys from, when it has its own one
-- ("sa_GetNextID" makes it at the name's first key, and drops it when the
-- key is set by hand); null otherwise.
CREATE OR REPLACE FUNCTION "JobNotification_KeySequence"(
  "IDName" varchar)
RETURNS regclass
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN (SELECT n."IDSequence" FROM public."sa_NextID" n
          WHERE n."IDName" = "JobNotification_KeySequence"."IDName"
            AND n."IDSequence" = to_regclass(public."sa_NextID_Sequence"("JobNotification_KeySequence"."IDName")));
END
$$;

COMMENT ON FUNCTION "JobNotification_KeySequence"(varchar) IS
  'The own sequence of a key name, once it has one.';

CREATE OR REPLACE FUNCTION "Job_QueueStatusMessagesOf"(
  "JobIDs" bigint[],
  "JobStatusID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
-- Its statements join the jobs by key whatever their number, so one plan
-- serves every call: planning them again for each job's move would cost
-- more than running them.
SET plan_cache_mode = force_generic_plan
AS $$
DECLARE
  n record;
  sample jsonb;
  subject record;
  message record;
  notifications bigint[];
  notification_keys regclass;
  recipient_keys regclass;
  attachment_keys regclass;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF cardinality("Job_QueueStatusMessagesOf"."JobIDs") IS NOT DISTINCT FROM 0 OR "Job_QueueStatusMessagesOf"."JobIDs" IS NULL THEN
    RETURN;
  END IF;
  FOR n IN
    SELECT * FROM public."LU_JobStatusNotification" x
    WHERE x."JobStatusID" = "Job_QueueStatusMessagesOf"."JobStatusID" AND NOT x."InActive"
    ORDER BY x."JobStatusNotificationID"
  LOOP
    IF NOT public."JobWorkflow_IsRegistered"('recipients', n."NotificationSource")
       OR (n."NotificationAttachments" IS NOT NULL
           AND NOT public."JobWorkflow_IsRegistered"('attachments', n."NotificationAttachments")) THEN
      RAISE EXCEPTION 'The notification % of job status % names a source that is no longer registered.',
        n."JobStatusNotificationID", n."JobStatusID" USING ERRCODE = '42883';
    END IF;
    IF sample IS NULL THEN
      sample := public."Job_MergeFields"("Job_QueueStatusMessagesOf"."JobIDs"[1]);
    END IF;
    subject := public."Job_MergeTemplate"(n."NotificationSubject", sample);
    message := public."Job_MergeTemplate"(n."NotificationMessage", sample);
    -- Keys come straight from each name's own sequence, as "sa_GetNextID"
    -- takes them, once the name has one; until then from "sa_GetNextID",
    -- which makes it (so a name without one is looked up again).
    IF notification_keys IS NULL THEN
      notification_keys := public."JobNotification_KeySequence"('JobNotification');
    END IF;
    IF recipient_keys IS NULL THEN
      recipient_keys := public."JobNotification_KeySequence"('JobNotificationRecipient');
    END IF;
    IF attachment_keys IS NULL AND n."NotificationAttachments" IS NOT NULL THEN
      attachment_keys := public."JobNotification_KeySequence"('JobNotificationAttachment');
    END IF;

    -- The first job's fields are those the texts were cut with: a job
    -- moved alone is read once.
    WITH fields AS (
      SELECT "Job_QueueStatusMessagesOf"."JobIDs"[1] AS id, sample AS "Fields"
      WHERE sample IS NOT NULL
      UNION ALL
      SELECT m."JobID", m."Fields"
      FROM public."Job_MergeFieldsOf"("Job_QueueStatusMessagesOf"."JobIDs"[2:], subject."Keys" || message."Keys") m
      WHERE m."JobID" <> "Job_QueueStatusMessagesOf"."JobIDs"[1]),
    jobs AS (
      SELECT u.id, u.o, f."Fields", j."ClientCompanyID"
      FROM unnest("Job_QueueStatusMessagesOf"."JobIDs") WITH ORDINALITY u(id, o)
      JOIN fields f ON f.id = u.id
      JOIN public."Job" j ON j."JobID" = u.id
      ORDER BY u.o),
    queued AS (
      INSERT INTO public."JobNotification" ("JobNotificationID", "JobID", "CompanyID", "NotificationSubject",
                                           "NotificationMessage", "JobStatusID", "JobStatusNotificationID",
                                           "RecipientField", "HTMLMail", "QueuedDate")
      SELECT CASE WHEN notification_keys IS NULL THEN public."sa_GetNextID"('JobNotification')
                  ELSE nextval(notification_keys) END,
             jobs.id, jobs."ClientCompanyID",
             -- A subject is one header line: no line breaks reach the mail.
             -- The texts are filled as "Job_FillMergeTemplate" fills them,
             -- written out here: a call a job would cost more than the rest.
             left(regexp_replace((SELECT string_agg(x.literal || coalesce(jobs."Fields" ->> x.key, ''), '' ORDER BY x.n)
                                  FROM unnest(subject."Literals", subject."Keys") WITH ORDINALITY x(literal, key, n)),
                                 '[\r\n]+', ' ', 'g'), 500),
             (SELECT string_agg(x.literal || coalesce(CASE WHEN n."HTMLMail"
                                                           THEN replace(replace(replace(replace(replace(
                                                                  jobs."Fields" ->> x.key, '&', '&amp;'), '<', '&lt;'),
                                                                  '>', '&gt;'), '"', '&quot;'), '''', '&#39;')
                                                           ELSE jobs."Fields" ->> x.key END, ''), '' ORDER BY x.n)
              FROM unnest(message."Literals", message."Keys") WITH ORDINALITY x(literal, key, n)),
             n."JobStatusID", n."JobStatusNotificationID", n."RecipientField", n."HTMLMail", localtimestamp
      FROM jobs
      RETURNING "JobNotificationID")
    SELECT array_agg(q."JobNotificationID" ORDER BY q."JobNotificationID") INTO notifications FROM queued q;

    EXECUTE format(
      'INSERT INTO public."JobNotificationRecipient" ("JobNotificationRecipientID", "JobNotificationID",
                                                    "CompanyContactID", "ContactName", "EmailAddress")
       SELECT CASE WHEN $2::regclass IS NULL THEN public."sa_GetNextID"(''JobNotificationRecipient'')
                   ELSE nextval($2::regclass) END, q."JobNotificationID", r."CompanyContactID",
              left(r."ContactName", 101), left(r."EmailAddress", 100)
       FROM (SELECT x."JobNotificationID", x."JobID" FROM public."JobNotification" x
             WHERE x."JobNotificationID" = ANY ($1) ORDER BY x."JobNotificationID") q,
            LATERAL public.%I(q."JobID") r',
      n."NotificationSource") USING notifications, recipient_keys;
    IF n."NotificationAttachments" IS NOT NULL THEN
      EXECUTE format(
        'INSERT INTO public."JobNotificationAttachment" ("JobNotificationAttachmentID", "JobNotificationID", "DocumentID")
         SELECT CASE WHEN $2::regclass IS NULL THEN public."sa_GetNextID"(''JobNotificationAttachment'')
                     ELSE nextval($2::regclass) END, q."JobNotificationID", a."DocumentID"
         FROM (SELECT x."JobNotificationID", x."JobID" FROM public."JobNotification" x
               WHERE x."JobNotificationID" = ANY ($1) ORDER BY x."JobNotificationID") q,
              LATERAL public.%I(q."JobID") a',
        n."NotificationAttachments") USING notifications, attachment_keys;
    END IF;
  END LOOP;

  -- Most statuses file no report: an insert of no rows still runs the
  -- table's statement triggers.
  IF EXISTS (SELECT 1 FROM public."LU_JobStatusReport" r
             WHERE r."JobStatusID" = "Job_QueueStatusMessagesOf"."JobStatusID") THEN
    INSERT INTO public."JobStatusReportRun" ("JobID", "JobStatusID", "ReportID", "DocumentCategoryID")
    SELECT u.id, r."JobStatusID", r."ReportID", r."DocumentCategoryID"
    FROM unnest("Job_QueueStatusMessagesOf"."JobIDs") WITH ORDINALITY u(id, o)
    CROSS JOIN public."LU_JobStatusReport" r
    WHERE r."JobStatusID" = "Job_QueueStatusMessagesOf"."JobStatusID"
    ORDER BY u.o, r."JobStatusReportID";
  END IF;
END
$$;

COMMENT ON FUNCTION "Job_QueueStatusMessagesOf"(bigint[], integer) IS
  'Queues the notifications (merge fields filled) and reports of a status many jobs have entered.';

-- Queues the notifications and reports of a status a job has entered.
CREATE OR REPLACE FUNCTION "Job_QueueStatusMessages"(
  "JobID" bigint,
  "JobStatusID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  PERFORM public."Job_QueueStatusMessagesOf"(ARRAY["Job_QueueStatusMessages"."JobID"],
                                             "Job_QueueStatusMessages"."JobStatusID");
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
    EXIT WHEN target IS NULL OR target = current_status;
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
    PERFORM set_config('tavimor.job_status_by_workflow', 'on', true);
    UPDATE public."Job" j SET "JobStatusID" = target WHERE j."JobID" = "Job_CheckStatusChange"."JobID";
    PERFORM set_config('tavimor.job_status_by_workflow', '', true);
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
-- condition leads it elsewhere, which is when the engine moves it. A
-- condition that fails for some job lists every job of the status: the
-- engine tests them and records the failure against the jobs it fails for.
CREATE OR REPLACE FUNCTION "JobStatus_JobsToMove"(
  "JobStatusID" integer)
RETURNS SETOF bigint
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  c record;
  everyone boolean := false;
  jobs bigint[];
  found bigint[];
  col text;
BEGIN
  PERFORM public."sa_RequireLogin"();
  FOR c IN
    SELECT k."ConditionSource", k."ValueExpr", k."Value", k."PassedStatusID", k."FailedStatusID", f."ValueType"
    FROM public."LU_JobStatusCondition" k
    JOIN public."JobWorkflowFunction" f ON f."Kind" = 'condition' AND f."ProcedureName" = k."ConditionSource"
    WHERE k."JobStatusID" = "JobStatus_JobsToMove"."JobStatusID"
  LOOP
    EXIT WHEN everyone;
    IF c."PassedStatusID" <> "JobStatus_JobsToMove"."JobStatusID"
       AND c."FailedStatusID" <> "JobStatus_JobsToMove"."JobStatusID" THEN
      everyone := true;
    ELSIF c."PassedStatusID" <> "JobStatus_JobsToMove"."JobStatusID"
          OR c."FailedStatusID" <> "JobStatus_JobsToMove"."JobStatusID" THEN
      col := public."JobCondition_JobColumn"(c."ConditionSource");
      IF jobs IS NULL AND col IS NULL THEN
        jobs := ARRAY(SELECT j."JobID" FROM public."Job" j
                      WHERE j."JobStatusID" = "JobStatus_JobsToMove"."JobStatusID" ORDER BY j."JobID");
      END IF;
      BEGIN
        IF col IS NOT NULL THEN
          -- A column of the job: the status's jobs read where they are
          -- stored, the comparison written into the statement.
          EXECUTE format('SELECT coalesce(array_agg(j."JobID"), ''{}'') FROM public."Job" j
                          WHERE j."JobStatusID" = $4 AND %s coalesce(%s, false)',
                         CASE WHEN c."PassedStatusID" <> "JobStatus_JobsToMove"."JobStatusID" THEN '' ELSE 'NOT' END,
                         public."JobCondition_CompareSql"(format('(j.%I)::%s', col, public."JobWorkflow_SqlType"(c."ValueType")),
                                                          public."JobWorkflow_SqlType"(c."ValueType"), c."ValueExpr"))
            INTO found USING NULL::bigint[], c."ValueExpr", c."Value", "JobStatus_JobsToMove"."JobStatusID";
        ELSE
          EXECUTE format('SELECT coalesce(array_agg(($1::bigint[])[x.o]), ''{}'') FROM (%s) x WHERE %s x.holds',
                         public."JobCondition_SetTestSql"(c."ConditionSource", c."ValueType", c."ValueExpr"),
                         CASE WHEN c."PassedStatusID" <> "JobStatus_JobsToMove"."JobStatusID" THEN '' ELSE 'NOT' END)
            INTO found USING jobs, c."ValueExpr", c."Value";
        END IF;
      EXCEPTION WHEN OTHERS THEN
        everyone := true;
        found := '{}';
      END;
      RETURN QUERY SELECT unnest(found);
    END IF;
  END LOOP;
  IF everyone THEN
    RETURN QUERY SELECT j."JobID" FROM public."Job" j WHERE j."JobStatusID" = "JobStatus_JobsToMove"."JobStatusID";
  END IF;
END
$$;

COMMENT ON FUNCTION "JobStatus_JobsToMove"(integer) IS
  'The jobs of a status whose conditions lead them elsewhere (a job may be listed more than once).';

-- Moves many jobs as "Job_CheckStatusChange" moves one, with the same
-- statuses, history rows, procedures and messages, but testing each
-- condition once for all the jobs in its status rather than job by job.
-- The jobs are locked first; one another session holds is skipped (a job
-- being edited is checked again after its save). A condition that fails
-- for a job is recorded and leaves that job where it is. "Moved" counts the
-- jobs that moved at least once.
CREATE OR REPLACE FUNCTION "Job_MoveStatuses"(
  "JobIDs" bigint[],
  "Moved" INOUT integer DEFAULT NULL)
LANGUAGE plpgsql VOLATILE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  max_moves constant integer := 10;
  ids bigint[];
  cur integer[];
  n integer;
  moves integer[];
  visited integer[];
  active integer[];
  target integer[];
  notes text[];
  pending integer[];
  rest integer[];
  decided integer[];
  leads integer[];
  movers integer[];
  st integer;
  c record;
  g record;
  i integer;
  q integer;
  lead integer;
  held boolean;
  note text;
BEGIN
  PERFORM public."sa_RequireLogin"();
  "Job_MoveStatuses"."Moved" := 0;
  SELECT coalesce(array_agg(l."JobID" ORDER BY l."JobID"), '{}'), coalesce(array_agg(l."JobStatusID" ORDER BY l."JobID"), '{}')
    INTO ids, cur
  FROM (SELECT j."JobID", j."JobStatusID" FROM public."Job" j
        WHERE j."JobID" = ANY ("Job_MoveStatuses"."JobIDs") AND j."JobStatusID" IS NOT NULL
        FOR UPDATE SKIP LOCKED) l;
  n := cardinality(ids);
  IF n = 0 THEN
    RETURN;
  END IF;
  moves := array_fill(0, ARRAY[n]);
  -- Each job's statuses of this call: job i's are at (i - 1) * (max_moves
  -- + 1) + 1 and on.
  visited := array_fill(NULL::integer, ARRAY[n * (max_moves + 1)]);
  FOR i IN 1 .. n LOOP
    visited[(i - 1) * (max_moves + 1) + 1] := cur[i];
  END LOOP;
  active := ARRAY(SELECT generate_series(1, n));

  LOOP
    EXIT WHEN cardinality(active) = 0;
    -- Where this round leads each job still moving: null stays.
    target := array_fill(NULL::integer, ARRAY[n]);
    FOR st IN SELECT DISTINCT cur[a] FROM unnest(active) a LOOP
      pending := ARRAY(SELECT a FROM unnest(active) a WHERE cur[a] = st ORDER BY a);
      FOR c IN
        SELECT k."JobStatusConditionID", k."ConditionSource", k."ValueExpr", k."Value",
               k."PassedStatusID", k."FailedStatusID", f."ValueType"
        FROM public."LU_JobStatusCondition" k
        JOIN public."JobWorkflowFunction" f ON f."Kind" = 'condition' AND f."ProcedureName" = k."ConditionSource"
        WHERE k."JobStatusID" = st
        ORDER BY k."ConditionOrder", k."JobStatusConditionID"
      LOOP
        EXIT WHEN cardinality(pending) = 0;
        CONTINUE WHEN c."PassedStatusID" = st AND c."FailedStatusID" = st;
        BEGIN
          EXECUTE format(
            'SELECT coalesce(array_agg(x.i ORDER BY x.i) FILTER (WHERE x.t <> $4), ''{}''),
                    coalesce(array_agg(x.t ORDER BY x.i) FILTER (WHERE x.t <> $4), ''{}''),
                    coalesce(array_agg(x.i ORDER BY x.i) FILTER (WHERE x.t = $4), ''{}'')
             FROM (SELECT ($7::integer[])[y.o] AS i, CASE WHEN y.holds THEN $5 ELSE $6 END AS t FROM (%s) y OFFSET 0) x',
            public."JobCondition_SetTestSql"(c."ConditionSource", c."ValueType", c."ValueExpr"))
            INTO decided, leads, rest
            USING ARRAY(SELECT ids[p.a] FROM unnest(pending) WITH ORDINALITY p(a, o) ORDER BY p.o),
                  c."ValueExpr", c."Value", st, c."PassedStatusID", c."FailedStatusID", pending;
        EXCEPTION WHEN OTHERS THEN
          -- Failing for some job: tested job by job, and the jobs it fails
          -- for leave the round, recorded.
          decided := '{}';
          leads := '{}';
          rest := '{}';
          FOREACH i IN ARRAY pending LOOP
            BEGIN
              EXECUTE public."JobCondition_TestSql"(c."ConditionSource", c."ValueType")
                INTO held USING ids[i], c."ValueExpr", c."Value";
              lead := CASE WHEN held THEN c."PassedStatusID" ELSE c."FailedStatusID" END;
              IF lead <> st THEN
                decided := decided || i;
                leads := leads || lead;
              ELSE
                rest := rest || i;
              END IF;
            EXCEPTION WHEN OTHERS THEN
              PERFORM public."JobStatusCondition_LogError"(ids[i], st, c."JobStatusConditionID", SQLERRM);
            END;
          END LOOP;
        END;
        FOR q IN 1 .. cardinality(decided) LOOP
          target[decided[q]] := leads[q];
        END LOOP;
        pending := rest;
      END LOOP;
    END LOOP;

    movers := ARRAY(SELECT a FROM unnest(active) a WHERE target[a] IS NOT NULL ORDER BY a);
    EXIT WHEN cardinality(movers) = 0;
    notes := array_fill(NULL::text, ARRAY[n]);
    FOREACH i IN ARRAY movers LOOP
      IF target[i] = ANY (visited[(i - 1) * (max_moves + 1) + 1 : i * (max_moves + 1)]) THEN
        notes[i] := (SELECT format('Status changes stopped: the conditions of "%s" lead back to "%s".',
                                   ts."JobStatusDescription", fs."JobStatusDescription")
                     FROM public."LU_JobStatus" ts, public."LU_JobStatus" fs
                     WHERE ts."JobStatusID" = target[i] AND fs."JobStatusID" = cur[i]);
      ELSIF moves[i] + 1 >= max_moves THEN
        notes[i] := format('Status changes stopped after %s moves in one check.', max_moves);
      END IF;
    END LOOP;

    FOR g IN
      SELECT m.a, s."ExitProc" FROM unnest(movers) m(a)
      JOIN public."LU_JobStatus" s ON s."JobStatusID" = cur[m.a]
      WHERE s."ExitProc" IS NOT NULL ORDER BY m.a
    LOOP
      PERFORM public."Job_RunStatusProc"('exit', g."ExitProc", ids[g.a], cur[g.a]);
    END LOOP;
    -- The history trigger writes the note of the transaction's setting: the
    -- jobs are moved in groups of one note.
    PERFORM set_config('tavimor.job_status_by_workflow', 'on', true);
    FOR note IN SELECT DISTINCT notes[m] FROM unnest(movers) m LOOP
      PERFORM set_config('tavimor.job_status_note', coalesce(note, ''), true);
      UPDATE public."Job" j SET "JobStatusID" = m.t
      FROM (SELECT ids[a] AS id, target[a] AS t FROM unnest(movers) a
            WHERE notes[a] IS NOT DISTINCT FROM note) m
      WHERE j."JobID" = m.id;
    END LOOP;
    PERFORM set_config('tavimor.job_status_by_workflow', '', true);
    PERFORM set_config('tavimor.job_status_note', '', true);
    FOR g IN
      SELECT m.a, s."EnterProc" FROM unnest(movers) m(a)
      JOIN public."LU_JobStatus" s ON s."JobStatusID" = target[m.a]
      WHERE s."EnterProc" IS NOT NULL ORDER BY m.a
    LOOP
      PERFORM public."Job_RunStatusProc"('enter', g."EnterProc", ids[g.a], target[g.a]);
    END LOOP;
    FOR g IN
      SELECT target[m.a] AS status, array_agg(ids[m.a] ORDER BY m.a) AS jobs FROM unnest(movers) m(a)
      GROUP BY target[m.a] ORDER BY min(m.a)
    LOOP
      PERFORM public."Job_QueueStatusMessagesOf"(g.jobs, g.status);
    END LOOP;

    FOREACH i IN ARRAY movers LOOP
      moves[i] := moves[i] + 1;
      cur[i] := target[i];
      visited[(i - 1) * (max_moves + 1) + moves[i] + 1] := target[i];
    END LOOP;
    active := ARRAY(SELECT a FROM unnest(movers) a WHERE notes[a] IS NULL ORDER BY a);
  END LOOP;
  "Job_MoveStatuses"."Moved" := (SELECT count(*) FROM unnest(moves) m WHERE m > 0);
END
$$;

COMMENT ON FUNCTION "Job_MoveStatuses"(bigint[], integer) IS
  'Moves many jobs through the statuses their conditions lead to, testing each condition once for all of them.';

-- The periodic update: every job of the statuses marked Monitor whose
-- conditions lead elsewhere is moved, a few hundred jobs a transaction so
-- no job stays locked long, and a job another session holds is left for its
-- own save. When something a move runs fails (an enter or exit procedure,
-- a notification), that batch moves a job at a time instead, and only the
-- job it failed for stays, recorded. Run by the server agent as the owner
-- (CALL, outside a transaction block); no SET clause, so it may commit.
CREATE OR REPLACE PROCEDURE "Job_UpdateStatuses"(
  "Checked" INOUT integer DEFAULT NULL,
  "Moved" INOUT integer DEFAULT NULL)
LANGUAGE plpgsql
AS $$
DECLARE
  batch_size constant integer := 500;
  s record;
  job bigint;
  candidates bigint[];
  batch bigint[];
  b integer;
  moved integer;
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
    b := 0;
    WHILE b < cardinality(candidates) LOOP
      batch := candidates[b + 1 : b + batch_size];
      b := b + batch_size;
      -- A move lost in a crash is made again by the next run (the job's
      -- conditions still lead it on), so its commit need not wait for the
      -- disk.
      PERFORM set_config('synchronous_commit', 'off', true);
      BEGIN
        SELECT m."Moved" INTO moved FROM public."Job_MoveStatuses"(batch) m;
      EXCEPTION WHEN OTHERS THEN
        moved := 0;
        FOREACH job IN ARRAY batch LOOP
          BEGIN
            SELECT c."Moves" INTO moves FROM public."Job_CheckStatusChange"(job, false, true) c;
            moved := moved + CASE WHEN moves > 0 THEN 1 ELSE 0 END;
          EXCEPTION WHEN OTHERS THEN
            PERFORM public."JobStatusCondition_LogError"(job, s."JobStatusID", NULL, SQLERRM);
          END;
        END LOOP;
      END;
      "Checked" := "Checked" + cardinality(batch);
      "Moved" := "Moved" + moved;
      COMMIT;
    END LOOP;
  END LOOP;
END
$$;

COMMENT ON PROCEDURE "Job_UpdateStatuses"(integer, integer) IS
  'Moves every monitored job its conditions lead elsewhere, a batch of jobs per transaction.';
