-- ---------------------------------------------------------------------------
-- Lists and procedures of the job-status set-up and the job types: the
-- rows the dialogs edit in place, their pick lists, ordering and copying.
-- What a dialog must refuse (a condition with a missing part, a status in
-- use, Paid with In Progress, an unregistered procedure) the tables' guards
-- refuse, however the rows arrive.
-- ---------------------------------------------------------------------------

-- ===========================================================================
-- Statuses, views, conditions, notifications, reports
-- ===========================================================================

SELECT "sa_Define_List"('LU_JobStatus_All', '"LU_JobStatus"', '{OrderNo,JobStatusID}',
                        'Every job status, inactive ones too, in workflow order.');
SELECT "sa_Define_List"('LU_JobView_All', '"LU_JobView"', '{OrderNo,JobViewID}',
                        'Every job view, inactive ones too, in order.');
SELECT "sa_Define_RowsByKey"('LU_JobStatusCondition_Details_ByJobStatusID', '"LU_JobStatusCondition"',
                             'JobStatusID', '{ConditionOrder,JobStatusConditionID}',
                             'The conditions of a job status in the order they are tested.');
SELECT "sa_Define_RowsByKey"('LU_JobStatusNotification_Details_ByJobStatusID', '"LU_JobStatusNotification"',
                             'JobStatusID', '{JobStatusNotificationID}', 'The notifications of a job status.');
SELECT "sa_Define_RowsByKey"('LU_JobStatusReport_Details_ByJobStatusID', '"LU_JobStatusReport"',
                             'JobStatusID', '{JobStatusReportID}', 'The reports of a job status.');

-- Every row of a status's conditions, notifications and reports lists,
-- for lookups that are not keyed by a status.
SELECT "sa_Define_List"('LU_JobStatusCondition_All', '"LU_JobStatusCondition"',
                        '{JobStatusID,ConditionOrder,JobStatusConditionID}');
SELECT "sa_Define_List"('LU_JobStatusNotification_All', '"LU_JobStatusNotification"',
                        '{JobStatusID,JobStatusNotificationID}');
SELECT "sa_Define_List"('LU_JobStatusReport_All', '"LU_JobStatusReport"', '{JobStatusID,JobStatusReportID}');

-- The registered condition sources.
CREATE OR REPLACE FUNCTION "JobCondition_List"()
RETURNS TABLE ("ConditionTypeID" integer, "ProcedureName" varchar, "SourceName" varchar, "ValueType" varchar)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT f."ConditionTypeID", f."ProcedureName", f."SourceName", f."ValueType"
  FROM public."JobWorkflowFunction" f WHERE f."Kind" = 'condition' ORDER BY f."SourceName";
END
$$;
COMMENT ON FUNCTION "JobCondition_List"() IS 'The sources a job-status condition may test.';

CREATE OR REPLACE FUNCTION "JobNotificationRecipients_List"()
RETURNS TABLE ("ProcedureName" varchar, "SourceName" varchar)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT f."ProcedureName", f."SourceName" FROM public."JobWorkflowFunction" f
  WHERE f."Kind" = 'recipients' ORDER BY f."SourceName";
END
$$;
COMMENT ON FUNCTION "JobNotificationRecipients_List"() IS 'The sources of a job notification''s recipients.';

CREATE OR REPLACE FUNCTION "JobNotificationAttachments_List"()
RETURNS TABLE ("ProcedureName" varchar, "SourceName" varchar)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT f."ProcedureName", f."SourceName" FROM public."JobWorkflowFunction" f
  WHERE f."Kind" = 'attachments' ORDER BY f."SourceName";
END
$$;
COMMENT ON FUNCTION "JobNotificationAttachments_List"() IS 'The sources of a job notification''s attachments.';

CREATE OR REPLACE FUNCTION "LU_JobStatusEnterProc_All"()
RETURNS TABLE ("name" varchar, "SourceName" varchar)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT f."ProcedureName", f."SourceName" FROM public."JobWorkflowFunction" f
  WHERE f."Kind" = 'enter' ORDER BY f."ProcedureName";
END
$$;
COMMENT ON FUNCTION "LU_JobStatusEnterProc_All"() IS 'The procedures a job status may run when a job enters it.';

