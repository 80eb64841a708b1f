-- ---------------------------------------------------------------------------
-- A job's notifications, for the job form's Notifications page: the list
-- with the status that queued each and the source of its recipients (by
-- the name the workflow's set-up shows), their count, and sending one again
-- ---------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION "JobNotification_List_ByJobID"(
  "JobID" bigint)
RETURNS TABLE ("JobNotificationID" bigint, "DateSent" timestamp, "JobStatusDescription" varchar,
               "NotificationSubject" varchar, "NotificationMessage" text, "EmailSource" varchar,
               "NoOfRecipients" integer, "NoOfAttachments" integer, "Error" text)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  RETURN QUERY
  SELECT n."JobNotificationID", n."DateSent", s."JobStatusDescription", n."NotificationSubject",
         n."NotificationMessage", coalesce(f."SourceName", c."NotificationSource"),
         (SELECT count(*)::integer FROM public."JobNotificationRecipient" r
          WHERE r."JobNotificationID" = n."JobNotificationID"),
         (SELECT count(*)::integer FROM public."JobNotificationAttachment" a
          WHERE a."JobNotificationID" = n."JobNotificationID"),
         n."Error"
  FROM public."JobNotification" n
  LEFT JOIN public."LU_JobStatus" s ON s."JobStatusID" = n."JobStatusID"
  LEFT JOIN public."LU_JobStatusNotification" c ON c."JobStatusNotificationID" = n."JobStatusNotificationID"
  LEFT JOIN public."JobWorkflowFunction" f ON f."Kind" = 'recipients' AND f."ProcedureName" = c."NotificationSource"
  WHERE n."JobID" = "JobNotification_List_ByJobID"."JobID"
  ORDER BY n."DateSent" DESC NULLS FIRST, n."JobNotificationID" DESC;
END
$$;

COMMENT ON FUNCTION "JobNotification_List_ByJobID"(bigint) IS
  'The notifications of a job, newest first, those waiting to be sent at the top.';

CREATE OR REPLACE FUNCTION "JobNotification_Count_ByJobID"(
  "JobID" bigint,
  "Count" INOUT integer DEFAULT NULL)
LANGUAGE plpgsql STABLE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  SELECT count(*)::integer INTO "JobNotification_Count_ByJobID"."Count"
  FROM public."JobNotification" n WHERE n."JobID" = "JobNotification_Count_ByJobID"."JobID";
END
$$;

COMMENT ON FUNCTION "JobNotification_Count_ByJobID"(bigint, integer) IS 'How many notifications a job has.';

-- Sends a stored notification again: it waits for the mail sender like a
-- new one, its last error cleared and its tries counted afresh (one whose
-- tries ran out would otherwise get a single try). The texts stay as they
-- were stored; only a stored notification is sent, so the other two keys
-- must be null.
-- The session's user needs the job form's right to send notifications.
CREATE OR REPLACE FUNCTION "JobNotification_Send"(
  "JobNotificationID" bigint,
  "JobStatusNotificationID" bigint DEFAULT NULL,
  "JobID" bigint DEFAULT NULL)
RETURNS void
LANGUAGE plpgsql VOLATILE
SET search_path = public, pg_temp
AS $$
BEGIN
  PERFORM public."sa_RequireLogin"();
  IF NOT public."sa_SessionHasRight"('TJobDetailsFrm', 'SendNotificationAction') THEN
    RAISE EXCEPTION 'You do not have the right to send a job''s notification again.' USING ERRCODE = '42501';
  END IF;
  IF "JobNotification_Send"."JobNotificationID" IS NULL THEN
    RAISE EXCEPTION 'Only a stored notification can be sent again.' USING ERRCODE = 'invalid_parameter_value';
  END IF;
  UPDATE public."JobNotification" n
  SET "DateSent" = NULL, "Error" = NULL, "ErrorDate" = NULL, "QueuedDate" = localtimestamp,
      "Attempts" = 0, "RetryDate" = NULL
  WHERE n."JobNotificationID" = "JobNotification_Send"."JobNotificationID";
  IF NOT FOUND THEN
    RAISE EXCEPTION 'There is no job notification %.', "JobNotification_Send"."JobNotificationID"
      USING ERRCODE = 'no_data_found';
  END IF;
  PERFORM pg_notify('tavimor_agent', 'mail');
END
$$;

COMMENT ON FUNCTION "JobNotification_Send"(bigint, bigint, bigint) IS
  'Queues a stored job notification to be sent again.';

-- The job form's users who may send a notification again change the queue.
SELECT "sa_Declare_TableRights"('JobNotification', 'TJobDetailsFrm', 'SendNotificationAction');

INSERT INTO "sa_SecurityAction" ("ActionID", "FormName", "ActionName", "ActionDescription")
SELECT (SELECT coalesce(max(s."ActionID"), 0) FROM "sa_SecurityAction" s) + 1,
       'TJobDetailsFrm', 'SendNotificationAction', 'Send a job''s notification again'
ON CONFLICT ("FormName", "ActionName") DO NOTHING;

UPDATE "sa_NextID" n SET "IDValue" = (SELECT max(s."ActionID") FROM "sa_SecurityAction" s)
WHERE n."IDName" = 'sa_SecurityAction' AND n."IDValue" < (SELECT max(s."ActionID") FROM "sa_SecurityAction" s);