CREATE OR REPLACE FUNCTION "LU_JobStatusExitProc_All"()
RETURNS TABLE ("name" varchar, "SourceName" varchar)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT f."ProcedureName", f."SourceName" FROM public."JobWorkflowFunction" f
  WHERE f."Kind" = 'exit' ORDER BY f."ProcedureName";
END
$$;
COMMENT ON FUNCTION "LU_JobStatusExitProc_All"() IS 'The procedures a job status may run when a job leaves it.';

-- The type of a source's value, named as the set-up dialog knows them
-- ("bit" for yes/no).
CREATE OR REPLACE FUNCTION "LU_JobStatusCondition_GetFieldType"(
  "ConditionTypeID" integer,
  "ConditionSource" varchar)
RETURNS TABLE ("TYPE_NAME" varchar)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT (CASE f."ValueType" WHEN 'number' THEN 'numeric' WHEN 'text' THEN 'varchar'
                             WHEN 'date' THEN 'datetime' ELSE 'bit' END)::varchar
  FROM public."JobWorkflowFunction" f
  WHERE f."Kind" = 'condition' AND f."ProcedureName" = "LU_JobStatusCondition_GetFieldType"."ConditionSource"
    AND f."ConditionTypeID" = "LU_JobStatusCondition_GetFieldType"."ConditionTypeID";
END
$$;
COMMENT ON FUNCTION "LU_JobStatusCondition_GetFieldType"(integer, varchar) IS
  'The type of the value a condition source yields (TYPE_NAME).';

-- The values offered for a condition: NULL for IS and IS NOT, True and
-- False for yes/no sources, the rows a key stands for, and the moving dates.
CREATE OR REPLACE FUNCTION "LU_JobStatusCondition_GetFieldValueList"(
  "FieldType" varchar,
  "ValueExpr" varchar,
  "ConditionSource" varchar)
RETURNS TABLE ("ID" varchar, "Caption" varchar)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
DECLARE
  expr text := upper(btrim(coalesce("LU_JobStatusCondition_GetFieldValueList"."ValueExpr", '')));
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF expr IN ('IS', 'IS NOT') THEN
    RETURN QUERY SELECT 'NULL'::varchar, 'NULL'::varchar;
  ELSIF expr IN ('', 'LIKE', 'NOT LIKE') THEN
    RETURN;
  ELSIF "LU_JobStatusCondition_GetFieldValueList"."FieldType" = 'bit' THEN
    RETURN QUERY VALUES ('True'::varchar, 'True'::varchar), ('False', 'False');
  ELSIF "LU_JobStatusCondition_GetFieldValueList"."FieldType" = 'datetime' THEN
    RETURN QUERY VALUES ('today'::varchar, 'Today'::varchar), ('now', 'Now'), ('yesterday', 'Yesterday'),
                        ('tomorrow', 'Tomorrow');
  ELSIF "LU_JobStatusCondition_GetFieldValueList"."ConditionSource" = 'JobSource_IssuedToCompanyID' THEN
    RETURN QUERY SELECT c."CompanyID"::varchar, c."CompanyName"::varchar FROM public."Company" c
                 ORDER BY c."CompanyName";
  ELSIF "LU_JobStatusCondition_GetFieldValueList"."ConditionSource" = 'JobSource_JobPriorityID' THEN
    RETURN QUERY SELECT p."JobPriorityID"::varchar, p."JobPriorityDesc"::varchar FROM public."LU_JobPriority" p
                 ORDER BY p."OrderNo", p."JobPriorityDesc";
  END IF;
END
$$;
COMMENT ON FUNCTION "LU_JobStatusCondition_GetFieldValueList"(varchar, varchar, varchar) IS
  'The values offered for a condition of a source and operator (ID, Caption).';

-- Numbers the statuses 1, 2, 3, ... in their present order, closing the
-- gaps and ties that moving rows leaves.
CREATE OR REPLACE FUNCTION "LU_JobStatus_UpdateOrder"()
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  UPDATE public."LU_JobStatus" s SET "OrderNo" = o.n
  FROM (SELECT x."JobStatusID", row_number() OVER (ORDER BY x."OrderNo" NULLS LAST, x."JobStatusID") AS n
        FROM public."LU_JobStatus" x) o
  WHERE o."JobStatusID" = s."JobStatusID" AND s."OrderNo" IS DISTINCT FROM o.n;
END
$$;
COMMENT ON FUNCTION "LU_JobStatus_UpdateOrder"() IS 'Numbers the job statuses from 1 in their order.';

-- Copies a status's conditions to another, after its own. A condition that
-- led back to its own status leads back to the new one.
CREATE OR REPLACE FUNCTION "LU_JobStatusCondition_Copy"(
  "JobStatusID" integer,
  "FromJobStatusID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  target integer := "LU_JobStatusCondition_Copy"."JobStatusID";
  source integer := "LU_JobStatusCondition_Copy"."FromJobStatusID";
  last_order integer;
  c record;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF target IS NULL OR source IS NULL OR target = source THEN
    RETURN;
  END IF;
  SELECT coalesce(max(k."ConditionOrder"), 0) INTO last_order FROM public."LU_JobStatusCondition" k
  WHERE k."JobStatusID" = target;
  FOR c IN SELECT * FROM public."LU_JobStatusCondition" k WHERE k."JobStatusID" = source
           ORDER BY k."ConditionOrder", k."JobStatusConditionID"
  LOOP
    last_order := last_order + 1;
    INSERT INTO public."LU_JobStatusCondition" ("JobStatusConditionID", "JobStatusID", "ConditionOrder",
      "ConditionTypeID", "ConditionSource", "ValueExpr", "Value", "DisplayValue", "PassedStatusID", "FailedStatusID")
    VALUES (public."sa_GetNextID"('LU_JobStatusCondition'), target, last_order, c."ConditionTypeID",
            c."ConditionSource", c."ValueExpr", c."Value", c."DisplayValue",
            CASE WHEN c."PassedStatusID" = source THEN target ELSE c."PassedStatusID" END,
            CASE WHEN c."FailedStatusID" = source THEN target ELSE c."FailedStatusID" END);
  END LOOP;
END
$$;
COMMENT ON FUNCTION "LU_JobStatusCondition_Copy"(integer, integer) IS
  'Copies the conditions of one job status to another.';

CREATE OR REPLACE FUNCTION "LU_JobStatusNotification_Copy"(
  "JobStatusID" integer,
  "FromJobStatusID" integer)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
DECLARE
  target integer := "LU_JobStatusNotification_Copy"."JobStatusID";
  source integer := "LU_JobStatusNotification_Copy"."FromJobStatusID";
  n record;
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF target IS NULL OR source IS NULL OR target = source THEN
    RETURN;
  END IF;
  FOR n IN SELECT * FROM public."LU_JobStatusNotification" x WHERE x."JobStatusID" = source
           ORDER BY x."JobStatusNotificationID"
  LOOP
    INSERT INTO public."LU_JobStatusNotification" ("JobStatusNotificationID", "JobStatusID", "NotificationSubject",
      "NotificationMessage", "NotificationSource", "NotificationAttachments", "RecipientField", "HTMLMail", "InActive")
    VALUES (public."sa_GetNextID"('LU_JobStatusNotification'), target, n."NotificationSubject",
            n."NotificationMessage", n."NotificationSource", n."NotificationAttachments", n."RecipientField",
            n."HTMLMail", n."InActive");
  END LOOP;
END
$$;
COMMENT ON FUNCTION "LU_JobStatusNotification_Copy"(integer, integer) IS
  'Copies the notifications of one job status to another.';

-- ===========================================================================
-- The status history and the notification queue of a job
-- ===========================================================================

-- (The name keeps the job form's spelling.) User names show as the users'
-- row policy shows them to the session: its own, and every one to a user
-- who may open the users form. That is decided once for the call, not for
-- each row as the policy would.
CREATE OR REPLACE FUNCTION "Job_JobStatusHistroy_ByJobID"(
  "JobID" bigint)
RETURNS TABLE ("JobStatusHistoryID" bigint, "ChangeDate" timestamp, "JobStatusDescription" varchar,
               "BackgroundColor" integer, "FontColor" integer, "UserName" varchar, "Note" text)
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = public, pg_temp
AS $$
DECLARE
  me bigint;
  every_name boolean;
BEGIN
  PERFORM public."sa_RequireLogin"();
  me := public."sa_SessionUserID"();
  every_name := pg_has_role(session_user, (SELECT c.relowner FROM pg_class c WHERE c.oid = 'public."sa_User"'::regclass), 'USAGE')
             OR coalesce(public."sa_SessionHasMainFrmRight"('OpenUserDetailsAction'), false);
  RETURN QUERY
  SELECT h."JobStatusHistoryID", h."ChangeDate", s."JobStatusDescription", s."BackgroundColor", s."FontColor",
         CASE WHEN every_name OR u."UserID" = me THEN u."UserName" END, h."Note"
  FROM public."JobStatusHistory" h
  JOIN public."LU_JobStatus" s ON s."JobStatusID" = h."JobStatusID"
  LEFT JOIN public."sa_User" u ON u."UserID" = h."UserID"
  WHERE h."JobID" = "Job_JobStatusHistroy_ByJobID"."JobID"
  ORDER BY h."ChangeDate" DESC, h."JobStatusHistoryID" DESC;
END
$$;
COMMENT ON FUNCTION "Job_JobStatusHistroy_ByJobID"(bigint) IS 'The statuses a job has had, latest first.';

-- ===========================================================================
-- Priorities, functions and job types
-- ===========================================================================

-- The priorities offered for a function: its own and those of no function.
CREATE OR REPLACE FUNCTION "LU_JobPriority_All"(
  "FunctionID" integer DEFAULT NULL)
RETURNS SETOF "LU_JobPriority"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT p.* FROM public."LU_JobPriority" p
  WHERE p."FunctionID" IS NULL OR "LU_JobPriority_All"."FunctionID" IS NULL
     OR p."FunctionID" = "LU_JobPriority_All"."FunctionID"
  ORDER BY p."OrderNo", p."JobPriorityDesc";
END
$$;
COMMENT ON FUNCTION "LU_JobPriority_All"(integer) IS 'The job priorities offered for a function (all for none).';

-- The job types offered for a function: its own and those of no function.
CREATE OR REPLACE FUNCTION "LU_JobType_All"(
  "FunctionID" integer DEFAULT NULL)
RETURNS SETOF "LU_JobType"
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT t.* FROM public."LU_JobType" t
  WHERE t."FunctionID" IS NULL OR "LU_JobType_All"."FunctionID" IS NULL
     OR t."FunctionID" = "LU_JobType_All"."FunctionID"
  ORDER BY t."JobTypeDesc", t."JobTypeID";
END
$$;
COMMENT ON FUNCTION "LU_JobType_All"(integer) IS 'The job types offered for a function (all for none).';

SELECT "sa_Define_List"('JobType_List_All', '"LU_JobType"', '{JobTypeDesc,JobTypeID}',
                        'Every job type with its template, for the template editor.');
SELECT "sa_Define_RowsByKey"('JobType_Detail_ByJobTypeID', '"LU_JobType"', 'JobTypeID', '{JobTypeID}',
                             'A job type''s row, edited by the job type form.');
SELECT "sa_Define_RowsByKey"('JobType_GetDetail_ByJobTypeID', '"LU_JobType"', 'JobTypeID', '{JobTypeID}',
                             'A job type''s row, whose template the fill dialog reads.');
SELECT "sa_Define_RowsByKey"('JobType_FieldDetail_ByJobTypeID', '"LU_JobTypeField"', 'JobTypeID',
                             '{OrderNo,JobTypeFieldID}', 'The attributes of a job type in order.');
SELECT "sa_Define_RowsByKey"('JobType_FieldValueDetail_ByJobTypeFieldID', '"LU_JobTypeFieldValue"',
                             'JobTypeFieldID', '{JobTypeFieldValueID}', 'The values offered for a job type attribute.');
SELECT "sa_Define_RowsByKey"('JobType_ContactDetail_ByJobTypeID', '"LU_JobTypeContact"', 'JobTypeID',
                             '{JobTypeContactID}', 'The site contacts of a job type.');
SELECT "sa_Define_List"('LU_JobTypeField_All', '"LU_JobTypeField"', '{JobTypeID,OrderNo,JobTypeFieldID}');
SELECT "sa_Define_List"('LU_JobTypeFieldValue_All', '"LU_JobTypeFieldValue"', '{JobTypeFieldID,JobTypeFieldValueID}');
SELECT "sa_Define_List"('LU_JobTypeContact_All', '"LU_JobTypeContact"', '{JobTypeID,JobTypeContactID}');

-- The job type form's search: job types matching up to three filters.
SELECT "sa_Define_Search"('JobType_Search', '"JobTypeSearch"', 'Job Type', ARRAY['JobTypeDesc', 'JobTypeID'],
  'The job type form''s search: job types matching up to three filters, by name.');
